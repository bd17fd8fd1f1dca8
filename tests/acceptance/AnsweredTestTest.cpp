#include "acceptance/support/SharedLog.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <vector>

/*
 * Once the tester has shown its verdict the test is on disk: a station killed at any moment after its tester's line
 * keeps every answered test, and a log that another writer holds neither stops the station nor keeps its lines
 * from the log once it is free. The station under test logs into a collected log in a folder of its own.
 */

namespace {

const QString kName = QStringLiteral("Ridge, Ona");
const QString kTitleWindow = QStringLiteral("GRINTALLO TEST LOG");
const QString kPressButton = QStringLiteral("Press Button");
constexpr int kPassBase = 1000;  // right heel 10.00 + n / 100: every strap passes, reply 255
constexpr int kFaultBase = 5000; // right heel 50.00 + n / 100: right heel high, reply 192

/** The tester's line whose right-heel reading is `reading` / 100 (see kPassBase, kFaultBase). */
QByteArray testerLine(int reading)
{
    return QByteArray("W=05.67M=OK, L=30.12M=OK, R=") + numberText(reading).toLatin1() +
           "M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M";
}

/** The reply as a tester of seven data bits reads it. */
int expectedReply(int reading)
{
    return (reading >= kFaultBase ? 192 : 255) & 0x7F;
}

/** The pieces of a log's bytes that are no whole line: a torn line, or a last line without its line end. */
QStringList tornLines(const QByteArray& bytes)
{
    static const QRegularExpression whole(
        QStringLiteral("^[A-Za-z, ]{20}, [0-9-]{6} {13}, \\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d, "
                       "W(ok|lo|hi|- ), L(ok|lo|hi|- ), R(ok|lo|hi|- ), \\d\\d\\.\\d\\d, \\d\\d\\.\\d\\d, "
                       "\\d\\d\\.\\d\\d$"));
    QStringList torn;
    const QList<QByteArray> pieces = bytes.split('\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces[i];
        if (i == pieces.size() - 1) {
            if (!piece.isEmpty())
                torn << QStringLiteral("(no line end) ") + QString::fromLatin1(piece);
        } else if (!piece.endsWith('\r') || !whole.match(QString::fromLatin1(piece.chopped(1))).hasMatch()) {
            torn << QString::fromLatin1(piece);
        }
    }
    return torn;
}

/** The lines that occur more than once. */
QStringList repeatedLines(const QString& path)
{
    QStringList seen;
    QStringList repeated;
    for (const QString& line : linesOf(path)) {
        if (seen.contains(line) && !repeated.contains(line))
            repeated << line;
        seen << line;
    }
    return repeated;
}

/** The right-heel readings of the lines of `name` in the file, in the file's order. */
std::vector<int> readingsOf(const QString& path, const QString& name)
{
    std::vector<int> readings;
    for (const QString& line : linesOf(path))
        if (line.startsWith(name + u' ') || line.startsWith(name + u','))
            readings.push_back(numberOf(line));
    return readings;
}

/** The log lock holder: a second process that holds the log's lock as a writer does while it has it. */
class LogLockHolder {
public:
    LogLockHolder() = default;
    ~LogLockHolder() { end(); }
    LogLockHolder(const LogLockHolder&) = delete;
    LogLockHolder& operator=(const LogLockHolder&) = delete;

    /** Takes the lock of `log` for `ms`; true once it holds it. */
    bool hold(const QString& log, int ms)
    {
        m_process.start(QStringLiteral(ESD_LOG_LOCK_HOLDER), {log, QString::number(ms)});
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer patience(15000);
        while (!m_output.contains("held\n") && m_process.state() == QProcess::Running && !patience.hasExpired()) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
        }
        return m_output.contains("held\n");
    }
    bool holding() const { return m_process.state() == QProcess::Running; }
    /** Waits until it has let go by itself; false when it still held the lock after `ms`. */
    bool waitForRelease(int ms)
    {
        return m_process.state() == QProcess::NotRunning ||
               (m_process.waitForFinished(ms) && m_process.exitStatus() == QProcess::NormalExit &&
                m_process.exitCode() == 0);
    }
    /** Lets go at once: a killed holder's lock goes with it. */
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(3000);
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_output;
};

class AnsweredTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(share.isValid());
        QString why;
        ASSERT_TRUE(x.start(&why)) << why.toStdString();
        // Retests wait without end, so that each fault re-arms the same test window; the log is the collected one.
        dir.writeSettings({{37, QStringLiteral("0")}, {46, share.path() + u'/'}});
        dir.writeNames({employeeLine(QStringLiteral("Ridge"), QStringLiteral("Ona"), QStringLiteral("3-3003"))});
        ASSERT_TRUE(tester.linkAs(dir.file(QStringLiteral("COM1"))));
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    /** Starts the station and its test at the name list's first name: armed for the tester's line. */
    void startTest()
    {
        ASSERT_TRUE(station.start(dir.path()));
        const auto main = station.waitForMainWindow();
        ASSERT_TRUE(main) << "the station did not start";
        // Enter closes the title window before its five seconds; the spool is replayed once it has gone.
        if (const auto title = station.waitForWindow(kTitleWindow, 3000)) {
            station.focus(*title);
            station.keys({QStringLiteral("Return")});
        }
        ASSERT_TRUE(station.waitForNoWindow(kTitleWindow, 10000));
        ASSERT_TRUE(station.focus(*main));
        ASSERT_TRUE(station.keys({QStringLiteral("Return")}));
        ASSERT_TRUE(station.waitForWindow(kPressButton, 5000)) << "Enter at the name list started no test";
        tester.drain();
    }

    QString log() const { return share.filePath(QStringLiteral("LOG.TXT")); }
    QString spool() const { return dir.file(QStringLiteral("LOGSPOOL.TXT")); }
    bool spoolEmpty() const { return linesOf(spool()).isEmpty(); }

    QTemporaryDir share;
    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
};

struct Round {
    int reading = 0; // identifies the round's line
    int killMs = 0;  // after the tester's line
    bool locked = false;
    std::optional<int> reply;
    qint64 killedAtMs = 0;
};

std::string describe(const std::vector<Round>& rounds, const std::set<int>& which)
{
    std::string out;
    for (const Round& r : rounds) {
        if (!which.count(r.reading))
            continue;
        out += "\n  " + numberText(r.reading).toStdString() + (r.reading >= kFaultBase ? " fault" : " pass") +
               ", killed " + std::to_string(r.killedAtMs) + " ms after the line" + (r.locked ? ", log locked" : "");
    }
    return out;
}

// Thirty rounds, in both verdicts: the tester's line, a kill -9 at a random moment after it (two rounds in three
// within 350 ms, while the reply's pulse runs), a restart. In some rounds another writer holds the log's lock; a
// second station appends to the same log throughout. Every test whose result byte reached the tester is then in the
// log once, directly or from the spool replayed at the restart.
TEST_F(AnsweredTestTest, EveryTestAnsweredBeforeAKillIsInTheLogOnce)
{
    TestingStation other;
    ASSERT_NO_FATAL_FAILURE(other.start(share.path() + u'/'));
    ASSERT_NO_FATAL_FAILURE(other.openTest());
    other.startTesting();

    const unsigned seed = std::random_device{}();
    std::cout << "kill moments drawn with seed " << seed << '\n';
    std::mt19937 random(seed);
    constexpr int kRounds = 30;
    // Each moment drawn from its own slice of the range, so that the whole range is covered in every run.
    std::vector<int> shortKills;
    std::vector<int> longKills;
    for (int i = 0; i < 20; ++i)
        shortKills.push_back(int(i * 17.5 + std::uniform_real_distribution<>(0, 17.5)(random)));
    for (int i = 0; i < 10; ++i)
        longKills.push_back(350 + int(i * 55 + std::uniform_real_distribution<>(0, 55)(random)));
    std::shuffle(shortKills.begin(), shortKills.end(), random);
    std::shuffle(longKills.begin(), longKills.end(), random);
    std::vector<Round> rounds;
    for (int i = 0; i < kRounds; ++i) {
        Round r;
        r.reading = (i % 2 == 0 ? kPassBase : kFaultBase) + i + 1;
        r.killMs = i % 3 != 2 ? shortKills[size_t(i - i / 3)] : longKills[size_t(i / 3)];
        r.locked = i % 5 == 3; // never the last: the final start finds the log free
        rounds.push_back(r);
    }

    for (Round& r : rounds) {
        ASSERT_NO_FATAL_FAILURE(startTest()) << "round " << r.reading;
        LogLockHolder holder;
        if (r.locked) {
            ASSERT_TRUE(holder.hold(log(), 20000)) << holder.errors().toStdString();
        }
        ASSERT_TRUE(tester.write(testerLine(r.reading)));
        QElapsedTimer since;
        since.start();
        const qint64 killAtNs = qint64(r.killMs) * 1000000;
        while (since.nsecsElapsed() < killAtNs)
            QThread::usleep(std::max<qint64>(1, std::min<qint64>(5000, (killAtNs - since.nsecsElapsed()) / 1000)));
        ASSERT_TRUE(station.signal(SIGKILL));
        r.killedAtMs = since.elapsed();
        ASSERT_TRUE(station.waitForExit(5000));
        r.reply = tester.readByte(300);
        holder.end();
    }
    // The last start replays what the last kill left in the spool.
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow()) << "the station did not start";
    EXPECT_TRUE(XServer::waitUntil(15000, [&] { return spoolEmpty(); })) << "the spool was not replayed";
    const std::set<int> otherAnswered = other.stopTesting();
    QThread::msleep(1500);
    station.stop();

    std::set<int> answered;
    std::set<int> wrongReply;
    for (const Round& r : rounds) {
        if (r.reply)
            answered.insert(r.reading);
        if (r.reply && (*r.reply & 0x7F) != expectedReply(r.reading))
            wrongReply.insert(r.reading);
    }
    // A kill before the judgement leaves nothing to count.
    ASSERT_GE(answered.size(), 15u) << "too few tests were answered before their kill";
    EXPECT_TRUE(wrongReply.empty()) << "replies that are not their line's verdict:" << describe(rounds, wrongReply);

    const QStringList elsewhere = {spool(), dir.file(QStringLiteral("LOGSPOOL.MRK"))};
    const std::map<int, int> seen = tally({log()}, kName);
    std::set<int> lost;
    for (const int reading : answered)
        if (!seen.count(reading))
            lost.insert(reading);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << answered.size()
                              << " tests had their result byte at the tester and are not in the log:"
                              << describe(rounds, lost) << '\n'
                              << onceEach(answered, {log()}, kName, elsewhere);
    std::set<int> twice;
    for (const auto& [reading, count] : seen)
        if (count > 1)
            twice.insert(reading);
    EXPECT_TRUE(twice.empty()) << "in the log more than once:" << describe(rounds, twice);
    const QStringList torn = tornLines(readFile(log()));
    EXPECT_TRUE(torn.isEmpty()) << "torn lines in the log:\n" << torn.join(u'\n').toStdString();
    const QStringList repeated = repeatedLines(log());
    EXPECT_TRUE(repeated.isEmpty()) << "lines twice in the log:\n" << repeated.join(u'\n').toStdString();
    // The second station, which appended meanwhile.
    EXPECT_GE(otherAnswered.size(), 10u) << "the second station tested too little";
    EXPECT_EQ(onceEach(otherAnswered, {log()}, QStringLiteral("Roe, Tilda"),
                       {other.dir.file(QStringLiteral("LOGSPOOL.TXT"))}, kFaultOffset),
              "");
}

// Another writer holds the log for a minute while the station tests every two seconds and nobody is at the
// station: every test is answered within a second as at a free log, and once the log is free its lines go in, in
// order, within five seconds and without another test.
TEST_F(AnsweredTestTest, ALockedLogHoldsNoTestAndGetsItsLinesSoonAfterItsRelease)
{
    ASSERT_NO_FATAL_FAILURE(startTest());
    LogLockHolder holder;
    ASSERT_TRUE(holder.hold(log(), 60000)) << holder.errors().toStdString();

    constexpr int kTests = 20;
    QStringList late;
    for (int n = 1; n <= kTests; ++n) {
        QDeadlineTimer cadence(2000);
        tester.drain();
        ASSERT_TRUE(tester.write(testerLine(kFaultBase + n)));
        QElapsedTimer since;
        since.start();
        const auto reply = tester.readByte(1000);
        if (!reply)
            late << QStringLiteral("%1 (no reply within 1 s)").arg(n);
        else if ((*reply & 0x7F) != expectedReply(kFaultBase + n))
            late << QStringLiteral("%1 (reply %2)").arg(n).arg(*reply);
        while (!cadence.hasExpired())
            QThread::msleep(20);
    }
    EXPECT_TRUE(late.isEmpty()) << kTests - late.size() << " of " << kTests
                                << " tests answered within 1 s; not: " << late.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(holder.holding()) << "the lock went before the tests ended";
    EXPECT_TRUE(readingsOf(log(), kName).empty()) << "a line went into the log past its lock";

    ASSERT_TRUE(holder.waitForRelease(40000)) << holder.errors().toStdString();
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    std::vector<int> expected;
    for (int n = 1; n <= kTests; ++n)
        expected.push_back(kFaultBase + n);
    std::vector<int> logged;
    const bool inTime = XServer::waitUntil(5000, [&] {
        logged = readingsOf(log(), kName);
        return logged.size() >= expected.size();
    });
    const qint64 tookMs = sinceRelease.elapsed();
    const auto numbers = [](const std::vector<int>& readings) {
        std::string out;
        for (const int r : readings)
            out += ' ' + std::to_string(r - kFaultBase);
        return out;
    };
    EXPECT_TRUE(inTime) << "5 s after the release the log holds " << logged.size() << " of the " << kTests
                        << " lines:" << numbers(logged) << "; the spool holds" << numbers(readingsOf(spool(), kName));
    EXPECT_EQ(logged, expected) << "in the log after " << tookMs << " ms:" << numbers(logged);
    EXPECT_TRUE(spoolEmpty()) << "left in the spool:" << numbers(readingsOf(spool(), kName));
    EXPECT_TRUE(tornLines(readFile(log())).isEmpty());
}

} // namespace
