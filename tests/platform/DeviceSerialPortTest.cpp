/*
 * Drives DeviceSerialPort against a pseudo-terminal whose port end is linked as COM1 in a scratch
 * program directory, which is where the port looks up its device. send writes at the far end and
 * then waits until the kernel has queued the bytes on the port's side. receive polls the far end
 * for what the port wrote, and readUntil pumps the event loop while gathering port.readAll. hangUp
 * closes the far end early to play a lost device, and TearDown closes whatever is still open.
 */
#include "platform/DeviceSerialPort.h"
#include "platform/Cp1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

/** The far end of a pseudo-terminal whose other end is linked as COM1 in a scratch program directory. */
class DeviceSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slavePath = QString::fromLocal8Bit(name);
        // The port reaches its device through this link, so port number 1 ends at the
        // pseudo-terminal.
        ASSERT_TRUE(QFile::link(m_slavePath, m_dir.file("COM1")));
    }
    void TearDown() override
    {
        // hangUp closes the far end only if a test has not already closed it, since it marks the
        // descriptor -1.
        hangUp();
        if (m_slave >= 0)
            ::close(m_slave);
    }

    void send(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(m_master, bytes.constData(), bytes.size()), bytes.size());
        // The kernel hands the bytes to the port's side a moment later; wait until they are there.
        QDeadlineTimer deadline(2000);
        int waiting = 0;
        // TIOCINQ gives the count of unread bytes on the port side; the loop ends when all have
        // arrived or two seconds pass.
        while (!deadline.hasExpired() && (::ioctl(m_slave, TIOCINQ, &waiting) != 0 || waiting < bytes.size()))
            QThread::msleep(1);
    }
    QByteArray receive(int count)
    {
        QByteArray got;
        QDeadlineTimer deadline(2000);
        while (got.size() < count && !deadline.hasExpired()) {
            pollfd p{m_master, POLLIN, 0};
            // Polling in 20 ms slices lets the two-second deadline be checked between reads.
            if (::poll(&p, 1, 20) > 0) {
                char buf[256];
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, n);
            }
        }
        return got;
    }
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    static QByteArray readUntil(SerialPort& port, int count)
    {
        QByteArray got = port.readAll();
        QDeadlineTimer deadline(2000);
        while (got.size() < count && !deadline.hasExpired()) {
            // Received data reaches the port only through the event loop, so the loop is pumped in
            // 10 ms steps.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got += port.readAll();
        }
        return got;
    }

    ScratchDir m_dir;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

TEST_F(DeviceSerialPortTest, CarriesBytesBothWaysAndRaisesTheReceiveEvent)
{
    DeviceSerialPort port;
    port.setPortNumber(1);
    // The settings text gives baud rate, parity, data bits and stop bits, in that order.
    ASSERT_TRUE(port.setSettings("9600,N,7,1"));
    QString error;
    ASSERT_TRUE(port.open(&error)) << error.toStdString();
    EXPECT_EQ(DeviceSerialPort::devicePath(1), m_slavePath);
    ASSERT_TRUE(port.setDtr(true)) << "a pseudo-terminal has no DTR line: counts as done";

    QSignalSpy spy(&port, &SerialPort::received);
    // The nine bytes include 0xE9 as a single byte, which code page 1252 decodes as é.
    send("W 1.23 \xE9\r");
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(cp1252::decode(readUntil(port, 9)), QString::fromUtf8("W 1.23 \u00E9\r"));

    ASSERT_TRUE(port.write("\xFF"));
    EXPECT_EQ(receive(1), "\xFF") << "written bytes leave without waiting for the event loop";
    // A NUL followed by a high byte shows that writes carry every byte value unchanged and do not
    // stop at a zero.
    ASSERT_TRUE(port.write(QByteArray("\0\xE0", 2)));
    EXPECT_EQ(receive(2), QByteArray("\0\xE0", 2));
}

TEST_F(DeviceSerialPortTest, EveryReaderSettingOpensOnAPseudoTerminal)
{
    // Parity letters appear in both cases and include mark and space; each port frees the device
    // when its loop pass ends, so the next can open.
    for (const char* settings : {"9600,N,7,1", "9600,n,8,1", "19200,n,8,1", "57600,n,8,1", "1200,E,7,1", "4800,O,7,2",
                                 "2400,M,8,1", "2400,S,6,1"}) {
        DeviceSerialPort port;
        ASSERT_TRUE(port.setSettings(settings));
        QString error;
        EXPECT_TRUE(port.open(&error)) << settings << ": " << error.toStdString();
        EXPECT_TRUE(port.setDtr(false)) << settings;
        EXPECT_TRUE(port.setDtr(true)) << settings;
        EXPECT_TRUE(port.setSettings("1200,e,7,2")) << "settings of an open port apply at once";
    }
}

TEST_F(DeviceSerialPortTest, NullDiscardOnTheDevice)
{
    DeviceSerialPort port;
    ASSERT_TRUE(port.open());
    // Without null discard, the NUL byte reaches the reader.
    send(QByteArray("A\0B", 3));
    EXPECT_EQ(readUntil(port, 3), QByteArray("A\0B", 3));

    port.setNullDiscard(true);
    QSignalSpy spy(&port, &SerialPort::received);
    // A burst of nothing but NULs leaves nothing after discard, so the received signal must not
    // fire.
    send(QByteArray("\0\0", 2));
    QTest::qWait(100);
    EXPECT_EQ(spy.count(), 0);
    send(QByteArray("C\0D", 3));
    // Only the two non-NUL bytes of C, NUL, D remain.
    EXPECT_EQ(readUntil(port, 2), "CD");
}

TEST_F(DeviceSerialPortTest, ClearInputDropsTheBufferAndWhatTheDeviceHolds)
{
    DeviceSerialPort port;
    ASSERT_TRUE(port.open());
    QSignalSpy spy(&port, &SerialPort::received);
    send("first");
    ASSERT_TRUE(spy.wait(2000));
    send("second"); // in the device, not yet seen by the event loop
    // clearInput must drop both the port's buffer and the bytes still in the device, so the later
    // W is the only byte read.
    port.clearInput();
    QTest::qWait(100);
    EXPECT_EQ(port.readAll(), "");
    send("W");
    EXPECT_EQ(readUntil(port, 1), "W");
}

TEST_F(DeviceSerialPortTest, OpenFailsWithoutALinkedDevice)
{
    // COM2 links to a plain file and COM3 to a target that does not exist; COM4 has no link at
    // all.
    m_dir.write("plain", "not a device");
    ASSERT_TRUE(QFile::link(m_dir.file("plain"), m_dir.file("COM2")));
    ASSERT_TRUE(QFile::link(m_dir.file("gone"), m_dir.file("COM3")));
    struct Case {
        int number;
        const char* why;
    } cases[] = {{4, "no link"}, {3, "dangling link"}, {2, "a plain file"}, {0, "port 0"}, {-1, "negative"}};
    for (const Case& c : cases) {
        DeviceSerialPort port;
        port.setPortNumber(c.number);
        QString error;
        EXPECT_FALSE(port.open(&error)) << c.why;
        EXPECT_FALSE(port.isOpen()) << c.why;
        // The error names the COM port, or for the plain file the file that the link points to.
        EXPECT_TRUE(error.contains(QStringLiteral("COM%1").arg(c.number)) || error.contains("plain"))
            << c.why << ": " << error.toStdString();
        EXPECT_FALSE(port.setDtr(true, &error)) << c.why;
        // After a failed open, DTR changes and writes refuse with this fixed text.
        EXPECT_EQ(error, "Port not open") << c.why;
        error.clear();
        EXPECT_FALSE(port.write("x", &error)) << c.why;
        EXPECT_EQ(error, "Port not open") << c.why;
    }
}

TEST_F(DeviceSerialPortTest, LinkNameMatchesWithoutRegardToCase)
{
    // The link is renamed to lower case, and port 5 must still find it.
    ASSERT_TRUE(QFile::rename(m_dir.file("COM1"), m_dir.file("com5")));
    DeviceSerialPort port;
    port.setPortNumber(5);
    QString error;
    EXPECT_TRUE(port.open(&error)) << error.toStdString();
}

TEST_F(DeviceSerialPortTest, APortThatIsAlreadyOpen)
{
    DeviceSerialPort first;
    ASSERT_TRUE(first.open());
    QString error;
    EXPECT_FALSE(first.open(&error)) << "opening an open port is refused";
    EXPECT_EQ(error, "Port already open");
    EXPECT_TRUE(first.isOpen()) << "and leaves it working";

    DeviceSerialPort second;
    error.clear();
    // The first port holds the device, so a second port object is refused with some error.
    EXPECT_FALSE(second.open(&error)) << "the device is locked by the first";
    EXPECT_FALSE(error.isEmpty());

    first.close();
    // A second close on an already closed port changes nothing.
    first.close();
    EXPECT_FALSE(first.isOpen());
    // Once the first port closes, the second can open the device.
    EXPECT_TRUE(second.open(&error)) << error.toStdString();
    send("x");
    EXPECT_EQ(readUntil(second, 1), "x");
}

TEST_F(DeviceSerialPortTest, ALostDeviceClosesThePort)
{
    DeviceSerialPort port;
    ASSERT_TRUE(port.open());
    // Closing the far end hangs up the pseudo-terminal; the port notices this through the event
    // loop and closes itself.
    hangUp();
    QDeadlineTimer deadline(2000);
    while (port.isOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(port.isOpen());
    QString error;
    EXPECT_FALSE(port.write("x", &error));
    EXPECT_EQ(error, "Port not open");
}

TEST_F(DeviceSerialPortTest, AReceiveHandlerMayCloseThePort)
{
    DeviceSerialPort port;
    ASSERT_TRUE(port.open());
    // The handler closes the port from inside its own received signal, and the port must be able
    // to open again afterwards.
    QObject::connect(&port, &SerialPort::received, &port, [&] { port.close(); });
    QSignalSpy spy(&port, &SerialPort::received);
    send("abc");
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_FALSE(port.isOpen());
    QString error;
    ASSERT_TRUE(port.open(&error)) << error.toStdString();
}

} // namespace
