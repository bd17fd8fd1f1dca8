/*
 * Checks the user editor's helpers and its commands against a names file in a scratch directory,
 * with the clock fixed at noon on kToday. Each test writes a file built from the record lines
 * below and reads it into the program's table. It then either converts records to and from
 * UserFields boxes or drives a UserEditor whose yes/no questions are answered from the answers
 * queue and logged in asked. Results are checked in the table and byte for byte against
 * namesFile() of the expected records, and FakeMessages counts the refusals shown.
 */
#include "admin/UserEditor.h"

#include "admin/ChangeAllLimits.h"
#include "platform/Clock.h"
#include "records/DateText.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Date the clock is fixed to in SetUp and the date passed to storeFields; the tests expect empty
// date boxes to store it.
const QDate kToday(2026, 6, 15);

// Replaces each '@' with kAttendanceLength 'A's, so one '@' in a record line below stands for a
// whole run of attendance letters.
QString withLetters(const char* line)
{
    QString s = QString::fromLatin1(line);
    s.replace(u'@', QString(kAttendanceLength, u'A'));
    return s;
}

// Record lines as they appear in the file. Read back, Quenby shows group 7, ID and badge 1234,
// wrist limits 1 and 20, foot low DipSw, and a start date of 6/1/2026; Pellwick's wrist low shows
// as 0.75.
const char* const kPellwick = "Pellwick, Arlo,      12-345,               000.750, 010.00, 000.750, 050.00, -1,  0, A, "
                              "10/14/1997, 10/14/1997, 1, 10/20/2001, @, 0, , 0";
const char* const kQuenby = "Quenby, Mara,        7-1234,               001.000, 020.00, -1.000, -1.00, -1, -1, V, "
                            "06/01/2026, 06/05/2026, 2, 12/31/2027, @, 30, pw1, 0";
// Nothing stands before the hyphen of Rask's ID, so its group box reads empty and its ID box 4711.
const char* const kRask = "Rask, Tobin,         -4711,                -1.000, -1.00, -1.000, -1.00,  0,  0, A, "
                          "01/02/2026, 01/02/2026, 1, 01/02/2027, @, 0, , 1";
// What the boxes of newFields() store as a new record.
const char* const kNew = "New, Person,         9-55:77,              000.500, 012.50, -1.000, -1.00, -1,  0, S, "
                         "06/15/2026, 06/16/2026, 3, 06/30/2028, @, 0, , 1";

// Expected file bytes: the two header lines, then each record with its letters expanded, joined by
// crlf. Every comparison of file() with this expects the editor to rewrite the headers and line
// endings in exactly this form.
QByteArray namesFile(const std::vector<const char*>& records)
{
    QStringList lines{QString::fromLatin1(kNamesHeaderLine1), QString::fromLatin1(kNamesHeaderLine2)};
    for (const char* r : records)
        lines << withLetters(r);
    return crlf(lines);
}

// Boxes for a new person. Per kNew, group 9, ID 55 and badge 77 are written together as 9-55:77,
// while DipSw and an empty foot high both store -1. The start date equals kToday.
UserFields newFields()
{
    UserFields f;
    f.LastName = "New";
    f.FirstName = "Person";
    f.Group = "9";
    f.ID = "55";
    f.Badge = "77";
    f.WristLo = "0.5";
    f.WristHi = "12.5";
    f.FootLo = "DipSw";
    f.FootHi = "";
    f.WristCheck = true;
    f.Status = "S";
    f.StatusStartDate = "6/15/2026";
    f.StatusStopDate = "6/16/2026";
    f.CertificationType = "3";
    f.CertificationDate = "6/30/2028";
    return f;
}

// SetUp points NamesPath at the scratch directory and calls EnsureNameCapacity before any file is
// read. TearDown restores the real clock so the fixed time does not leak into other tests.
class UserEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        program().settings.NamesPath = dir.file("NAMES.TXT");
        EnsureNameCapacity();
    }
    void TearDown() override { Clock::reset(); }

    void useFile(const std::vector<const char*>& records)
    {
        dir.write("NAMES.TXT", namesFile(records));
        ASSERT_TRUE(ReadNamesFile());
    }
    QByteArray file() const { return dir.read("NAMES.TXT"); }
    EmployeeTable& table() { return program().table; }

    // Answers the editor's questions in order (No once they run out) and keeps what was asked.
    UserEditor editor()
    {
        // The lambda captures this and reads the deque at each question, so answers set after
        // editor() is built still apply. The editor must not outlive the fixture.
        return UserEditor(program().table, [this](const QString& q) {
            asked.push_back(q);
            if (answers.empty())
                return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
    }

    // Scratch directory holding NAMES.TXT; a new one per test, so tests never share a file.
    ScratchDir dir;
    // Collects every message the editor shows; tests count them to check that exactly one refusal
    // appeared.
    FakeMessages shown;
    std::deque<bool> answers;
    QStringList asked;
};

// ---- the boxes and the record -----------------------------------------------------------------------------------

TEST_F(UserEditorTest, CenturyFixMovesOnlyShortYearsMoreThanThirtyYearsBack)
{
    // Only a true flag moves a year, and the comparison is by year against kToday's 2026: 2026 −
    // 1996 = 30 stays, while 2026 − 1995 = 31 moves to 2095, even for 12/31. An invalid date stays
    // invalid.
    EXPECT_EQ(FixCenturyOfDate(QDate(1924, 3, 4), true), QDate(2024, 3, 4));
    EXPECT_EQ(FixCenturyOfDate(QDate(1996, 3, 4), true), QDate(1996, 3, 4));
    EXPECT_EQ(FixCenturyOfDate(QDate(1995, 12, 31), true), QDate(2095, 12, 31));
    EXPECT_EQ(FixCenturyOfDate(QDate(1924, 3, 4), false), QDate(1924, 3, 4));
    EXPECT_EQ(FixCenturyOfDate(QDate(1997, 10, 14), false), QDate(1997, 10, 14));
    EXPECT_FALSE(FixCenturyOfDate(QDate(), true).isValid());

    // dateOfBox expectations. Two-digit years take the century rule ("24" → 2024, "97" → 1997,
    // "95" → 2095), a one-digit "5" gives 2005, and four-digit years stay. Slashes, hyphens and
    // dots all separate, and outer blanks are trimmed. The month always comes first, so "3.14.26"
    // is valid and "14.3.26" is not.
    const struct {
        const char* text;
        QDate date;
    } boxes[] = {
        {"3/4/2024", QDate(2024, 3, 4)},
        {"3/4/24", QDate(2024, 3, 4)},
        {"3/4/97", QDate(1997, 3, 4)},
        {"3/4/95", QDate(2095, 3, 4)},
        {"3/4/1990", QDate(1990, 3, 4)},
        {"3/4/5", QDate(2005, 3, 4)},
        {"03-04-2024", QDate(2024, 3, 4)},
        {" 12/31/2027 ", QDate(2027, 12, 31)},
        // A box holds a calendar date: nothing is carried into the next month or year.
        {"2/30/2026", {}},
        {"14.3.26", {}},
        {"13/1/2026", {}},
        {"0/5/2026", {}},
        {"2/29/2027", {}},
        {"2/29/2028", QDate(2028, 2, 29)},
        {"3.14.26", QDate(2026, 3, 14)},
        {"3/4/26 12:00", {}},
        {"", {}},
        {"soon", {}},
        {"12//2026", {}},
    };
    // The box text is printed with a failure so the failing row can be found.
    for (const auto& b : boxes)
        EXPECT_EQ(dateOfBox(QString::fromLatin1(b.text)), b.date) << b.text;
}

TEST_F(UserEditorTest, RecordShowsInItsBoxesAndStoresBackUnchanged)
{
    useFile({kPellwick, kQuenby, kRask});
    // fieldsOfRecord takes the index only for the Line box, which is one-based: index 1 shows "2".
    const UserFields q = fieldsOfRecord(table()[1], 1);
    EXPECT_EQ(q.Group, "7");
    EXPECT_EQ(q.ID, "1234");
    EXPECT_EQ(q.Badge, "1234");
    EXPECT_EQ(q.WristLo, "1");
    EXPECT_EQ(q.WristHi, "20");
    EXPECT_EQ(q.FootLo, "DipSw");
    EXPECT_TRUE(q.WristCheck);
    EXPECT_TRUE(q.FootCheck);
    EXPECT_EQ(q.StatusStartDate, "6/1/2026");
    EXPECT_EQ(q.CertificationDate, "12/31/2027");
    EXPECT_EQ(q.Line, "2");
    EXPECT_EQ(fieldsOfRecord(table()[0], 0).WristLo, "0.75");
    const UserFields r = fieldsOfRecord(table()[2], 2);
    EXPECT_EQ(r.Group, "");
    EXPECT_EQ(r.ID, "4711");

    // Each record's own boxes are no change, and storing them gives back its line (the update flag aside).
    for (qint32 i = 0; i < 3; ++i) {
        EmployeeRecord record = table()[i];
        const UserFields f = fieldsOfRecord(record, i);
        EXPECT_FALSE(fieldsDiffer(f, record.Attendance, record)) << i;
        storeFields(f, record.Attendance, record, kToday);
        record.UpdateFlag = table()[i].UpdateFlag;
        EXPECT_EQ(FormatNameRecord(record), FormatNameRecord(i)) << i;
    }
}

// Each case starts from a fresh copy of Quenby's record and boxes, so cases cannot affect each
// other or the table. A case edits the boxes and its predicate checks what storeFields made of
// them.
TEST_F(UserEditorTest, StoreRulesOfTheBoxes)
{
    useFile({kQuenby});
    const struct Case {
        const char* what;
        std::function<void(UserFields&)> type;
        std::function<bool(const EmployeeRecord&)> holds;
    } cases[] = {
        {"empty names keep the stored ones", [](UserFields& f) { f.LastName = f.FirstName = "  "; },
         [](const EmployeeRecord& r) { return r.LastName == "Quenby" && r.FirstName == "Mara"; }},
        {"names lose their outer blanks", [](UserFields& f) { f.LastName = " Quinn "; },
         [](const EmployeeRecord& r) { return r.LastName == "Quinn" && r.FullName == "Quinn, Mara"; }},
        {"ID A-B-C splits at its first hyphen",
         [](UserFields& f) {
             f.Group = "A";
             f.ID = "B-C";
             f.Badge = "";
         },
         [](const EmployeeRecord& r) { return r.EmployeeID == "A-B-C" && r.BadgeNumber == "B-C"; }},
        {"no group drops the group", [](UserFields& f) { f.Group = ""; },
         [](const EmployeeRecord& r) { return r.EmployeeID == "1234" && r.BadgeNumber == "1234"; }},
        {"a cleared ID keeps the stored ID's part",
         [](UserFields& f) {
             f.ID = "";
             f.Badge = "";
         },
         [](const EmployeeRecord& r) { return r.EmployeeID == "7-1234" && r.BadgeNumber == "1234"; }},
        {"a cleared ID under a new group",
         [](UserFields& f) {
             f.Group = "8";
             f.ID = "";
         },
         [](const EmployeeRecord& r) { return r.EmployeeID == "8-1234"; }},
        {"an empty badge takes the ID",
         [](UserFields& f) {
             f.ID = "99";
             f.Badge = "";
         },
         [](const EmployeeRecord& r) { return r.EmployeeID == "7-99" && r.BadgeNumber == "99"; }},
        {"a badge of its own", [](UserFields& f) { f.Badge = "5150"; },
         [](const EmployeeRecord& r) { return r.EmployeeID == "7-1234" && r.BadgeNumber == "5150"; }},
        {"limits that are no positive number are the tester's",
         [](UserFields& f) {
             f.WristLo = "DipSw";
             f.WristHi = "abc";
             f.FootLo = "0";
             // 1e40 is beyond the float range, so like "DipSw", "abc" and "0" it is no positive
             // single and stores -1.
             f.FootHi = "1e40";
         },
         [](const EmployeeRecord& r) {
             return r.WristMin == -1 && r.WristMax == -1 && r.FootMin == -1 && r.FootMax == -1;
         }},
        {"positive limits in single precision",
         [](UserFields& f) {
             f.WristLo = "0.5";
             f.WristHi = " 99.98";
             f.FootLo = "-2";
             f.FootHi = "";
         },
         [](const EmployeeRecord& r) {
             // Values are compared as floats (99.98f) because limits are held in single precision;
             // the leading blank of " 99.98" is accepted.
             return r.WristMin == 0.5f && r.WristMax == 99.98f && r.FootMin == -1 && r.FootMax == -1;
         }},
        {"enables", [](UserFields& f) { f.WristCheck = false; },
         [](const EmployeeRecord& r) { return r.WristEnable == 0 && r.FootEnable == -1; }},
        {"an empty status is A, an empty type 1",
         [](UserFields& f) {
             f.Status = " ";
             f.CertificationType = "";
         },
         [](const EmployeeRecord& r) { return r.LeaveStatus == "A" && r.CertificationType == "1"; }},
        {"the type is the first character", [](UserFields& f) { f.CertificationType = " 42"; },
         [](const EmployeeRecord& r) { return r.CertificationType == "4"; }},
        {"short years get the century rule, long ones stay",
         [](UserFields& f) {
             f.StatusStartDate = "3/4/24";
             f.StatusStopDate = "3/4/1990";
             f.CertificationDate = "1/1/95";
         },
         [](const EmployeeRecord& r) {
             return r.StatusStartDate == QDate(2024, 3, 4) && r.StatusStopDate == QDate(1990, 3, 4) &&
                    r.CertificationExpiration == QDate(2095, 1, 1);
         }},
        {"empty dates are today", [](UserFields& f) { f.StatusStartDate = f.CertificationDate = ""; },
         [](const EmployeeRecord& r) {
             // An empty expiration box stores kToday yet keeps Quenby's warning count of 30,
             // unlike a typed new date in the last case.
             return r.StatusStartDate == kToday && r.CertificationExpiration == kToday && r.CertificationWarning == 30;
         }},
        {"the same expiration keeps the warning", [](UserFields& f) { f.CertificationDate = "12/31/27"; },
         [](const EmployeeRecord& r) { return r.CertificationWarning == 30 && r.UpdateFlag; }},
        {"a new expiration restarts the warnings", [](UserFields& f) { f.CertificationDate = "1/1/2028"; },
         [](const EmployeeRecord& r) {
             return r.CertificationWarning == 0 && r.CertificationExpiration == QDate(2028, 1, 1);
         }},
    };
    for (const Case& c : cases) {
        EmployeeRecord record = table()[0];
        UserFields f = fieldsOfRecord(record, 0);
        c.type(f);
        // storeFields is only reached with boxes that fieldsStorable accepts, so each case is
        // checked for that first.
        ASSERT_TRUE(fieldsStorable(f, record.Attendance)) << c.what;
        storeFields(f, record.Attendance, record, kToday);
        // A failure prints the first 120 characters of the stored line to show which field went
        // wrong.
        EXPECT_TRUE(c.holds(record)) << c.what << ": " << FormatNameRecord(record).left(120).toStdString();
    }
}

TEST_F(UserEditorTest, EmptyGroupAndEmptyStoredValuesHaveTheirOwnForms)
{
    useFile({kRask});
    EmployeeRecord record = table()[0];
    UserFields f = fieldsOfRecord(record, 0);
    f.ID = "4712";
    f.Badge = "";
    // Rask has no group, and the test expects the ID stored as "-4712", keeping the leading
    // hyphen, while the badge takes the bare ID.
    storeFields(f, record.Attendance, record, kToday);
    EXPECT_EQ(record.EmployeeID, "-4712");
    EXPECT_EQ(record.BadgeNumber, "4712");

    EmployeeRecord blank;
    // A record stored from all-empty boxes is expected to get the names "X, Y" and the ID and
    // badge "Z".
    storeFields(UserFields(), QByteArray(kAttendanceLength, 'A'), blank, kToday);
    EXPECT_EQ(blank.FullName, "X, Y");
    EXPECT_EQ(blank.EmployeeID, "Z");
    EXPECT_EQ(blank.BadgeNumber, "Z");
}

// Each case spoils one box of newFields(). The refusal must name that box's caption, and it must
// also refuse when no reason string is passed. Commas, tabs, a leading '#' or ';' even after
// blanks, ':' in ID or badge, '-' in the group and unreadable dates are all rejected.
TEST_F(UserEditorTest, TextsThatWouldBreakTheFileAreRefusedNamingTheBox)
{
    const struct {
        std::function<void(UserFields&)> type;
        const char* named;
    } cases[] = {
        {[](UserFields& f) { f.LastName = "Doe, Jr"; }, "Last Name"},
        {[](UserFields& f) { f.FirstName = "Ann,"; }, "First Name"},
        {[](UserFields& f) { f.Status = "V,"; }, "Status"},
        {[](UserFields& f) { f.CertificationType = ","; }, "Type"},
        {[](UserFields& f) { f.Badge = QStringLiteral("12\t3"); }, "Badge"},
        {[](UserFields& f) { f.FirstName = QString::fromUtf8("\xe4\xb8\xad"); }, "First Name"},
        {[](UserFields& f) { f.LastName = "#Doe"; }, "Last Name"},
        {[](UserFields& f) { f.LastName = " ;Doe"; }, "Last Name"},
        {[](UserFields& f) { f.ID = "12:34"; }, "ID"},
        {[](UserFields& f) { f.Badge = "1:2"; }, "Badge"},
        {[](UserFields& f) { f.Group = "7-8"; }, "Grp"},
        {[](UserFields& f) { f.StatusStartDate = "June"; }, "Leave date from:"},
        {[](UserFields& f) { f.StatusStopDate = "6/"; }, "through date:"},
        {[](UserFields& f) { f.StatusStartDate = "14.3.26"; }, "Leave date from:"},
        {[](UserFields& f) { f.CertificationDate = "never"; }, "Expiration Date"},
    };
    const QByteArray letters(kAttendanceLength, 'A');
    for (const auto& c : cases) {
        UserFields f = newFields();
        c.type(f);
        QString refusal;
        EXPECT_FALSE(fieldsStorable(f, letters, &refusal)) << c.named;
        EXPECT_TRUE(refusal.contains(QLatin1String(c.named))) << c.named << ": " << refusal.toStdString();
        EXPECT_FALSE(fieldsStorable(f, letters)) << c.named << ": refused also when the reason is not asked for";
    }
    // Storable boxes must leave the reason string exactly as it was.
    QString untouched = QStringLiteral("untouched");
    EXPECT_TRUE(fieldsStorable(newFields(), letters, &untouched));
    EXPECT_EQ(untouched, "untouched");
    // A comma later in the type box is never stored; a comma in the letters would be.
    UserFields f = newFields();
    f.CertificationType = "3,";
    EXPECT_TRUE(fieldsStorable(f, letters));
    QByteArray commaLetters = letters;
    // A comma at any letter position makes otherwise storable boxes refused, naming the leave
    // letters.
    commaLetters[3] = ',';
    QString refusal;
    EXPECT_FALSE(fieldsStorable(newFields(), commaLetters, &refusal));
    EXPECT_TRUE(refusal.contains(QLatin1String("leave letters"))) << refusal.toStdString();
}

// fieldsDiffer compares the boxes with the record and with the letters passed separately; each
// single edit below, even letter case alone, counts as a change.
TEST_F(UserEditorTest, ChangesAreToldApartFromWhatTheRecordHolds)
{
    useFile({kQuenby});
    const EmployeeRecord& r = table()[0];
    const UserFields shown = fieldsOfRecord(r, 0);
    const std::function<void(UserFields&)> changes[] = {
        [](UserFields& f) { f.LastName = "quenby"; },     [](UserFields& f) { f.Group = ""; },
        [](UserFields& f) { f.Badge = "1235"; },          [](UserFields& f) { f.WristLo = "1.5"; },
        [](UserFields& f) { f.WristHi = "DipSw"; },       [](UserFields& f) { f.FootLo = "2"; },
        [](UserFields& f) { f.FootCheck = false; },       [](UserFields& f) { f.Status = "A"; },
        [](UserFields& f) { f.CertificationType = "1"; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        UserFields f = shown;
        changes[i](f);
        EXPECT_TRUE(fieldsDiffer(f, r.Attendance, r)) << i;
    }
    // Equal values in another spelling are no change: "1.000" is the stored 1 and an empty foot
    // low is the stored -1. The date boxes and Line are changed here too, and the test expects
    // them to be ignored.
    UserFields same = shown;
    same.WristLo = "1.000";
    same.FootLo = "";
    same.StatusStartDate = "1/1/2020";
    same.CertificationDate = "";
    same.Line = "9";
    EXPECT_FALSE(fieldsDiffer(same, r.Attendance, r));
    QByteArray letters = r.Attendance;
    // The letters are compared apart from the boxes, so a letter changed in the working copy alone
    // is a change.
    letters[0] = 'V';
    EXPECT_TRUE(fieldsDiffer(shown, letters, r));
}

TEST_F(UserEditorTest, LineBoxAndScrollRange)
{
    const struct {
        const char* line;
        qint32 count;
        qint32 index;
    } cases[] = {{"3", 5, 2},     {"1", 5, 0},   {"0", 5, 0},    {"-4", 5, 0}, {"", 5, 0},
                 {"x", 5, 0},     {"2.5", 5, 1}, {"3.5", 5, 3},  {"9", 5, 4},  {"99999999999999", 5, 4},
                 {"1e999", 5, 4}, {"3", 0, 0},   {"4 abc", 5, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(lineIndex(QString::fromLatin1(c.line), c.count), c.index) << c.line;
    // The scroll maximum is count − 1, capped at 32767; a position beyond that cap is capped too.
    EXPECT_EQ(scrollMaximum(0), 0);
    EXPECT_EQ(scrollMaximum(3), 2);
    EXPECT_EQ(scrollMaximum(40000), 32767);
    EXPECT_EQ(scrollPosition(40000), 32767);
    // Limits show with only the digits they need, and 0 shows as DipSw.
    EXPECT_EQ(limitBoxText(99.98f), "99.98");
    EXPECT_EQ(limitBoxText(0.075f), "0.075");
    EXPECT_EQ(limitBoxText(10.0f), "10");
    EXPECT_EQ(limitBoxText(0.0f), "DipSw");
}

// ---- the commands on the records file ---------------------------------------------------------------------------

TEST_F(UserEditorTest, AppendInsertAndDeleteRewriteTheFile)
{
    useFile({kPellwick, kQuenby, kRask});
    // A slot beyond the records that an earlier read left filled: a new record must not inherit from it.
    table()[3].UserPassword = "stale";
    table()[3].CertificationWarning = 9;
    UserEditor e = editor();
    table().CurrentPerson = 1;
    UserFields f = e.Load();

    UserFields typed = newFields();
    // No to the clear-leave question keeps the letters; Append then sets typed.Line to the new
    // line, 4.
    answers = {false};
    ASSERT_EQ(e.Append(typed), UserEditor::Outcome::Changed);
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(kClearLeaveQuestion)});
    EXPECT_EQ(typed.Line, "4");
    EXPECT_EQ(file(), namesFile({kPellwick, kQuenby, kRask, kNew}));

    typed.Line = "2";
    ASSERT_EQ(e.Insert(typed), UserEditor::Outcome::Changed);
    EXPECT_EQ(typed.Line, "2");
    EXPECT_EQ(e.EditIndex, 1);
    EXPECT_EQ(file(), namesFile({kPellwick, kNew, kQuenby, kRask, kNew}));

    answers = {true};
    UserFields shown = e.ShowRecord();
    ASSERT_EQ(e.Delete(shown), UserEditor::Outcome::Changed);
    // The delete question names the first name before the last. After the delete, the record that
    // moved into the index (Quenby) is shown.
    EXPECT_EQ(asked.last(), "Do you want to delete Person New");
    EXPECT_EQ(file(), namesFile({kPellwick, kQuenby, kRask, kNew}));
    EXPECT_EQ(shown.LastName, "Quenby");

    // Deleting the last record leaves the editor on the new last one.
    e.EditIndex = 3;
    shown = e.ShowRecord();
    answers = {true};
    ASSERT_EQ(e.Delete(shown), UserEditor::Outcome::Changed);
    EXPECT_EQ(e.EditIndex, 2);
    EXPECT_EQ(shown.LastName, "Rask");
    EXPECT_EQ(file(), namesFile({kPellwick, kQuenby, kRask}));

    // No to the question deletes nothing.
    answers = {false};
    EXPECT_EQ(e.Delete(shown), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(file(), namesFile({kPellwick, kQuenby, kRask}));
}

TEST_F(UserEditorTest, AppendMayClearTheLettersAndAnEmptyTableGetsItsFirstRecord)
{
    // With no file, Load shows Line "1" on an empty table.
    UserEditor e = editor();
    UserFields f = e.Load();
    EXPECT_EQ(f.Line, "1");
    // Nothing to offer or modify while the table is empty.
    EXPECT_EQ(e.ConfirmUnsavedChanges(f), UserEditor::Outcome::Unchanged);
    EXPECT_TRUE(asked.isEmpty());

    // The working letters are all V, yet with Yes answered the stored line has kNew's A letters.
    e.WorkingAttendance = QByteArray(kAttendanceLength, 'V');
    UserFields typed = newFields();
    answers = {true};
    ASSERT_EQ(e.Insert(typed), UserEditor::Outcome::Changed);
    EXPECT_EQ(typed.Line, "1");
    EXPECT_EQ(file(), namesFile({kNew}));
}

TEST_F(UserEditorTest, ModifyStoresAtTheTypedLineAndAsksBeforeARename)
{
    useFile({kPellwick, kQuenby, kRask});
    UserEditor e = editor();
    table().CurrentPerson = 1;
    UserFields f = e.Load();
    f.Line = "3";
    f.WristHi = "30";
    // The same names as the record shown: no question, line 3 is overwritten.
    ASSERT_EQ(e.Modify(f), UserEditor::Outcome::Changed);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(e.EditIndex, 2);
    EXPECT_EQ(table()[2].WristMax, 30.0f);
    EXPECT_EQ(table()[2].FullName, "Quenby, Mara");
    EXPECT_EQ(table()[2].UserPassword, ""); // the password is that of the record overwritten

    const QByteArray before = file();
    f.FirstName = "Marta";
    answers = {false};
    EXPECT_EQ(e.Modify(f), UserEditor::Outcome::Closed);
    // A changed first name asks first; No returns Closed and leaves the file byte for byte as
    // before.
    EXPECT_EQ(asked, QStringList{"Do you want to modify Mara Quenby"});
    EXPECT_EQ(file(), before);

    answers = {true};
    ASSERT_EQ(e.Modify(f), UserEditor::Outcome::Changed);
    EXPECT_EQ(table()[2].FullName, "Quenby, Marta");

    // A comma in the status is refused with one message naming Status, and nothing is stored.
    f.Status = "V,S";
    EXPECT_EQ(e.Modify(f), UserEditor::Outcome::Refused);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_TRUE(shown.shown[0].text.contains("Status"));
}

TEST_F(UserEditorTest, TheShownRecordIsFollowedWhenAnotherWriterChangesTheFile)
{
    useFile({kPellwick, kQuenby, kRask});
    UserEditor e = editor();
    table().CurrentPerson = 1;
    UserFields f = e.Load();
    f.WristHi = "30";

    // Another station puts a record in front: line 2 is now Pellwick's, Quenby is at line 3.
    dir.write("NAMES.TXT", namesFile({kNew, kPellwick, kQuenby, kRask}));
    ASSERT_EQ(e.Modify(f), UserEditor::Outcome::Changed);
    EXPECT_EQ(f.Line, "3");
    EXPECT_EQ(table()[2].FullName, "Quenby, Mara");
    EXPECT_EQ(table()[2].WristMax, 30.0f);
    EXPECT_EQ(table()[1].WristMax, 10.0f);

    // And takes it away: nothing is stored over whoever holds its line now.
    dir.write("NAMES.TXT", namesFile({kPellwick, kRask}));
    const QByteArray without = file();
    EXPECT_EQ(e.Modify(f), UserEditor::Outcome::Refused);
    answers = {true};
    EXPECT_EQ(e.Delete(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(file(), without);
    EXPECT_EQ(shown.shown.size(), 2u);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(UserEditorTest, UnsavedChangesAreOfferedThroughModify)
{
    useFile({kPellwick, kQuenby});
    UserEditor e = editor();
    UserFields f = e.Load();
    // Unchanged boxes move without a question.
    EXPECT_EQ(e.moveTo(1, f), UserEditor::Outcome::Unchanged);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(f.LastName, "Quenby");

    f.Badge = "4321";
    answers = {true};
    // The changed badge is offered first; Yes stores it into record 1, the one being left, before
    // record 0 is shown.
    EXPECT_EQ(e.moveTo(0, f), UserEditor::Outcome::Changed);
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(kApplyModificationsQuestion)});
    EXPECT_EQ(table()[1].BadgeNumber, "4321");
    EXPECT_EQ(f.LastName, "Pellwick");

    // A No to the rename question stops the move.
    f.LastName = "Other";
    // Yes to apply, then No to the rename question: the move stops and the editor stays at index
    // 0.
    answers = {true, false};
    EXPECT_EQ(e.moveTo(1, f), UserEditor::Outcome::Closed);
    EXPECT_EQ(e.EditIndex, 0);
}

TEST_F(UserEditorTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    // Read at start-up with an error, so the table is empty, yet the file holds records.
    const QByteArray broken = "\r\n" + namesFile({kPellwick, kQuenby});
    dir.write("NAMES.TXT", broken);
    EXPECT_FALSE(ReadNamesFile());
    ASSERT_EQ(table().NameCount, 0);
    UserEditor e = editor();
    UserFields f = newFields();
    // Yes answers are queued so the test holds even if a command asks; the file bytes must stay
    // untouched either way.
    answers = {false, false, true};
    EXPECT_EQ(e.Append(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(e.Insert(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(e.Delete(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(e.Modify(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(file(), broken);
}

TEST_F(UserEditorTest, AFullTableRefusesAppendAndInsert)
{
    QByteArray bytes = namesFile({});
    // Records with names only, enough to fill the table to kNameCapacity.
    for (int i = 0; i < kNameCapacity; ++i)
        bytes += "L" + QByteArray::number(i) + ", F\r\n";
    dir.write("NAMES.TXT", bytes);
    ASSERT_TRUE(ReadNamesFile());
    ASSERT_EQ(table().NameCount, kNameCapacity);
    UserEditor e = editor();
    UserFields f = newFields();
    f.Line = "5";
    EXPECT_EQ(e.Append(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(e.Insert(f), UserEditor::Outcome::Unchanged);
    EXPECT_EQ(table().NameCount, kNameCapacity);
    EXPECT_EQ(table()[kNameCapacity - 1].LastName, "L99999");
    EXPECT_EQ(file(), bytes);
    // Append and Insert each show one refusal; the first says the table is full.
    ASSERT_EQ(shown.shown.size(), 2u);
    EXPECT_TRUE(shown.shown[0].text.contains("full"));
}

} // namespace
