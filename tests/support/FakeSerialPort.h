#pragma once

#include "platform/SerialPort.h"

#include <QPointer>

#include <vector>

/**
 * A serial port without a device: the test plays the far end with feed() and reads what was written.
 * Buffering, null discard and the input length are those of every port.
 */
class FakeSerialPort final : public SerialPort {
public:
    bool open(QString* error = nullptr) override
    {
        ++openCount;
        if (m_open)
            return fail(error, QStringLiteral("Port already open"));
        if (!openSucceeds)
            return fail(error, QStringLiteral("open refused"));
        m_open = true;
        return true;
    }
    void close() override
    {
        m_open = false;
        dropInput();
    }
    bool isOpen() const override { return m_open; }
    bool setDtr(bool on, QString* error = nullptr) override
    {
        if (!m_open || !dtrSucceeds)
            return fail(error, QStringLiteral("DTR refused"));
        dtr = on;
        dtrChanges.push_back(on);
        return true;
    }
    bool write(const QByteArray& bytes, QString* error = nullptr) override
    {
        if (!m_open || !writeSucceeds)
            return fail(error, QStringLiteral("write refused"));
        written += bytes;
        return true;
    }

    /** The far end sends: the bytes arrive and the receive event is raised. */
    void feed(const QByteArray& bytes) { deliver(bytes); }
    /** Bytes that arrive while the receive event is being handled: a device port does not announce them. */
    void arriveUnannounced(const QByteArray& bytes) { collect(bytes); }

    bool openSucceeds = true;
    bool dtrSucceeds = true;
    bool writeSucceeds = true;
    int openCount = 0;
    bool dtr = false;
    std::vector<bool> dtrChanges;
    QByteArray written;

private:
    bool m_open = false;
};

/** Installs a factory of fake ports for its lifetime and keeps track of the ports it made. */
class FakeSerialPorts {
public:
    FakeSerialPorts()
    {
        setSerialPortFactory([this] {
            auto port = std::make_unique<FakeSerialPort>();
            m_made.emplace_back(port.get());
            return port;
        });
    }
    ~FakeSerialPorts() { setSerialPortFactory({}); }
    FakeSerialPorts(const FakeSerialPorts&) = delete;
    FakeSerialPorts& operator=(const FakeSerialPorts&) = delete;

    /** The n-th port made (from 0), or null when it was not made or has been destroyed. */
    FakeSerialPort* made(size_t n) const { return n < m_made.size() ? m_made[n].data() : nullptr; }
    size_t count() const { return m_made.size(); }
    /** The last port made that is still alive and has this port number. */
    FakeSerialPort* withNumber(int number) const
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (*it && (*it)->portNumber() == number)
                return it->data();
        return nullptr;
    }

private:
    std::vector<QPointer<FakeSerialPort>> m_made;
};
