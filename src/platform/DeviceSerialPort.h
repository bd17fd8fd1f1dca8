#pragma once

#include "platform/SerialPort.h"

#include <QSerialPort>
#include <QString>

#include <memory>

/**
 * A serial port on a device of this machine. Port number N is the device that the link "COMN" in the
 * program directory (the current directory) points to; without that link the port cannot be opened, so
 * that no device is ever guessed (on many machines /dev/ttyS0 is the console).
 *
 * A pseudo-terminal has no modem lines and no other word size than 8 bits: there, a setting it cannot
 * take (data bits other than 8, parity, DTR) counts as done, so the station runs unchanged against a
 * simulated tester. On a real port every refusal is a failure.
 */
class DeviceSerialPort final : public SerialPort {
public:
    DeviceSerialPort();
    ~DeviceSerialPort() override;

    /** The device that port `number` stands for, or an empty text when the link is missing or dangling. */
    static QString devicePath(int number);

    bool open(QString* error = nullptr) override;
    void close() override;
    bool isOpen() const override;
    bool setDtr(bool on, QString* error = nullptr) override;
    bool write(const QByteArray& bytes, QString* error = nullptr) override;

protected:
    void collectPending() override;
    void discardPending() override;
    bool applyLineSettings(const SerialLineSettings& line, QString* error) override;

private:
    bool refused(const char* what, bool ignorableWithoutModemLines, QString* error);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    std::unique_ptr<QSerialPort> m_port;
    bool m_noModemLines = false;
};
