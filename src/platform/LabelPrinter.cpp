/*
 * Prints a list of text lines as one plain-text CUPS job to the default destination of the
 * configured server. printJob turns the lines into bytes with labelJobBytes, connects with bounded
 * waits, finds the default destination, creates a job and then sends the document in three steps.
 * Any failure after the job exists cancels it over a second connection. The installed printer is
 * held in a Replaceable: labelPrinter() returns either the CUPS printer or the one given to
 * setLabelPrinter.
 */
#include "platform/LabelPrinter.h"

#include "platform/Cp1252.h"
#include "platform/Replaceable.h"

#include <cups/cups.h>

#include <sys/socket.h>

namespace {

// A label is printed on the user-interface thread: an unreachable server must not freeze the station for long.
constexpr int kConnectMs = 5000;
constexpr double kRequestSeconds = 10.0;
constexpr const char* kJobTitle = "Pass label";

Replaceable<LabelPrinter, CupsLabelPrinter> g_printer;

http_t* connectToServer()
{
    // Server and port come from the client library's configuration; kConnectMs bounds the connect,
    // and the timeout set next bounds each later request.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
    if (http)
        httpSetTimeout(http, kRequestSeconds, nullptr, nullptr);
    return http;
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

bool ippOk(ipp_status_t status)
{
    // IPP status codes below the redirection range are success or informational codes, so all of
    // them count as the document being accepted.
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray labelJobBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += cp1252::encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool CupsLabelPrinter::printJob(const QStringList& lines, QString* error)
{
    // Reset first, so any early return leaves 0 rather than the id of an earlier job.
    m_lastJobId = 0;
    if (lines.isEmpty())
        return true;
    const QByteArray bytes = labelJobBytes(lines);

    http_t* http = connectToServer();
    if (!http) {
        setError(error, QStringLiteral("cannot reach the print server %1").arg(QString::fromUtf8(cupsServer())));
        return false;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    // A null name and instance select the destination marked as the default in the list just
    // fetched.
    const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests);
    if (!dest) {
        cupsFreeDests(count, dests);
        httpClose(http);
        setError(error, QStringLiteral("no default printer"));
        return false;
    }
    // Copied because dest points into the list that is freed two lines below.
    const QByteArray name = dest->name;
    const int job = cupsCreateJob(http, name.constData(), kJobTitle, dest->num_options, dest->options);
    cupsFreeDests(count, dests);
    if (job <= 0) {
        setError(error, lastCupsError());
        httpClose(http);
        return false;
    }
    m_lastJobId = job;

    // Each step runs only if the previous one succeeded; HTTP_STATUS_CONTINUE means the server is
    // still waiting for data, and the final 1 marks this as the job's last document.
    bool sent = cupsStartDocument(http, name.constData(), job, kJobTitle, CUPS_FORMAT_TEXT, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    sent = sent && ippOk(cupsFinishDocument(http, name.constData()));
    if (sent) {
        httpClose(http);
        return true;
    }
    setError(error, lastCupsError());
    httpClose(http);
    // The first connection is in the middle of a request; a fresh one can still withdraw the job, which would
    // otherwise wait on the server for a document that never comes.
    if (http_t* again = connectToServer()) {
        cupsCancelJob2(again, name.constData(), job, 0);
        httpClose(again);
    }
    return false;
}

LabelPrinter& labelPrinter()
{
    // Returns the CUPS printer unless a test has installed one.
    return g_printer.current();
}

void setLabelPrinter(LabelPrinter* printer)
{
    g_printer.replace(printer);
}
