#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

/** Line parameters of a settings text such as "9600,N,7,1". */
struct SerialLineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool operator==(const SerialLineSettings&) const = default;
};

/**
 * One serial port as the station uses it: a port number, a settings text, an input length, null discard,
 * DTR, reading what is waiting, writing, clearing the input, and a receive event.
 *
 * The input buffer and its rules (null discard, input length) live here so that every kind of port, the
 * fake of the tests included, behaves the same; a subclass only moves bytes to and from its device.
 */
class SerialPort : public QObject {
    Q_OBJECT
public:
    /** Bytes held for the reader at most; later ones are lost, as in a driver whose buffer is full. */
    static constexpr qsizetype kInputLimit = 65536;

    ~SerialPort() override;

    /**
     * Parses "baud,parity,data bits,stop bits": parity N, E, O, M or S in any case, data bits 5 to 8,
     * stop bits 1, 1.5 or 2. Nothing when the text is not of that form.
     */
    static std::optional<SerialLineSettings> parseSettings(const QString& text);

    /** Takes effect at the next open. */
    void setPortNumber(int number) { m_portNumber = number; }
    int portNumber() const { return m_portNumber; }

    /**
     * False when the text does not parse (the old settings stay) or an open port refuses one of them. Here and
     * below, `error`, when given, gets why an operation failed, for diagnostics.
     */
    bool setSettings(const QString& text, QString* error = nullptr);
    SerialLineSettings lineSettings() const { return m_line; }

    /** How many bytes one read takes at most; 0 takes everything waiting. */
    void setInputLength(int length) { m_inputLength = length > 0 ? length : 0; }
    /** Drops 0x00 bytes as they arrive, so that they never reach the buffer nor raise the receive event. */
    void setNullDiscard(bool discard) { m_nullDiscard = discard; }
    bool nullDiscard() const { return m_nullDiscard; }

    /** Opens the device of the port number with the current settings; false when the port is already open. */
    virtual bool open(QString* error = nullptr) = 0;
    /** Closes the port and drops what was waiting; a closed port stays closed. */
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /** Sets the DTR line of an open port. */
    virtual bool setDtr(bool on, QString* error = nullptr) = 0;
    /** Sends the bytes at once (not left queued); false when the port is closed or the write failed. */
    virtual bool write(const QByteArray& bytes, QString* error = nullptr) = 0;

    /** What is waiting (at most the input length), taken out of the buffer. */
    QByteArray readAll();
    /** The same, as Windows-1252 text: one character per byte. */
    QString readText();
    /** Drops everything received and not yet read, also what the device still holds. */
    void clearInput();

signals:
    /** Bytes have arrived (the receive event). Not raised for bytes dropped by null discard. */
    void received();

protected:
    /** Adds arriving bytes to the buffer and raises the receive event when any were kept. */
    void deliver(const QByteArray& bytes);
    /** Adds bytes to the buffer without raising the event (for bytes collected while reading). */
    void collect(const QByteArray& bytes);
    /** Drops the buffered bytes (on close). */
    void dropInput() { m_input.clear(); }
    /** Moves bytes the device has already read into the buffer; the default has none. */
    virtual void collectPending() {}
    /** Drops what the device holds beyond the buffer. */
    virtual void discardPending() {}
    /** Applies new line settings to an open port. */
    virtual bool applyLineSettings(const SerialLineSettings&, QString*) { return true; }
    /** False, with `why` in `error` when it is given. */
    static bool fail(QString* error, const QString& why);

private:
    int m_portNumber = 1;
    SerialLineSettings m_line;
    int m_inputLength = 0;
    bool m_nullDiscard = false;
    QByteArray m_input;
};

/** Makes the program's serial ports; tests install their own. */
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;
std::unique_ptr<SerialPort> createSerialPort();
/** An empty factory restores the ports on devices. */
void setSerialPortFactory(SerialPortFactory factory);
