/*
 * Tests the mail layer in three parts. It checks which recipient strings count as plain addresses,
 * and how composeMail fails on attachments it cannot read. It also sends mail through sendmail to
 * a local sink, which records each message as received, so a report with two attachments and a
 * bare notice can be compared field by field with what was sent. SendmailSender is also run
 * against shell scripts given as its sendmail program. One script sleeps past the time limit and
 * one exits with status 75, to check the timeout, the refusal of addresses that are not plain, and
 * how a failed exit is reported.
 */
#include "platform/Mail.h"

#include "platform/Cp1252.h"
#include "support/FaultyFileSystem.h"
#include "support/MailSink.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A report as the writers make it: CR LF lines and Windows-1252 bytes (the file also the unassigned 0x81, which
// mail readers decode each their own way, so it is checked in the attachment's bytes only).
const QByteArray kBodyText = "Daily log for 3/9/2026\r\nOrban, Tessa \xE9t\xE9 \x80 Wok, Lok, Rok\r\n\r\n";
const QByteArray kReportText = kBodyText + "\x81\r\n";
const QByteArray kReportCsv = "Orban, Tessa, M2-7, 03/09/2026, 07:05:09, Wok\r\n";

} // namespace

TEST(MailTest, OnlyPlainAddressesAreTaken)
{
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"qa@localhost", true},
        {"first.last+tag@plant.example", true},
        {"", false},
        {"nobody", false},
        {"-oQ/tmp/x@localhost", false},
        {"Name <qa@localhost>", false},
        {"qa@local\nhost", false},
        {"qa@local\thost", false},
        {"qa @localhost", false},
        // sendmail would take a comma list as several recipients, unseen in To:.
        {"alice@example.com,eve@example.com", false},
        {"alice@example.com,", false},
    };
    // An address counts as plain only without spaces, control characters, a display name, a comma
    // or a leading dash. Each of these could change how sendmail reads its command line or its
    // recipients.
    for (const auto& c : cases)
        EXPECT_EQ(isPlainMailAddress(QString::fromLatin1(c.address)), c.plain) << c.address;
}

TEST(MailTest, AMissingAttachmentIsAnError)
{
    ScratchDir dir;
    QByteArray mime;
    QString why;
    // The fourth field lists attachment paths. A path that does not exist makes composeMail fail,
    // with an error that names the file.
    EXPECT_FALSE(composeMail({"qa@localhost", "s", "t", {dir.file("NONE.CSV")}}, "a@b", mime, &why));
    EXPECT_TRUE(why.contains("NONE.CSV"));
}

TEST(MailTest, AnAttachmentThatCannotBeReadIsAnErrorNamingIt)
{
    ScratchDir dir;
    dir.write("DAILY.CSV", "a,b\r\n");
    FaultyFileSystem fs;
    // Reads of the listed canonical path fail with an input/output error, and the error names the
    // path as given. Clearing the list shows that the same call then succeeds.
    fs.unreadable = {QFileInfo(dir.file("DAILY.CSV")).canonicalFilePath()};
    QByteArray mime;
    QString why;
    EXPECT_FALSE(composeMail({"qa@localhost", "s", "t", {dir.file("DAILY.CSV")}}, "a@b", mime, &why));
    EXPECT_EQ(why, dir.file("DAILY.CSV") + ": Input/output error");
    fs.unreadable.clear();
    EXPECT_TRUE(composeMail({"qa@localhost", "s", "t", {dir.file("DAILY.CSV")}}, "a@b", mime, &why));
}

TEST(MailTest, MessagesArriveThroughSendmailWithTheirTextAndFilesUnchanged)
{
    mailsink::Sink sink;
    QString why;
    ASSERT_TRUE(sink.start(&why)) << qPrintable(why);
    // Done before any send, so the sendmail processes the sender starts run with the home
    // directory the sink sets up.
    sink.setHomeForChildren();
    ScratchDir dir;
    dir.write("DAILY.TXT", kReportText);
    dir.write("DAILY.CSV", kReportCsv);

    SendmailSender sender;
    // The subject holds non-ASCII text and a long path, and it must come back unchanged through
    // the message header.
    const QString subject = QString::fromUtf8("Pr\u00fcfbericht ") + dir.file("DAILY.TXT") + " for 3/9/2026";
    // The body is passed as text decoded from Windows-1252. The sink reads it back with LF line
    // endings, hence the replace in the check below.
    const QString text = cp1252::decode(kBodyText);
    ASSERT_TRUE(sender.send({"qa1@localhost", subject, text, {dir.file("DAILY.CSV"), dir.file("DAILY.TXT")}}, &why))
        << qPrintable(why);
    ASSERT_TRUE(sender.send({"qa2@localhost", "LogSort was run on 3/9/2026", "LogSort was run on 3/9/2026", {}}, &why))
        << qPrintable(why);
    // Waits up to 15 s for both messages. The checks below take the report as the first message
    // and the notice as the second.
    ASSERT_TRUE(sink.waitFor(2, 15000));
    const auto got = sink.messages(&why);
    ASSERT_TRUE(got) << qPrintable(why);
    ASSERT_EQ(got->size(), 2u);

    const mailsink::Received& report = got->at(0);
    EXPECT_EQ(report.to, "qa1@localhost");
    EXPECT_EQ(report.rcptTo, "qa1@localhost");
    EXPECT_EQ(report.subject.toStdString(), subject.toStdString());
    EXPECT_EQ(report.contentType, "multipart/mixed");
    EXPECT_EQ(report.text.toStdString(), QString(text).replace("\r\n", "\n").toStdString());
    ASSERT_EQ(report.attachments.size(), 2u);
    EXPECT_EQ(report.attachments[0].name, "DAILY.CSV");
    // DAILY.CSV arrives as text/csv and DAILY.TXT as text/plain. Both come back byte for byte, the
    // 0x81 in the text file included.
    EXPECT_EQ(report.attachments[0].contentType, "text/csv");
    EXPECT_EQ(report.attachments[0].bytes, kReportCsv);
    EXPECT_EQ(report.attachments[1].name, "DAILY.TXT");
    EXPECT_EQ(report.attachments[1].contentType, "text/plain");
    EXPECT_EQ(report.attachments[1].bytes, kReportText);

    const mailsink::Received& notice = got->at(1);
    EXPECT_EQ(notice.rcptTo, "qa2@localhost");
    EXPECT_EQ(notice.subject, "LogSort was run on 3/9/2026");
    EXPECT_EQ(notice.text.trimmed(), "LogSort was run on 3/9/2026");
    EXPECT_TRUE(notice.attachments.empty());

    // With the relay gone, sendmail's failure is the sender's failure.
    sink.stop();
    EXPECT_FALSE(sender.send({"qa1@localhost", "s", "t", {}}, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(MailTest, ASlowSendmailKeepsTheWindowRunningAndIsEndedAtItsTimeLimit)
{
    ScratchDir dir;
    dir.write("slow-sendmail", "#!/bin/sh\ncat >/dev/null\nsleep 30\n");
    QFile::setPermissions(dir.file("slow-sendmail"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A 700 ms limit against a script that sleeps 30 s. Send must fail well within 5 s, and the 50
    // ms timer must fire at least 5 times meanwhile, which shows send keeps the event loop running
    // while it waits.
    SendmailSender sender(dir.file("slow-sendmail"), 700);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer t;
    t.start();
    QString why;
    EXPECT_FALSE(sender.send({"qa@localhost", "s", "t", {}}, &why));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_GE(ticks, 5) << "window events ran while sendmail worked";
    EXPECT_TRUE(why.contains("in time")) << qPrintable(why);

    // An address that is not a plain mail address never reaches sendmail, and a failing sendmail is a failure.
    dir.write("failing-sendmail", "#!/bin/sh\ncat >/dev/null\necho refused\nexit 75\n");
    QFile::setPermissions(dir.file("failing-sendmail"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SendmailSender failing(dir.file("failing-sendmail"));
    // Both refusals happen before the script runs, so the error speaks of the address and not of
    // status 75.
    EXPECT_FALSE(failing.send({"-t@localhost", "s", "t", {}}, &why));
    EXPECT_TRUE(why.contains("not a plain")) << qPrintable(why);
    EXPECT_FALSE(failing.send({"qa@localhost,eve@localhost", "s", "t", {}}, &why));
    EXPECT_TRUE(why.contains("not a plain")) << qPrintable(why);
    // A plain address does reach the script, and its exit status 75 appears in the error.
    EXPECT_FALSE(failing.send({"qa@localhost", "s", "t", {}}, &why));
    EXPECT_TRUE(why.contains("75")) << qPrintable(why);
}
