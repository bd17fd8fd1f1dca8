/*
 * Acceptance tests that run a real station under an X server and check its report scheduler
 * window. One test runs under a window manager and checks two things: the scheduler window gets no
 * frame, and a close request leaves it open. The other test seeds a log line, a schedule entry
 * that is due now, and a mail sink. It then expects one mail per recipient, with attachments
 * byte-equal to the files the station wrote, today's stamp saved back into the schedule, and no
 * second mailing.
 */
#include "acceptance/support/Station.h"
#include "support/MailSink.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <optional>
#include <set>

namespace {

const QString kSchedulerWindow = QStringLiteral("Automatically generate and email reports");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so the callers' contains checks fail
    // instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Keeps clear of midnight, so that the entry at 0:01 is due today and stays so while the test runs. */
void waitForAQuietTimeOfDay()
{
    // The loop waits at most 200 one-second naps. The longest wait, from 23:58:00 to 0:01:02, is
    // 182 seconds, so it fits.
    for (int i = 0; i < 200; ++i) {
        const QTime now = QTime::currentTime();
        if (now > QTime(0, 1, 2) && now < QTime(23, 58, 0))
            return;
        QThread::msleep(1000);
    }
}

/** The four numbers of _NET_FRAME_EXTENTS (left, right, top, bottom) the window manager set, or nothing. */
std::optional<QList<int>> frameExtents(const XServer& x, const QString& windowId)
{
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY points xprop at the test server rather than the user's display.
    env.insert(QStringLiteral("DISPLAY"), x.display());
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId, QStringLiteral("_NET_FRAME_EXTENTS")});
    // A timeout after 5 s or a non-zero exit gives nothing.
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    // Only the text after '=' is parsed, e.g. "... = 0, 0, 0, 0" gives [0, 0, 0, 0]. Output with
    // no '=' gives nothing.
    const qsizetype eq = out.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    QList<int> numbers;
    for (const QString& n : out.mid(eq + 1).split(u',')) {
        bool ok = false;
        numbers.push_back(n.trimmed().toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    // A non-number, or any count other than four, gives nothing.
    if (numbers.size() != 4)
        return std::nullopt;
    return numbers;
}

} // namespace

TEST(ScheduledMailTest, UnderAWindowManagerTheSchedulerHasNoCloseButtonAndIsLeftOnlyWithCancel)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    WindowManager wm(x);
    ASSERT_TRUE(wm.start(&why)) << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{43, "1"}}); // the scheduler opens and starts at start-up
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    QFile schedule(dir.file("GENREPORTS.TXT"));
    ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
    // The schedule holds only a comment line, so nothing is mailed during this test.
    schedule.write("; nothing is due\r\n");
    schedule.close();
    TesterPty tester;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    Station station(x);
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow());
    // Found by its whole caption.
    const std::optional<QString> window = station.waitForWindow(kSchedulerWindow, 20000);
    ASSERT_TRUE(window) << "the scheduler window did not open at start-up";

    // openbox gives every window it frames a close button, whatever the window asks: no frame, no button.
    std::optional<QList<int>> extents;
    // Polls up to 50 times at 100 ms (about 5 s), because the extents can appear later than the
    // window itself.
    for (int i = 0; i < 50 && !extents; ++i) {
        QThread::msleep(100);
        extents = frameExtents(x, *window);
    }
    ASSERT_TRUE(extents) << "openbox set no frame extents on the scheduler window";
    EXPECT_EQ(*extents, QList<int>({0, 0, 0, 0})) << "the scheduler window has a frame with a title bar";

    // A close request, as Alt+F4 or a panel sends it, is ignored.
    ASSERT_TRUE(wm.requestClose(*window));
    // Gives the station 1.5 s to act on the request before checking that exactly this window is
    // still listed.
    QThread::msleep(1500);
    EXPECT_EQ(station.windows(kSchedulerWindow), QStringList({*window})) << "the close request closed it";
    EXPECT_TRUE(station.isRunning());
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

TEST(ScheduledMailTest, AStationStartedWithItsSchedulerOnMailsTheDueDailyLogAndSavesTheStamp)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    mailsink::Sink sink;
    ASSERT_TRUE(sink.start(&why)) << why.toStdString();
    sink.setHomeForChildren(); // the station's sendmail reads the sink's configuration

    waitForAQuietTimeOfDay();
    // Today is read only after the wait, so the log line's date, the expected subject and the
    // stamp all match the day on which the 0:01 entry is due.
    const QDate today = QDate::currentDate();
    ProgramDir dir;
    dir.writeSettings({{43, "1"}, {44, "7"}}); // the scheduler starts by itself; body, .csv and .txt
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    QFile log(dir.file("LOG.TXT"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("Roe, Tilda           , 1-1001             , " + today.toString("MM/dd/yyyy").toLatin1() +
              ", 00:00:30, Wok, Lok, Rok, 05.67, 30.12, 40.45\r\n");
    log.close();
    QFile schedule(dir.file("GENREPORTS.TXT"));
    ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
    schedule.write(
        "; the daily log to the shift leads\r\nMoTuWeThFrSaSu 0:01 daily all qa1@localhost;qa2@localhost\r\n");
    schedule.close();
    TesterPty tester;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));

    Station station(x);
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow());
    EXPECT_TRUE(station.waitForWindow(kSchedulerWindow, 20000)) << "the scheduler window did not open at start-up";

    // Waits up to 40 s. On a timeout, the station's output is printed before the assertion fails.
    const bool arrived = sink.waitFor(2, 40000);
    if (!arrived)
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    ASSERT_TRUE(arrived) << "mails arrived: " << sink.count();
    const auto got = sink.messages(&why);
    ASSERT_TRUE(got) << why.toStdString();
    ASSERT_EQ(got->size(), 2u);

    const QByteArray txt = readFile(dir.file("DAILY.TXT"));
    const QByteArray csv = readFile(dir.file("DAILY.CSV"));
    ASSERT_TRUE(txt.contains("Roe, Tilda"));
    std::set<QString> recipients;
    for (const mailsink::Received& m : *got) {
        recipients.insert(m.rcptTo);
        // The subject writes the date as M/d/yyyy with no leading zeros, unlike the MM/dd/yyyy of
        // the log.
        EXPECT_TRUE(m.subject.endsWith("DAILY.TXT for " + today.toString("M/d/yyyy"))) << m.subject.toStdString();
        EXPECT_TRUE(m.text.contains("Roe, Tilda")) << m.text.toStdString();
        // The attachments come in a fixed order, CSV first, then TXT.
        ASSERT_EQ(m.attachments.size(), 2u);
        EXPECT_EQ(m.attachments[0].name, "DAILY.CSV");
        EXPECT_EQ(m.attachments[0].bytes, csv);
        EXPECT_EQ(m.attachments[1].name, "DAILY.TXT");
        EXPECT_EQ(m.attachments[1].bytes, txt);
    }
    EXPECT_EQ(recipients, (std::set<QString>{"qa1@localhost", "qa2@localhost"}));

    // The stamp is saved right after the mail.
    QByteArray saved;
    // Polls up to about 10 s until the rewritten schedule contains today's date.
    for (int i = 0; i < 100 && !saved.contains(today.toString("MM/dd/yyyy").toLatin1()); ++i) {
        QThread::msleep(100);
        saved = readFile(dir.file("GENREPORTS.TXT"));
    }
    // Splitting on '\n' makes lines[1] the entry after the comment line. The trailing '\r' stays
    // on it, which startsWith and contains ignore.
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_GE(lines.size(), 2);
    // The station writes the entry back in its own form: zero-padded time, the DailyLog name and
    // padded columns.
    EXPECT_TRUE(lines[1].startsWith("MoTuWeThFrSaSu 00:01 DailyLog    all      qa1@localhost;qa2@localhost"))
        << saved.toStdString();
    EXPECT_TRUE(lines[1].contains(today.toString("MM/dd/yyyy").toLatin1())) << saved.toStdString();
    EXPECT_TRUE(station.isRunning());
    // Still running and once a day: no further mail on the next ticks.
    QThread::msleep(2500);
    EXPECT_EQ(sink.count(), 2);
    station.stop();
}
