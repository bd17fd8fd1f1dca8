/*
 * Tests the parts of the combine that work on one line: parsing a server names line into a record,
 * parsing a station names line with its update flag, and formatting a combined record back into a
 * line. The helpers hide each parser's scratch buffer, so a case can compare whole records. tail()
 * builds the fields after the ID, with one field that tells versions apart and the update flag
 * last.
 */
#include "admin/CombinedLine.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

/** Fields 4 to 18 of a record: `wristMin` tells one version of a record from another, `flag` is the update flag. */
QByteArray tail(const char* wristMin, const char* flag)
{
    return QByteArray(wristMin) +
           ", 010.00, 000.750, 050.00, -1,  0, A, 10/14/1997, 10/14/1997, 1, 10/20/2001, AAA, 0, , " + flag;
}

std::optional<CombinedRecord> serverRecord(const QByteArray& line, qsizetype index)
{
    QByteArray scratch;
    // The index given here becomes the ID, two characters wide, when the line has none. The cases
    // pass 7, which gives " 7".
    return parseServerNamesLine(line, index, scratch);
}

/** The station line's record with the rest the combine keeps, and whether the station changed it. */
std::optional<std::pair<CombinedRecord, bool>> stationRecord(const QByteArray& line)
{
    StationNamesLine fields;
    if (!parseStationNamesLine(line, fields))
        return std::nullopt;
    QByteArray scratch;
    // keptRest returns the rest with any update flag written as 0, and it may use scratch for the
    // rewritten bytes.
    return std::pair{CombinedRecord{fields.LastName, fields.FirstName, fields.EmployeeID, fields.keptRest(scratch)},
                     fields.updated};
}

} // namespace

TEST(CombinedLine, ServerLineFieldsDefaultsAndFlag)
{
    const QByteArray longRest(700, 'x');
    struct Case {
        QByteArray line;
        std::optional<CombinedRecord> want;
    };
    // A missing first name becomes "zzz", and a missing ID becomes the padded index. An empty
    // field ends the parse, so the ID and rest after an empty first name are dropped, and the rest
    // after an empty ID is dropped. Blanks before the rest go, and a full rest gets its flag set
    // to 0, while an unknown flag such as x is kept. A leading comma, a blank last name, no comma,
    // an empty line, or a line that starts with # (even after blanks) or ' gives no record.
    const Case cases[] = {
        {"Solo,", CombinedRecord{"Solo", "zzz", " 7", ""}},
        {"  Solo , Ann ", CombinedRecord{"Solo", "Ann", " 7", ""}},
        {"Solo, , 12, x", CombinedRecord{"Solo", "zzz", " 7", ""}},
        {"Solo, Ann, , x", CombinedRecord{"Solo", "Ann", " 7", ""}},
        {"Solo, Ann, 12", CombinedRecord{"Solo", "Ann", "12", ""}},
        {"Solo, Ann, 12:99,    " + tail("000.750", "1"), CombinedRecord{"Solo", "Ann", "12:99", tail("000.750", "0")}},
        {"Solo, Ann, 12, " + tail("000.750", "x"), CombinedRecord{"Solo", "Ann", "12", tail("000.750", "x")}},
        {"Solo, Ann, 12, a, b ", CombinedRecord{"Solo", "Ann", "12", "a, b "}},
        {"Solo, Ann, 12, " + longRest, CombinedRecord{"Solo", "Ann", "12", longRest}},
        {",Solo, Ann", std::nullopt},
        {"  , Ann", std::nullopt},
        {"NoComma", std::nullopt},
        {"", std::nullopt},
        {"  # Example:  Pellwick, Arlo, 1", std::nullopt},
        {"'old, record, 5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverRecord(c.line, 7), c.want) << c.line.constData();
}

TEST(CombinedLine, StationLineUpdateFlag)
{
    struct Case {
        QByteArray rest;
        bool updated;
        QByteArray keptRest;
    };
    // A flag of 1 or -1, with blanks around it or not, counts as updated and is written back as 0,
    // and fields after the flag are kept. A flag of 0, yes or empty is not updated. A rest too
    // short to hold a flag is kept as it is.
    const Case cases[] = {
        {tail("000.500", "1"), true, tail("000.500", "0")},
        {tail("000.500", "0"), false, tail("000.500", "0")},
        {tail("000.500", " -1 "), true, tail("000.500", "0")},
        {tail("000.500", "1, extra"), true, tail("000.500", "0, extra")},
        {tail("000.500", "yes"), false, tail("000.500", "yes")},
        {tail("000.500", ""), false, tail("000.500", "")},
        {"a, b, c", false, "a, b, c"},
    };
    for (const Case& c : cases) {
        const auto got = stationRecord("Solo, Ann, 12,  " + c.rest);
        ASSERT_TRUE(got) << c.rest.constData();
        EXPECT_EQ(got->second, c.updated) << c.rest.constData();
        EXPECT_EQ(got->first, (CombinedRecord{"Solo", "Ann", "12", c.keptRest})) << c.rest.constData();
    }
    // A station line needs four fields, non-empty names and ID, and no leading comma or #, or it
    // gives no record.
    for (const char* line :
         {"Solo, Ann, 12", "Solo, Ann", "Solo, , 12, x", "Solo, Ann, , x", ",Ann, 12, x", "# a, b, c, d"})
        EXPECT_FALSE(stationRecord(line)) << line;
}

// The combine drops the blanks the records reader drops and keeps a tab as the reader does, so that a combined
// record is found again under the name the stations read.
TEST(CombinedLine, FieldsLoseSpacesButKeepTabsAsTheRecordsReaderDoes)
{
    const auto station = stationRecord("  Solo  ,\tAnn , 12\t, x");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->first.LastName, "Solo");
    EXPECT_EQ(station->first.FirstName, "\tAnn");
    EXPECT_EQ(station->first.EmployeeID, "12\t");
    const auto server = serverRecord("Solo\t, Ann , 12 , x", 3);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->LastName, "Solo\t");
    EXPECT_EQ(server->FirstName, "Ann");
    EXPECT_EQ(server->EmployeeID, "12");
}

TEST(CombinedLine, CombinedLinePadsNamesAndKeepsRestWhole)
{
    const auto line = [](const CombinedRecord& record) {
        QByteArray out;
        FormatCombinedRecord(out, record);
        return out;
    };
    // "last, first," is padded so the ID starts at column 21, the same column the records file
    // uses. Names longer than that get one blank and are not cut.
    EXPECT_EQ(line({"Pellwick", "Arlo", "12-345", "000.750, 0"}), "Pellwick, Arlo,      12-345, 000.750, 0");
    EXPECT_EQ(line({"Abernathy-Smythe", "Bartholomew", "1", ""}), "Abernathy-Smythe, Bartholomew, 1, ");
    const QString longRest(600, QLatin1Char('r'));
    EXPECT_EQ(line({"A", "B", "1", longRest}), "A, B,                1, " + longRest.toLatin1());
    // One byte a character, in Windows-1252.
    EXPECT_EQ(line({QStringLiteral("M\u00fcller"), QStringLiteral("\u20acva"), "7", QStringLiteral("r\u201cst")}),
              "M\xFCller, \x80va,         7, r\x93st");
    // Appended behind what the buffer holds, the line is padded from its own start.
    QByteArray file = "head\r\n";
    FormatCombinedRecord(file, {"A", "B", "1", "x"});
    EXPECT_EQ(file, "head\r\nA, B,                1, x");
}
