/*
 * Runs the station end to end against a tester played through a pseudo-terminal. COM1 in the
 * program directory links to the slave end; the test writes tester lines on the master end and
 * reads back the one-byte reply. The fixture writes and reads back a one-employee names file,
 * fixes the clock and silences the beep. Each test then starts a test for table entry 0, feeds a
 * line, and checks the reply byte, the log, the window title and the timers. TearDown closes any
 * test window and flushes deletions before the link, port and pty ends go.
 */
#include "platform/Clock.h"
#include "platform/DeviceSerialPort.h"
#include "platform/TextFile.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "station/TesterLink.h"
#include "station/ui/PressForm.h"
#include "station/ui/RS232Form.h"
#include "station/ui/TestSequence.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <optional>

namespace {

const QString kLogStart = "Pellwick, Arlo      , 12-345             , 12-14-2026, 13:05:09, ";

// Builds a full tester line in which both feet are OK and only the wrist value and foot high limit
// vary. With "05.67" and "60.00" it is 71 characters, and a foot high limit of 50.00 makes the
// right heel's 50.45 high.
QByteArray line(const char* wrist, const char* footHigh)
{
    return QByteArray("W=") + wrist + "M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<" + footHigh + "M";
}

/**
 * One station as it runs a test: the tester port is the device behind COM1 in the program directory, a
 * pseudo-terminal whose other end this test plays as the tester.
 */
class TestFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        // m_tester is the end this test plays as the tester; name receives the slave device path
        // that COM1 will point to.
        ASSERT_EQ(::openpty(&m_tester, &m_slave, name, nullptr, nullptr), 0);
        ::fcntl(m_tester, F_SETFL, ::fcntl(m_tester, F_GETFL) | O_NONBLOCK);
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dir.file("COM1")));

        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9)));
        setBeepSound([] {});
        Settings& s = program().settings;
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        s.NamesPath = dir.file("NAMES.TXT");
        s.SecondsToRetest = 10;

        // Makes room in the table before entry 0 is written.
        EnsureNameCapacity();
        EmployeeRecord& e = program().table[0];
        e.LastName = "Pellwick";
        e.FirstName = "Arlo";
        e.FullName = "Pellwick, Arlo";
        e.EmployeeID = "12-345";
        e.BadgeNumber = "345";
        e.WristEnable = -1;
        e.FootEnable = -1;
        e.LeaveStatus = "A";
        e.StatusStartDate = e.StatusStopDate = QDate(2026, 1, 5);
        e.CertificationType = "1";
        e.CertificationExpiration = QDate(2027, 1, 5);
        e.Attendance = QByteArray(kAttendanceLength, 'A');
        program().table.NameCount = 1;
        // The round trip through NAMES.TXT leaves the table as the station itself would load it.
        ASSERT_TRUE(WriteNamesFile());
        ASSERT_TRUE(ReadNamesFile());

        link = std::make_unique<TesterLink>(&comm);
    }
    void TearDown() override
    {
        // The window is closed and its deletion flushed before the link and port are torn down,
        // and the pty ends are closed last.
        if (RS232Form* open = RS232Form::openWindow())
            open->requestClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        link.reset();
        comm.close();
        ::close(m_tester);
        ::close(m_slave);
        setBeepSound({});
        Clock::reset();
    }

    RS232Form* startTest()
    {
        RS232Form* form = StartEmployeeTest(0);
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(comm.isOpen()) << qPrintable(comm.errorText());
        return form;
    }
    void testerSends(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(m_tester, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // What the station sends back within `ms`, with its events running meanwhile.
    QByteArray testerReceives(int ms)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[64];
            const ssize_t n = ::read(m_tester, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QThread::msleep(1);
        }
        return got;
    }
    QString lastLogLine() const
    {
        const QStringList lines = splitTextLines(dir.read("LOG.TXT"));
        return lines.isEmpty() ? QString() : lines.last();
    }
    int logLines() const { return int(splitTextLines(dir.read("LOG.TXT")).size()); }

    ScratchDir dir;
    FakeMessages shown;
    DeviceSerialPort comm;
    std::unique_ptr<TesterLink> link;
    int m_tester = -1;
    int m_slave = -1;
};

TEST_F(TestFlow, PassAnswersTheTesterLogsAndClosesTheWindowFiveSecondsLater)
{
    QPointer<RS232Form> form = startTest();
    ASSERT_TRUE(form);
    testerSends(line("05.67", "60.00"));
    const QByteArray reply = testerReceives(600);
    ASSERT_EQ(reply.size(), 1);
    // Only the low seven bits of the reply are compared; 255 is the pass code here.
    EXPECT_EQ(reply[0] & 0x7f, 255 & 0x7f);
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({kLogStart + "Wok, Lok, Rok, 05.67, 30.12, 50.45"}));
    EXPECT_EQ(form->InsTitleLabel->text(), "OK");

    ASSERT_TRUE(form->LeaveFormTimer->isActive());
    EXPECT_EQ(form->LeaveFormTimer->interval(), 5000);
    // The timer's slot is called directly instead of waiting the 5000 ms.
    form->LeaveFormTimer_Timer();
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_EQ(program().TestActive, 0);
}

TEST_F(TestFlow, EachVerdictReachesTheTesterAndTheLog)
{
    struct Case {
        const char* name;
        QByteArray line;
        int code;
        const char* logged;
        const char* title;
    };
    // 192 is the right-heel-high code and 252 the wrist-high code. A wrist of 99.99 is logged as
    // 100.00.
    const Case cases[] = {
        {"right heel high", line("05.67", "50.00"), 192, "Wok, Lok, Rhi, 05.67, 30.12, 50.45", "Right foot high"},
        {"wrist over range", line("99.99", "60.00"), 252, "Whi, Lok, Rok, 100.00, 30.12, 50.45", "Wrist high"},
    };
    for (const Case& c : cases) {
        QPointer<RS232Form> form = startTest();
        ASSERT_TRUE(form);
        testerSends(c.line);
        const QByteArray reply = testerReceives(600);
        ASSERT_EQ(reply.size(), 1) << c.name;
        EXPECT_EQ(reply[0] & 0x7f, c.code & 0x7f) << c.name;
        EXPECT_EQ(lastLogLine(), kLogStart + c.logged) << c.name;
        EXPECT_EQ(form->InsTitleLabel->text(), c.title) << c.name;
        // A fault re-arms the station for a retest.
        ASSERT_TRUE(form->pressForm());
        EXPECT_TRUE(form->pressForm()->isVisible()) << c.name;
        ASSERT_NE(TesterLink::instance(), nullptr);
        EXPECT_FALSE(TesterLink::instance()->readingJudged()) << c.name;
        // The retest wait of 10000 ms is SecondsToRetest (10) times 1000.
        EXPECT_EQ(form->LeaveFormTimer->interval(), 10000) << c.name;
        form->requestClose();
    }
    // One log line per row, so neither row logged twice.
    EXPECT_EQ(logLines(), 2);
}

TEST_F(TestFlow, ALineCutShortIsACommunicationFailureTwoSecondsLaterWithoutAReply)
{
    QPointer<RS232Form> form = startTest();
    ASSERT_TRUE(form);
    // One character short of the 71-character line.
    testerSends(line("05.67", "60.00").left(70));
    // Nothing is logged at 1.7 s, but by 2.5 s the ComFail line is there; no reply byte is sent at
    // any point.
    EXPECT_TRUE(testerReceives(1700).isEmpty());
    EXPECT_EQ(logLines(), 0);
    EXPECT_TRUE(testerReceives(800).isEmpty());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({kLogStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
    EXPECT_EQ(form->InsTitleLabel->text(), "Communications failure");
    // After a communication failure the test window stays open.
    EXPECT_TRUE(RS232Form::openWindow());
}

TEST_F(TestFlow, ALineInTwoPiecesIsJudgedOnceWhenItIsComplete)
{
    QPointer<RS232Form> form = startTest();
    ASSERT_TRUE(form);
    const QByteArray full = line("05.67", "60.00");
    testerSends(full.left(35));
    EXPECT_TRUE(testerReceives(300).isEmpty());
    // The window shows the partial line while it waits for the rest, and no reply goes out yet.
    EXPECT_EQ(form->RSinLabel->text(), QString::fromLatin1(full.left(35)));
    testerSends(full.mid(35));
    const QByteArray reply = testerReceives(600);
    ASSERT_EQ(reply.size(), 1);
    // Only the completed line is judged, and it passes: 0x7f is the low seven bits of the pass
    // code 255.
    EXPECT_EQ(reply[0] & 0x7f, 0x7f);
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({kLogStart + "Wok, Lok, Rok, 05.67, 30.12, 50.45"}));
}

} // namespace
