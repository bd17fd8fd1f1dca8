#include "platform/DeviceSerialPort.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/ioctl.h>

namespace {
// A pseudo-terminal answers the modem-line request with "not a tty" or "invalid"; a real port answers it.
bool lacksModemLines(qintptr fd, const QString& device)
{
    if (device.startsWith(QLatin1String("/dev/pts/")))
        return true;
    int lines = 0;
    if (::ioctl(static_cast<int>(fd), TIOCMGET, &lines) == 0)
        return false;
    return errno == ENOTTY || errno == EINVAL;
}
} // namespace

DeviceSerialPort::DeviceSerialPort() = default;

DeviceSerialPort::~DeviceSerialPort()
{
    close();
}

QString DeviceSerialPort::devicePath(int number)
{
    if (number <= 0)
        return {};
    const QString link = resolveFileNoCase(QDir::current().absoluteFilePath(QStringLiteral("COM%1").arg(number)));
    const QFileInfo info(link);
    if (!info.exists())
        return {};
    return info.canonicalFilePath();
}

bool DeviceSerialPort::open(QString* error)
{
    if (isOpen())
        return fail(error, QStringLiteral("Port already open"));
    const QString device = devicePath(portNumber());
    if (device.isEmpty())
        return fail(error, QStringLiteral("No device linked as COM%1 in the program directory").arg(portNumber()));
    // A fresh port each time, so that it opens with the defaults: Qt refuses to open a pseudo-terminal
    // that was given 7 data bits beforehand.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite))
        return fail(error, device + QStringLiteral(": ") + port->errorString());
    m_noModemLines = lacksModemLines(port->handle(), device);
    m_port = std::move(port);
    connect(m_port.get(), &QSerialPort::readyRead, this, &DeviceSerialPort::onReadyRead);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &DeviceSerialPort::onError);
    if (!applyLineSettings(lineSettings(), error)) {
        close();
        return false;
    }
    return true;
}

void DeviceSerialPort::close()
{
    dropInput();
    if (!m_port)
        return;
    m_port->disconnect(this);
    m_port->close();
    // The port may be closed from inside one of its own signals (a receive handler, a lost device).
    if (QCoreApplication::instance())
        m_port.release()->deleteLater();
    else
        m_port.reset();
}

bool DeviceSerialPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

bool DeviceSerialPort::refused(const char* what, bool ignorableWithoutModemLines, QString* error)
{
    if (ignorableWithoutModemLines && m_noModemLines && m_port->error() == QSerialPort::UnsupportedOperationError)
        return false;
    fail(error, QStringLiteral("%1 refused: %2").arg(QLatin1String(what), m_port->errorString()));
    return true;
}

bool DeviceSerialPort::applyLineSettings(const SerialLineSettings& line, QString* error)
{
    // One at a time, so that each refusal is seen on its own.
    m_port->clearError();
    if (!m_port->setBaudRate(line.baudRate) && refused("baud rate", false, error))
        return false;
    m_port->clearError();
    if (!m_port->setDataBits(line.dataBits) && refused("data bits", line.dataBits != QSerialPort::Data8, error))
        return false;
    m_port->clearError();
    if (!m_port->setParity(line.parity) && refused("parity", line.parity != QSerialPort::NoParity, error))
        return false;
    m_port->clearError();
    if (!m_port->setStopBits(line.stopBits) && refused("stop bits", false, error))
        return false;
    return true;
}

bool DeviceSerialPort::setDtr(bool on, QString* error)
{
    if (!isOpen())
        return fail(error, QStringLiteral("Port not open"));
    m_port->clearError();
    return m_port->setDataTerminalReady(on) || !refused("DTR", true, error);
}

bool DeviceSerialPort::write(const QByteArray& bytes, QString* error)
{
    if (!isOpen())
        return fail(error, QStringLiteral("Port not open"));
    if (m_port->write(bytes) != bytes.size())
        return fail(error, m_port->errorString());
    // Qt writes from its event loop; the tester's reply is timed from now, so the byte must leave now.
    m_port->flush();
    return true;
}

void DeviceSerialPort::collectPending()
{
    if (isOpen())
        collect(m_port->readAll());
}

void DeviceSerialPort::discardPending()
{
    if (!isOpen())
        return;
    m_port->readAll();
    m_port->clear(QSerialPort::Input);
}

void DeviceSerialPort::onReadyRead()
{
    deliver(m_port->readAll());
}

void DeviceSerialPort::onError(QSerialPort::SerialPortError error)
{
    // A device that went away (unplugged, the far end of a pseudo-terminal closed) keeps reporting read
    // errors as fast as the event loop turns; closing it stops that and tells the station it is gone.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
        close();
}
