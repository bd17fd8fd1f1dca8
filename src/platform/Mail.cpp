// GMime's headers come before Qt's, whose keyword macros would clash with GLib's names.
#include <gmime/gmime.h>

#include "platform/Mail.h"

#include "platform/Cp1252.h"
#include "platform/FileRead.h"
#include "platform/Replaceable.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include <memory>

namespace {

QString hostName()
{
    // One byte is held back so the buffer stays terminated even if a long name is cut off; a
    // failed call or an empty name falls back to "localhost".
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0)
        return QStringLiteral("localhost");
    return QString::fromLocal8Bit(name);
}

template <typename T> struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Owns one GObject reference and drops it with g_object_unref when it goes out of scope, so every
// early return releases what was built.
template <typename T> using GRef = std::unique_ptr<T, GObjectDeleter<T>>;

void initGMime()
{
    // The static's initializer runs g_mime_init once per process, even with several threads,
    // before any message is built.
    static const bool once = [] {
        g_mime_init();
        return true;
    }();
    (void)once;
}

/** A leaf part holding `bytes` in the given transfer encoding. */
GMimePart* newPart(const char* type, const char* subtype, const QByteArray& bytes, GMimeContentEncoding encoding)
{
    GMimePart* part = g_mime_part_new_with_type(type, subtype);
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // The wrapper is marked as holding raw, unencoded bytes; the encoding set below decides how
    // the part is written, for example quoted-printable for the text body and base64 for
    // attachments.
    GRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, encoding);
    return part;
}

void contentTypeOf(const QString& fileName, QByteArray& type, QByteArray& subtype)
{
    // The suffix is lowercased, so "REPORT.CSV" becomes text/csv; a file with no suffix, or any
    // other suffix, becomes application/octet-stream.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("txt")) {
        type = "text";
        subtype = "plain";
    } else if (suffix == QLatin1String("csv")) {
        type = "text";
        subtype = "csv";
    } else {
        type = "application";
        subtype = "octet-stream";
    }
}

} // namespace

bool isPlainMailAddress(const QString& address)
{
    // Empty input, no "@", or a leading "-", which sendmail could read as an option, are rejected
    // before each character is checked.
    if (address.isEmpty() || address.startsWith(u'-') || !address.contains(u'@'))
        return false;
    // For example, "a b@x" fails on the space and "a@x,b@y" fails on the comma.
    for (const QChar c : address) {
        // A comma makes sendmail read a list, and every address of it would get the mail.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.unicode() == 0x7f || c == u',')
            return false;
    }
    return true;
}

QString defaultMailFrom()
{
    QString user;
    // The login name of the real user id; when it cannot be found, "esdlog" takes its place.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        user = QString::fromLocal8Bit(pw->pw_name);
    if (user.isEmpty())
        user = QStringLiteral("esdlog");
    return user + u'@' + hostName();
}

bool composeMail(const MailMessage& message, const QString& from, QByteArray& mime, QString* error)
{
    initGMime();
    GRef<GMimeMessage> msg(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM, nullptr, from.toUtf8().constData());
    g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_TO, nullptr, message.to.toUtf8().constData());
    // The subject is handed over as UTF-8 with that charset, so that non-ASCII subjects are
    // encoded in the header.
    g_mime_message_set_subject(msg.get(), message.subject.toUtf8().constData(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    char* id = g_mime_utils_generate_message_id(hostName().toUtf8().constData());
    g_mime_message_set_message_id(msg.get(), id);
    g_free(id);

    // The body is encoded to Windows-1252 and then quoted-printable; the charset parameter set
    // next must name the same encoding.
    GRef<GMimePart> text(
        newPart("text", "plain", cp1252::encode(message.text), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(text.get()), "charset", "windows-1252");

    // With no attachments the text part is the whole body; otherwise a multipart/mixed holds the
    // text first and then each attachment in list order.
    if (message.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(text.get()));
    } else {
        GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        for (const QString& path : message.attachments) {
            QByteArray bytes;
            QString why;
            // One unreadable attachment stops the whole message; the error starts with that
            // attachment's path, and the GRefs release what was built so far.
            if (!readWholeFile(path, bytes, &why)) {
                if (error)
                    *error = path + QStringLiteral(": ") + why;
                return false;
            }
            const QString name = QFileInfo(path).fileName();
            QByteArray type, subtype;
            contentTypeOf(name, type, subtype);
            GRef<GMimePart> part(newPart(type.constData(), subtype.constData(), bytes, GMIME_CONTENT_ENCODING_BASE64));
            // Text attachments are labelled windows-1252, but their bytes are sent as read from
            // the file.
            if (type == "text")
                g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "windows-1252");
            g_mime_part_set_filename(part.get(), name.toUtf8().constData());
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }

    GRef<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(msg.get()), nullptr, out.get()) < 0) {
        if (error)
            *error = QStringLiteral("the message could not be composed");
        return false;
    }
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // Copied out of the memory stream's buffer before the stream is released when out goes out of
    // scope.
    mime = QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    return true;
}

SendmailSender::SendmailSender(QString program, int timeLimitMs)
    : m_program(std::move(program)), m_timeLimitMs(timeLimitMs)
{
}

bool SendmailSender::send(const MailMessage& message, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Checked before anything is composed, so that an address that is not plain never reaches
    // sendmail's arguments.
    if (!isPlainMailAddress(message.to))
        return fail(QStringLiteral("not a plain mail address: ") + message.to);
    QByteArray mime;
    QString why;
    if (!composeMail(message, defaultMailFrom(), mime, &why))
        return fail(why);

    QProcess process;
    // Merged channels let the failure message below include everything sendmail printed, from
    // either of its output streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool startFailed = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a failure to start ends the wait here; any other process error still ends the wait
    // through finished or the time limit.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            startFailed = true;
            loop.quit();
        }
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // "-i" stops a line holding a single dot from ending the input early, and "--" ends the
    // options, so the address is never read as a flag.
    process.start(m_program, {QStringLiteral("-i"), QStringLiteral("--"), message.to});
    limit.start(m_timeLimitMs);
    process.write(mime);
    process.closeWriteChannel();
    // Window events go on while the relay answers; the time limit ends the wait either way.
    if (!startFailed)
        loop.exec();
    if (startFailed)
        return fail(m_program + QStringLiteral(" could not be started: ") + process.errorString());
    if (timedOut) {
        process.kill();
        // The wait gives the killed process up to 2 s to end before the QProcess is destroyed.
        process.waitForFinished(2000);
        return fail(m_program + QStringLiteral(" did not finish in time"));
    }
    // A crash counts as a failure whatever exit code is reported.
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(m_program + QStringLiteral(" ended abnormally"));
    if (process.exitCode() != 0)
        return fail(m_program + QStringLiteral(" failed (exit status ") + QString::number(process.exitCode()) +
                    QStringLiteral("): ") + QString::fromLocal8Bit(process.readAll()).trimmed());
    return true;
}

namespace {
// Holds the SendmailSender built with its defaults until a test installs another sender.
Replaceable<MailSender, SendmailSender> g_sender;
} // namespace

MailSender& mailSender()
{
    return g_sender.current();
}

void setMailSender(MailSender* sender)
{
    // Passing nullptr brings back the default sendmail sender.
    g_sender.replace(sender);
}
