// The log read in stretches on several threads gives the lines, and the reports, of one reader.
#include "reports/LogScan.h"

#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/AttendanceReport.h"
#include "reports/ReportWriters.h"
#include "support/TestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

namespace {

QList<QByteArray> linesOfOneReader(const QString& path)
{
    LogScanner log(path);
    QList<QByteArray> lines;
    if (log.open() != LogOpen::Opened)
        return lines;
    QByteArrayView line;
    while (log.next(line))
        lines.append(line.toByteArray());
    return lines;
}

/** The lines read in stretches, taken in the log's order; `stopAt` ends the reading at that line. */
struct StretchRead {
    QList<QByteArray> lines;
    int stretches = 0;
    LogPass result = LogPass::Failed;
};

StretchRead readInStretches(const QString& path, int threads, const QByteArray& stopAt = {})
{
    StretchRead out;
    std::vector<QList<QByteArray>> found{size_t(logStretchSlots(threads))};
    out.result = scanLogInStretches(
        path, LineEnds::LfOnly, threads,
        [&](int slot, TextLineSplitter& lines) {
            QList<QByteArray>& mine = found[size_t(slot)];
            mine.clear();
            QByteArrayView line;
            while (lines.next(line)) {
                mine.append(line.toByteArray());
                if (!stopAt.isEmpty() && line == stopAt)
                    return true;
            }
            return false;
        },
        [&](int slot) {
            ++out.stretches;
            out.lines += found[size_t(slot)];
        });
    return out;
}

class LogStretches : public ::testing::Test {
protected:
    void TearDown() override { logSplit() = LogSplit(); }
    ScratchDir dir;
};

TEST_F(LogStretches, EveryCutGivesTheLinesOfOneReader)
{
    const QByteArray logs[] = {
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\n",
        "\xEF\xBB\xBF"
        "one\r\ntwo\rstill two\nthree\r",
        "\n\n\r\n\n",
        "a\nbb\r\nccc\n\ndddd\r\r\neeeee",
        "no line end at all\r",
        "\r\nlonger than the pieces of the cut, longer still\n\rx\n",
    };
    for (const QByteArray& log : logs) {
        dir.write("LOG.TXT", log);
        const QList<QByteArray> expected = linesOfOneReader(dir.file("LOG.TXT"));
        for (qint64 chunk = 1; chunk <= log.size() + 2; ++chunk) {
            for (const int threads : {1, 3}) {
                logSplit().chunkBytes = chunk;
                const StretchRead got = readInStretches(dir.file("LOG.TXT"), threads);
                EXPECT_EQ(got.result, LogPass::Done);
                EXPECT_EQ(got.lines, expected) << log.toStdString() << " in pieces of " << chunk;
            }
        }
    }
}

TEST_F(LogStretches, SlotsAreTakenAgainAndAStopEndsTheReadingThere)
{
    QByteArray log;
    for (int k = 0; k < 2000; ++k)
        log += "line " + QByteArray::number(k) + "\r\n";
    dir.write("log.txt", log);
    logSplit().chunkBytes = 500;
    const StretchRead whole = readInStretches(dir.file("LOG.TXT"), 4); // found without regard to case
    ASSERT_EQ(whole.lines.size(), 2000);
    EXPECT_EQ(whole.lines.last(), "line 1999");
    // More stretches than slots: each slot is taken again once merged.
    EXPECT_GT(whole.stretches, 2 * logStretchSlots(4));

    // The stretches after the one that stops are read on their threads, yet nothing of them is taken.
    const StretchRead stopped = readInStretches(dir.file("LOG.TXT"), 4, "line 1234");
    EXPECT_EQ(stopped.result, LogPass::Done);
    ASSERT_EQ(stopped.lines.size(), 1235);
    EXPECT_EQ(stopped.lines.last(), "line 1234");

    EXPECT_EQ(readInStretches(dir.file("NONE.TXT"), 4).result, LogPass::Done);
    QDir(dir.path()).mkdir("folder");
    EXPECT_EQ(readInStretches(dir.file("folder"), 4).result, LogPass::Failed);
}

// The monthly report's files are the same however its log is cut and however many threads read it.
TEST_F(LogStretches, MonthlyReportIsTheSameForEveryCut)
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0, 30)));
    auto& s = program().settings;
    s.CompanyName = "Grintallo";
    s.NamesPath = dir.file("NAMES.TXT");
    s.LogPath = dir.file("LOG.TXT");
    s.ReportTxtPath = dir.file("REPORT.TXT");
    s.ReportCsvPath = dir.file("REPORT.CSV");
    program().report.SelectedEmployeeIndex = -1;
    program().report.ReportMonth = 2;

    const TestReading verdicts[] = {testReading("Wok", "Lok", "Rok"), testReading("Wlo", "Lhi", "R- "),
                                    testReading("Whi", "L- ", "Rlo")};
    // The third table leaves out a work group's entries, so that the text file's numbers run on across the pieces
    // its rows are made in while the comma-separated file keeps the table's positions.
    for (const int table : {0, 1, 2}) {
        const bool sharedName = table == 1;
        const auto idOf = [table](int i) { return QString(table == 2 && i % 5 == 2 ? "H-%1" : "G-%1").arg(i); };
        s.IgnoreWorkGroup = table == 2 ? "H" : Settings().IgnoreWorkGroup;
        EmployeeTable& t = program().table;
        const int people = 40;
        t.records.assign(size_t(people) + 1, EmployeeRecord());
        t.NameCount = people;
        for (int i = 0; i < people; ++i) {
            EmployeeRecord& r = t.records[size_t(i)];
            r.LastName = QString("Last%1").arg(i);
            r.FirstName = "First";
            // Two employees of one full name: the log is then read by one thread.
            if (sharedName && i == 7)
                r.LastName = "Last6";
            r.FullName = r.LastName + ", " + r.FirstName;
            r.EmployeeID = idOf(i);
            r.Attendance = QByteArray(kAttendanceLength, 'A');
        }
        // Later lines of a day overwrite earlier ones across every seam; unknown names recur in many stretches,
        // more of them than the report keeps; a later month and year ends the reading before the last lines.
        QStringList log;
        for (int k = 0; k < 6000; ++k) {
            const int i = (k * 7) % people;
            const bool known = k % 3 != 0;
            const QString name = known ? QString("Last%1, First").arg(i) : QString("Gone%1, Someone").arg(k / 3 % 1103);
            log << formatLogRecord(name, idOf(i),
                                   QDateTime(QDate(2026, k % 5 == 0 ? 1 : 2, 1 + k / 7 % 28), QTime(9, 0)),
                                   verdicts[k / 3 % 3]);
        }
        log << formatLogRecord("Last1, First", "G-1", QDateTime(QDate(2027, 3, 1), QTime(9, 0)), verdicts[0]);
        log << formatLogRecord("Last2, First", "G-2", QDateTime(QDate(2026, 2, 3), QTime(9, 0)), verdicts[1]);
        dir.write("LOG.TXT", crlf(log));

        logSplit() = LogSplit{1, qint64(1) << 30};
        ASSERT_TRUE(MakeMonthlyReport());
        const QByteArray text = dir.read("REPORT.TXT");
        const QByteArray csv = dir.read("REPORT.CSV");
        const qsizetype names = text.indexOf("The following names");
        ASSERT_GT(names, 0);
        ASSERT_EQ(text.mid(names).count("\r\n"), 1 + 1000);
        ASSERT_EQ(csv.count("\r\n"), 1 + (table == 2 ? 32 : 40));
        for (const qint64 chunk : {97, 4096, 30000}) {
            logSplit() = LogSplit{3, chunk};
            ASSERT_TRUE(MakeMonthlyReport());
            EXPECT_EQ(dir.read("REPORT.TXT"), text) << "pieces of " << chunk << ", table " << table;
            EXPECT_EQ(dir.read("REPORT.CSV"), csv) << "pieces of " << chunk;
        }
    }
    Clock::reset();
}

// The attendance report's stars are the same however its log is cut: each of the employee's lines sets a day of its
// own, so a line lost or taken twice at a seam shows.
TEST_F(LogStretches, AttendanceReportIsTheSameForEveryCut)
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0, 30)));
    auto& s = program().settings;
    s.LogPath = dir.file("LOG.TXT");
    s.AttendTxtPath = dir.file("ATTEND.TXT");
    s.AttendCsvPath = dir.file("ATTEND.CSV");
    EmployeeTable& t = program().table;
    t.records.assign(3, EmployeeRecord());
    t.NameCount = 2;
    const char* names[][3] = {{"Orban", "Tessa", "M1-9"}, {"Pellwick", "Arlo", "M1-7"}};
    for (int i = 0; i < 2; ++i) {
        EmployeeRecord& r = t.records[size_t(i)];
        r.LastName = names[i][0];
        r.FirstName = names[i][1];
        r.FullName = r.LastName + ", " + r.FirstName;
        r.EmployeeID = names[i][2];
        r.Attendance = QByteArray(kAttendanceLength, 'A');
    }
    program().report.SelectedEmployeeIndex = 1;
    program().report.SelectedEmployeeName = "Pellwick, Arlo";
    program().report.SelectedEmployeeID = "M1-7";
    setAttendanceYearPrompt([](const QString&) { return std::optional<QString>("2024"); });

    const TestReading comFail = comFailReading();
    const QDate jan1(2024, 1, 1);
    QStringList log;
    int day = 0;
    for (int k = 0; k < 3000; ++k) {
        const QDateTime at(jan1.addDays(k % 366), QTime(9, 0));
        if (k % 13 != 5) {
            log << formatLogRecord("Orban, Tessa", "M1-9", at, TestReading());
            continue;
        }
        // The employee's lines, each on a day of its own: a plain test, a communication failure, a last name with
        // blanks before it, and lines that name someone else or another year.
        const QDateTime own(jan1.addDays(day++), QTime(9, 0));
        QString line = formatLogRecord("Pellwick, Arlo", "M1-7", own, k % 3 == 0 ? comFail : TestReading());
        if (k % 7 == 0)
            line.prepend("   ");
        log << line;
        log << formatLogRecord("Pellwick, Arlo", "M1-8", at.addDays(1), TestReading());
        log << formatLogRecord("Pellwick, Arlo", "M1-7", QDateTime(QDate(2025, 6, 1), QTime(9, 0)), TestReading());
    }
    ASSERT_GT(day, 200);
    ASSERT_LE(day, 366);
    dir.write("LOG.TXT", crlf(log));

    logSplit() = LogSplit{1, qint64(1) << 30};
    ASSERT_TRUE(MakeAttendanceReport());
    const QByteArray text = dir.read("ATTEND.TXT");
    const QByteArray csv = dir.read("ATTEND.CSV");
    // One reading stars exactly the employee's own days of the year.
    EXPECT_EQ(csv.count('*'), day);
    for (const qint64 chunk : {97, 250, 4096}) {
        logSplit() = LogSplit{3, chunk};
        ASSERT_TRUE(MakeAttendanceReport());
        EXPECT_EQ(dir.read("ATTEND.TXT"), text) << "pieces of " << chunk;
        EXPECT_EQ(dir.read("ATTEND.CSV"), csv) << "pieces of " << chunk;
    }
    setAttendanceYearPrompt({});
    Clock::reset();
}

} // namespace
