/*
 * The shared part of every serial port: parsing settings texts, and the input buffer that
 * subclasses fill through deliver or collect and that readers drain through readAll. Filtering and
 * the size limit happen in collect, so they apply however the bytes arrive. createSerialPort
 * builds ports through an installed factory or, when none is set, as DeviceSerialPort.
 */
#include "platform/SerialPort.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/DeviceSerialPort.h"

#include <QStringList>

SerialPort::~SerialPort() = default;

std::optional<SerialLineSettings> SerialPort::parseSettings(const QString& text)
{
    const QStringList fields = text.split(',');
    // Exactly four comma fields: "9600,N,8" gives nothing.
    if (fields.size() != 4)
        return std::nullopt;
    SerialLineSettings s;

    bool ok = false;
    const QString baud = trimBlanksAndTabs(fields[0]).toString();
    s.baudRate = baud.toInt(&ok);
    // toInt accepts a sign; a baud rate is digits only.
    if (!ok || s.baudRate <= 0 || baud.startsWith('+'))
        return std::nullopt;

    const QString parity = trimBlanksAndTabs(fields[1]).toString().toUpper();
    if (parity == "N")
        s.parity = QSerialPort::NoParity;
    else if (parity == "E")
        s.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        s.parity = QSerialPort::OddParity;
    else if (parity == "M")
        s.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const QString bits = trimBlanksAndTabs(fields[2]).toString();
    if (bits == "5")
        s.dataBits = QSerialPort::Data5;
    else if (bits == "6")
        s.dataBits = QSerialPort::Data6;
    else if (bits == "7")
        s.dataBits = QSerialPort::Data7;
    else if (bits == "8")
        s.dataBits = QSerialPort::Data8;
    else
        return std::nullopt;

    // Compared as exact texts: "1.0" is refused.
    const QString stop = trimBlanksAndTabs(fields[3]).toString();
    if (stop == "1")
        s.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

bool SerialPort::setSettings(const QString& text, QString* error)
{
    const auto parsed = parseSettings(text);
    if (!parsed)
        return fail(error, QStringLiteral("Invalid settings \"%1\"").arg(text));
    // Stored before it is applied, so the new settings also hold for the next open when an open
    // port refuses them.
    m_line = *parsed;
    return !isOpen() || applyLineSettings(m_line, error);
}

QByteArray SerialPort::readAll()
{
    collectPending();
    // With an input length of 4 and "ABCDEF" waiting, the read gets "ABCD" and "EF" stays.
    if (m_inputLength == 0 || m_input.size() <= m_inputLength)
        return std::exchange(m_input, {});
    QByteArray head = m_input.left(m_inputLength);
    m_input.remove(0, m_inputLength);
    return head;
}

QString SerialPort::readText()
{
    return cp1252::decode(readAll());
}

void SerialPort::clearInput()
{
    discardPending();
    m_input.clear();
}

void SerialPort::collect(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    // Nulls go before the limit is checked, so they take no room.
    if (m_nullDiscard)
        kept.replace('\0', QByteArray());
    // With 65530 bytes held and 10 arriving, 6 are kept and the rest are lost.
    const qsizetype room = kInputLimit - m_input.size();
    if (room > 0)
        m_input.append(kept.left(room));
}

void SerialPort::deliver(const QByteArray& bytes)
{
    const qsizetype before = m_input.size();
    collect(bytes);
    // No event when nothing was kept: only nulls, or a full buffer.
    if (m_input.size() > before)
        emit received();
}

bool SerialPort::fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

namespace {
SerialPortFactory& factory()
{
    static SerialPortFactory f;
    return f;
}
} // namespace

std::unique_ptr<SerialPort> createSerialPort()
{
    // An empty factory tests false and leaves the device port.
    if (factory())
        return factory()();
    return std::make_unique<DeviceSerialPort>();
}

void setSerialPortFactory(SerialPortFactory f)
{
    factory() = std::move(f);
}
