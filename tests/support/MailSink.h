#pragma once

/*
 * Real mail for tests: a private SMTP sink on 127.0.0.1 (Debian's aiosmtpd writing a maildir), msmtp pointed at
 * it through a configuration file under a home directory of the test's own, and the messages that arrived read
 * back with Python's email package. Every wait is bounded; the sink is stopped by its process id.
 */

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace mailsink {

inline constexpr char kPython[] = "/usr/bin/python3";

/** A port on 127.0.0.1 that nothing listens on right now. */
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

inline bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

/** One message as it arrived. */
struct Received {
    QString to;
    QString rcptTo;
    QString subject;
    QString contentType;
    QString text; // line ends normalised to "\n"
    struct Attachment {
        QString name;
        QString contentType;
        QByteArray bytes;
    };
    std::vector<Attachment> attachments;
};

// Reads every message of the maildir and prints them as JSON.
inline constexpr char kReader[] = R"PY(
import base64, email, email.policy, json, mailbox, re, sys
out = []
box = mailbox.Maildir(sys.argv[1], factory=None)
# The sink names its files with a counter of its own after "Q"; the time before it does not tell two messages of
# one second apart.
def order(key):
    q = re.search(r'Q(\d+)', key)
    return (int(q.group(1)) if q else 0, key)
for key in sorted(box.keys(), key=order):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    body = msg.get_body(('plain',))
    text = body.get_content() if body is not None else ''
    atts = [{'name': p.get_filename(), 'type': p.get_content_type(),
             'b64': base64.b64encode(p.get_payload(decode=True)).decode()} for p in msg.iter_attachments()]
    out.append({'to': str(msg['to']), 'rcpt': str(msg['x-rcptto']), 'subject': str(msg['subject']),
                'type': msg.get_content_type(),
                'text': text.replace('\r\n', '\n'), 'attachments': atts})
print(json.dumps(out))
)PY";

/**
 * The sink and the sender's configuration. `home()` holds .msmtprc; start the sender with HOME set to it
 * (setHomeForChildren does that for processes this test starts).
 */
class Sink {
public:
    Sink() = default;
    ~Sink()
    {
        stop();
        if (m_homeSet)
            qputenv("HOME", m_oldHome);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    /** Starts the sink and writes the sender's configuration; false with the reason. */
    bool start(QString* why)
    {
        m_port = freeLoopbackPort();
        if (m_port == 0 || !m_dir.isValid())
            return fail(why, QStringLiteral("no free port or no scratch directory"));
        // aiosmtpd makes the maildir with its tmp, new and cur folders.
        QDir().mkpath(home());
        QFile rc(home() + QStringLiteral("/.msmtprc"));
        if (!rc.open(QIODevice::WriteOnly))
            return fail(why, QStringLiteral("cannot write .msmtprc"));
        rc.write(QStringLiteral("defaults\nauth off\ntls off\n\naccount sink\nhost 127.0.0.1\nport %1\n"
                                "from station@localhost\n\naccount default : sink\n")
                     .arg(m_port)
                     .toUtf8());
        rc.close();
        rc.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QString::fromLatin1(kPython),
                        {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                         QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                         QStringLiteral("aiosmtpd.handlers.Mailbox"), maildir()});
        if (!m_process.waitForStarted(5000))
            return fail(why, QStringLiteral("aiosmtpd did not start: ") + m_process.errorString());
        QElapsedTimer t;
        t.start();
        while (!acceptsConnections(m_port)) {
            if (m_process.state() != QProcess::Running || t.elapsed() > 15000)
                return fail(why,
                            QStringLiteral("aiosmtpd does not answer: ") + QString::fromLocal8Bit(m_process.readAll()));
            QThread::msleep(50);
        }
        return true;
    }

    /** Points HOME at the sink's home directory for every process started from now on (restored at the end). */
    void setHomeForChildren()
    {
        if (!m_homeSet)
            m_oldHome = qgetenv("HOME");
        m_homeSet = true;
        qputenv("HOME", home().toLocal8Bit());
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString maildir() const { return m_dir.path() + QStringLiteral("/maildir"); }
    int port() const { return m_port; }

    /** The number of messages that have arrived. */
    int count() const { return int(QDir(maildir() + QStringLiteral("/new")).entryList(QDir::Files).size()); }

    /** Waits until at least `n` messages have arrived; false when the time ran out. */
    bool waitFor(int n, int timeoutMs) const
    {
        QElapsedTimer t;
        t.start();
        while (count() < n) {
            if (t.elapsed() > timeoutMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    /** Everything that arrived, parsed by Python's email package; nothing when the reader failed. */
    std::optional<std::vector<Received>> messages(QString* why = nullptr) const
    {
        QProcess reader;
        reader.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromLatin1(kReader), maildir()});
        if (!reader.waitForFinished(20000) || reader.exitCode() != 0) {
            if (why)
                *why = QString::fromLocal8Bit(reader.readAllStandardError());
            return std::nullopt;
        }
        std::vector<Received> out;
        for (const QJsonValue v : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
            const QJsonObject o = v.toObject();
            Received r;
            r.to = o[QStringLiteral("to")].toString();
            r.rcptTo = o[QStringLiteral("rcpt")].toString();
            r.subject = o[QStringLiteral("subject")].toString();
            r.contentType = o[QStringLiteral("type")].toString();
            r.text = o[QStringLiteral("text")].toString();
            for (const QJsonValue a : o[QStringLiteral("attachments")].toArray()) {
                const QJsonObject ao = a.toObject();
                r.attachments.push_back({ao[QStringLiteral("name")].toString(), ao[QStringLiteral("type")].toString(),
                                         QByteArray::fromBase64(ao[QStringLiteral("b64")].toString().toLatin1())});
            }
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    static bool fail(QString* why, const QString& reason)
    {
        if (why)
            *why = reason;
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QByteArray m_oldHome;
    bool m_homeSet = false;
};

} // namespace mailsink
