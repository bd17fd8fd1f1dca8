#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// A general RS-232 badge reader on COM2 and the tester on COM1, both played by the test.
TEST(ReaderRun, ABadgeStartsTheTestAndASecondBadgeReplacesTheWaitingOne)
{
    XServer x;
    QString why;
    if (!x.start(&why))
        FAIL() << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 4")}}); // BarCodeFlag 4: general RS-232 reader on ProximityComport 2
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Ashgrove", "Pim", "2-2002")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    QTest::qWait(500);

    ASSERT_TRUE(reader.write("\x02"
                             "2002\r\n"));
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000)) << "the badge started no test";
    // A second badge while the first test waits closes it and starts the new person's test.
    QTest::qWait(500);
    ASSERT_TRUE(reader.write("\x02"
                             "1001\r\n"));
    QTest::qWait(1500);
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000));
    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    ASSERT_TRUE(tester.readByte(5000)) << "no result byte";
    const QStringList log = dir.waitForLogLines(1, 5000);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Roe, Tilda          , 1-1001             , ")) << log[0].toStdString();
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

// Two unknown badges in a row, the second while the first one's message is still up, and then noise: the
// reader goes on taking readings, and the next real badge starts its test.
TEST(ReaderRun, ReadingsDuringAMessageAreTakenAfterItAndTheReaderGoesOn)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 4")}});
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    QTest::qWait(500);

    ASSERT_TRUE(reader.write("ABC\r"));
    QTest::qWait(300);
    ASSERT_TRUE(reader.write("DEF\r"));
    QTest::qWait(300);
    ASSERT_TRUE(reader.write("x7\rq\r\n"));
    // The first reading's two-second message, then the last of those that came meanwhile.
    QTest::qWait(7000);
    ASSERT_TRUE(reader.write("\x02"
                             "1001\r\n"));
    EXPECT_TRUE(station.waitForWindow("Press Button", 8000)) << "the reader stopped after the second scan";
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

const QString kMain = QStringLiteral(" ESD PROTECTION TEST LOG");
const QString kPortProblem = QStringLiteral("Serial port problem");

/** A Casi record of 16 bits, one byte per bit: 255 for a 1, 0 for a 0. */
QByteArray casiRecord(quint16 bits)
{
    QByteArray out;
    for (int i = 15; i >= 0; --i)
        out += char((bits >> i) & 1 ? 0xff : 0x00);
    return out;
}

/** The same bytes every run: noise with line ends, null bytes and everything between. */
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 23);
    }
    return out;
}

/** A station with a serial badge reader of one mode on COM2; everyone but Pellwick is unknown to it. */
struct ReaderStation {
    const char* name;
    qint16 mode;
    QByteArray known;                       // Pellwick's badge as this reader sends it
    std::function<QByteArray(int)> unknown; // the i-th unknown reading
    XServer x;
    ProgramDir dir;
    TesterPty tester;
    TesterPty reader;
    Station station{x};

    ReaderStation(const char* n, qint16 m, QByteArray k, std::function<QByteArray(int)> u)
        : name(n), mode(m), known(std::move(k)), unknown(std::move(u))
    {
    }

    bool start(QString* why)
    {
        if (!x.start(why))
            return false;
        // Hexadecimal readers take 16 bits of the code: 1A2B is 6699.
        dir.writeSettings({{7, QStringLiteral(" %1").arg(mode)}, {28, QStringLiteral(" 16")}});
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Pellwick", "Arlo", "2-6699")});
        if (!tester.linkAs(dir.file("COM1")) || !reader.linkAs(dir.file("COM2")) || !station.start(dir.path())) {
            *why = QStringLiteral("could not start the station");
            return false;
        }
        return true;
    }

    /** The windows up once start-up has ended: the main window and what stands with it throughout. */
    void takeRestingWindows()
    {
        resting.clear();
        for (const auto& [id, caption] : station.visibleWindows())
            resting << id;
    }

    /**
     * One look at the windows while a burst is answered: true once no window but the resting ones has been up
     * for a second. The captions of those up are in `up`; each answer window seen is counted once.
     */
    bool quietNow(QStringList* up)
    {
        up->clear();
        for (const auto& [id, caption] : station.visibleWindows()) {
            if (resting.contains(id))
                continue;
            *up << u'"' + caption + u'"';
            if (!answers.contains(id))
                answers << id;
        }
        if (!up->isEmpty())
            quiet.invalidate();
        else if (!quiet.isValid())
            quiet.start();
        return quiet.isValid() && quiet.elapsed() >= 1000;
    }

    QStringList resting;
    QStringList answers;
    QElapsedTimer quiet;
};

// Bursts of readings in every reader mode, one after another on the same four stations, each begun while the
// test window of the badge before it waits: the station answers a burst once or twice, not reading by reading,
// and a known badge read once the last answer has gone opens its test within 3 seconds.
TEST(ReaderRun, ABurstOfReadingsIsAnsweredOnceAndTheNextBadgeOpensItsTest)
{
    std::vector<std::unique_ptr<ReaderStation>> stations;
    stations.push_back(std::make_unique<ReaderStation>("HID proximity", 2, "1A2B\r\n", [](int i) {
        return QByteArray::number(0x2000 + i % 0x1000, 16).toUpper() + "\r\n";
    }));
    // Every 16-bit stretch of a run of 0F0F records is a rotation of it, never 1A2B.
    stations.push_back(
        std::make_unique<ReaderStation>("Casi", 3, casiRecord(0x1A2B), [](int) { return casiRecord(0x0F0F); }));
    stations.push_back(std::make_unique<ReaderStation>("general RS-232", 4,
                                                       "\x02"
                                                       "6699\r\n",
                                                       [](int i) { return QByteArray::number(100000 + i) + "\r\n"; }));
    // 9A2B loses its top bit: 1A2B.
    stations.push_back(std::make_unique<ReaderStation>("RW-400", 5, QByteArray("\0\x9a\x2b", 3),
                                                       [](int) { return QByteArray("\0\x9a\x2c", 3); }));
    for (auto& s : stations) {
        QString why;
        ASSERT_TRUE(s->start(&why)) << s->name << ": " << why.toStdString();
    }
    for (auto& s : stations) {
        ASSERT_TRUE(s->station.waitForMainWindow()) << s->name;
        ASSERT_TRUE(s->station.waitForNoWindow("GRINTALLO TEST LOG", 10000)) << s->name;
        QTest::qWait(300);
        s->takeRestingWindows();
    }

    // n unknown readings back to back.
    const auto readings = [](int n) {
        return [n](const ReaderStation& s) {
            QByteArray out;
            for (int i = 0; i < n; ++i)
                out += s.unknown(i);
            return out;
        };
    };
    const struct {
        const char* what;
        std::function<QByteArray(const ReaderStation&)> bytes;
    } bursts[] = {
        {"10 readings", readings(10)},
        {"50 readings", readings(50)},
        {"20,000 readings", readings(20000)},
        {"1 MB of random bytes", [](const ReaderStation& s) { return randomBytes(1 << 20, quint32(s.mode)); }},
    };
    for (const auto& b : bursts) {
        for (auto& s : stations)
            ASSERT_TRUE(s->reader.write(b.bytes(*s), 20000))
                << b.what << ", " << s->name << ": the station stopped reading";
        // The stations answer side by side; a test window left from the round before counts as an answer too.
        std::vector<QStringList> up(stations.size());
        std::vector<bool> done(stations.size(), false);
        for (auto& s : stations) {
            s->answers.clear();
            s->quiet.invalidate();
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && std::find(done.begin(), done.end(), false) != done.end()) {
            for (size_t i = 0; i < stations.size(); ++i)
                done[i] = done[i] || stations[i]->quietNow(&up[i]);
            QThread::msleep(50);
        }
        for (size_t i = 0; i < stations.size(); ++i) {
            EXPECT_TRUE(done[i]) << b.what << ", " << stations[i]->name << ": still up "
                                 << up[i].join(", ").toStdString();
            // The first reading's answer and the last one's, and one more where the bytes were still coming.
            EXPECT_LE(stations[i]->answers.size(), 4) << b.what << ", " << stations[i]->name;
        }
        std::vector<QElapsedTimer> sent(stations.size());
        for (size_t i = 0; i < stations.size(); ++i) {
            ASSERT_TRUE(stations[i]->reader.write(stations[i]->known));
            sent[i].start();
        }
        std::vector<qint64> openedAfter(stations.size(), -1);
        clock.restart();
        while (clock.elapsed() < 3500) {
            bool all = true;
            for (size_t i = 0; i < stations.size(); ++i) {
                if (openedAfter[i] < 0 && !stations[i]->station.windows("Press Button").isEmpty())
                    openedAfter[i] = sent[i].elapsed();
                all = all && openedAfter[i] >= 0;
            }
            if (all)
                break;
        }
        for (size_t i = 0; i < stations.size(); ++i) {
            EXPECT_GE(openedAfter[i], 0) << b.what << ", " << stations[i]->name << ": the known badge opened no test";
            EXPECT_LE(openedAfter[i], 3000) << b.what << ", " << stations[i]->name;
        }
    }
    for (auto& s : stations) {
        EXPECT_TRUE(s->station.isRunning()) << s->name;
        if (::testing::Test::HasFailure())
            std::cerr << s->name << " station output:\n" << s->station.output().toStdString() << '\n';
        s->station.stop();
    }
}

// A reader port that cannot be opened says so as the tester port does, at start-up and again when the employee
// selection window has opened it anew; the station runs on. Both stations run side by side.
TEST(ReaderRun, AReaderPortThatCannotBeOpenedSaysSoAtStartUpAndAfterTheConfiguration)
{
    const struct {
        const char* what;
        bool linkCom2;
        int port;
    } cases[] = {{"COM2 link missing", false, 2}, {"port 9 without a COM9 link", true, 9}};
    struct Run {
        XServer x;
        ProgramDir dir;
        TesterPty tester;
        TesterPty reader;
        Station station{x};
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto& c : cases) {
        auto r = std::make_unique<Run>();
        QString why;
        ASSERT_TRUE(r->x.start(&why)) << why.toStdString();
        r->dir.writeSettings({{7, QStringLiteral(" 4")}, {26, QStringLiteral(" %1").arg(c.port)}});
        r->dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
        ASSERT_TRUE(r->tester.linkAs(r->dir.file("COM1")));
        if (c.linkCom2) {
            ASSERT_TRUE(r->reader.linkAs(r->dir.file("COM2")));
        }
        ASSERT_TRUE(r->station.start(r->dir.path()));
        runs.push_back(std::move(r));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        Station& station = runs[i]->station;
        const char* what = cases[i].what;
        const auto main = station.waitForMainWindow();
        ASSERT_TRUE(main) << what;
        ASSERT_TRUE(station.waitForWindow(kPortProblem, 15000)) << what << ": nothing said at start-up";
        EXPECT_TRUE(station.waitForNoWindow(kPortProblem, 8000)) << what;
        // The tester's port opens: one message, the reader's.
        EXPECT_FALSE(station.waitForWindow(kPortProblem, 1500)) << what;

        // Setup menu from its end: Directories, Certification, Unknown ID, then Employee selection.
        ASSERT_TRUE(station.focus(*main));
        ASSERT_TRUE(station.keys({"alt+p", "Up", "Up", "Up", "Up", "Return"}));
        const auto window = station.waitForWindow("Employee selection and test configuration window", 5000);
        ASSERT_TRUE(window) << what;
        ASSERT_TRUE(station.focus(*window));
        ASSERT_TRUE(station.keys({"Return"}));
        EXPECT_TRUE(station.waitForWindow(kPortProblem, 5000)) << what << ": nothing said after the configuration";
        EXPECT_TRUE(station.waitForNoWindow(kPortProblem, 8000)) << what;
        EXPECT_TRUE(station.isRunning()) << what;
        EXPECT_EQ(station.windows(kMain).size(), 1) << what;
        if (::testing::Test::HasFailure())
            std::cerr << what << " station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }
}

// An RW-400 port that cannot be opened again after a reading: the reading still opens its test, and the message
// shows once, not again at the readings after it.
TEST(ReaderRun, AnRw400PortThatFailsToReopenSaysSoOnce)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 5")}, {28, QStringLiteral(" 16")}});
    dir.writeNames({employeeLine("Pellwick", "Arlo", "2-6699")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    EXPECT_FALSE(station.waitForWindow(kPortProblem, 1000));
    ASSERT_TRUE(QFile::remove(dir.file("COM2")));

    ASSERT_TRUE(reader.write(QByteArray("\0\x9a\x2b", 3)));
    EXPECT_TRUE(station.waitForWindow(kPortProblem, 3000)) << "the failed reopen said nothing";
    EXPECT_TRUE(station.waitForWindow("Press Button", 8000)) << "the reading opened no test";
    EXPECT_TRUE(station.waitForNoWindow(kPortProblem, 8000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.write(QByteArray("\0\x9a\x2b", 3)));
        QTest::qWait(300);
    }
    EXPECT_FALSE(station.waitForWindow(kPortProblem, 1500)) << "said again";
    EXPECT_TRUE(station.isRunning());
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

// Casi noise, a gap, then a record: the noise must not stand in front of the record. Shifted by it the record
// would name someone else (Roe after three 1 bits, Ashgrove after a 0 bit), so the tested person tells.
TEST(ReaderRun, CasiNoiseBeforeARecordDoesNotShiftIt)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 3")}, {28, QStringLiteral(" 16")}});
    dir.writeNames({employeeLine("Pellwick", "Arlo", "2-6699"), employeeLine("Roe", "Tilda", "1-58181"),
                    employeeLine("Ashgrove", "Pim", "3-3349")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));

    const struct {
        const char* what;
        QByteArray noise;
    } cases[] = {
        {"a stray CR", "\r"},
        {"three junk bytes", "\xff\xff\xff"},
        {"200 random bytes", randomBytes(200, 7)},
    };
    int lines = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.write(c.noise));
        QTest::qWait(400);
        ASSERT_TRUE(reader.write(casiRecord(0x1A2B)));
        // Random noise is a reading of its own and has its answer first.
        ASSERT_TRUE(station.waitForWindow("Press Button", 8000)) << c.what << ": the record opened no test";
        tester.drain();
        ASSERT_TRUE(tester.write(kPassLine));
        ASSERT_TRUE(tester.readByte(5000)) << c.what;
        const QStringList log = dir.waitForLogLines(++lines, 5000);
        ASSERT_EQ(log.size(), lines) << c.what;
        EXPECT_TRUE(log.last().startsWith("Pellwick, Arlo")) << c.what << ": " << log.last().toStdString();
        ASSERT_TRUE(station.waitForNoWindow(" ESD Protection Test Results", 10000)) << c.what;
    }
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

} // namespace
