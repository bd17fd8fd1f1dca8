/*
 * Tests the program-facing Make* report functions. These read program()'s settings, table and
 * report parameters, take their time from Clock, show failures as message boxes that FakeMessages
 * captures, and write text and comma-separated pairs into a scratch directory. Each test builds
 * the table with setTable, writes log lines through logLine and crlf, calls one Make function and
 * compares the files line by line. Attendance tests replace the year prompt with
 * setAttendanceYearPrompt. TearDown puts back the clock, the prompt and the US English default
 * locale, since tests change all three.
 */
#include "reports/ReportWriters.h"

#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/AttendanceReport.h"
#include "reports/ui/YearEntryPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>

namespace {

// Joins the day and time into the one QDateTime that formatLogRecord takes.
QString logLine(const QString& name, const QString& id, const QDate& day, const QTime& at, const TestReading& r)
{
    return formatLogRecord(name, id, QDateTime(day, at), r);
}

// Wrist, left and right all good: such a record gives "ggg" in the monthly, exception and
// twice-tested grids.
const TestReading kGood = testReading("Wok", "Lok", "Rok");

// Both straps default to -1; the fixtures' own comments mark {-1, 0} as wrist strap only and {0,
// -1} as heels only, so 0 leaves that strap unassigned.
struct Person {
    const char* last;
    const char* first;
    const char* id;
    qint16 wrist = -1;
    qint16 foot = -1;
};

class ReportWriters : public ::testing::Test {
protected:
    // Points the company, names, log and five report pairs into dir. It clears the employee
    // selection and opens the exception window over the whole day. The fixed clock makes stamp()
    // give 08:00:30 on 10 March 2026.
    void SetUp() override
    {
        auto& s = program().settings;
        s.CompanyName = "Grintallo";
        s.NamesPath = dir.file("NAMES.TXT"); // no records file: the table is the one set here
        s.LogPath = dir.file("LOG.TXT");
        const char* files[] = {"REPORT", "EXCEPT", "CERTIF", "ATTEND", "VACATION"};
        QString* paths[][2] = {{&s.ReportTxtPath, &s.ReportCsvPath},
                               {&s.ExceptTxtPath, &s.ExceptCsvPath},
                               {&s.CertifTxtPath, &s.CertifCsvPath},
                               {&s.AttendTxtPath, &s.AttendCsvPath},
                               {&s.VacationTxtPath, &s.VacationCsvPath}};
        // files[k] and paths[k] must stay in the same order: REPORT goes with the report paths,
        // EXCEPT with the exception paths, and so on.
        for (int k = 0; k < 5; ++k) {
            *paths[k][0] = dir.file(QString(files[k]) + ".TXT");
            *paths[k][1] = dir.file(QString(files[k]) + ".CSV");
        }
        program().report.SelectedEmployeeIndex = -1;
        program().report.ExceptStartTime = QTime(0, 0, 0);
        program().report.ExceptStopTime = QTime(23, 59, 59);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0, 30)));
    }
    void TearDown() override
    {
        Clock::reset();
        setAttendanceYearPrompt({});
        // DateFormsTakeTheLocalesSeparator sets Canada as the default; without this reset, later
        // tests would build stamp() and the expected dates in that locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Builds one record more than there are people, with NameCount set to the number of people.
    // Each person starts with every day 'A', type B and expiry 2030, so nobody is on leave or
    // expired unless a test says so.
    void setTable(const std::vector<Person>& people)
    {
        EmployeeTable& t = program().table;
        t.records.assign(people.size() + 1, EmployeeRecord());
        t.NameCount = qint32(people.size());
        for (size_t i = 0; i < people.size(); ++i) {
            EmployeeRecord& r = t.records[i];
            r.LastName = people[i].last;
            r.FirstName = people[i].first;
            r.FullName = r.LastName + ", " + r.FirstName;
            r.EmployeeID = people[i].id;
            r.WristEnable = people[i].wrist;
            r.FootEnable = people[i].foot;
            r.Attendance = QByteArray(kAttendanceLength, 'A');
            r.CertificationType = "B";
            r.CertificationExpiration = QDate(2030, 1, 1);
        }
    }
    EmployeeRecord& person(int i) { return program().table[i]; }
    // dayOfYear is 1-based: 9 March 2026 is 31 + 28 + 9 = 68, stored at index 67.
    void setLeave(int i, int dayOfYear, char letter) { person(i).Attendance[dayOfYear - 1] = letter; }

    QStringList lines(const QString& name) const { return splitTextLines(dir.read(name)); }
    // The texts of the boxes shown so far, in the order they were shown.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& m : shown.shown)
            out << m.text;
        return out;
    }
    // isOld compares the exact bytes, so any rewrite of a file makes it false.
    void writeOld(const QStringList& names)
    {
        for (const QString& n : names)
            dir.write(n, "an older report\r\n");
    }
    bool isOld(const QString& name) const { return dir.read(name) == "an older report\r\n"; }
    // Built through FormatShortDate, so it follows the current default locale just as the writers'
    // stamp does.
    static QString stamp() { return FormatShortDate(QDate(2026, 3, 10)) + " 08:00:30"; }

    ScratchDir dir;
    FakeMessages shown;
};

// ----- certification -----

TEST_F(ReportWriters, CertificationListsExpiredOnOrBeforeTheDayWithItsDateForms)
{
    // Orban's "!M!" ID is the group the comments call ignored; the certification list still shows
    // it.
    setTable(
        {{"Pellwick", "Arlo", "M1-7"}, {"Orban", "Tessa", "!M!-2"}, {"Kessel", "Ida", "M1-8"}, {"Fenn", "Bo", "M2-9"}});
    // One expired a year earlier, one due on the report day, one the day after (left out), and one
    // of type C from 2004.
    person(0).CertificationExpiration = QDate(2025, 3, 7);
    person(1).CertificationExpiration = QDate(2026, 3, 10); // the day itself; the ignored group plays no part
    person(2).CertificationExpiration = QDate(2026, 3, 11);
    person(3).CertificationExpiration = QDate(2004, 11, 23);
    person(3).CertificationType = "C";
    program().report.ReportDate = QDate(2026, 3, 10);
    ASSERT_TRUE(MakeCertificationReport().written());
    // The rows are numbered 1 to 3 in order of listing, and Kessel, the entry left out, takes no
    // number. The title spells the date in the long form, while the rows use month/day/year.
    EXPECT_EQ(lines("CERTIF.TXT"),
              (QStringList{" Grintallo ESD Protection Test Certification Report for Tuesday, March 10, 2026    as of " +
                               stamp(),
                           "", "", "  #         USER             ID#         TYPE  CERTIFICATION EXPIRATION DATE",
                           "  1  Pellwick, Arlo                   M1-7 B, 3/7/2025",
                           "  2  Orban, Tessa                    !M!-2 B, 3/10/2026",
                           "  3  Fenn, Bo                         M2-9 C, 11/23/2004"}));
    for (const QString& row : lines("CERTIF.TXT").mid(4))
        EXPECT_EQ(row.lastIndexOf(", "), 44) << row.toStdString(); // the type in column 44, the date from 47
    // The CSV heads with a zero-padded date and writes two-digit years in its rows: 3/7/2025
    // becomes 3/7/25.
    EXPECT_EQ(lines("CERTIF.CSV"),
              (QStringList{"03/10/2026", " 1, Pellwick, Arlo, M1-7, B, 3/7/25", " 2, Orban, Tessa, !M!-2, B, 3/10/26",
                           " 3, Fenn, Bo, M2-9, C, 11/23/04"}));

    // One employee, by identity: the namesake before it in the table is not the one chosen.
    setTable({{"Fenn", "Bo", "M1-1"}, {"Fenn", "Bo", "M2-9"}});
    person(0).CertificationExpiration = person(1).CertificationExpiration = QDate(2001, 1, 2);
    // The stale index 0 points at the namesake M1-1. The writer finds the entry by name and ID and
    // moves the index to 1, and only M2-9 is listed.
    program().report.SelectedEmployeeName = "Fenn, Bo";
    program().report.SelectedEmployeeID = "M2-9";
    program().report.SelectedEmployeeIndex = 0; // where the employee stood before the table was read again
    ASSERT_TRUE(MakeCertificationReport().written());
    EXPECT_EQ(lines("CERTIF.CSV"), (QStringList{"03/10/2026", " 1, Fenn, Bo, M2-9, B, 1/2/01"}));
    EXPECT_EQ(program().report.SelectedEmployeeIndex, 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ReportWriters, DateFormsTakeTheLocalesSeparator)
{
    // In this locale the writers keep month-day-year order but take its '-' separator: 3/7/2025
    // becomes 3-7-2025, and the CSV heading becomes 03-10-2026. The title's stamp uses the
    // locale's own short date, which ends "2026-03-10 08:00:30".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada));
    setTable({{"Pellwick", "Arlo", "M1-7"}, {"Kessel", "Ida", "8"}});
    person(0).CertificationExpiration = QDate(2025, 3, 7);
    program().report.ReportDate = QDate(2026, 3, 10);
    ASSERT_TRUE(MakeCertificationReport().written());
    const QStringList text = lines("CERTIF.TXT");
    // Five lines: the title, two blanks, the column heading and Pellwick alone, since Kessel's
    // expiry is 2030.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], " Grintallo ESD Protection Test Certification Report for " +
                           QLocale().toString(QDate(2026, 3, 10), QLocale::LongFormat) + "    as of " +
                           FormatShortDate(QDate(2026, 3, 10)) + " 08:00:30");
    EXPECT_TRUE(text[0].endsWith("2026-03-10 08:00:30")) << text[0].toStdString();
    EXPECT_EQ(text[4], "  1  Pellwick, Arlo                   M1-7 B, 3-7-2025");
    EXPECT_EQ(lines("CERTIF.CSV"), (QStringList{"03-10-2026", " 1, Pellwick, Arlo, M1-7, B, 3-7-25"}));

    program().report.ReportDate = QDate(2026, 3, 9);
    ASSERT_TRUE(MakeExceptionReport().written());
    // The exception CSV opens with the report date in the locale's short form, then " ,   as of"
    // and the stamp.
    EXPECT_TRUE(lines("EXCEPT.CSV").value(0).startsWith("2026-03-09 ,   as of 2026-03-10 08:00:30"));
}

// ----- vacation -----

TEST_F(ReportWriters, VacationGridOfTheMonth)
{
    // Orban is in the ignored group and gets no row in the text or the CSV.
    setTable({{"Pellwick", "Arlo", "M1-7"}, {"Orban", "Tessa", "!M!-2"}, {"Kessel", "Ida", "8"}});
    for (int day = 34; day <= 36; ++day) // 3 to 5 February
        setLeave(0, day, 'V');
    setLeave(2, 59, 'S'); // 28 February
    program().report.ReportMonth = 2;
    ASSERT_TRUE(MakeVacationReport().written());
    // The day heading is 43 blanks and then three characters a day: a blank and the number,
    // left-justified to two. A day without leave shows '-' and a leave day shows its letter, each
    // followed by two blanks.
    QString days(43, ' '), arlo, ida;
    for (int d = 1; d <= 28; ++d) {
        days += ' ' + QString::number(d).leftJustified(2, ' ');
        arlo += (d >= 3 && d <= 5 ? "V  " : "-  ");
        ida += (d == 28 ? "S  " : "-  ");
    }
    // The title begins after 45 blanks and has two blanks between the month and the year.
    EXPECT_EQ(
        lines("VACATION.TXT"),
        (QStringList{QString(45, ' ') + "Grintallo Monthly Vacation Report for February  2026    as of " + stamp(), "",
                     days, "  #         USER             ID#           ",
                     "  1  Pellwick, Arlo                   M1-7 " + arlo,
                     "  2  Kessel, Ida                         8 " + ida}));
    // Numbered by table position: the ignored group's entry keeps its number 2 free.
    EXPECT_EQ(lines("VACATION.CSV"), (QStringList{" 2, =Month,  2026, =Year, as of " + stamp(),
                                                  " 1, Pellwick, Arlo, M1-7, " + QString(arlo).replace("  ", ", "),
                                                  " 3, Kessel, Ida, 8, " + QString(ida).replace("  ", ", ")}));
    EXPECT_TRUE(boxes().isEmpty());
}

// The clock is in March 2026, so December is later than this month and the writers use 2025.
TEST_F(ReportWriters, LaterMonthTakesThePreviousYear)
{
    setTable({{"Pellwick", "Arlo", "M1-7"}});
    // Day 365 of 2025, a common year, is 31 December.
    setLeave(0, 365, 'h'); // 31 December 2025, a common year
    program().report.ReportMonth = 12;
    ASSERT_TRUE(MakeVacationReport().written());
    const QStringList text = lines("VACATION.TXT");
    ASSERT_EQ(text.size(), 5);
    EXPECT_TRUE(text[0].contains("December  2025    as of")) << text[0].toStdString();
    EXPECT_TRUE(text[4].endsWith("-  h  ")) << text[4].toStdString();
    // 43 characters of name part plus 31 three-character days.
    EXPECT_EQ(text[4].size(), 43 + 31 * 3);

    ASSERT_TRUE(MakeMonthlyReport().written());
    EXPECT_TRUE(lines("REPORT.TXT").value(0).contains("Report for December 2025    as of"));
    // Both writers show the previous-year notice once each.
    EXPECT_EQ(boxes(), (QStringList(2, "The month specified is greater than this month, so will use the previous "
                                       "year data.")));
}

// ----- monthly -----

TEST_F(ReportWriters, MonthlyGridFromTheMonthsRecords)
{
    // Seven entries cover every strap set-up, with two namesakes told apart by ID and one entry in
    // the ignored group.
    setTable({{"Pellwick", "Arlo", "M1-7"},
              {"Kessel", "Ida", "M1-8", -1, 0}, // wrist strap only
              {"Orban", "Tessa", "M1-9"},
              {"Moss", "Eli", "A-1"},
              {"Moss", "Eli", "B-2"},
              {"Hidden", "Group", "!M!-3"},
              {"Fenn", "Bo", "M2-4", 0, -1}}); // heels only
    setLeave(2, 36, 'V');                      // 5 February
    const auto on = [](int day) { return QDate(2026, 2, day); };
    const QTime t(9, 0);
    // Records before and after February are left out. On 3 February each strap keeps its last
    // measured result: the second record's unmeasured heels keep the first's "ok". The upper-case
    // name on the 6th still matches. A communication failure on the 9th and the two malformed
    // lines for the 10th leave "---". Names the table lacks are listed once per spelling. The 21
    // February record, which follows a 2027 one, stays "---", as does every other cell of that
    // entry.
    QStringList log = {
        logLine("Pellwick, Arlo", "M1-7", QDate(2026, 1, 31), t, testReading("Whi", "Lhi", "Rhi")),
        logLine("Pellwick, Arlo", "M1-7", on(3), t, testReading("Wlo", "Lok", "Rok")),
        logLine("Pellwick, Arlo", "M1-7", on(3), t, testReading("Wok", "L- ", "R- ")),
        logLine("Kessel, Ida", "M1-8", on(4), t, testReading("Wok", "Lhi", "Rlo")),
        logLine("Fenn, Bo", "M2-4", on(4), t, testReading("Whi", "Lok", "Rhi")),
        logLine("Orban, Tessa", "M1-9", on(5), t, kGood),
        logLine("PELLWICK, arlo", "M1-7", on(6), t, testReading("Wok", "Llo", "Rhi")),
        logLine("Gone, Someone", "5", on(7), t, kGood),
        logLine("Gone, Someone", "5", on(8), t, kGood),
        logLine("gone, someone", "5", on(8), t, kGood),
        logLine("Moss, Eli", "B-2", on(8), t, kGood),
        logLine("Pellwick, Arlo", "M1-7", on(9), t, comFailReading()),
        "Pellwick, Arlo      , M1-7               , 2-10-2026, 09:00:00, Wlo, Llo, Rlo, 1, 2, 3",
        "Pellwick, Arlo      , M1-7               , 02-10-2026, 09:00:00, Wlo, Llo",
        logLine("Pellwick, Arlo", "M1-7", QDate(2026, 3, 1), t, kGood),
        logLine("Pellwick, Arlo", "M1-7", on(20), t, kGood),
        logLine("Absent, Later", "6", QDate(2025, 2, 11), t, kGood),
        logLine("Pellwick, Arlo", "M1-7", QDate(2027, 3, 1), t, kGood),
        logLine("Pellwick, Arlo", "M1-7", on(21), t, kGood),
    };
    dir.write("LOG.TXT", crlf(log));
    program().report.ReportMonth = 2;
    ASSERT_TRUE(MakeMonthlyReport().written());

    // Expected letters per entry and day; every other day is "---".
    const std::map<int, std::map<int, QString>> cells = {{0, {{3, "ggg"}, {6, "gLH"}, {20, "ggg"}}},
                                                         {1, {{4, "g-L"}}},
                                                         {2, {{5, "VVV"}}},
                                                         {4, {{8, "ggg"}}},
                                                         {6, {{4, "-gH"}}}};
    const auto daysOf = [&](int i, const QString& sep) {
        QString out;
        for (int d = 1; d <= 28; ++d) {
            const auto e = cells.find(i);
            out += (e != cells.end() && e->second.count(d) ? e->second.at(d) : QString("---")) + sep;
        }
        return out;
    };
    // Four characters a day: the day number padded to three after a blank, and a "WLR " group for
    // the straps.
    QString dayLine(43, ' '), strapLine = "  #         USER             ID#           ";
    for (int d = 1; d <= 28; ++d) {
        dayLine += ' ' + QString::number(d).leftJustified(3, ' ');
        strapLine += "WLR ";
    }
    const QString pad(51, ' ');
    // The text rows are numbered 1 to 6 without gaps; the CSV rows below keep the table position,
    // so Fenn is 7 there and the hidden entry's 6 is never used.
    EXPECT_EQ(
        lines("REPORT.TXT"),
        (QStringList{
            QString(45, ' ') + "Grintallo Monthly ESD Protection Test Report for February 2026    as of " + stamp(),
            QString(48, ' ') + "For Wrist strap, Left Heel, and Right Heel",
            pad + "g=good, H=high, L=Low, -=not measured",
            pad + "D=Disabled, h= Holiday, M=MiscAbs, N=NoReport, n= notTested, P=Personal",
            pad + "S=Sick, T=TrainingU=Unplanned, V=Vacation, X=eXpired, 4=4hours", "", dayLine, strapLine,
            "    1  Pellwick, Arlo                   M1-7 " + daysOf(0, " "),
            "    2  Kessel, Ida                      M1-8 " + daysOf(1, " "),
            "    3  Orban, Tessa                     M1-9 " + daysOf(2, " "),
            "    4  Moss, Eli                         A-1 " + daysOf(3, " "),
            "    5  Moss, Eli                         B-2 " + daysOf(4, " "),
            "    6  Fenn, Bo                         M2-4 " + daysOf(6, " "), "", "",
            "The following names were found in the log file but have been changed or deleted in the names file",
            "Gone, Someone", "gone, someone"}));
    EXPECT_EQ(lines("REPORT.CSV"),
              (QStringList{" 2, =Month,  2026, =Year, as of " + stamp(), " 1, Pellwick, Arlo, M1-7, " + daysOf(0, ", "),
                           " 2, Kessel, Ida, M1-8, " + daysOf(1, ", "), " 3, Orban, Tessa, M1-9, " + daysOf(2, ", "),
                           " 4, Moss, Eli, A-1, " + daysOf(3, ", "), " 5, Moss, Eli, B-2, " + daysOf(4, ", "),
                           " 7, Fenn, Bo, M2-4, " + daysOf(6, ", ")}));
    // 45 characters of name part plus 28 days of four characters.
    EXPECT_EQ(lines("REPORT.TXT")[8].size(), 45 + 28 * 4);
}

TEST_F(ReportWriters, MonthlyOfALeapFebruaryAndAnEmptyTable)
{
    // Clock in March 2024, so February is of the same leap year and has 29 days.
    Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    setTable({});
    dir.write("LOG.TXT", crlf({logLine("Gone, Someone", "5", QDate(2024, 2, 29), QTime(9, 0), kGood)}));
    program().report.ReportMonth = 2;
    ASSERT_TRUE(MakeMonthlyReport().written());
    const QStringList text = lines("REPORT.TXT");
    // Six heading lines, the day and strap lines, no entry rows, then two blanks, the unmatched
    // heading and one name.
    ASSERT_EQ(text.size(), 12);
    EXPECT_EQ(text[7].size(), 43 + 29 * 4);
    EXPECT_EQ(text[6].trimmed().split(' ', Qt::SkipEmptyParts).size(), 29);
    EXPECT_EQ(text[11], "Gone, Someone");
    // The CSV has only its heading line when the table is empty.
    EXPECT_EQ(lines("REPORT.CSV").size(), 1);
}

TEST_F(ReportWriters, MonthlyKeepsAtMostAThousandUnmatchedNames)
{
    setTable({{"Pellwick", "Arlo", "M1-7"}});
    QStringList log;
    for (int k = 0; k < 1005; ++k)
        log << logLine(QString("Gone%1, Someone").arg(k), "5", QDate(2026, 2, 1), QTime(9, 0), kGood);
    dir.write("LOG.TXT", crlf(log));
    program().report.ReportMonth = 2;
    ASSERT_TRUE(MakeMonthlyReport().written());
    const QStringList text = lines("REPORT.TXT");
    // Nine lines up to the single entry row, three more for the blanks and the heading, then names
    // up to a limit of 1000. The last one kept is Gone999, so the first thousand in log order
    // stay.
    ASSERT_EQ(text.size(), 9 + 3 + 1000);
    EXPECT_EQ(text.last(), "Gone999, Someone");
}

// ----- exceptions -----

class ExceptionDay : public ReportWriters {
protected:
    void SetUp() override
    {
        ReportWriters::SetUp();
        setTable({{"Abel", "Ann", "M1-1"},          // 0: no record
                  {"Bond", "Ben", "M1-2", -1, 0},   // 1: wrist only, no record
                  {"Cole", "Cy", "M1-3"},           // 2: each strap keeps its last result
                  {"Dunn", "Di", "M1-4"},           // 3: a communication failure after a good test
                  {"Eads", "Ed", "M1-5", -1, 0},    // 4: wrist only, high heels
                  {"Ford", "Flo", "M1-6", -1, 0},   // 5: wrist only, low heels
                  {"Gale", "Gus", "M1-7"},          // 6: sick that day
                  {"Hart", "Hal", "!M!-8"},         // 7: the ignored group
                  {"Cole", "Cy", "M2-9"},           // 8: namesake of 2, told apart by the logged ID
                  {"Ives", "Ina", "M1-10", 0, 0}}); // 9: needs no strap
        // Gale is sick on the report day, yet his good record keeps him off the list.
        setLeave(6, 68, 'S');                       // 9 March
        const QDate day(2026, 3, 9);
        const QTime t(9, 0);
        // Cole M1-3's two records on the day merge to all good, and his 8 March record is left
        // out. Dunn's communication failure follows a good test and gives "***". The stranger's
        // record is not listed. Abel's 9 March record comes after one dated 10 March and is not
        // counted, so Abel shows "xxx".
        dir.write(
            "LOG.TXT",
            crlf({logLine("Cole, Cy", "M1-3", QDate(2026, 3, 8), t, testReading("Wlo", "Llo", "Rlo")),
                  logLine("Cole, Cy", "M1-3", day, t, testReading("Wlo", "Lok", "Rok")),
                  logLine("COLE, cy", "M1-3", day, t, testReading("Wok", "L- ", "R- ")),
                  logLine("Dunn, Di", "M1-4", day, t, kGood), logLine("Dunn, Di", "M1-4", day, t, comFailReading()),
                  logLine("Eads, Ed", "M1-5", day, t, testReading("Wok", "Lhi", "Rhi")),
                  logLine("Ford, Flo", "M1-6", day, t, testReading("Wok", "Llo", "Rlo")),
                  logLine("Gale, Gus", "M1-7", day, t, kGood), logLine("Cole, Cy", "M2-9", day, t, kGood),
                  logLine("Nobody, Known", "1", day, t, testReading("Wlo", "Llo", "Rlo")),
                  logLine("Abel, Ann", "M1-1", QDate(2026, 3, 10), t, kGood),
                  logLine("Abel, Ann", "M1-1", day, t, kGood)}));
        program().report.ReportDate = day;
    }
};

TEST_F(ExceptionDay, LettersListingsAndNumbering)
{
    ASSERT_TRUE(MakeExceptionReport().written());
    // The text lists Abel, Bond (wrist only, "x--"), Dunn and Ives, who needs no strap, as "---".
    // Eads, with only his heels high and heels unassigned, is not listed. The rows are numbered 1
    // to 4.
    EXPECT_EQ(
        lines("EXCEPT.TXT"),
        (QStringList{
            " Grintallo ESD Protection Test Exception Report for Monday, March 9, 2026    as of " + stamp(),
            "    For Wrist strap, Left Heel, and Right Heel",
            " g=good, H=high, L=Low, x=not measured today, -=not assigned, *=comfail",
            " S=Sick, T=Training, V=Vacation, D=Disabled, h= Holiday, M=MiscAbs",
            " N=NoReport, n= notTested, P=Personal, U=Unplanned, X=eXpired, 4=4hours", "",
            "  #         USER             ID#           WLR", "    1  Abel, Ann                        M1-1 xxx",
            "    2  Bond, Ben                        M1-2 x--", "    3  Dunn, Di                         M1-4 ***",
            "    4  Ives, Ina                       M1-10 ---"}));
    // Every row is 48 characters: 45 of name part and three letters.
    for (const QString& row : lines("EXCEPT.TXT").mid(7))
        EXPECT_EQ(row.size(), 48) << row.toStdString();
    // The CSV also lists Ford, wrist only with low heels, as "gLL", so its numbering runs to 5.
    EXPECT_EQ(lines("EXCEPT.CSV"),
              (QStringList{"3/9/2026 ,   as of " + stamp(), " 1, Abel, Ann, M1-1, xxx", " 2, Bond, Ben, M1-2, x--",
                           " 3, Dunn, Di, M1-4, ***", " 4, Ford, Flo, M1-6, gLL", " 5, Ives, Ina, M1-10, ---"}));
}

TEST_F(ExceptionDay, ShownFailuresOnlyWindowAndLeaveLetter)
{
    // With failed exceptions shown, only the first legend line stays. A window that is not the
    // whole day is printed as "from 0:0 - 14:30", without zero padding.
    program().settings.ShowFailedExceptions = "1";
    program().report.ExceptStopTime = QTime(14, 30);
    // Dunn's sick letter on the day replaces the "***" of his records.
    setLeave(3, 68, 'S');
    ASSERT_TRUE(MakeExceptionReport().written());
    EXPECT_EQ(
        lines("EXCEPT.TXT"),
        (QStringList{" Grintallo ESD Protection Test Exception Report for Monday, March 9, 2026    as of " + stamp(),
                     "    For Wrist strap, Left Heel, and Right Heel  from 0:0 - 14:30",
                     " g=good, H=high, L=Low, x=not measured today, -=not assigned, *=comfail", "",
                     "  #         USER             ID#           WLR",
                     "    1  Dunn, Di                         M1-4 SSS"}));
    EXPECT_EQ(lines("EXCEPT.CSV").mid(1), (QStringList{" 1, Dunn, Di, M1-4, SSS", " 2, Ford, Flo, M1-6, gLL"}));
}

TEST_F(ExceptionDay, AnEarlierYearTakesTheSameDayNumber)
{
    setLeave(0, 68, 'V');
    dir.write("LOG.TXT", "");
    // 2025 is also a common year, so 9 March is day 68 again, and the same Attendance byte is
    // read.
    program().report.ReportDate = QDate(2025, 3, 9); // day 68 of 2025 too
    ASSERT_TRUE(MakeExceptionReport().written());
    EXPECT_EQ(lines("EXCEPT.TXT").value(7), "    1  Abel, Ann                        M1-1 VVV");
    EXPECT_TRUE(lines("EXCEPT.TXT").value(0).contains("Sunday, March 9, 2025"));
}

// ----- not tested twice -----

TEST_F(ReportWriters, TwiceTestedWindowAndTimes)
{
    // Now is 11:00:30, so the window opens twelve hours earlier, at 23:00:30 on the eve: Eads'
    // 23:01 record is inside and Ford's 23:00 one is not.
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(11, 0, 30)));
    setTable({{"Abel", "Ann", "1"},
              {"Bond", "Ben", "2"},
              {"Cole", "Cy", "3"},
              {"Dunn", "Di", "4"},
              {"Eads", "Ed", "5"},
              {"Ford", "Flo", "6"},
              {"Gale", "Gus", "7"},
              {"Hart", "Hal", "8"}});
    const QDate eve(2026, 3, 9), day(2026, 3, 10);
    // Entries with two tests more than three hours apart are left out: Bond's 07:00 and 10:01,
    // Eads' 23:01 and 09:00, and Hart's 06:00 and 10:00. Abel's tests, exactly three hours apart,
    // are listed. Gale's time is written without a colon and is not read. Dunn's 10:30 record
    // follows one dated the next day and is not counted.
    dir.write(
        "LOG.TXT",
        crlf({logLine("Eads, Ed", "5", eve, QTime(23, 1), kGood),  // inside: 23:00:30 is the start
              logLine("Ford, Flo", "6", eve, QTime(23, 0), kGood), // not inside
              logLine("Abel, Ann", "1", day, QTime(7, 0), kGood), logLine("Abel, Ann", "1", day, QTime(10, 0), kGood),
              logLine("Bond, Ben", "2", day, QTime(7, 0), kGood), logLine("Bond, Ben", "2", day, QTime(10, 1), kGood),
              logLine("Cole, Cy", "3", day, QTime(7, 0, 5), kGood),
              logLine("Cole, Cy", "3", day, QTime(7, 0, 50), kGood), logLine("Eads, Ed", "5", day, QTime(9, 0), kGood),
              logLine("Ford, Flo", "6", day, QTime(10, 0), testReading("Wlo", "Lok", "Rok")),
              logLine("Ford, Flo", "6", day, QTime(10, 5), testReading("Wlo", "Lok", "Rok")),
              "Gale, Gus           , 7                  , 03-10-2026, 0700, Wok, Lok, Rok, 1, 2, 3",
              logLine("Hart, Hal", "8", day, QTime(6, 0), testReading("Wok", "Lok", "Rhi")),
              logLine("Hart, Hal", "8", day, QTime(10, 0), kGood),
              logLine("Dunn, Di", "4", day.addDays(1), QTime(0, 1), kGood),
              logLine("Dunn, Di", "4", day, QTime(10, 30), kGood)}));
    program().report.ReportDate = day;
    ASSERT_TRUE(MakeTwiceTestedExceptionReport().written());
    const QString blank7(7, ' ');
    const QStringList text = lines("EXCEPT.TXT");
    ASSERT_EQ(text.size(), 12);
    EXPECT_EQ(text[0], " Grintallo ESD Protection Twice Tested Exception Report for Tuesday, March 10, 2026    as of " +
                           FormatShortDate(day) + " 11:00:30");
    // Cole's two tests fall in the same minute and show a single 07:00. A missing time is padded
    // with seven blanks, so every row is 62 characters.
    EXPECT_EQ(text.mid(7), (QStringList{"    1  Abel, Ann                           1 ggg  07:00  10:00",
                                        "    2  Cole, Cy                            3 ggg  07:00" + blank7,
                                        "    3  Dunn, Di                            4 xxx" + blank7 + blank7,
                                        "    4  Ford, Flo                           6 Lgg  10:00  10:05",
                                        "    5  Gale, Gus                           7 xxx" + blank7 + blank7}));
    for (const QString& row : text.mid(7))
        EXPECT_EQ(row.size(), 62);
    EXPECT_EQ(lines("EXCEPT.CSV").mid(1),
              (QStringList{" 1, Abel, Ann, 1, ggg,  07:00,  10:00", " 2, Cole, Cy, 3, ggg,  07:00",
                           " 3, Dunn, Di, 4, xxx", " 4, Ford, Flo, 6, Lgg,  10:00,  10:05", " 5, Gale, Gus, 7, xxx"}));

    // "true" works like "1": five heading lines and three rows remain.
    program().settings.ShowFailedExceptions = "true";
    ASSERT_TRUE(MakeTwiceTestedExceptionReport().written());
    EXPECT_EQ(lines("EXCEPT.TXT").size(), 5 + 3);
}

// ----- attendance -----

class Attendance : public ReportWriters {
protected:
    void SetUp() override
    {
        ReportWriters::SetUp();
        // Pellwick is at index 1, after Orban, so finding the employee again means searching past
        // entry 0.
        setTable({{"Orban", "Tessa", "M1-9"}, {"Pellwick", "Arlo", "M1-7"}});
        program().report.SelectedEmployeeName = "Pellwick, Arlo";
        program().report.SelectedEmployeeID = "M1-7";
        program().report.SelectedEmployeeIndex = 1;
        setLeave(1, 5, 'V');
        const QTime t(9, 0);
        // For 2024 the records starred should be 1 January, 10 February (a communication failure
        // still counts as tested), 1 March and 31 December. The OTHER ID and the upper-case name
        // do not match, and the 2025 lines are outside the year.
        dir.write("LOG.TXT", crlf({logLine("Pellwick, Arlo", "M1-7", QDate(2024, 1, 1), t, kGood),
                                   logLine("Pellwick, Arlo", "M1-7", QDate(2024, 2, 10), t, comFailReading()),
                                   logLine("Pellwick, Arlo", "M1-7", QDate(2024, 3, 1), t, kGood),
                                   logLine("Pellwick, Arlo", "OTHER", QDate(2024, 3, 2), t, kGood),
                                   logLine("PELLWICK, Arlo", "M1-7", QDate(2024, 3, 3), t, kGood),
                                   logLine("Pellwick, Arlo", "M1-7", QDate(2024, 12, 31), t, kGood),
                                   logLine("Pellwick, Arlo", "M1-7", QDate(2025, 1, 2), t, kGood),
                                   logLine("Pellwick, Arlo", "M1-7", QDate(2025, 3, 1), t, kGood)}));
    }
    // Each call records the default the prompt was given, then returns the scripted answer:
    // nullopt stands for a cancelled prompt.
    void answer(std::optional<QString> typed)
    {
        setAttendanceYearPrompt([this, typed](const QString& defaultText) {
            asked << defaultText;
            return typed;
        });
    }
    QStringList asked;
};

TEST_F(Attendance, LeapYearGridWithTheTestedDaysStarred)
{
    answer(QString("2024"));
    ASSERT_TRUE(MakeAttendanceReport().written());
    // The prompt offers the clock's year with a leading blank. After a valid answer ReportMonth is
    // 3, the clock's month.
    EXPECT_EQ(asked, QStringList{" 2026"});
    EXPECT_EQ(program().report.ReportMonth, 3);
    // The run stars tested days only in its output; the record's Attendance bytes keep just the
    // 'V' on day 5.
    EXPECT_EQ(person(1).Attendance, QByteArray(kAttendanceLength, 'A').replace(4, 1, "V"));
    // A text row starts with the two-digit month and two blanks, then each day's letter and
    // separator. A month of -1 leaves off the prefix, giving a CSV row.
    const auto row = [](int m, int days, const std::map<int, char>& marks, const char* sep) {
        QString out = m >= 0 ? QString::number(m).rightJustified(2, '0') + "  " : QString();
        for (int d = 1; d <= days; ++d)
            out += QChar(marks.count(d) ? marks.at(d) : 'A') + QString(sep);
        return out;
    };
    const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::map<int, std::map<int, char>> marks = {
        {1, {{1, '*'}, {5, 'V'}}}, {2, {{10, '*'}}}, {3, {{1, '*'}}}, {12, {{31, '*'}}}};
    QString daysLine = "Mo";
    for (int d = 1; d <= 31; ++d)
        daysLine += ' ' + QString::number(d).rightJustified(2, '0');
    // The heading names the employee first name first; the text has six heading lines, then one
    // row for each month.
    QStringList text = {QString(28, ' ') + "Leave Status in 2024 for Arlo Pellwick ID# M1-7",
                        "   * = Tested, A = Available, S = Sick, P = Personal Day, T = Training, X = Terminated",
                        "",
                        QString(42, ' ') + "Day of Month",
                        daysLine,
                        QString(96, '-')};
    QStringList csv = {"Arlo"};
    for (int m = 1; m <= 12; ++m) {
        const auto found = marks.find(m);
        const std::map<int, char> none;
        text << row(m, lengths[m - 1], found != marks.end() ? found->second : none, "  ");
        csv << row(-1, lengths[m - 1], found != marks.end() ? found->second : none, " ,");
    }
    EXPECT_EQ(lines("ATTEND.TXT"), text);
    EXPECT_EQ(lines("ATTEND.CSV"), csv);
    EXPECT_EQ(daysLine.size(), 95);
    // January's row is 4 characters of month part plus 31 days of three characters.
    EXPECT_EQ(text[6].size(), 97);
}

TEST_F(Attendance, CommonYearStarsMarchFirstAsDaySixty)
{
    // Leading blanks and trailing words are taken: the year read is 2025.
    answer(QString(" 2025 and more"));
    ASSERT_TRUE(MakeAttendanceReport().written());
    const QStringList csv = lines("ATTEND.CSV");
    ASSERT_EQ(csv.size(), 13);
    // In January 2025 only the 2nd has a record and is starred.
    EXPECT_EQ(csv[1].left(6), "A ,* ,");
    EXPECT_EQ(csv[2].size(), 28 * 3);
    // In 2025, 1 March is day 31 + 28 + 1 = 60, the first day of the March row.
    EXPECT_TRUE(csv[3].startsWith("* ,A ,")) << csv[3].toStdString();
}

TEST_F(Attendance, TheLastNameIsTheWholeFirstFieldBlanksDropped)
{
    // April's days 1 to 6: only the first two lines name the employee; the others start like the name.
    const QTime t(9, 0);
    const auto line = [&](const char* last, int day) {
        // Replaces the leading "Pellwick" of a formatted record with other text, so only the
        // last-name field changes.
        return logLine("Pellwick, Arlo", "M1-7", QDate(2024, 4, day), t, kGood).replace(0, 8, last);
    };
    // The first field matches when it equals the last name exactly once its blanks are dropped: "
    // Pellwick  " and "Pellwick" count. A longer or shorter name, one with the first name added, a
    // line with only the name, or an upper-case one does not.
    dir.write("LOG.TXT", crlf({line("  Pellwick  ", 1), line("Pellwick", 2), line("Pellwicke", 3), line("Pellwic", 4),
                               line("Pellwick Arlo", 5), "Pellwick", line("PELLWICK", 6)}));
    answer(QString("2024"));
    ASSERT_TRUE(MakeAttendanceReport().written());
    const QStringList csv = lines("ATTEND.CSV");
    ASSERT_EQ(csv.size(), 13);
    EXPECT_EQ(csv[4].left(18), "* ,* ,A ,A ,A ,A ,");
}

TEST_F(Attendance, AnswersThatEndIt)
{
    struct {
        std::optional<QString> typed;
        bool rangeMessage;
    } const cases[] = {{std::nullopt, false},   {QString(""), false},     {QString("next year"), false},
                       {QString("0.4"), false}, {QString("10000"), true}, {QString("99999"), true},
                       {QString("-3"), true}};
    for (const auto& c : cases) {
        shown.shown.clear();
        answer(c.typed);
        EXPECT_FALSE(MakeAttendanceReport().written());
        EXPECT_EQ(program().report.ReportMonth, 0);
        EXPECT_FALSE(QFile::exists(dir.file("ATTEND.TXT")));
        EXPECT_EQ(boxes(), c.rangeMessage ? QStringList{"The year must be a number from 1 to 9999."} : QStringList{});
    }
    // Halves go to the even year: 2024.5 gives 2024 and 2025.5 gives 2026. The ends of the range,
    // 1 and 9999, are taken as they are.
    EXPECT_EQ(readYearAnswer(QString("2024.5")).year, 2024);
    EXPECT_EQ(readYearAnswer(QString("2025.5")).year, 2026);
    EXPECT_EQ(readYearAnswer(QString("1")).year, 1);
    EXPECT_EQ(readYearAnswer(QString("9999")).year, 9999);
}

TEST_F(Attendance, TheYearIsAskedInTheYearEntryBox)
{
    // Puts the real prompt, built on Dialogs, back in place of the scripted one; the scripted
    // answers feed the first run 2024 and cancel the second.
    installAttendanceYearPrompt();
    Dialogs::setNextAnswers({Dialogs::type("2024"), Dialogs::press(Dialogs::Button::Cancel)});
    EXPECT_TRUE(MakeAttendanceReport().written());
    EXPECT_FALSE(MakeAttendanceReport().written());
    const auto asked = Dialogs::asked();
    Dialogs::clearAnswers();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, Dialogs::Asked::Kind::Input);
    EXPECT_EQ(asked[0].caption, "Year entry");
    EXPECT_EQ(asked[0].text, "Year?");
    EXPECT_EQ(asked[0].defaultText, " 2026");
    // The cancelled second run resets ReportMonth to 0, and the file from the first run stays.
    EXPECT_EQ(program().report.ReportMonth, 0);
    EXPECT_TRUE(lines("ATTEND.TXT").value(0).contains("Leave Status in 2024"));
}

TEST_F(Attendance, EmployeeFoundAgainOrTheReportIsCancelled)
{
    // The records were read again while the prompt was open: the employee moved, then went.
    setAttendanceYearPrompt([this](const QString&) {
        std::swap(program().table.records[0], program().table.records[1]);
        return std::optional<QString>("2024");
    });
    ASSERT_TRUE(MakeAttendanceReport().written());
    EXPECT_EQ(program().report.SelectedEmployeeIndex, 0);
    EXPECT_TRUE(lines("ATTEND.TXT").value(0).endsWith("Arlo Pellwick ID# M1-7"));

    QFile::remove(dir.file("ATTEND.TXT"));
    // With the ID changed while the prompt is open, no entry matches, and the run ends with no
    // file and ReportMonth 0.
    setAttendanceYearPrompt([](const QString&) {
        program().table.records[0].EmployeeID = "M1-77";
        return std::optional<QString>("2024");
    });
    EXPECT_FALSE(MakeAttendanceReport().written());
    EXPECT_EQ(program().report.ReportMonth, 0);
    EXPECT_FALSE(QFile::exists(dir.file("ATTEND.TXT")));
}

// ----- failures -----

TEST_F(ReportWriters, EachFailurePhaseHasItsMessageAndLeavesTheFilesItMust)
{
    setTable({{"Pellwick", "Arlo", "M1-7"}});
    program().report.ReportDate = QDate(2026, 3, 9);
    const QString logPath = dir.file("LOG.TXT");
    // Each case names the run, the file pair, the step that breaks it, the one box expected, and
    // whether each file must keep its older content.
    struct {
        const char* what;
        std::function<ReportOutcome()> run;
        QString txt, csv;
        std::function<void()> breakIt;
        QString message;
        bool txtOld, csvOld;
    } const cases[] = {
        {"monthly log", MakeMonthlyReport, "REPORT.TXT", "REPORT.CSV", [&] { QDir(dir.path()).mkdir("LOG.TXT"); },
         " Error opening Log file to read", true, true},
        {"monthly month", MakeMonthlyReport, "REPORT.TXT", "REPORT.CSV", [] { program().report.ReportMonth = 13; },
         " Error opening report file to write", true, true},
        {"monthly text", MakeMonthlyReport, "REPORT.TXT", "REPORT.CSV",
         [&] { program().settings.ReportTxtPath = dir.file("no/REPORT.TXT"); }, " Error opening report file to write",
         true, true},
        {"monthly csv", MakeMonthlyReport, "REPORT.TXT", "REPORT.CSV",
         [&] { program().settings.ReportCsvPath = dir.file("no/REPORT.CSV"); },
         " Error opening report .CSV file to write", false, true},
        {"vacation month", MakeVacationReport, "VACATION.TXT", "VACATION.CSV", [] { program().report.ReportMonth = 0; },
         " Error opening vacation report file to write", true, true},
        {"vacation csv", MakeVacationReport, "VACATION.TXT", "VACATION.CSV",
         [&] { program().settings.VacationCsvPath = dir.file("no/V.CSV"); },
         " Error opening vacation report .CSV file to write", false, true},
        {"certification text", MakeCertificationReport, "CERTIF.TXT", "CERTIF.CSV",
         [&] { program().settings.CertifTxtPath = dir.file("no/C.TXT"); },
         " Error opening certification report file to write", true, true},
        {"certification csv", MakeCertificationReport, "CERTIF.TXT", "CERTIF.CSV",
         [&] { program().settings.CertifCsvPath = dir.file("no/C.CSV"); },
         " Error opening certification report .CSV file to write", false, true},
        {"exceptions log", MakeExceptionReport, "EXCEPT.TXT", "EXCEPT.CSV", [&] { QDir(dir.path()).mkdir("LOG.TXT"); },
         " Error opening " + logPath + " to read", true, true},
        {"twice log", MakeTwiceTestedExceptionReport, "EXCEPT.TXT", "EXCEPT.CSV",
         [&] { QDir(dir.path()).mkdir("LOG.TXT"); }, " Error opening " + logPath + " to read", true, true},
        {"exceptions text", MakeExceptionReport, "EXCEPT.TXT", "EXCEPT.CSV",
         [&] { program().settings.ExceptTxtPath = dir.file("no/E.TXT"); },
         " Error opening exception report file to write", true, true},
        {"exceptions csv", MakeTwiceTestedExceptionReport, "EXCEPT.TXT", "EXCEPT.CSV",
         [&] { program().settings.ExceptCsvPath = dir.file("no/E.CSV"); },
         " Error opening exception report .CSV file to write", false, true},
    };
    // A snapshot that each case restores, so one case's broken path does not reach the next.
    const Settings settings = program().settings;
    for (const auto& c : cases) {
        program().settings = settings;
        program().report.ReportMonth = 2;
        // Removes the directory a log case made; elsewhere LOG.TXT does not exist at all.
        QDir(dir.path()).rmdir("LOG.TXT");
        writeOld({c.txt, c.csv});
        shown.shown.clear();
        c.breakIt();
        EXPECT_FALSE(c.run().written()) << c.what;
        EXPECT_EQ(boxes(), QStringList{c.message}) << c.what;
        EXPECT_EQ(isOld(c.txt), c.txtOld) << c.what;
        EXPECT_EQ(isOld(c.csv), c.csvOld) << c.what;
        // A missing log reads as empty: the same run then writes both files.
        program().settings = settings;
        program().report.ReportMonth = 2;
        QDir(dir.path()).rmdir("LOG.TXT");
        // The run hands back the files it wrote, the text file first.
        EXPECT_EQ(c.run().files, (QStringList{dir.file(c.txt), dir.file(c.csv)})) << c.what;
        EXPECT_FALSE(isOld(c.txt) || isOld(c.csv)) << c.what;
    }

    // The attendance report writes nothing when the log cannot be read, yet tells its caller the year was given.
    setAttendanceYearPrompt([](const QString&) { return std::optional<QString>("2026"); });
    program().report.SelectedEmployeeIndex = 0;
    // The log fails after the year was taken: ReportMonth is 3, as on success, while the run still
    // reports failure.
    QDir(dir.path()).mkdir("LOG.TXT");
    shown.shown.clear();
    EXPECT_FALSE(MakeAttendanceReport().written());
    EXPECT_EQ(program().report.ReportMonth, 3);
    EXPECT_EQ(boxes(), QStringList{" Error opening Log file to read"});
    EXPECT_FALSE(QFile::exists(dir.file("ATTEND.TXT")));
    QDir(dir.path()).rmdir("LOG.TXT");
    writeOld({"ATTEND.CSV"});
    // A text failure stops the run before the CSV is touched.
    program().settings.AttendTxtPath = dir.file("no/A.TXT");
    EXPECT_FALSE(MakeAttendanceReport().written());
    EXPECT_TRUE(isOld("ATTEND.CSV"));
    program().settings = settings;
    // The text path is restored and only the CSV path fails, so ATTEND.TXT is written before the
    // failure.
    program().settings.AttendCsvPath = dir.file("no/A.CSV");
    EXPECT_FALSE(MakeAttendanceReport().written());
    EXPECT_TRUE(QFile::exists(dir.file("ATTEND.TXT")));
    // The boxes were last cleared before the log case, so the first of the three is the log
    // message.
    EXPECT_EQ(boxes().mid(1),
              (QStringList{" Error opening report file to write", " Error opening report .CSV file to write"}));
}

} // namespace
