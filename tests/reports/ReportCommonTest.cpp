#include "reports/ReportCommon.h"
#include "reports/LogScan.h"

#include "platform/Cp1252.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString repeated(char c, int n)
{
    return QString(n, QChar(c));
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
    for (const auto& c : cases) {
        const QString cell = FormatNameCell(repeated('L', c.last), repeated('F', c.first), repeated('I', c.id));
        const QString expected = ' ' + repeated('L', c.keptLast) + ", " + repeated('F', c.keptFirst) +
                                 repeated(' ', 35 - c.keptLast - c.keptFirst - c.keptId) + repeated('I', c.keptId) +
                                 ' ';
        EXPECT_EQ(cell.size(), 39) << c.last << ' ' << c.first << ' ' << c.id;
        EXPECT_EQ(cell, expected) << c.last << ' ' << c.first << ' ' << c.id;
    }
    EXPECT_EQ(FormatNameCell(u"Pellwick", u"Arlo", u"12-345"),
              QString(" Pellwick, Arlo" + repeated(' ', 17) + "12-345 "));
}

TEST(NameCell, BytesWrittenInPlaceAreTheEncodedCell)
{
    struct {
        const char16_t *last, *first, *id;
    } const cases[] = {
        {u"Pellwick", u"Arlo", u"12-345"},
        {u"Abercrombie-Fitzgerald", u"Maximiliana", u"WG7-0000123456789012"},
        {u"", u"", u""},
        {u"M\u00fcller", u"Zo\u00eb", u"G1-7"},                  // Windows-1252 letters beyond ASCII
        {u"\u03a9mega", u"Ren\u00e9e-Marguerite", u"A-\u20ac1"}, // no Windows-1252 byte for the first
    };
    for (const auto& c : cases) {
        QByteArray row = "x";
        appendNameCell(row, QStringView(c.last), QStringView(c.first), QStringView(c.id));
        EXPECT_EQ(row, "x" + cp1252::encode(FormatNameCell(c.last, c.first, c.id)))
            << QStringView(c.last).toString().toStdString();
    }
    QByteArray counts;
    appendCount(counts, 7, 5);
    appendCount(counts, 1234567, 5);
    appendCount(counts, -3, 3);
    EXPECT_EQ(counts, (formatCount(7, 5) + formatCount(1234567, 5) + formatCount(-3, 3)).toLatin1());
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
    for (const auto& c : cases)
        EXPECT_EQ(FindInList(QString(c.list), QString(c.text)), c.position) << '"' << c.list << "\" / " << c.text;
}

TEST(WorkGroup, TextBeforeTheFirstDash)
{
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
        char16_t letter;
    } const cases[] = {
        {"Wok", u'g'},     {" Lok ", u'g'}, {"Rok", u'g'}, {"Whi", u'H'}, {"Lhi", u'H'}, {"Rlo", u'L'},
        {"ComFail", u'*'}, {"W- ", 0},      {"wok", 0},    {"WOK", 0},    {"", 0},       {"Wokay", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultCode(QString(c.code)), QChar(c.letter)) << c.code;
}

TEST(TextForms, StampCountsAndRowNumbers)
{
    EXPECT_EQ(reportStamp(QDateTime(QDate(2005, 12, 14), QTime(9, 5, 7))), "12/14/2005 09:05:07");
    EXPECT_EQ(formatCount(7, 5), "    7 ");
    EXPECT_EQ(formatCount(123456, 5), "123456 ");
    EXPECT_EQ(formatCount(-3, 3), " -3 ");
    EXPECT_EQ(formatRowNumber(12), " 12");
    EXPECT_EQ(formatRowNumber(-1), "-1");
}

TEST(LogFields, RecordsAndLinesPassedOver)
{
    LogFieldBytes r;
    ASSERT_TRUE(splitLogFieldBytes("Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, Wok, L- , Rhi, "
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

    ASSERT_TRUE(splitLogFieldBytes("Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, ComFail,  *,  *,  *,  *,  *,  *", r));
    EXPECT_TRUE(r.ComFail);
    EXPECT_EQ(r.WristCode, "ComFail");
    EXPECT_TRUE(r.LeftCode.isEmpty());
    // A communication failure needs no more than its six fields.
    EXPECT_TRUE(splitLogFieldBytes("Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, ComFail", r));

    const char* passedOver[] = {
        "",
        " , Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok, Rok, 1, 2, 3",
        "*, Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok, Rok, 1, 2, 3",
        "Pellwick, Arlo, 12-345, 12-14-2005, 13:05:09, Wok, Lok",
        "Pellwick, Arlo, 12-345, 12-14-20",
    };
    for (const char* line : passedOver)
        EXPECT_FALSE(splitLogFieldBytes(line, r)) << line;
}

TEST(LogFields, MissingLogReadsEmptyUnreadableFails)
{
    ScratchDir dir;
    int lines = 0;
    const auto count = [&lines](QByteArrayView) { return ++lines > 0; };
    EXPECT_EQ(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, count), LogPass::Done);
    QDir(dir.path()).mkdir("LOG.TXT");
    EXPECT_EQ(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, count), LogPass::Failed);
    EXPECT_EQ(lines, 0);
}

TEST(LogFields, LogIsReadOnceInItsOrderAndAFailedReadFails)
{
    ScratchDir dir;
    // Found without regard to the case of its name.
    const QStringList log = {"A, B, 1, 01-02-2006, 08:00:00, Wok, Lok, Rok, 1, 2, 3", "cut, short",
                             "*, B, 1, 01-02-2006, 08:00:00, Wok, Lok, Rok, 1, 2, 3",
                             "C, D, 2, 01-03-2006, 08:00:00, ComFail,  *,  *,  *,  *,  *,  *"};
    dir.write("log.txt", crlf(log));
    QStringList names;
    const auto take = [&names](QByteArrayView line) {
        LogFieldBytes r;
        if (splitLogFieldBytes(line, r))
            names << QString::fromLatin1(r.LastName) + ", " + QString::fromLatin1(r.FirstName);
        return true;
    };
    EXPECT_EQ(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, take), LogPass::Done);
    EXPECT_EQ(names, (QStringList{"A, B", "C, D"}));
    // A read that fails part-way fails the reading, after the lines read before it.
    names.clear();
    FaultyFileSystem faults;
    faults.readRoom = crlf(log.first(1)).size() + 3;
    EXPECT_EQ(readLog(dir.file("LOG.TXT"), LineEnds::LfOnly, take), LogPass::Failed);
    EXPECT_EQ(names, QStringList{"A, B"});
}

TEST(EmployeeNameIndex, CaseBlindNameAndTheIdDecides)
{
    EmployeeTable table;
    const char* rows[][2] = {{"Pellwick, Arlo", "M1-1"}, {"Orban, Tessa", "M1-2"}, {"PELLWICK, ARLO", "M2-3"}};
    table.records.resize(4);
    for (int i = 0; i < 3; ++i) {
        table.records[i].FullName = rows[i][0];
        table.records[i].EmployeeID = rows[i][1];
    }
    table.records[3].FullName = "Beyond, Count";
    table.NameCount = 3;
    const EmployeeNameIndex index(table);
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
    EXPECT_GT(matched, 300);
    EXPECT_EQ(index.find(QByteArrayView("Last5"), "First5", "G-17"), 17);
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
            const QByteArray bytes = cp1252::encode(name);
            const qsizetype comma = bytes.indexOf(", ");
            EXPECT_EQ(index.find(QByteArrayView(bytes).first(comma), QByteArrayView(bytes).sliced(comma + 2),
                                 cp1252::encode(QString::fromUtf16(ask.id))),
                      ask.found)
                << name.toStdString();
        }
    }
}

} // namespace
