// The exceptions reports read their log once, in its order, up to the line that ends the reading.
#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/ReportWriters.h"
#include "support/TestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

class ExceptionLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = program().settings;
        s.CompanyName = "Grintallo";
        s.NamesPath = dir.file("NAMES.TXT"); // none: the table below is the one reported
        s.LogPath = dir.file("LOG.TXT");
        s.ExceptTxtPath = dir.file("EXCEPT.TXT");
        s.ExceptCsvPath = dir.file("EXCEPT.CSV");
        ReportParameters& report = program().report;
        report.SelectedEmployeeIndex = -1;
        report.ExceptStartTime = QTime(0, 0, 0);
        report.ExceptStopTime = QTime(23, 59, 59);
        report.ReportDate = kDay;
        // The look-back window, 08:00 to 20:00, holds most of the report day's tests.
        Clock::setFixed(QDateTime(kDay, QTime(20, 0)));
    }
    void TearDown() override { Clock::reset(); }

    static constexpr int kPeople = 40;
    static constexpr int kAfterCut = kPeople - 2;  // tested only after the later line cut short
    static constexpr int kAfterStop = kPeople - 1; // tested only after the line that ends the reading
    const QDate kDay{2026, 3, 9};

    /** The table, with employee 7 of employee 6's full name when `sharedName` (the logged ID tells them apart). */
    static void setTable(bool sharedName)
    {
        EmployeeTable& t = program().table;
        t.records.assign(size_t(kPeople) + 1, EmployeeRecord());
        t.NameCount = kPeople;
        for (int i = 0; i < kPeople; ++i) {
            EmployeeRecord& r = t.records[size_t(i)];
            r.LastName = QString("Last%1").arg(sharedName && i == 7 ? 6 : i);
            r.FirstName = "First";
            r.FullName = r.LastName + ", " + r.FirstName;
            r.EmployeeID = QString("G-%1").arg(i);
            r.WristEnable = -1;
            r.FootEnable = i % 3 == 0 ? 0 : -1;
            r.Attendance = QByteArray(kAttendanceLength, 'A');
        }
    }

    /**
     * Days before the report day, then the report day's tests of every kind at times across the window, later
     * partial tests overwriting earlier results and communication failures across every seam, unknown names; a
     * later line cut short (no record, no stop), a later record that ends the reading, and report-day lines after it.
     */
    QByteArray log() const
    {
        const TestReading verdicts[] = {testReading("Wok", "Lok", "Rok"), testReading("Wlo", "Lhi", "R- "),
                                        testReading("W- ", "Llo", "Rok"), testReading("Whi", "L- ", "R- "),
                                        comFailReading()};
        const EmployeeTable& t = program().table;
        QStringList lines;
        for (int k = 0; k < 3000; ++k) {
            const int i = (k * 7) % (kPeople - 2);
            const bool known = k % 11 != 0;
            const QString name = known ? t[i].FullName : QString("Gone%1, Someone").arg(k % 13);
            const QDate day = kDay.addDays(k < 1200 ? -2 + k / 600 : 0);
            // Every fourth employee is tested within one hour only: not twice.
            const QTime at(i % 4 == 0 ? 9 : 6 + k % 15, (k * 13) % 60);
            lines << formatLogRecord(name, t[i].EmployeeID, QDateTime(day, at), verdicts[(k / 5) % 5]);
        }
        const QString cut =
            formatLogRecord(t[1].FullName, t[1].EmployeeID, QDateTime(kDay.addDays(1), QTime(7, 0)), verdicts[1]);
        lines << cut.left(cut.indexOf(',', cut.indexOf(':') + 4)); // up to its time: no record
        lines << formatLogRecord(t[kAfterCut].FullName, t[kAfterCut].EmployeeID, QDateTime(kDay, QTime(12, 0)),
                                 verdicts[1]);
        lines << formatLogRecord(t[2].FullName, t[2].EmployeeID, QDateTime(kDay.addDays(1), QTime(7, 0)), verdicts[0]);
        for (const int i : {kAfterStop, 1, 2})
            lines << formatLogRecord(t[i].FullName, t[i].EmployeeID, QDateTime(kDay, QTime(12, 0)), verdicts[1]);
        return crlf(lines);
    }

    ScratchDir dir;
};

TEST_F(ExceptionLog, TheLinesAfterACutLineCountAndThoseAfterALaterOneDoNot)
{
    for (const bool sharedName : {false, true}) {
        setTable(sharedName);
        dir.write("LOG.TXT", log());
        for (ReportOutcome (*writer)() : {MakeExceptionReport, MakeTwiceTestedExceptionReport}) {
            const bool twice = writer == MakeTwiceTestedExceptionReport;
            const std::string what =
                std::string(twice ? "twice tested" : "exceptions") + (sharedName ? ", a shared name" : "");
            ASSERT_TRUE(writer().written()) << what;
            const QByteArray text = dir.read("EXCEPT.TXT");
            const QByteArray csv = dir.read("EXCEPT.CSV");
            // The line after the one cut short counts; those after the one that ends the reading count for no one.
            const QByteArray untested = "G-39 x--" + QByteArray(twice ? 14 : 0, ' ');
            EXPECT_TRUE(text.contains(untested + "\r\n")) << what << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains("G-38 LHx")) << what;
            EXPECT_GT(text.count("\r\n"), 20) << what;
            EXPECT_TRUE(csv.contains("*")) << what;
        }
    }
}

} // namespace
