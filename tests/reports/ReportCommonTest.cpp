/*
 * Checks the shared report helpers: the fixed-width name cell, work-group lists and filters, which
 * table entries a listing takes, verdict letters from log result codes, small text formatters, log
 * line splitting and reading, and EmployeeNameIndex. EmployeeNameIndex finds a table entry by
 * case-blind full name and uses the ID only among namesakes. Most tests run a table of cases
 * through one function. The listing tests set up the shared program() table in a fixture, and the
 * log tests write files to a scratch directory, one making a read fail part way with
 * FaultyFileSystem.
 */
#include "reports/ReportCommon.h"
#include "reports/LogScan.h"

#include "platform/Cp1252.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

QByteArray nameCell(const QByteArray& last, const QByteArray& first, const QByteArray& id)
{
    // The buffer is one byte longer than the cell and filled with '#', so the checks prove that
    // exactly kNameCellWidth bytes are written and the guard byte is untouched. The guard is then
    // chopped off.
    QByteArray row(kNameCellWidth + 1, '#');
    const char* end = FormatNameCell(row.data(), last, first, id);
    // Exactly the cell's width is written, whatever the parts.
    EXPECT_EQ(end, row.data() + kNameCellWidth);
    EXPECT_EQ(row.back(), '#');
    row.chop(1);
    return row;
}

TEST(NameCell, CutsByTheLengthsOfNamesAndId)
{
    struct {
        int last, first, id;
        int keptLast, keptFirst, keptId;
    } const cases[] = {
        {5, 3, 6, 5, 3, 6},     {17, 11, 10, 15, 9, 10},  {5, 3, 22, 5, 3, 22},   {17, 11, 22, 8, 9, 17},
        {0, 0, 0, 0, 0, 0},     {0, 0, 40, 0, 0, 17},     {5, 20, 10, 5, 19, 10}, {20, 5, 10, 20 - 1, 5, 10},
        {30, 30, 30, 8, 9, 17}, {14, 10, 10, 14, 10, 10},
    };
    const auto repeatedBytes = [](char c, int n) { return QByteArray(n, c); };
    for (const auto& c : cases) {
        const QByteArray cell =
            nameCell(repeatedBytes('L', c.last), repeatedBytes('F', c.first), repeatedBytes('I', c.id));
        const QByteArray expected = ' ' + repeatedBytes('L', c.keptLast) + ", " + repeatedBytes('F', c.keptFirst) +
                                    repeatedBytes(' ', 35 - c.keptLast - c.keptFirst - c.keptId) +
                                    repeatedBytes('I', c.keptId) + ' ';
        EXPECT_EQ(cell.size(), 39) << c.last << ' ' << c.first << ' ' << c.id;
        EXPECT_EQ(cell, expected) << c.last << ' ' << c.first << ' ' << c.id;
    }
    // Uncut parts take 8 + 4 + 6 = 18 bytes, so the padding is 35 − 18 = 17 spaces.
    EXPECT_EQ(nameCell("Pellwick", "Arlo", "12-345"), " Pellwick, Arlo" + QByteArray(17, ' ') + "12-345 ");
}

TEST(NameCell, TheTablesEntryIsEncodedAndCutByCharacters)
{
    struct {
        const char16_t *last, *first, *id;
        QByteArray cell;
    } const cases[] = {
        {u"Pellwick", u"Arlo", u"12-345", " Pellwick, Arlo" + QByteArray(17, ' ') + "12-345 "},
        {u"Abercrombie-Fitzgerald", u"Maximiliana", u"WG7-0000123456789012", " Abercrom, Maximilia WG7-0000123456789 "},
        {u"", u"", u"", " , " + QByteArray(35, ' ') + ' '},
        // Windows-1252 letters beyond ASCII, one byte a character
        {u"M\u00fcller", u"Zo\u00eb", u"G1-7", " M\xfcller, Zo\xeb" + QByteArray(22, ' ') + "G1-7 "},
        // a letter with no Windows-1252 byte, and the euro sign's byte
        {u"\u03a9mega", u"Ren\u00e9e-Marguerite", u"A-\u20ac1",
         " ?mega, Ren\xe9"
         "e-Marguerite" +
             QByteArray(10, ' ') +
             "A-\x80"
             "1 "},
    };
    EmployeeTable table;
    // One extra record lies beyond NameCount, so the index NameCount points past the valid
    // records.
    table.records.resize(std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        table.records[i].LastName = QString::fromUtf16(cases[i].last);
        table.records[i].FirstName = QString::fromUtf16(cases[i].first);
        table.records[i].EmployeeID = QString::fromUtf16(cases[i].id);
    }
    table.NameCount = qint32(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The row starts as "x" to show the cell is appended after existing bytes, not written
        // over them.
        QByteArray row = "x";
        // Each table text is encoded to Windows-1252, and a character with no byte there becomes
        // '?'. Names are cut by characters, which here is also bytes, to the same widths as above.
        FormatEmployeeNameCell(row, table, qint32(i));
        EXPECT_EQ(row, "x" + cases[i].cell) << i;
    }
    // An entry past the valid records gives the cell of empty texts.
    for (const qint32 i : {-1, qint32(std::size(cases))}) {
        QByteArray row;
        FormatEmployeeNameCell(row, table, i);
        EXPECT_EQ(row, cases[2].cell) << i;
    }
}

TEST(FindInList, PositionsAndSeparators)
{
    struct {
        const char* list;
        const char* text;
        int position;
    } const cases[] = {
        {"", "", 0},        {"", "A", 0},      {"   ", "", 1},     {"A;B", "B", 2},
        {"A; B", "B", 2},   {"A,B", "B", 2},   {"A, B", " B ", 2}, {"A,B;C", "A,B", 1},
        {"A,B;C", "B", 0},  {"A,B;C", "C", 2}, {"A;;B", "B", 0},   {"A;;B", ";B", 2},
        {"ab;AB", "AB", 2}, {"ab", "AB", 0},   {" M1 ", "M1", 1},  {"A;B;", "", 0},
    };
    // Positions count from 1, and 0 means not found. Matching is case-sensitive, spaces around
    // items and the text are ignored, and an empty list finds nothing. A list holding ';' is
    // divided only at ';', so "A,B;C" holds "A,B" at 1 and "C" at 2, and "A;;B" holds ";B" at 2.
    for (const auto& c : cases)
        EXPECT_EQ(FindInList(QString(c.list), QString(c.text)), c.position) << '"' << c.list << "\" / " << c.text;
}

TEST(WorkGroup, TextBeforeTheFirstDash)
{
    // The group is the text before the first dash, and it is empty when there is no dash or
    // nothing before it. An empty filter passes any group, but a named filter fails an empty
    // group.
    EXPECT_EQ(workGroupOf(u"12-345"), u"12");
    EXPECT_EQ(workGroupOf(u"A-B-C"), u"A");
    EXPECT_TRUE(workGroupOf(u"-345").isEmpty());
    EXPECT_TRUE(workGroupOf(u"345").isEmpty());
    EXPECT_TRUE(passesWorkGroupTest(u"", u""));
    EXPECT_TRUE(passesWorkGroupTest(u"M1;M2", u"M2"));
    EXPECT_FALSE(passesWorkGroupTest(u"M1;M2", u""));
}

class ListingSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& t = program().table;
        // The entries fall in groups M1, "!M!", none and M2.
        const char* ids[] = {"M1-1", "!M!-2", "3", "M2-4"};
        t.records.resize(4);
        for (int i = 0; i < 4; ++i)
            t.records[i].EmployeeID = ids[i];
        t.NameCount = 4;
        program().report.SelectedEmployeeIndex = -1;
    }
    std::vector<int> listed()
    {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (isListedEntry(i, program().table, program().report, program().settings))
                out.push_back(i);
        return out;
    }
    ScratchDir dir;
};

TEST_F(ListingSelection, IgnoredGroupOnlyWhenNamed)
{
    // Without a filter, entry 1 of the "!M!" group is left out; a filter naming that group lists
    // it with M2. With the filter cleared, selecting entry 1 lists nothing and selecting entry 2
    // lists just that entry.
    EXPECT_EQ(listed(), (std::vector<int>{0, 2, 3}));
    program().report.WorkGroupFilter = "!M!;M2";
    EXPECT_EQ(listed(), (std::vector<int>{1, 3}));
    program().report.WorkGroupFilter.clear();
    program().report.SelectedEmployeeIndex = 1;
    EXPECT_TRUE(listed().empty());
    program().report.SelectedEmployeeIndex = 2;
    EXPECT_EQ(listed(), (std::vector<int>{2}));
}

TEST(ResultCode, LettersOfVerdictCodes)
{
    struct {
        const char* code;
        char strap;
        char letter;
    } const cases[] = {
        {"Wok", 'W', 'g'}, {" Lok ", 'L', 'g'}, {"Rok", 'R', 'g'},   {"Whi", 'W', 'H'}, {"Lhi", 'L', 'H'},
        {"Rlo", 'R', 'L'}, {"Llo", 'L', 'L'},   {"ComFail", 'W', 0}, {"W- ", 'W', 0},   {"wok", 'W', 0},
        {"WOK", 'W', 0},   {"", 'W', 0},        {"Wokay", 'W', 0},   {"Lok", 'W', 0},   {"Rhi", 'L', 0},
    };
    // The first letter must be the asked strap and the rest exactly "ok", "hi" or "lo", giving
    // 'g', 'H' or 'L'. Outer spaces are ignored, case is not, and any other text gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(ResultCode(c.code, c.strap), c.letter) << c.code << " for " << c.strap;
}

TEST(ResultCode, UnneededStrapsLoseTheirHighAndALeaveLetterStandsForTheDay)
{
    struct {
        qint16 wristEnable, footEnable;
        const char* before;
        const char* after;
    } const highs[] = {
        {0, -1, "HHH", "-HH"},
        {-1, 0, "HHH", "H--"},
        {0, 0, "HHH", "HHH"},
        {-1, -1, "HHH", "HHH"},
        {-1, 0, "LgH", "Lg-"},
        {0, -1, "gLL", "gLL"},
        // A flag of 1 is neither required nor not: nothing is dropped beside it.
        {1, 0, "HHH", "HHH"},
        {0, 1, "HHH", "HHH"},
        {1, -1, "HHH", "HHH"},
    };
    // The letters are wrist, left and right. An 'H' becomes '-' only on the strap whose flag is 0
    // while the other flag is -1: wrist 0 clears the wrist, foot 0 clears left and right. Both 0,
    // both -1, or a flag of 1 change nothing, and 'g' and 'L' always stay.
    for (const auto& c : highs) {
        char wlr[3] = {c.before[0], c.before[1], c.before[2]};
        dropUnneededHighs(wlr, c.wristEnable, c.footEnable);
        EXPECT_EQ(QByteArray(wlr, 3), c.after) << c.wristEnable << ' ' << c.footEnable << ' ' << c.before;
    }
    const struct {
        char leave;
        const char* after;
    } leaves[] = {{'A', "gLx"}, {'\0', "gLx"}, {'V', "VVV"}, {'S', "SSS"}, {'4', "444"}, {'a', "aaa"}};
    // 'A' and '\0' leave the letters as they are; every other leave letter shown replaces all
    // three.
    for (const auto& c : leaves) {
        char wlr[3] = {'g', 'L', 'x'};
        overlayLeaveLetter(wlr, c.leave);
        EXPECT_EQ(QByteArray(wlr, 3), c.after) << int(c.leave);
    }
}

TEST(TextForms, StampCountsAndRowNumbers)
{
    // The stamp is month/day/year and a 24-hour time, each part zero-padded.
    EXPECT_EQ(reportStamp(QDateTime(QDate(2005, 12, 14), QTime(9, 5, 7))), "12/14/2005 09:05:07");
    QByteArray counts;
    // A count is right-aligned to its width and followed by a space, and a wider number is written
    // whole: 123456 at width 5 gives "123456 ".
    appendCount(counts, 7, 5);
    appendCount(counts, 123456, 5);
    appendCount(counts, -3, 3);
    appendCount(counts, 1234567, 5);
    EXPECT_EQ(counts, "    7 123456  -3 1234567 ");
    QByteArray numbers;
    // A number of zero or more gets a leading space, and a negative one has its minus sign in that
    // place.
    appendRowNumber(numbers, 12);
    appendRowNumber(numbers, -1);
    appendRowNumber(numbers, 0);
    EXPECT_EQ(numbers, " 12-1 0");
    QByteArray date;
    // Each part is zero-padded to its own width and the parts are joined by the separator, so {3,
    // 7, 5} at widths {2, 1, 4} gives "03/7/0005".
    appendJoinedDate(date, {3, 7, 5}, {2, 1, 4}, "/");
    date += ' ';
    appendJoinedDate(date, {12, 31, 2026}, {1, 1, 2}, "-");
    EXPECT_EQ(date, "03/7/0005 12-31-2026");
    QByteArray padded;
    // Zero-padding only widens a number; 123 at width 2 is written whole.
    appendZeroPadded(padded, 7, 2);
    appendZeroPadded(padded, 123, 2);
    EXPECT_EQ(padded, "07123");
    QByteArray days = "x";
    // The letters are taken in groups of the given size, for the given number of groups, and each
    // group is followed by the separator. "gHLVVV" in two groups of three gives "gHL, VVV, ".
    appendDayCells(days, "gHLVVV", 3, 2, ", ");
    appendDayCells(days, "ab", 1, 2, "  ");
    EXPECT_EQ(days, "xgHL, VVV, a  b  ");
    QByteArray title;
    // The month and the year each come before their label, and the stamp comes last.
    appendMonthCsvTitle(title, 3, 2026, "03/09/2026 08:00:00");
    EXPECT_EQ(title, " 3, =Month,  2026, =Year, as of 03/09/2026 08:00:00");
}

bool splitLogFields(QByteArrayView line, LogFieldBytes& r)
{
    // The tail is split only when the head succeeded.
    return splitLogFieldHead(line, r) && splitLogFieldTail(r);
}

TEST(LogFields, RecordsAndLinesPassedOver)
{
    LogFieldBytes r;
    // Fields are trimmed of outer spaces, so "L- " is kept as "L-".
    ASSERT_TRUE(splitLogFields("Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, Wok, L- , Rhi, "
                               "05.67, -, - ",
                               r));
    EXPECT_EQ(r.LastName, "Pellwick");
    EXPECT_EQ(r.FirstName, "Arlo");
    EXPECT_EQ(r.EmployeeID, "12-345");
    EXPECT_EQ(r.DateText, "12-14-2005");
    EXPECT_EQ(r.TimeText, "13:05:09");
    EXPECT_EQ(r.WristCode, "Wok");
    EXPECT_EQ(r.LeftCode, "L-");
    EXPECT_EQ(r.RightCode, "Rhi");
    EXPECT_FALSE(r.ComFail);

    // A ComFail line sets ComFail, keeps "ComFail" as the wrist code and leaves the other codes
    // empty.
    ASSERT_TRUE(splitLogFields("Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, ComFail,  *,  *,  *,  *,  *,  *", r));
    EXPECT_TRUE(r.ComFail);
    EXPECT_EQ(r.WristCode, "ComFail");
    EXPECT_TRUE(r.LeftCode.isEmpty());
    // A communication failure needs no more than its six fields.
    EXPECT_TRUE(splitLogFields("Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, ComFail", r));

    // Passed over are an empty line, a blank or '*' last name, a line cut before the right code
    // and one cut inside the date.
    const char* passedOver[] = {
        "",
        " , Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok, Rok, 1, 2, 3",
        "*, Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok, Rok, 1, 2, 3",
        "Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok",
        "Pellwick, Arlo, 12-345, 12-14-20",
    };
    for (const char* line : passedOver)
        EXPECT_FALSE(splitLogFields(line, r)) << line;
}

TEST(LogFields, MissingLogReadsEmptyUnreadableFails)
{
    ScratchDir dir;
    int lines = 0;
    // The callback counts every line it gets and returns true to keep reading.
    const auto count = [&lines](QByteArrayView) { return ++lines > 0; };
    // A missing log reads as empty and succeeds, while a directory of that name fails; neither
    // reaches the callback.
    EXPECT_TRUE(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, count));
    QDir(dir.path()).mkdir("LOG.TXT");
    EXPECT_FALSE(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, count));
    EXPECT_EQ(lines, 0);
}

TEST(LogFields, LogIsReadOnceInItsOrderAndAFailedReadFails)
{
    ScratchDir dir;
    // Found without regard to the case of its name.
    const QStringList log = {"A, B, 1, 01-02-2006, 08:00:00, Wok, Lok, Rok, 1, 2, 3", "cut, short",
                             "*, B, 1, 01-02-2006, 08:00:00, Wok, Lok, Rok, 1, 2, 3",
                             "C, D, 2, 01-03-2006, 08:00:00, ComFail,  *,  *,  *,  *,  *,  *"};
    // Written in lower case and read as "LOG.TXT". Of the four lines, only the first and last
    // split into records.
    dir.write("log.txt", crlf(log));
    QStringList names;
    const auto take = [&names](QByteArrayView line) {
        LogFieldBytes r;
        if (splitLogFields(line, r))
            names << QString::fromLatin1(r.LastName) + ", " + QString::fromLatin1(r.FirstName);
        return true;
    };
    EXPECT_TRUE(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, take));
    EXPECT_EQ(names, (QStringList{"A, B", "C, D"}));
    // A read that fails part-way fails the reading, after the lines read before it.
    names.clear();
    FaultyFileSystem faults;
    // The fault lets the first line, its CRLF and three more bytes be read. The first record still
    // reaches the callback, and readLog then returns false.
    faults.readRoom = crlf(log.first(1)).size() + 3;
    EXPECT_FALSE(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, take));
    EXPECT_EQ(names, QStringList{"A, B"});
}

TEST(EmployeeNameIndex, CaseBlindNameAndTheIdDecides)
{
    EmployeeTable table;
    // Rows 0 and 2 share a name in different case with different IDs, and row 3 lies beyond
    // NameCount.
    const char* rows[][2] = {{"Pellwick, Arlo", "M1-1"}, {"Orban, Tessa", "M1-2"}, {"PELLWICK, ARLO", "M2-3"}};
    table.records.resize(4);
    for (int i = 0; i < 3; ++i) {
        table.records[i].FullName = rows[i][0];
        table.records[i].EmployeeID = rows[i][1];
    }
    table.records[3].FullName = "Beyond, Count";
    table.NameCount = 3;
    const EmployeeNameIndex index(table);
    // Among namesakes the ID picks the entry, and an unmatched ID gives the first, 0. A unique
    // name ignores the ID. A name beyond NameCount, or one differing only in spacing, gives -1.
    EXPECT_EQ(index.find(u"pellwick, arlo", u"M2-3"), 2);
    EXPECT_EQ(index.find(u"Pellwick, Arlo", u"M1-1"), 0);
    EXPECT_EQ(index.find(u"Pellwick, Arlo", u"other"), 0);
    EXPECT_EQ(index.find(u"orban, TESSA", u""), 1);
    EXPECT_EQ(index.find(u"Beyond, Count", u""), -1);
    EXPECT_EQ(index.find(u"Pellwick,Arlo", u"M1-1"), -1);
}

TEST(EmployeeNameIndex, ALargeTableAnswersAsASearchOfItWould)
{
    // Enough employees for the buckets to collide, two of one name, and lines that repeat a name with another ID,
    // another case, or a name of no employee.
    EmployeeTable table;
    constexpr int kCount = 3000;
    table.records.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        table.records[i].FullName = QStringLiteral("Last%1, First%2").arg(i).arg(i % 7);
        table.records[i].EmployeeID = QStringLiteral("G-%1").arg(i);
    }
    // Record 17 now shares record 5's name, so that name has two entries told apart by ID.
    table.records[17].FullName = table.records[5].FullName;
    table.NameCount = kCount;
    const EmployeeNameIndex index(table);
    // The first employee of the name, or among several of it the first with the ID.
    const auto search = [&table](const QString& name, const QString& id) {
        qint32 first = -1;
        int sharing = 0;
        for (qint32 i = 0; i < kCount; ++i) {
            if (table.records[i].FullName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            first = first < 0 ? i : first;
            ++sharing;
        }
        for (qint32 i = 0; sharing > 1 && i < kCount; ++i)
            if (table.records[i].FullName.compare(name, Qt::CaseInsensitive) == 0 && table.records[i].EmployeeID == id)
                return i;
        return first;
    };
    int matched = 0;
    // Walks 400 entries in steps of 37. Every 5th k asks in upper case, every 11th of the rest
    // names no one, and every 13th of the rest asks for the shared name with ID G-17 or G-5.
    for (int k = 0; k < 400; ++k) {
        const int i = (k * 37) % kCount;
        const QByteArray last = k % 5 == 0    ? "LAST" + QByteArray::number(i)
                                : k % 11 == 0 ? "Gone" + QByteArray::number(k)
                                : k % 13 == 0 ? QByteArray("Last5")
                                              : "Last" + QByteArray::number(i);
        const QByteArray first = k % 13 == 0 ? QByteArray("First5") : "First" + QByteArray::number(i % 7);
        const QByteArray id = k % 13 == 0 ? QByteArray(k % 2 ? "G-17" : "G-5") : "G-" + QByteArray::number(i);
        const qint32 expected = search(QString::fromLatin1(last + ", " + first), QString::fromLatin1(id));
        EXPECT_EQ(index.find(last, first, id), expected) << last.toStdString();
        matched += expected >= 0;
    }
    // More than 300 matches show the comparison is not carried by names that find nothing.
    EXPECT_GT(matched, 300);
    EXPECT_EQ(index.find(QByteArrayView("Last5"), "First5", "G-17"), 17);
    // An ID matching neither namesake gives the first of them, entry 5.
    EXPECT_EQ(index.find(QByteArrayView("LAST5"), "first5", "G-9"), 5);
}

TEST(EmployeeNameIndex, NamesBeyondAsciiAreFoldedAsTheLogsBytesAre)
{
    // The first of a name and the ID that decides between namesakes, for names beyond ASCII folded as the log's
    // bytes are.
    EmployeeTable table;
    const char16_t* rows[][2] = {{u"Pellwick, Arlo", u"M1-1"}, {u"Øberg, Åsa", u"M1-2"},  {u"PELLWICK, ARLO", u"M2-3"},
                                 {u"Orban, Tessa", u"M1-4"},   {u"øBERG, åSA", u"M2-5"},  {u"pellwick, arlo", u"M2-3"},
                                 {u"Šimek, Łucja", u"M1-7"},   {u"Orban, Tessa", u"M3-8"}};
    table.records.resize(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        table.records[i].FullName = QString::fromUtf16(rows[i][0]);
        table.records[i].EmployeeID = QString::fromUtf16(rows[i][1]);
    }
    table.NameCount = qint32(std::size(rows));
    struct Ask {
        const char16_t* name;
        const char16_t* id;
        qint32 found;
    };
    const Ask asks[] = {{u"pellwick, arlo", u"M2-3", 2}, {u"Pellwick, Arlo", u"other", 0},
                        {u"øberg, ÅSA", u"M2-5", 4},     {u"ØBERG, åsa", u"", 1},
                        {u"ORBAN, tessa", u"M3-8", 7},   {u"Orban, Tessa", u"M1-4", 3},
                        {u"šIMEK, łUCJA", u"", 6},       {u"Simek, Lucja", u"", -1}};
    const EmployeeNameIndex index(table);
    {
        for (const Ask& ask : asks) {
            const QString name = QString::fromUtf16(ask.name);
            EXPECT_EQ(index.find(name, QString::fromUtf16(ask.id)), ask.found) << name.toStdString();
            // Each ask is made twice: once by QString, and once by the Windows-1252 bytes of last
            // name, first name and ID split at ", ", as a log line gives them. Both must find the
            // same entry.
            const QByteArray bytes = cp1252::encode(name);
            const qsizetype comma = bytes.indexOf(", ");
            EXPECT_EQ(index.find(QByteArrayView(bytes).first(comma), QByteArrayView(bytes).sliced(comma + 2),
                                 cp1252::encode(QString::fromUtf16(ask.id))),
                      ask.found)
                << name.toStdString();
        }
    }
}

// A look-up changes nothing in the index: two readers of one index at a time get their own answers.
TEST(EmployeeNameIndex, LookUpsAtTheSameTimeGetTheirOwnAnswers)
{
    EmployeeTable table;
    constexpr int kCount = 2000;
    table.records.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        // Every name twice, so that each look-up goes on to the ID.
        table.records[i].FullName = QStringLiteral("Lastname%1, Firstname%1").arg(i / 2);
        table.records[i].EmployeeID = QStringLiteral("G-%1").arg(i);
    }
    table.NameCount = kCount;
    const EmployeeNameIndex index(table);
    // Atomic because both threads add to it.
    std::atomic<int> wrong{0};
    // Each thread asks for every other entry twenty times, with the last name upper-cased and the
    // first lower-cased, so every look-up folds case and then decides by ID.
    const auto reader = [&](int from) {
        for (int round = 0; round < 20; ++round) {
            for (int i = from; i < kCount; i += 2) {
                const QByteArray last = "LASTNAME" + QByteArray::number(i / 2);
                const QByteArray first = "firstname" + QByteArray::number(i / 2);
                if (index.find(last, first, "G-" + QByteArray::number(i)) != i)
                    ++wrong;
            }
        }
    };
    // One reader starts at entry 0 and the other at 1, so between them they cover every entry at
    // once.
    std::thread even(reader, 0);
    std::thread odd(reader, 1);
    even.join();
    odd.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
