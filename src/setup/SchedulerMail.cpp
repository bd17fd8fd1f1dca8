/*
 * Turns a written report into mail. reportMessagesFor picks one combined message or separate
 * messages from the attachment flags and the file size. reportBody and reportMessage build each
 * message. mailReport and mailNotice send to every address in a ";" list. Each of them stops at
 * the first failure and then makes the program directory current again.
 */
#include "setup/SchedulerMail.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileRead.h"
#include "records/DateText.h"

#include <QDir>

std::vector<ReportMessageKind> reportMessagesFor(int attachFlags, qint64 reportBytes)
{
    using K = ReportMessageKind;
    // The size is capped at the body limit. Every threshold below is smaller than that limit, so a
    // capped size still chooses the same split.
    const qint64 size = std::min(reportBytes, kMailBodyLimit);
    switch (attachFlags & 7) {
    case 1:
        return {K::Body};
    case 2:
        return {K::Csv};
    case 3:
        // For flags 3, a report of 1500000 bytes goes as two mails, Body and then Csv. A report of
        // 900000 bytes goes as one BodyAndCsv mail.
        return size > 1000000 ? std::vector<K>{K::Body, K::Csv} : std::vector<K>{K::BodyAndCsv};
    case 4:
        return {K::Txt};
    case 5:
        return size > 1000000 ? std::vector<K>{K::Body, K::Txt} : std::vector<K>{K::BodyAndTxt};
    case 6:
        return size > 1000000 ? std::vector<K>{K::Csv, K::Txt} : std::vector<K>{K::Files};
    case 7:
        // With all three parts, a combined mail is used only up to 330000 bytes.
        return size > 330000 ? std::vector<K>{K::Body, K::Csv, K::Txt} : std::vector<K>{K::Full};
    default:
        return {};
    }
}

QString reportBody(const QByteArray& reportBytes)
{
    if (reportBytes.size() <= kMailBodyLimit)
        return cp1252::decode(reportBytes);
    // CP1252 gives one character per byte, so cutting at this many bytes leaves exactly
    // kMailBodyLimit characters before the closing sentence.
    return cp1252::decode(reportBytes.left(kMailBodyLimit)) +
           QStringLiteral(" Remainder of report was too long to send.  This is the first 2000000 characters.  "
                          "Please see attachment.");
}

MailMessage reportMessage(ReportMessageKind kind, const QString& to, const QString& txtPath, const QString& csvPath,
                          const QString& body, const QString& dateText)
{
    using K = ReportMessageKind;
    MailMessage m;
    m.to = to;
    const QString forDate = QStringLiteral(" for ") + dateText;
    const QString attached = QStringLiteral(" is attached");
    switch (kind) {
    case K::Body:
        m = {to, txtPath + forDate, body, {}};
        break;
    case K::Full:
        m = {to, txtPath + forDate, body, {csvPath, txtPath}};
        break;
    case K::Files:
        m = {to, txtPath + forDate, QStringLiteral("See attached files"), {csvPath, txtPath}};
        break;
    case K::BodyAndCsv:
        m = {to, txtPath + forDate + attached, body, {csvPath}};
        break;
    case K::BodyAndTxt:
        m = {to, txtPath + forDate + attached, body, {txtPath}};
        break;
    case K::Csv:
        m = {to, csvPath + forDate + attached, QStringLiteral("See attached .csv file"), {csvPath}};
        break;
    case K::Txt:
        m = {to, txtPath + forDate + attached, QStringLiteral("See attached .txt file"), {txtPath}};
        break;
    }
    return m;
}

QStringList splitAddressList(const QString& list)
{
    QStringList addresses;
    for (const QString& item : list.split(u';')) {
        const QString address = item.trimmed();
        if (!address.isEmpty())
            addresses.push_back(address);
    }
    return addresses;
}

QString mailReport(const QString& addresses, const QString& txtPath, const QString& csvPath, int attachFlags,
                   const QString& programDir)
{
    // An address list of three characters or fewer is treated as nothing to mail, and no error is
    // given.
    if (addresses.size() <= 3 || (txtPath.isEmpty() && csvPath.isEmpty()))
        return {};
    ReadOnlyFile file(txtPath);
    if (!file.open())
        return QStringLiteral(" Error opening (while sending email) the file ") + txtPath;
    const qint64 size = file.size();
    // Only a report that cannot be opened stops the mail: a read that fails part-way leaves the body what came
    // before it.
    QByteArray head;
    // One byte past the limit is read so that reportBody can see that the text is longer and add
    // its closing sentence. The message split uses the file's full size, not the bytes read.
    readFrom(file.fd(), 0, head, kMailBodyLimit + 1);
    file.close();
    const QString body = reportBody(head);
    const QString dateText = FormatShortDate(Clock::today());
    const std::vector<ReportMessageKind> kinds = reportMessagesFor(attachFlags, size);

    QString failure;
    // Each address gets every kind in turn. An address that fails isPlainMailAddress counts as a
    // failed send, and the first failure ends both loops.
    for (const QString& to : splitAddressList(addresses)) {
        for (const ReportMessageKind kind : kinds) {
            QString why;
            if (!isPlainMailAddress(to) ||
                !mailSender().send(reportMessage(kind, to, txtPath, csvPath, body, dateText), &why)) {
                failure = QStringLiteral(" Error1 sending email to ") + to;
                break;
            }
        }
        if (!failure.isEmpty())
            break;
    }
    QDir::setCurrent(programDir);
    return failure;
}

QString mailNotice(const QString& addresses, const QString& notice, const QString& programDir)
{
    if (addresses.size() <= 3 || notice.isEmpty())
        return {};
    const QString text = notice + QStringLiteral(" on ") + FormatShortDate(Clock::today());
    QString failure;
    for (const QString& to : splitAddressList(addresses)) {
        QString why;
        // The notice text serves as both the subject and the message text, with no attachments.
        if (!isPlainMailAddress(to) || !mailSender().send({to, text, text, {}}, &why)) {
            failure = QStringLiteral(" Error2 sending message to email address ") + to;
            break;
        }
    }
    QDir::setCurrent(programDir);
    return failure;
}
