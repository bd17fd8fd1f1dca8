/*
 * Drives a second testing station and checks its shared log against what was sent. Log files are
 * read as lines ended by "\r\n", each line's final number is parsed, and those numbers are tallied
 * by employee name to report lines that are missing or doubled. TestingStation brings up its own
 * display, program folder and tester link with start, opens a test with openTest, then
 * startTesting runs a background thread. That thread sends one numbered fault line per second and
 * records which numbers the station answered. stopTesting ends the thread and returns those
 * numbers, and the destructor calls it before stopping the station.
 */
#include "acceptance/support/SharedLog.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList linesOf(const QString& path)
{
    // Splitting leaves an empty piece after the final "\r\n"; removeAll drops it and any blank
    // lines.
    QStringList lines = QString::fromLatin1(readFile(path)).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

QString numberText(int n)
{
    // Writes hundredths as two-digit whole and fraction parts, e.g. 5003 gives "50.03" and 7 gives
    // "00.07".
    return QStringLiteral("%1.%2").arg(n / 100, 2, 10, QLatin1Char('0')).arg(n % 100, 2, 10, QLatin1Char('0'));
}

// Parses the text after the last ", ", e.g. "..., 50.03" gives 5003; -1 when there is no ", ", no
// dot, or either part is not a number.
int numberOf(const QString& line)
{
    const qsizetype comma = line.lastIndexOf(QStringLiteral(", "));
    const QString last = line.mid(comma + 2);
    const qsizetype dot = last.indexOf(u'.');
    bool wholeOk = false;
    bool fracOk = false;
    const int whole = last.left(dot).toInt(&wholeOk);
    const int frac = last.mid(dot + 1).toInt(&fracOk);
    return comma < 0 || dot < 0 || !wholeOk || !fracOk ? -1 : whole * 100 + frac;
}

std::map<int, int> tally(const QStringList& files, const QString& name, int offset)
{
    std::map<int, int> seen;
    for (const QString& file : files)
        for (const QString& line : linesOf(file))
            if (line.startsWith(name + u' ') || line.startsWith(name + u','))
                ++seen[numberOf(line) - offset];
    return seen;
}

std::string onceEach(const std::set<int>& expected, const QStringList& files, const QString& name,
                     const QStringList& elsewhere, int offset)
{
    const std::map<int, int> seen = tally(files, name, offset);
    QStringList missing, doubled;
    for (const int n : expected) {
        const auto it = seen.find(n);
        if (it == seen.end())
            missing << QString::number(n);
        else if (it->second > 1)
            doubled << QStringLiteral("%1 (%2 times)").arg(n).arg(it->second);
    }
    // Only expected numbers are checked; numbers seen but not expected never make a report.
    if (missing.isEmpty() && doubled.isEmpty())
        return {};
    QString report = QStringLiteral("%1: %2 lines expected; %3 missing, %4 doubled")
                         .arg(name)
                         .arg(expected.size())
                         .arg(missing.size())
                         .arg(doubled.size());
    if (!missing.isEmpty())
        report += QStringLiteral("\n  missing: ") + missing.join(u' ');
    if (!doubled.isEmpty())
        report += QStringLiteral("\n  doubled: ") + doubled.join(u' ');
    // For each other file, lists which missing numbers turn up there instead.
    for (const QString& other : elsewhere) {
        const std::map<int, int> there = tally({other}, name, offset);
        QStringList found;
        for (const QString& m : missing)
            if (there.count(m.toInt()))
                found << m;
        if (!found.isEmpty())
            report +=
                QStringLiteral("\n  of the missing, in %1: %2").arg(QFileInfo(other).fileName(), found.join(u' '));
    }
    return report.toStdString();
}

std::set<int> oneTo(int count)
{
    std::set<int> all;
    for (int n = 1; n <= count; ++n)
        all.insert(n);
    return all;
}

QByteArray faultLine(int n)
{
    // The right-heel value is 5000 + n in hundredths, e.g. n = 3 sends R=50.03M, so every line
    // carries its own number.
    return QByteArray("W=05.67M=OK, L=30.12M=OK, R=") + numberText(5000 + n).toLatin1() +
           "M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M";
}

// ---- TestingStation

TestingStation::~TestingStation()
{
    // The thread uses station and tester, so it is joined before the station stops.
    stopTesting();
    station.stop();
}

void TestingStation::start(const QString& logFolder)
{
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    // Retests wait without end; the log lies in the other station's folder.
    dir.writeSettings({{37, QStringLiteral("0")}, {46, logFolder}});
    dir.writeNames({employeeLine(QStringLiteral("Roe"), QStringLiteral("Tilda"), QStringLiteral("1-1001"))});
    ASSERT_TRUE(tester.linkAs(dir.file(QStringLiteral("COM1"))));
    ASSERT_TRUE(station.start(dir.path()));
}

void TestingStation::openTest()
{
    ASSERT_TRUE(station.waitForMainWindow()) << "the testing station did not start";
    ASSERT_TRUE(station.waitForNoWindow(QStringLiteral("GRINTALLO TEST LOG"), 10000));
    ASSERT_TRUE(station.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(station.waitForWindow(kTestWindow, 5000)) << "the testing station opened no test";
}

void TestingStation::startTesting()
{
    m_loop = std::thread([this] {
        for (int n = 1; !m_stop && n < 4000; ++n) {
            // Started before the write so each round, replies and boxes included, lasts at least
            // one second.
            QDeadlineTimer cadence(1000);
            tester.drain();
            // A failed write skips this number; it is never recorded as answered.
            if (!tester.write(faultLine(n)))
                continue;
            // Only a reply within 3000 ms marks n as answered.
            if (tester.readByte(3000)) {
                const std::lock_guard guard(m_mutex);
                m_answered.insert(n);
            }
            // A box about the log blocks the station until someone answers it.
            QThread::msleep(300);
            for (const QString& box : station.windows(kBox)) {
                ++m_boxes;
                station.focus(box);
                station.keys({QStringLiteral("Return")});
            }
            while (!cadence.hasExpired())
                QThread::msleep(20);
        }
    });
}

std::set<int> TestingStation::stopTesting()
{
    // The thread checks m_stop only between rounds, so join can wait for the current round to
    // finish.
    m_stop = true;
    if (m_loop.joinable())
        m_loop.join();
    const std::lock_guard guard(m_mutex);
    return m_answered;
}

size_t TestingStation::answeredCount()
{
    const std::lock_guard guard(m_mutex);
    return m_answered.size();
}
