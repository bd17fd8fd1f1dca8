// The writers' cores run from their request alone: no window, no box, nothing of the program's state.
#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ReportCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings& s = request.settings;
        s.CompanyName = "Grintallo";
        s.NamesPath = dir.file("NAMES.TXT");
        s.LogPath = dir.file("LOG.TXT");
        s.ReportTxtPath = dir.file("REPORT.TXT");
        s.ReportCsvPath = dir.file("REPORT.CSV");
        s.ExceptTxtPath = dir.file("EXCEPT.TXT");
        s.ExceptCsvPath = dir.file("EXCEPT.CSV");
        s.CertifTxtPath = dir.file("CERTIF.TXT");
        s.CertifCsvPath = dir.file("CERTIF.CSV");
        s.VacationTxtPath = dir.file("VACATION.TXT");
        s.VacationCsvPath = dir.file("VACATION.CSV");
        s.DailyTxtPath = dir.file("DAILY.TXT");
        s.DailyCsvPath = dir.file("DAILY.CSV");
        s.IndivTxtPath = dir.file("INDIV.TXT");
        s.IndivCsvPath = dir.file("INDIV.CSV");
        s.AttendTxtPath = dir.file("ATTEND.TXT");
        s.AttendCsvPath = dir.file("ATTEND.CSV");
        ReportParameters& r = request.report;
        r.SelectedEmployeeIndex = -1;
        r.ReportMonth = 3;
        r.ReportDate = QDate(2026, 3, 9);
        r.ReportStartDate = QDate(2026, 3, 1);
        r.ReportStopDate = QDate(2026, 3, 31);
        r.ExceptStartTime = QTime(0, 0, 0);
        r.ExceptStopTime = QTime(23, 59, 59);
        request.now = QDateTime(QDate(2026, 3, 9), QTime(18, 0, 30));
        request.year = 2026;
        const char* people[][3] = {{"Abel", "Ann", "M1-1"}, {"Brook", "Ben", "M2-2"}, {"Abel", "Ann", "M1-3"}};
        table.records.assign(4, EmployeeRecord());
        table.NameCount = 3;
        for (int i = 0; i < 3; ++i) {
            EmployeeRecord& e = table.records[size_t(i)];
            e.LastName = people[i][0];
            e.FirstName = people[i][1];
            e.FullName = e.LastName + ", " + e.FirstName;
            e.EmployeeID = people[i][2];
            e.WristEnable = -1;
            e.FootEnable = -1;
            e.Attendance = QByteArray(kAttendanceLength, 'A');
            e.CertificationType = "B";
            e.CertificationExpiration = QDate(2026, 1, 1);
        }
        request.table = &table;
        const TestReading good = testReading("Wok", "Lok", "Rok");
        const TestReading high = testReading("Whi", "Lok", "Rok");
        dir.write("LOG.TXT",
                  crlf({formatLogRecord("Abel, Ann", "M1-3", QDateTime(QDate(2026, 3, 9), QTime(9, 0)), high),
                        formatLogRecord("Brook, Ben", "M2-2", QDateTime(QDate(2026, 3, 9), QTime(9, 5)), good),
                        formatLogRecord("Brook, Ben", "M2-2", QDateTime(QDate(2026, 3, 9), QTime(14, 5)), good),
                        formatLogRecord("Gone, Guy", "M2-9", QDateTime(QDate(2026, 3, 9), QTime(9, 7)), good)}));
        // What the program holds says nothing of this run.
        program().table = EmployeeTable();
        program().settings = Settings();
        program().report = ReportParameters();
        Clock::setFixed(QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    }
    void TearDown() override { Clock::reset(); }

    ScratchDir dir;
    FakeMessages shown;
    EmployeeTable table;
    ReportRequest request;
};

using Core = ReportOutcome (*)(const ReportRequest&);

struct Writer {
    const char* name;
    Core core;
    const char* text;
    const char* csv;
    const char* inText; // a piece of the text file only this run's request gives
    bool stamped;       // the text's title holds the run's time
};

const Writer kWriters[] = {
    {"monthly", writeMonthlyReport, "REPORT.TXT", "REPORT.CSV", "Abel, Ann                        M1-3", true},
    {"exceptions", [](const ReportRequest& r) { return writeExceptionReports(r, false); }, "EXCEPT.TXT", "EXCEPT.CSV",
     "M1-3 Hgg", true},
    {"twice", [](const ReportRequest& r) { return writeExceptionReports(r, true); }, "EXCEPT.TXT", "EXCEPT.CSV",
     "M1-3 Hgg  09:00", true},
    {"certification", writeCertificationReport, "CERTIF.TXT", "CERTIF.CSV", "Grintallo ESD", true},
    {"vacation", writeVacationReport, "VACATION.TXT", "VACATION.CSV", "Vacation Report for March  2026", true},
    {"daily", writeDailyLogReport, "DAILY.TXT", "DAILY.CSV", "Gone, Guy", false},
    {"individual", writeIndividualLogReport, "INDIV.TXT", "INDIV.CSV", "Brook, Ben", false},
};

TEST_F(ReportCore, EachCoreWritesItsFilesFromItsRequestAlone)
{
    for (const Writer& w : kWriters) {
        const ReportOutcome outcome = w.core(request);
        EXPECT_TRUE(outcome.written()) << w.name << ": " << outcome.failure.toStdString();
        EXPECT_EQ(outcome.files, (QStringList{dir.file(w.text), dir.file(w.csv)})) << w.name;
        const QByteArray text = dir.read(w.text);
        EXPECT_TRUE(text.contains(w.inText)) << w.name << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(" 18:00:30"), w.stamped) << w.name;
    }
    request.report.SelectedEmployeeIndex = 1;
    const ReportOutcome attendance = writeAttendanceReport(request);
    EXPECT_TRUE(attendance.written());
    EXPECT_TRUE(dir.read("ATTEND.TXT").contains("Leave Status in 2026 for Ben Brook ID# M2-2"));
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(ReportCore, AFailureIsTheOutcomeWithItsMessageAndNoBox)
{
    dir.write("REPORT.TXT", "an older report\r\n");
    request.settings.ReportCsvPath = dir.file("missing/REPORT.CSV");
    ReportOutcome outcome = writeMonthlyReport(request);
    EXPECT_EQ(outcome.failure, " Error opening report .CSV file to write");
    EXPECT_TRUE(outcome.files.isEmpty());
    // The text phase was done before the comma-separated one failed: the older text file is replaced.
    const QByteArray text = dir.read("REPORT.TXT");
    EXPECT_TRUE(text.contains("Monthly ESD Protection Test Report")) << text.toStdString();
    EXPECT_FALSE(text.contains("an older report"));
    {
        // The log's read fails part-way: the run fails before a report file is touched.
        FaultyFileSystem faults;
        faults.readRoom = 100;
        outcome = writeExceptionReports(request, false);
    }
    EXPECT_EQ(outcome.failure, " Error opening " + dir.file("LOG.TXT") + " to read");
    EXPECT_FALSE(QFile::exists(dir.file("EXCEPT.TXT")));
    EXPECT_TRUE(shown.shown.empty());
}

} // namespace
