/*
 * Exercises the reading and writing of the names records file at three levels:
 * `readRecordsFromBytes` parses bytes into `EmployeeRecord` values, and `FormatNameRecord` with
 * the limit formatters turns them back into text. `ReadNamesFile`, `WriteNamesFile` and
 * `ReloadNamesFileIfChanged` move records between the file, `program().table` and the
 * `NameListModel` singleton. Each test runs with the clock fixed at noon on `kToday`, so dates
 * that fall back to today are predictable, and with the names path inside a fresh scratch
 * directory. `shown` records every message with its text and display seconds. `FaultyFileSystem`
 * injects short reads, size limits, refused file creation and a simulated kill. `NamesFileInPlace`
 * builds on the base fixture for a share where `Names.txt` may be rewritten but no new file may be
 * made, and checks how a copy kept in the program directory is put back at the next read.
 */
#include "records/NamesFile.h"

#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/Retry.h"
#include "records/LogFile.h"
#include "records/NameListModel.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/RecordsBytes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The date the fixed clock reports; fields a line leaves out or stops before take this date, which
// is why tests compare defaults with it.
const QDate kToday(2005, 6, 15);
// Default attendance: 372 'A' letters, the length every record's attendance has after a read.
const QString kAllA(372, u'A');
// Exact text of the read-error message; tests compare it verbatim, so its wording must stay
// character for character as the reader shows it.
const QString kReadError = QStringLiteral(
    "Error reading 2 Names.txt . Make sure there are no extra carrage returns at the end of the file, and that "
    "there are less than the maximim number of names.");

// Returns an empty array when the file can't be opened, so a missing fixture makes a comparison
// fail instead of crashing the test.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two header lines the writer puts at the top of the file, each ended by CR LF; prepending
// them makes a test file look like one the program wrote.
QByteArray headers()
{
    return QByteArray(kNamesHeaderLine1) + "\r\n" + kNamesHeaderLine2 + "\r\n";
}

// A record line of all 18 fields, with the attendance and the tail given.
QByteArray fullLine(const QByteArray& tail = "0, , 0")
{
    // The 14 fields before the attendance are fixed values, and the default tail gives warning 0,
    // an empty password and update flag 0. The line starts with the three bytes "Doe", which the
    // comma-position test slices off to insert blanks.
    return "Doe, Jane, 12-345:77, 1.5, 20, .5, 50, -1, 0, V, 10/14/1997, 10/20/1997, 2, 10/20/2001, " +
           QByteArray(372, 'S') + ", " + tail;
}

// Shared fixture: fixed clock, names path in a scratch directory, and a message recorder, all
// rebuilt for each test.
class NamesFileTest : public ::testing::Test {
protected:
    // The clock is fixed before any read so defaults land on `kToday`. The activity counters are
    // zeroed so stat and read counts checked later belong to this test alone.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        program().settings.NamesPath = dir.file("Names.txt");
        EnsureNameCapacity();
        namesFileActivity() = {};
    }
    // Undoes the fixed time so it does not carry into tests outside this fixture.
    void TearDown() override { Clock::reset(); }

    // Parses only; neither the table, the list nor any file is touched.
    RecordsRead parse(const QByteArray& bytes) { return readRecordsFromBytes(bytes, kToday); }
    // Expects exactly one record and no error. On failure it returns a default record, so the
    // caller's checks fail visibly instead of reading an empty vector.
    EmployeeRecord one(const QByteArray& line)
    {
        RecordsRead parsed = parse(line);
        EXPECT_EQ(parsed.error, NamesReadError::None) << line.constData();
        EXPECT_EQ(parsed.records.size(), 1u) << line.constData();
        return parsed.records.empty() ? EmployeeRecord() : parsed.records.front();
    }
    void writeNames(const QByteArray& bytes) { dir.write("Names.txt", bytes); }
    // Gives the file a modification time within the same second as `stamp`, as a fast writer elsewhere would.
    void setTimeInSameSecond(const FileStamp& stamp, long nanoseconds)
    {
        // Both access and modification times get the same value. The seconds come from the stamp,
        // e.g. `mtimeNs` 1118836800123456789 gives 1118836800, and only the nanoseconds are
        // replaced.
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = stamp.mtimeNs / 1000000000;
        times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
        // A flag of 0 follows symlinks; the path is encoded for the local file system. A failed
        // ASSERT here returns only from this helper.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file("Names.txt")).constData(), times, 0), 0);
    }

    // A fresh directory per test, so files written by one test never reach another.
    ScratchDir dir;
    // Collects each message the code under test shows, with its text and seconds.
    FakeMessages shown;
};

// ---- reading rules ----------------------------------------------------------------------------------------------

TEST_F(NamesFileTest, LastAndFirstNameOnlyGiveTheDefaults)
{
    // With only the last and first names, every later field keeps its default.
    const EmployeeRecord r = one("Doe, John");
    EXPECT_EQ(r.LastName, "Doe");
    EXPECT_EQ(r.FirstName, "John");
    EXPECT_EQ(r.FullName, "Doe, John");
    // The default ID and badge are a blank followed by the record's zero-based index, as the third
    // record's " 2" at the end shows.
    EXPECT_EQ(r.EmployeeID, " 0");
    EXPECT_EQ(r.BadgeNumber, " 0");
    EXPECT_EQ(r.WristMin, -1);
    EXPECT_EQ(r.WristMax, -1);
    EXPECT_EQ(r.FootMin, -1);
    EXPECT_EQ(r.FootMax, -1);
    EXPECT_EQ(r.WristEnable, -1);
    EXPECT_EQ(r.FootEnable, 0);
    EXPECT_EQ(r.LeaveStatus, "E");
    EXPECT_EQ(r.StatusStartDate, kToday);
    EXPECT_EQ(r.StatusStopDate, kToday);
    EXPECT_EQ(r.CertificationExpiration, kToday);
    EXPECT_EQ(r.CertificationType, "1");
    EXPECT_EQ(r.Attendance, kAllA.toLatin1());
    EXPECT_EQ(r.CertificationWarning, 0);
    EXPECT_TRUE(r.UserPassword.isEmpty());
    EXPECT_FALSE(r.UpdateFlag);
    // Three records: the third one, index 2, gets the default ID " 2".
    EXPECT_EQ(parse("A, a\r\nB, b\r\nC, c").records[2].EmployeeID, " 2");
}

TEST_F(NamesFileTest, FullLineFillsEveryField)
{
    // Fields after the eighteenth, here "ignored, more", are dropped without error.
    const EmployeeRecord r = one(fullLine("3, wisp, 1, ignored, more"));
    // "12-345:77" splits at the colon into ID and badge.
    EXPECT_EQ(r.EmployeeID, "12-345");
    EXPECT_EQ(r.BadgeNumber, "77");
    // The work group is the part of the ID before the dash.
    EXPECT_EQ(r.workGroup(), "12");
    EXPECT_FLOAT_EQ(r.WristMin, 1.5f);
    EXPECT_FLOAT_EQ(r.WristMax, 20);
    EXPECT_FLOAT_EQ(r.FootMin, 0.5f);
    EXPECT_FLOAT_EQ(r.FootMax, 50);
    EXPECT_EQ(r.LeaveStatus, "V");
    EXPECT_EQ(r.StatusStartDate, QDate(1997, 10, 14));
    EXPECT_EQ(r.StatusStopDate, QDate(1997, 10, 20));
    EXPECT_EQ(r.CertificationType, "2");
    EXPECT_EQ(r.CertificationExpiration, QDate(2001, 10, 20));
    EXPECT_EQ(r.Attendance, QByteArray(372, 'S'));
    EXPECT_EQ(r.CertificationWarning, 3);
    EXPECT_EQ(r.UserPassword, "wisp");
    EXPECT_TRUE(r.UpdateFlag);
}

TEST_F(NamesFileTest, AFailedFieldTestStopsTheLineAndLaterFieldsKeepTheirDefaults)
{
    // Each case lists the fields that show where parsing stopped. Without a colon the badge comes
    // from the ID: the part after its dash ("12-345" gives "345", "-4711" gives "4711") or the
    // whole ID ("ABC").
    struct Case {
        QByteArray line;
        QString firstName, id, badge;
        QByteArray attendance;
        int warning;
        QString password;
    } cases[] = {
        // An empty first name stops at once; two commas in a row make the rest the first name.
        {"Doe, , 123", "zzz", " 0", " 0", kAllA.toLatin1(), 0, ""},
        {"Doe,,123", ",123", " 0", " 0", kAllA.toLatin1(), 0, ""},
        {"Doe, John, 12-345", "John", "12-345", "345", kAllA.toLatin1(), 0, ""},
        {"Doe, John, ABC", "John", "ABC", "ABC", kAllA.toLatin1(), 0, ""},
        {"Doe, John, -4711", "John", "-4711", "4711", kAllA.toLatin1(), 0, ""},
        {"Doe, John, 12-345:999", "John", "12-345", "999", kAllA.toLatin1(), 0, ""},
        // 371 attendance letters: the line stops there.
        {"Doe, Jane, 1, 1, 2, 1, 2, -1, 0, V, 1/1/2005, 1/2/2005, 1, 1/1/2006, " + QByteArray(371, 'S') + ", 9, pw, 1",
         "Jane", "1", "1", kAllA.toLatin1(), 0, ""},
        // A warning followed by a comma and nothing else is not stored.
        {fullLine("5,"), "Jane", "12-345", "77", QByteArray(372, 'S'), 0, ""},
        // The warning may be empty when more follows; a password needs something after it.
        {fullLine(", secret, 0"), "Jane", "12-345", "77", QByteArray(372, 'S'), 0, "secret"},
        {fullLine("4, secret,"), "Jane", "12-345", "77", QByteArray(372, 'S'), 4, ""},
        {fullLine("4, secret"), "Jane", "12-345", "77", QByteArray(372, 'S'), 4, "secret"},
    };
    // `one()` also checks that no case is a read error; only the stored fields differ.
    for (const Case& c : cases) {
        const EmployeeRecord r = one(c.line);
        EXPECT_EQ(r.FirstName, c.firstName) << c.line.constData();
        EXPECT_EQ(r.EmployeeID, c.id) << c.line.constData();
        EXPECT_EQ(r.BadgeNumber, c.badge) << c.line.constData();
        EXPECT_EQ(r.Attendance, c.attendance) << c.line.constData();
        EXPECT_EQ(r.CertificationWarning, c.warning) << c.line.constData();
        EXPECT_EQ(r.UserPassword, c.password) << c.line.constData();
    }
}

TEST_F(NamesFileTest, NumbersAndDatesFollowTheirFieldRules)
{
    // Leading numbers inside the line; a last field must be a whole number.
    EmployeeRecord r = one("Doe, J, 1, 2.5abc, x, 3.25, 4, 2.5, 3.5, S, 12-14-2005, 1/2/05, T");
    // Inside the line a field reads as its leading number, "2.5abc" giving 2.5, and a field with
    // no leading number, "x", gives 0.
    EXPECT_FLOAT_EQ(r.WristMin, 2.5f);
    EXPECT_FLOAT_EQ(r.WristMax, 0);
    EXPECT_FLOAT_EQ(r.FootMin, 3.25f);
    EXPECT_FLOAT_EQ(r.FootMax, 4);
    EXPECT_EQ(r.WristEnable, 2); // made an integer with halves to even
    EXPECT_EQ(r.FootEnable, 4);
    // Inside the line "12-14-2005" reads as month 12, day 14, and the two-digit year of "1/2/05"
    // reads as 2005.
    EXPECT_EQ(r.StatusStartDate, QDate(2005, 12, 14));
    EXPECT_EQ(r.StatusStopDate, QDate(2005, 1, 2));
    EXPECT_EQ(r.CertificationType, "T");

    // As the last field a number must be all number: "2.5abc" is rejected and the default -1
    // stays, and the same holds for the enable field with "x".
    EXPECT_EQ(one("Doe, J, 1, 2.5").WristMin, 2.5f);
    EXPECT_EQ(one("Doe, J, 1, 2.5abc").WristMin, -1);
    EXPECT_EQ(one("Doe, J, 1, 1, 1, 1, 1, 0").WristEnable, 0);
    EXPECT_EQ(one("Doe, J, 1, 1, 1, 1, 1, x").WristEnable, -1);
    // A date that is not a date stops the line; as the last field the locale's form decides.
    r = one("Doe, J, 1, 1, 1, 1, 1, 0, 0, S, 13//2005, 1/2/2005, 7");
    // "13//2005" is not a date, so parsing stops there and the start date, stop date and type keep
    // their defaults.
    EXPECT_EQ(r.StatusStartDate, kToday);
    EXPECT_EQ(r.StatusStopDate, kToday);
    EXPECT_EQ(r.CertificationType, "1");
    // As the last field, "3/4/2005" is accepted while "3-4-2005" is not.
    EXPECT_EQ(one("Doe, J, 1, 1, 1, 1, 1, 0, 0, S, 3/4/2005").StatusStartDate, QDate(2005, 3, 4));
    EXPECT_EQ(one("Doe, J, 1, 1, 1, 1, 1, 0, 0, S, 3-4-2005").StatusStartDate, kToday);
    // Update flag: any number other than 0.
    EXPECT_FALSE(one(fullLine("0, , 0")).UpdateFlag);
    // -1 is a number other than 0, so the flag is set; "yes" is no number, so it stays false.
    EXPECT_TRUE(one(fullLine("0, , -1")).UpdateFlag);
    EXPECT_FALSE(one(fullLine("0, , yes")).UpdateFlag);
}

TEST_F(NamesFileTest, LimitTextsReadAsTheirLeadingNumber)
{
    // Plain decimals take a shorter road than other number texts; both must give the same single value.
    for (const char* text : {"000.750", "-1", "+2.5", "1.", ".5", "-0", "0.1", "10.00", "0.30000000000000004",
                             "123456789012345", "1234567890123456", "99999.99999", "1e3", "2.5d1", "-.0001"}) {
        // Exact equality, not `EXPECT_FLOAT_EQ`: the reader's fast road for plain decimals and its
        // general road must give bit-for-bit the same float as `leadingNumber` cast to float.
        const float expected = static_cast<float>(numtext::leadingNumber(QString::fromLatin1(text)));
        EXPECT_EQ(one("Doe, J, 1, " + QByteArray(text)).WristMin, expected) << text;
    }
}

TEST_F(NamesFileTest, NumbersTooLargeForTheirFieldAreTheReadError)
{
    // Each line overflows one field: 99999 and -40000 lie outside the enable fields' range, and
    // 32767.5 rounds half to even to 32768. 40000 and 1e9 overflow the warning, and 1e39 overflows
    // the float wrist limit.
    const QByteArray lines[] = {
        "Doe, J, 1, 1, 1, 1, 1, 99999, 0",
        "Doe, J, 1, 1, 1, 1, 1, 0, -40000, S",
        "Doe, J, 1, 1, 1, 1, 1, 32767.5",
        fullLine("40000, pw, 0"),
        fullLine("1e9"),
        "Doe, J, 1, 1e39, 1",
    };
    for (const QByteArray& line : lines)
        EXPECT_EQ(parse(line).error, NamesReadError::NumberTooLarge) << line.constData();
    // The bounds themselves are accepted, so the enable fields hold 32767 down to -32768.
    EXPECT_EQ(one("Doe, J, 1, 1, 1, 1, 1, 32767, -32768").FootEnable, -32768);
}

TEST_F(NamesFileTest, CommentsBlankLinesAndLineEnds)
{
    // A blank line, a line with no comma or a leading comma before the first record is
    // `NoRecordBeforeFirst` with no records. After a record, the same lines are skipped. CR, LF
    // and CR LF each end a line, and trailing blank lines are allowed.
    const struct {
        QByteArray bytes;
        NamesReadError error;
        size_t records;
    } cases[] = {
        {fixture("RecordsPellwick.txt"), NamesReadError::None, 1},
        {fixture("RecordsCommentsAndBlankLines.txt"), NamesReadError::None, 2},
        {fixture("RecordsBlankLineBeforeFirst.txt"), NamesReadError::NoRecordBeforeFirst, 0},
        {"", NamesReadError::None, 0},
        {headers(), NamesReadError::None, 0},
        {"\xEF\xBB\xBF"
         "A, a\r\n",
         NamesReadError::None, 1},
        {"A, a\rB, b\nC, c\r\n\r\n", NamesReadError::None, 3},
        {"no comma here\r\nA, a", NamesReadError::NoRecordBeforeFirst, 0},
        {", leading comma\r\nA, a", NamesReadError::NoRecordBeforeFirst, 0},
        {"A, a\r\nno comma\r\n, x\r\nB, b", NamesReadError::None, 2},
        {"A, a\r\n\r\n\r\n", NamesReadError::None, 1},
    };
    // On failure, only the first 80 bytes are printed, to keep the huge inputs out of the log.
    for (const auto& c : cases) {
        const RecordsRead parsed = parse(c.bytes);
        EXPECT_EQ(parsed.error, c.error) << c.bytes.left(80).constData();
        EXPECT_EQ(parsed.records.size(), c.records) << c.bytes.left(80).constData();
    }
    // The fixture's second record carries letters outside ASCII, compared here as decoded text.
    const RecordsRead mixed = parse(fixture("RecordsCommentsAndBlankLines.txt"));
    ASSERT_EQ(mixed.records.size(), 2u);
    EXPECT_EQ(mixed.records[1].FullName, QString::fromUtf8("Müller, Jérôme"));
}

TEST_F(NamesFileTest, BadInputGivesTheMessageOrDefaultsAndNeverHangs)
{
    // Every byte value from 0 to 255 once, to be embedded in names.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    // Inputs of up to a megabyte of one character, runs of empty fields, embedded zero bytes, and
    // a full line cut off at 150 bytes.
    const QByteArray inputs[] = {
        "Doe, Jane, 12-34",
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "Doe,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "Doe, " + QByteArray(1 << 20, 'x') + ", 1",
        QByteArray(1 << 20, ',') + "x",
        "Doe" + binary + ", J\0hn, \x81\x8d\x8f\x90\x9d" + binary,
        QByteArray(300000, '\r'),
        "A, a" + QByteArray(500000, ' '),
        fullLine("0, , 0").left(150),
    };
    // Whatever comes out, each record keeps the invariants: attendance of 372 letters and a last
    // name that isn't empty.
    for (const QByteArray& bytes : inputs) {
        const RecordsRead parsed = parse(bytes);
        for (const EmployeeRecord& r : parsed.records) {
            EXPECT_EQ(r.Attendance.size(), 372);
            EXPECT_FALSE(r.LastName.isEmpty());
        }
    }
    // Every byte of a name survives a read and a write.
    dir.write("Names.txt", "Doe\x80\x81\xff, J\x9d\r\n");
    // A name with bytes above 0x7F is read into the table and then written back.
    ASSERT_TRUE(ReadNamesFile());
    ASSERT_TRUE(WriteNamesFile());
    // The bytes come back unchanged, followed by the field separator that opens the ID field.
    EXPECT_TRUE(dir.read("Names.txt").contains("\r\nDoe\x80\x81\xff, J\x9d, "));
}

// ---- writing ----------------------------------------------------------------------------------------------------

TEST_F(NamesFileTest, WritesThePellwickExampleByteForByte)
{
    // Record 0 is filled field by field to equal the one record in the fixture.
    EmployeeTable& table = program().table;
    EmployeeRecord& r = table[0];
    r.LastName = "Pellwick";
    r.FirstName = "Arlo";
    r.EmployeeID = "12-345";
    r.BadgeNumber = "345";
    r.WristMin = 0.75f;
    r.WristMax = 10;
    r.FootMin = 0.75f;
    r.FootMax = 50;
    r.WristEnable = -1;
    r.FootEnable = 0;
    r.LeaveStatus = "A";
    r.StatusStartDate = r.StatusStopDate = QDate(1997, 10, 14);
    r.CertificationType = "1";
    r.CertificationExpiration = QDate(2001, 10, 20);
    r.Attendance = QByteArray(372, 'A');
    // Only the first `NameCount` records are written.
    table.NameCount = 1;
    ASSERT_TRUE(WriteNamesFile());
    // Byte comparison: headers, padding, number forms, dates and line ends must all match the
    // fixture.
    EXPECT_EQ(dir.read("Names.txt"), fixture("RecordsPellwick.txt"));
    // A successful write shows no message.
    EXPECT_TRUE(shown.shown.empty());
    // Read back, it writes the same bytes again.
    ASSERT_TRUE(ReadNamesFile());
    // Reading and writing again must reproduce the same bytes, so the format round-trips.
    ASSERT_TRUE(WriteNamesFile());
    EXPECT_EQ(dir.read("Names.txt"), fixture("RecordsPellwick.txt"));
}

TEST_F(NamesFileTest, IdAndBadgeFormsAndPadding)
{
    // "Doe, Jo, " padded with blanks to 21 characters. After it, the ID, its badge part and the
    // blanks that follow fill 22 characters before the wrist minimum, e.g. "12-345, " (8) plus 14
    // blanks.
    const QString pad21 = QStringLiteral("Doe, Jo, ") + QString(12, u' ');
    struct Case {
        QString last, id, badge, start;
    } cases[] = {
        {"Doe", "12-345", "345", pad21 + "12-345, " + QString(14, u' ') + "-1.000, "},
        {"Doe", "12-345", "999", pad21 + "12-345:999, " + QString(10, u' ') + "-1.000, "},
        {"Doe", "ABC", "ABC", pad21 + "ABC, " + QString(17, u' ') + "-1.000, "},
        {"Doe", "ABC", "77", pad21 + "ABC:77, " + QString(14, u' ') + "-1.000, "},
        // Long texts are never cut.
        {"Featherstonehaugh-Fiennes", "1234567890-1234567890", "1234567890",
         "Featherstonehaugh-Fiennes, Jo, 1234567890-1234567890, -1.000, "},
    };
    // The badge is written after a colon only where it differs from what the reader derives from
    // the ID: "345" from "12-345" is left out, while 999 is written.
    for (const Case& c : cases) {
        EmployeeRecord r;
        r.LastName = c.last;
        r.FirstName = "Jo";
        r.EmployeeID = c.id;
        r.BadgeNumber = c.badge;
        const QString line = FormatNameRecord(r);
        EXPECT_TRUE(line.startsWith(c.start)) << line.toStdString();
        // What is written reads back as it was.
        const EmployeeRecord back = one(line.toLatin1());
        EXPECT_EQ(back.EmployeeID, c.id);
        EXPECT_EQ(back.BadgeNumber, c.badge);
    }
}

TEST_F(NamesFileTest, LimitForms)
{
    // Minimums take three decimals and maximums two, both padded to three integer digits. Rounding
    // can carry, as 0.075 gives "000.08" and 5.996 gives "006.00". 999.999 becomes "1000.00", zero
    // is written unpadded, and -1 and -0.5 both give "-1.000".
    const struct {
        float x;
        const char* min;
        const char* max;
    } cases[] = {
        {0.75f, "000.750", "000.75"},  {0.075f, "000.075", "000.08"},    {12.3456f, "012.346", "012.35"},
        {10, "010.000", "010.00"},     {5.996f, "005.996", "006.00"},    {0.2f, "000.200", "000.20"},
        {5.675f, "005.675", "005.68"}, {999.999f, "999.999", "1000.00"}, {0, "0.000", "0.00"},
        {-1, "-1.000", "-1.00"},       {-0.5f, "-1.000", "-1.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMinLimit(c.x), c.min) << c.x;
        EXPECT_EQ(FormatMaxLimit(c.x), c.max) << c.x;
    }
    // Written and read back: 0.075, 10, 6, 0 and -1.
    const EmployeeRecord r = one("Doe, J, 1, 000.075, 010.00, 0.000, 006.00, -1, 0, S, 1/1/2005, 1/1/2005, 1");
    // Reading the written forms gives back 0.075, 10, 0 and 6.
    EXPECT_FLOAT_EQ(r.WristMin, 0.075f);
    EXPECT_FLOAT_EQ(r.WristMax, 10);
    EXPECT_FLOAT_EQ(r.FootMin, 0);
    EXPECT_FLOAT_EQ(r.FootMax, 6);
    // "-1.00" as the last field reads as -1.
    EXPECT_EQ(one("Doe, J, 1, -1.00").WristMin, -1);
}

TEST_F(NamesFileTest, WrittenFieldsStayReadable)
{
    EmployeeRecord r;
    r.LastName = "Doe";
    r.FirstName = "J";
    r.EmployeeID = "5";
    r.BadgeNumber = "5";
    r.WristEnable = 1;
    r.LeaveStatus = "S";
    r.CertificationType = "1";
    r.Attendance = "SV"; // a short string from an editor is filled up
    r.CertificationWarning = 12;
    r.UserPassword = "pw";
    r.UpdateFlag = true;
    const QString line = FormatNameRecord(r);
    // Unset dates are written as 12/30/1899, enable values are written two wide (" 1", " 0"), and
    // the two-letter attendance is filled with 'A' up to 372.
    EXPECT_TRUE(
        line.contains(",  1,  0, S, 12/30/1899, 12/30/1899, 1, 12/30/1899, SV" + QString(370, u'A') + ", 12, pw, 1"))
        << line.toStdString();
    // The written line reads back with the values set above, including the 1899 date.
    const EmployeeRecord back = one(line.toLatin1());
    EXPECT_EQ(back.WristEnable, 1);
    EXPECT_EQ(back.StatusStartDate, QDate(1899, 12, 30));
    EXPECT_EQ(back.CertificationWarning, 12);
    EXPECT_EQ(back.UserPassword, "pw");
    EXPECT_TRUE(back.UpdateFlag);
}

TEST_F(NamesFileTest, WriteFailureLeavesFileAndListAndSaysSo)
{
    writeNames(headers() + "A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    // The table is emptied after the read, while the list keeps the one row it was built with.
    program().table.NameCount = 0;
    // A folder that does not exist, so opening the file for writing fails.
    program().settings.NamesPath = dir.file("missing-folder/Names.txt");
    // The failed write shows one message for 2 seconds and leaves the list's row untouched, since
    // the list still has 1 row although `NameCount` is 0.
    EXPECT_FALSE(WriteNamesFile());
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, "Error writing Names.txt");
    EXPECT_EQ(shown.shown[0].seconds, 2);
    EXPECT_EQ(NameListModel::instance().rowCount(), 1);
}

// ---- reading the file -------------------------------------------------------------------------------------------

TEST_F(NamesFileTest, ReadFillsTableAndListAndSelectsTheFirstEntry)
{
    // Counts the requests to select the first entry that a read sends to the list.
    QSignalSpy select(&NameListModel::instance(), &NameListModel::selectFirstEntryRequested);
    dir.write("names.TXT", fixture("RecordsCommentsAndBlankLines.txt")); // found whatever its case
    ASSERT_TRUE(ReadNamesFile());
    const EmployeeTable& table = program().table;
    // Two records read, and the current person is reset to the first.
    EXPECT_EQ(table.NameCount, 2);
    EXPECT_EQ(table.CurrentPerson, 0);
    EXPECT_EQ(select.count(), 1);
    NameListModel& list = NameListModel::instance();
    ASSERT_EQ(list.rowCount(), 2);
    // A list entry is a 1-based number, right-aligned, then ". " and the full name.
    EXPECT_EQ(list.data(list.index(0)).toString(), "     1. Pellwick, Arlo");
    // Index 99999 shows as 100000, and a number this wide still keeps one leading blank.
    EXPECT_EQ(NameListModel::entryText(99999), " 100000. ");
    EXPECT_TRUE(shown.shown.empty());
    // A successful read records the file's time.
    EXPECT_FALSE(program().NamesFileTime.isEmpty());

    // An empty file empties the list and selects nothing.
    dir.write("names.TXT", headers());
    // A file with only the headers reads as zero records: the list empties, no new selection
    // request is sent, and the current person stays 0.
    ASSERT_TRUE(ReadNamesFile());
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(program().table.CurrentPerson, 0);
}

TEST_F(NamesFileTest, SlotsAreMadeOnlyAsRecordsFillThemYetTheWholeCapacityIsReachable)
{
    // The capacity is room, not records: nothing is built before a read fills it.
    EXPECT_EQ(program().table.NameCapacity, kNameCapacity);
    EXPECT_TRUE(program().table.records.empty());
    writeNames(headers() + "A, a\r\nB, b\r\n");
    ASSERT_TRUE(ReadNamesFile());
    writeNames(headers() + "A, a\r\nB, b\r\nC, c\r\n");
    ASSERT_TRUE(ReadNamesFile());
    const EmployeeTable& table = program().table;
    EXPECT_EQ(table.records.size(), 3u);
    // After a read of 2 records and then a read of 3, the table holds 3 records and 2 spare slots.
    EXPECT_EQ(table.spare.size(), 2u) << "the scratch slots of a read are as many as its file's records";
    // A slot never written reads as an empty record, up to the last one, and can be written.
    EXPECT_TRUE(table[kNameCapacity].FullName.isEmpty());
    EXPECT_EQ(FormatNameRecord(kNameCapacity), FormatNameRecord(EmployeeRecord()));
    EXPECT_EQ(FormatNameRecord(kNameCapacity + 1), QString());
    // Writing to that last slot sticks, and earlier records such as index 2 are left as they were.
    program().table[kNameCapacity].LastName = "Last";
    EXPECT_EQ(table[kNameCapacity].LastName, "Last");
    EXPECT_EQ(table[2].FullName, "C, c");
}

TEST_F(NamesFileTest, OpenFailureIsShownOnceAndOnlyForAnEmptyTable)
{
    // With no file, the read fails and shows the path in a message for 5 seconds; the flag set to
    // -1 keeps the next failure from showing it again.
    EXPECT_FALSE(ReadNamesFile());
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, "Error opening " + dir.file("Names.txt") +
                                       ".  Either include the file, check the set directories window, or manually "
                                       "enter names in the Setup User information window.");
    EXPECT_EQ(shown.shown[0].seconds, 5);
    EXPECT_EQ(program().NamesOpenErrorShown, -1);
    EXPECT_FALSE(ReadNamesFile());
    EXPECT_EQ(shown.shown.size(), 1u);

    program().NamesOpenErrorShown = 0; // as a settings load leaves it
    writeNames("A, a\r\nB, b\r\n");
    ASSERT_TRUE(ReadNamesFile());
    // Once the table holds records, a missing file fails the read silently and leaves the table
    // and list as they were.
    QFile::remove(dir.file("Names.txt"));
    EXPECT_FALSE(ReadNamesFile());
    EXPECT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(program().table.NameCount, 2);
    EXPECT_EQ(NameListModel::instance().rowCount(), 2);
}

TEST_F(NamesFileTest, ReadErrorChangesNothing)
{
    writeNames("A, a, 1\r\nB, b, 2\r\n");
    ASSERT_TRUE(ReadNamesFile());
    program().table.CurrentPerson = 1;
    const FileStamp before = program().NamesFileStamp;
    // The second line's enable value 99999 overflows, so the whole read is rejected even though
    // the first line is fine.
    writeNames("X, x, 9\r\nY, y, 1, 1, 1, 1, 1, 99999\r\n");
    EXPECT_FALSE(ReadNamesFile());
    ASSERT_EQ(shown.shown.size(), 1u);
    // The read-error message stays up for 4 seconds.
    EXPECT_EQ(shown.shown[0].text, kReadError);
    EXPECT_EQ(shown.shown[0].seconds, 4);
    const EmployeeTable& table = program().table;
    // Table contents, current person, file stamp and list all remain from the last good read, so a
    // read takes effect all or not at all.
    EXPECT_EQ(table.NameCount, 2);
    EXPECT_EQ(table[0].FullName, "A, a");
    EXPECT_EQ(table[1].BadgeNumber, "2");
    EXPECT_EQ(table.CurrentPerson, 1);
    EXPECT_EQ(program().NamesFileStamp, before);
    EXPECT_EQ(NameListModel::instance().rowCount(), 2);
}

// The records file is streamed through the file layer: a read that fails part-way is the read error, and the table
// read before stays whole, whether it fails at once or after some records were read.
TEST_F(NamesFileTest, AFailedReadOfTheFileChangesNothing)
{
    writeNames("A, a, 1\r\nB, b, 2\r\n");
    ASSERT_TRUE(ReadNamesFile());
    const FileStamp before = program().NamesFileStamp;
    writeNames("X, x, 9\r\nY, y, 8\r\nZ, z, 7\r\n");
    // Room 0 fails at the first read; 12 lets the first line, 9 bytes, and part of the next
    // through before failing.
    for (const qint64 room : {qint64(0), qint64(12)}) {
        SCOPED_TRACE(room);
        shown.shown.clear();
        // Declared inside the loop, so its faults end with each pass and the read after the loop
        // sees the real, whole file.
        FaultyFileSystem fs;
        fs.readRoom = room;
        EXPECT_FALSE(ReadNamesFile());
        // Confirms the file layer was really used, so the failure came from the injected fault.
        EXPECT_GE(fs.reads, 1);
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].text, kReadError);
        const EmployeeTable& table = program().table;
        ASSERT_EQ(table.NameCount, 2);
        EXPECT_EQ(table[0].FullName, "A, a");
        EXPECT_EQ(table[1].FullName, "B, b");
        EXPECT_EQ(program().NamesFileStamp, before);
        EXPECT_EQ(NameListModel::instance().rowCount(), 2);
    }
    // With the fault gone the new file reads normally, proving the file itself was good.
    ASSERT_TRUE(ReadNamesFile());
    EXPECT_EQ(program().table.NameCount, 3);
}

TEST_F(NamesFileTest, ReReadKeepsUnchangedTextsAndTakesEveryChange)
{
    const QByteArray attendance(372, 'S');
    writeNames("Doe, Jane, 12-345:77, 1, 2, 3, 4, -1, 0, V, 1/2/2005, 1/3/2005, 2, 1/4/2005, " + attendance +
               ", 0, pw, 0\r\nRoe, Rick, 9-8\r\nPoe, Al, 5\r\n");
    ASSERT_TRUE(ReadNamesFile());
    const EmployeeRecord doe = program().table[0];
    const EmployeeRecord roe = program().table[1];
    // Same last names at the same places, but a new first name, ID, badge, letters and password.
    writeNames("Doe, Jane, 12-345:77, 1, 2, 3, 4, -1, 0, V, 1/2/2005, 1/3/2005, 2, 1/4/2005, " + attendance +
               ", 0, pw, 0\r\nRoe, Ron, 9-7, 1, 2, 3, 4, -1, 0, V, 1/2/2005, 1/3/2005, 2, 1/4/2005, " +
               QByteArray(372, 'V') + ", 0, new, 0\r\nPoe,\r\n");
    ASSERT_TRUE(ReadNamesFile());
    const EmployeeTable& table = program().table;
    ASSERT_EQ(table.NameCount, 3);
    // An unchanged record's texts share data with those of the earlier read, so a re-read reuses
    // them instead of building new copies.
    EXPECT_TRUE(table[0].FullName.isSharedWith(doe.FullName));
    EXPECT_TRUE(table[0].Attendance.isSharedWith(doe.Attendance));
    EXPECT_EQ(table[0].BadgeNumber, "77");
    EXPECT_EQ(table[1].FullName, "Roe, Ron");
    EXPECT_EQ(table[1].EmployeeID, "9-7");
    // The new ID "9-7" has no colon, so the badge becomes "7", the part after the dash.
    EXPECT_EQ(table[1].BadgeNumber, "7");
    EXPECT_EQ(table[1].Attendance, QByteArray(372, 'V'));
    EXPECT_EQ(table[1].UserPassword, "new");
    // The copy taken before the re-read keeps its old texts; reusing data must not change copies
    // already held.
    EXPECT_EQ(roe.FullName, "Roe, Rick"); // a copy taken before keeps its texts
    // "Poe," has an empty first name, so parsing stops: the first name becomes "zzz" and the ID
    // and badge take index 2.
    EXPECT_EQ(table[2].FullName, "Poe, zzz");
    EXPECT_EQ(table[2].EmployeeID, " 2");
    EXPECT_EQ(table[2].BadgeNumber, " 2");
}

TEST_F(NamesFileTest, EachRecordKeepsItsOwnValuesWhereTheRecordBeforeOrAnEarlierReadOfItsSlotDiffers)
{
    // Rows that repeat the row before and rows that differ from it, then short lines read into the slots that
    // held the full rows two reads before: every record has its own values or the defaults.
    const auto line = [](const char* last, const char* min, const char* status, const char* type, char day,
                         const char* password) {
        // Builds one full line in which only the last name, wrist minimum, status, type,
        // attendance letter and password vary.
        return QByteArray(last) + ", F, 1-2, " + min + ", 20, .5, 50, 0, -1, " + status + ", 1/2/2005, 1/3/2005, " +
               type + ", 1/4/2005, " + QByteArray(372, day) + ", 3, " + password + ", 1\r\n";
    };
    // B repeats A, C differs from B in every varying field, and D repeats A again.
    const QByteArray full = line("A", "1.5", "V", "2", 'S', "pw") + line("B", "1.5", "V", "2", 'S', "pw") +
                            line("C", "2.5", "S", "3", 'V', "other") + line("D", "1.5", "V", "2", 'S', "pw");
    writeNames(full);
    ASSERT_TRUE(ReadNamesFile());
    const EmployeeTable& table = program().table;
    const struct {
        float min;
        const char* status;
        const char* type;
        char day;
        const char* password;
    } expected[] = {{1.5f, "V", "2", 'S', "pw"},
                    {1.5f, "V", "2", 'S', "pw"},
                    {2.5f, "S", "3", 'V', "other"},
                    {1.5f, "V", "2", 'S', "pw"}};
    ASSERT_EQ(table.NameCount, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].WristMin, expected[i].min);
        EXPECT_EQ(table[i].LeaveStatus, expected[i].status);
        EXPECT_EQ(table[i].CertificationType, expected[i].type);
        EXPECT_EQ(table[i].Attendance, QByteArray(372, expected[i].day));
        EXPECT_EQ(table[i].UserPassword, expected[i].password);
        EXPECT_EQ(table[i].CertificationWarning, 3);
        EXPECT_TRUE(table[i].UpdateFlag);
    }

    // A fifth record, then short lines, so the short records are read into slots that held full
    // rows in the read before last.
    writeNames(full + "E, e\r\n");
    ASSERT_TRUE(ReadNamesFile());
    writeNames("A, a\r\nB,\r\nC, c, 7, 1.5\r\n");
    ASSERT_TRUE(ReadNamesFile());
    ASSERT_EQ(table.NameCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Only C's line gets as far as a wrist minimum; every other field of all three records
        // must be its default, not a value left in the slot.
        EXPECT_EQ(table[i].WristMin, i == 2 ? 1.5f : -1);
        EXPECT_EQ(table[i].WristEnable, -1);
        EXPECT_EQ(table[i].LeaveStatus, "E");
        EXPECT_EQ(table[i].CertificationType, "1");
        EXPECT_EQ(table[i].Attendance, kAllA.toLatin1());
        EXPECT_TRUE(table[i].UserPassword.isEmpty());
        EXPECT_EQ(table[i].CertificationWarning, 0);
        EXPECT_FALSE(table[i].UpdateFlag);
        EXPECT_EQ(table[i].StatusStartDate, kToday);
    }
    EXPECT_EQ(table[0].FullName, "A, a");
    // "B," has an empty first name, which reads as "zzz".
    EXPECT_EQ(table[1].FullName, "B, zzz");
    EXPECT_EQ(table[2].EmployeeID, "7");
}

TEST_F(NamesFileTest, FieldsReadTheSameWhereverTheirCommasFallInTheLine)
{
    // Blanks after the last name move every later comma across the line, over any boundary a search may use.
    const EmployeeRecord plain = one(fullLine("3, wisp, 1"));
    const QString expected = FormatNameRecord(plain);
    // From 0 to 140 blanks after "Doe", shifting every comma; `sliced(3)` drops the "Doe" that
    // `fullLine` starts with.
    for (int pad = 0; pad <= 140; ++pad) {
        SCOPED_TRACE(pad);
        const EmployeeRecord r = one("Doe" + QByteArray(pad, ' ') + fullLine("3, wisp, 1").sliced(3));
        // Each padded line must format exactly like the unpadded one, and the blanks are trimmed
        // from the last name.
        EXPECT_EQ(FormatNameRecord(r), expected);
        EXPECT_EQ(r.FullName, "Doe, Jane");
        EXPECT_EQ(r.BadgeNumber, "77");
        EXPECT_EQ(r.UserPassword, "wisp");
        EXPECT_TRUE(r.UpdateFlag);
    }
}

TEST_F(NamesFileTest, ReReadsBackAndForthBetweenVersionsGiveWhatAFirstReadGives)
{
    // Each read lands in slots that hold the version before last: records that read as those slots' texts, records
    // that differ from both earlier versions, and fields left out.
    const auto line = [](const QByteArray& last, const QByteArray& first, const QByteArray& id, char day,
                         const QByteArray& password) {
        // One full line in which the last and first name, ID, attendance letter and password vary.
        return last + ", " + first + ", " + id +
               ", 1.5, 20, .5, 50, -1, 0, V, 10/14/1997, 10/20/1997, 2, 10/20/2001, " + QByteArray(372, day) + ", 0, " +
               password + ", 1\r\n";
    };
    // Version a; b changes names, IDs and passwords, gives one line a password of "," and one line
    // no first name; c adds a fifth record.
    const QByteArray a = line("Able", "Ann", "1-10:5", 'S', "pw") + line("Baker", "Bo", "2-20", 'V', "pw") +
                         line("Cole", "Cy", "30", 'A', "x") + "Dunn, Di\r\n";
    const QByteArray b = line("Able", "Anne", "1-11:5", 'V', "pw2") + line("Bakers", "Bo", "2-2", 'S', ",") +
                         "Cole\r\n" + line("Dunn", "Di", "40:4", 'S', "pw");
    const QByteArray c = line("Abel", "Ann", "1-10", 'S', "") + line("Baker", "Bob", "2-20:77", 'A', "pw") +
                         line("Cole", "Cy", "30", 'A', "x") + line("Dunn", "Dee", "4", 'V', "y") + "Eve, E\r\n";
    // An order that goes back and forth, so each read lands in slots holding the version before
    // last, including repeats of the same version.
    const QByteArray versions[] = {a, b, a, b, c, a, c, b, b, a};
    const EmployeeTable& table = program().table;
    for (size_t v = 0; v < std::size(versions); ++v) {
        SCOPED_TRACE(v);
        writeNames(versions[v]);
        ASSERT_TRUE(ReadNamesFile());
        // A fresh parse of the same bytes is the reference the re-read must equal.
        const RecordsRead fresh = parse(versions[v]);
        ASSERT_EQ(table.NameCount, qint32(fresh.records.size()));
        for (qint32 i = 0; i < table.NameCount; ++i) {
            SCOPED_TRACE(i);
            const EmployeeRecord& want = fresh.records[size_t(i)];
            EXPECT_EQ(FormatNameRecord(table[i]), FormatNameRecord(want));
            EXPECT_EQ(table[i].FullName, want.FullName);
            EXPECT_EQ(table[i].BadgeNumber, want.BadgeNumber);
            // Compares null-ness as well, telling a password left out apart from an empty one.
            EXPECT_EQ(table[i].UserPassword.isNull(), want.UserPassword.isNull());
        }
    }
}

TEST_F(NamesFileTest, FailedReadOfAnEmptyTableEmptiesTheList)
{
    writeNames("A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    program().table.NameCount = 0; // a settings load leaves the table empty and the list as it was
    writeNames("\r\nA, a\r\n");
    // The leading blank line is a read error; with an empty table, the list is emptied as well.
    EXPECT_FALSE(ReadNamesFile());
    EXPECT_EQ(NameListModel::instance().rowCount(), 0);
}

TEST_F(NamesFileTest, TableHoldsExactly100001Records)
{
    QByteArray bytes = headers();
    bytes.reserve(2000000);
    // 100001 short records, one past the index 100000 the table's last slot takes.
    for (int i = 0; i < 100001; ++i)
        bytes += "L" + QByteArray::number(i) + ", F\r\n";
    // A default table with no capacity set; the read must size it itself.
    program().table = EmployeeTable(); // not yet sized: the read sizes it
    writeNames(bytes);
    ASSERT_TRUE(ReadNamesFile());
    EXPECT_EQ(program().table.NameCount, 100001);
    // The last record sits at index 100000 and gets the default ID " 100000".
    EXPECT_EQ(program().table[100000].EmployeeID, " 100000");
    EXPECT_EQ(NameListModel::instance().rowCount(), 100001);

    // One record more is a read error, and the 100001 already held stay.
    writeNames(bytes + "One, More\r\n");
    EXPECT_FALSE(ReadNamesFile());
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, kReadError);
    EXPECT_EQ(program().table.NameCount, 100001);
}

TEST_F(NamesFileTest, RetriesWaitForRealWithEventsRunning)
{
    // Retry waits run at full length instead of scaled down.
    setRetryWaitScale(1.0);
    // The file appears 250 ms after the read starts. This only happens if the read's retry waits
    // let the event loop run, so the timer can fire.
    QTimer::singleShot(250, [this] { writeNames("Late, Comer\r\n"); });
    // The read succeeds after retrying, and no open-error message is shown.
    EXPECT_TRUE(ReadNamesFile());
    EXPECT_EQ(program().table[0].FullName, "Late, Comer");
    EXPECT_TRUE(shown.shown.empty());
}

// ---- the one-second reload ----------------------------------------------------------------------------------------

TEST_F(NamesFileTest, UnchangedFileCostsOneStatusCallAndNoRead)
{
    writeNames("A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    namesFileActivity() = {};
    // Two reloads of an unchanged file cost two status calls and no read.
    ReloadNamesFileIfChanged();
    ReloadNamesFileIfChanged();
    EXPECT_EQ(namesFileActivity().statCalls, 2);
    EXPECT_EQ(namesFileActivity().reads, 0);

    // A file that disappears is not read during reload, and nothing is shown.
    QFile::remove(dir.file("Names.txt"));
    ReloadNamesFileIfChanged();
    EXPECT_EQ(namesFileActivity().reads, 0);
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(NamesFileTest, ChangeByAnotherWriterWithinTheSameSecondIsSeen)
{
    writeNames("A, a\r\n");
    // Fixes the nanoseconds at 100 before the first read, so later changes can stay within the
    // same second.
    setTimeInSameSecond(statFile(dir.file("Names.txt")), 100);
    ASSERT_TRUE(ReadNamesFile());
    const FileStamp read = program().NamesFileStamp;

    // Same second, same size, other nanoseconds.
    writeNames("B, b\r\n");
    // "A, a\r\n" and "B, b\r\n" are both 6 bytes, so only the nanoseconds, 200 instead of 100,
    // tell the files apart.
    setTimeInSameSecond(read, 200);
    ReloadNamesFileIfChanged();
    EXPECT_EQ(program().table[0].FullName, "B, b");

    // Same second and nanoseconds, other size.
    writeNames("CC, c\r\n");
    // Same second and nanoseconds but 7 bytes instead of 6; the size alone must trigger the
    // reload.
    setTimeInSameSecond(read, 200);
    ReloadNamesFileIfChanged();
    EXPECT_EQ(program().table[0].FullName, "CC, c");
}

TEST_F(NamesFileTest, OwnWriteIsNotReadBackButALaterChangeIs)
{
    writeNames("A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    program().table[0].FirstName = "changed here";
    // The program's own write updates the stored stamp to the file's, so the next reload finds
    // nothing new.
    ASSERT_TRUE(WriteNamesFile());
    namesFileActivity() = {};
    ReloadNamesFileIfChanged();
    EXPECT_EQ(namesFileActivity().reads, 0);
    EXPECT_EQ(program().NamesFileStamp, statFile(dir.file("Names.txt")));

    const FileStamp own = program().NamesFileStamp;
    writeNames(headers() + "Z, z\r\n");
    // A nanosecond value that surely differs from the own write's: 6 if it ends in 5, otherwise 5.
    setTimeInSameSecond(own, own.mtimeNs % 1000000000 == 5 ? 6 : 5);
    ReloadNamesFileIfChanged();
    EXPECT_EQ(namesFileActivity().reads, 1);
    EXPECT_EQ(program().table[0].FullName, "Z, z");
}

TEST_F(NamesFileTest, ReloadWaitsWhileARecordsOperationIsUnderWay)
{
    writeNames("A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    writeNames("B, b, 1\r\n");
    {
        // While this guard exists, a reload leaves the table as it is.
        RecordsBusy busy;
        ReloadNamesFileIfChanged();
        EXPECT_EQ(program().table[0].FullName, "A, a");
    }
    // The guard ends with its scope, and the next reload then takes the change.
    EXPECT_FALSE(recordsBusy());
    ReloadNamesFileIfChanged();
    EXPECT_EQ(program().table[0].FullName, "B, b");
}

TEST_F(NamesFileTest, ReloadShowsAReadErrorOncePerVersionOfTheFile)
{
    writeNames("A, a\r\n");
    ASSERT_TRUE(ReadNamesFile());
    writeNames("\r\nB, b\r\n");
    // Three ticks on the same bad version: one message and one read of it, so a bad version is not
    // read and reported again on each tick.
    for (int tick = 0; tick < 3; ++tick)
        ReloadNamesFileIfChanged();
    EXPECT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(namesFileActivity().reads, 2); // the first read and one of the bad version

    // A new bad version of another size is read again and reported again.
    writeNames("\r\nB, b, 2\r\n");
    ReloadNamesFileIfChanged();
    ReloadNamesFileIfChanged();
    EXPECT_EQ(shown.shown.size(), 2u);

    // A good version loads without a message.
    writeNames("C, c\r\n");
    ReloadNamesFileIfChanged();
    EXPECT_EQ(program().table[0].FullName, "C, c");
    EXPECT_EQ(shown.shown.size(), 2u);
}

TEST_F(NamesFileTest, LineEndsOfOneKindOnlyReadInLinearTime)
{
    // One record and many empty lines: each kind of line end alone must cost what the other costs.
    const auto seconds = [this](char end) {
        // One record followed by 200000 copies of a single line-end character; each kind alone
        // must cost about the same.
        const QByteArray bytes = "A, a" + QByteArray(200000, end);
        double best = 1e9;
        // The best of three runs, to cut noise from the timing.
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            EXPECT_EQ(parse(bytes).records.size(), 1u);
            best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        }
        return best;
    };
    const double lfOnly = seconds('\n');
    const double crOnly = seconds('\r');
    // CR alone may take at most ten times LF alone plus 50 ms, which catches a cost that grows
    // faster than the input.
    EXPECT_LT(crOnly, 10 * lfOnly + 0.05) << "CR alone " << crOnly << " s, LF alone " << lfOnly << " s";
}

// ---- a share that lets Names.txt be written but refuses new files -----------------------------------------------

class NamesFileInPlace : public NamesFileTest {
protected:
    // The records are read before the faults are armed, so the first read is unaffected. Record 1
    // is then changed, so the next write differs from `old`.
    void SetUp() override
    {
        NamesFileTest::SetUp();
        QDir().mkpath(dir.file("share"));
        QDir().mkpath(dir.file("program"));
        program().settings.NamesPath = dir.file("share/Names.txt");
        program().settings.ProgramDir = dir.file("program/");
        dir.write("share/Names.txt", old);
        ASSERT_TRUE(ReadNamesFile());
        ASSERT_EQ(program().table.NameCount, 2);
        program().table[1].FirstName = "changed";
        fs.refuseNewFilesIn = {dir.file("share/")};
        // The canonical path requires the file to exist, which the write above ensures.
        fs.limitedFile = QFileInfo(dir.file("share/Names.txt")).canonicalFilePath();
    }
    void TearDown() override
    {
        // The program directory is cleared before the base teardown, so no later test sees this
        // one's folder.
        program().settings.ProgramDir.clear();
        NamesFileTest::TearDown();
    }

    // The file as written before each test: headers and two records.
    const QByteArray old = headers() + "A, a\r\nB, b\r\n";
    // Lives as long as the fixture, so its faults hold for the whole test.
    FaultyFileSystem fs;
};

TEST_F(NamesFileInPlace, FullDiskLeavesTheOldRecords)
{
    // Limits `Names.txt` to 10 bytes past its old size, which the rewritten file exceeds.
    fs.limitedSize = old.size() + 10;
    EXPECT_FALSE(WriteNamesFile());
    // The failed write leaves the old bytes in place and shows the write-error message.
    EXPECT_EQ(dir.read("share/Names.txt"), old);
    EXPECT_EQ(shown.shown.back().text, "Error writing Names.txt");
    fs.limitedFile.clear();
    // With the limit gone, the same write succeeds and carries the changed name.
    EXPECT_TRUE(WriteNamesFile());
    EXPECT_TRUE(dir.read("share/Names.txt").contains("B, changed"));
    // No copy is left behind in the program directory after the write.
    EXPECT_TRUE(QDir(dir.file("program")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(NamesFileInPlace, WriteCutByAKillIsPutBackAtTheNextRead)
{
    fs.limitedSize = headers().size() + 10; // the program dies with the first record half in place
    fs.deadWhenLimitReached = true;
    // The return value is ignored; the simulated kill is what matters.
    WriteNamesFile();
    // The kill left the file partly rewritten.
    ASSERT_NE(dir.read("share/Names.txt"), old);
    // The next start.
    fs.dead = false;
    fs.limitedFile.clear();
    shown.shown.clear();
    // The read puts the kept copy back, reads its two records with the old first name "b", and
    // reports the cut file once.
    ASSERT_TRUE(ReadNamesFile());
    EXPECT_EQ(dir.read("share/Names.txt"), old);
    EXPECT_EQ(program().table.NameCount, 2);
    EXPECT_EQ(program().table[1].FirstName, "b");
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_TRUE(shown.shown[0].text.startsWith("Names.txt was left cut short")) << shown.shown[0].text.toStdString();
    // The kept copy is removed once it has been put back.
    EXPECT_TRUE(QDir(dir.file("program")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// After the kill, another station rewrites the shared file before this one starts again: what it wrote stands.
TEST_F(NamesFileInPlace, KeptCopyIsPutBackOnlyOverTheFileTheCutWriteLeft)
{
    const QByteArray others = headers() + "A, a\r\nB, b\r\nC, other station\r\n";
    struct Case {
        const char* name;
        QByteArray found; // what the shared file holds at the next start; empty: what the kill left
        bool byRename;
        QByteArray expected;
        qint32 records;
    } cases[] = {
        {"left as the kill cut it", {}, false, old, 2},
        {"another station wrote it whole, by rename", others, true, others, 3},
        {"another station wrote it whole, in place", others, false, others, 3},
        {"another station changed a record, same length as before", headers() + "A, x\r\nB, b\r\n", false,
         headers() + "A, x\r\nB, b\r\n", 2},
        {"a power cut left it shorter than both", headers().first(20), false, old, 2},
    };
    // Each case repeats the killed write from the same starting file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("share/Names.txt", old);
        ASSERT_TRUE(ReadNamesFile());
        program().table[1].FirstName = "changed";
        fs.limitedFile = QFileInfo(dir.file("share/Names.txt")).canonicalFilePath();
        fs.limitedSize = headers().size() + 10;
        fs.deadWhenLimitReached = true;
        WriteNamesFile();
        // After the kill, a kept copy is left in the program directory.
        ASSERT_FALSE(QDir(dir.file("program")).isEmpty());
        fs.dead = false;
        fs.limitedFile.clear();
        // A rename replaces the file with a new one, while the other branch rewrites it in place.
        if (c.byRename) {
            dir.write("share/Names.txt.other", c.found);
            ASSERT_TRUE(QFile::remove(dir.file("share/Names.txt")));
            ASSERT_TRUE(QFile::rename(dir.file("share/Names.txt.other"), dir.file("share/Names.txt")));
        } else if (!c.found.isEmpty()) {
            dir.write("share/Names.txt", c.found);
        }
        // This station's next start.
        program().table.NameCount = 0;
        shown.shown.clear();
        ASSERT_TRUE(ReadNamesFile());
        // Only the file as the kill left it, or one shorter than it, is replaced by the kept copy.
        // A whole rewrite, by rename or in place, even one as long as the old file, stands.
        EXPECT_EQ(dir.read("share/Names.txt"), c.expected);
        EXPECT_EQ(program().table.NameCount, c.records);
        // A message appears only when the kept copy is put back; in every case the kept copy is
        // gone afterwards.
        EXPECT_EQ(shown.shown.size(), c.expected == old ? 1u : 0u);
        EXPECT_TRUE(QDir(dir.file("program")).isEmpty());
    }
}

TEST_F(NamesFileTest, StartUpRemovesLeftoversOfInterruptedRewritesAndAppendsTheSpool)
{
    Settings& s = program().settings;
    // Points the settings, log and names paths into the scratch directory so recovery looks there.
    s.ProgramDir = dir.path();
    s.SettingsPath = dir.file("KESTROVA.INI");
    s.LogPath = dir.file("LOG.TXT");
    QDir().mkpath(dir.file("names"));
    s.NamesPath = dir.file("names/Names.txt");
    // Leftovers are named "." plus a base name plus ".esdlog-" plus six characters. Only those
    // whose base name is the settings, log or names file in its own folder count; "report.txt" and
    // "other.TXT" do not.
    for (const char* name :
         {"KESTROVA.INI", ".KESTROVA.INI.esdlog-q1W2e3", ".LOG.TXT.esdlog-Abc123", ".report.txt.esdlog-Abc123",
          "names/.Names.txt.esdlog-Zx9Yw8", "names/.other.TXT.esdlog-Zx9Yw8"})
        dir.write(name, "x");
    // A person's copies, named like the temporaries of other programs: never taken for the program's own.
    for (const char* name : {"KESTROVA.INI.orig01", "LOG.TXT.200612", "Namebak1.txt.2006ab", "names/NAMES.TXT.backup"})
        dir.write(name, "x");
    // A spool holding one line waiting to be appended to the log.
    dir.write(kLogSpoolFileName, crlf({"waiting line"}));
    RecoverFilesAtStartUp();
    // Cleared so the program directory does not leak into later tests.
    s.ProgramDir.clear();
    const auto files = QDir::Files | QDir::Hidden;
    // The program's own leftovers are gone, and LOG.TXT now exists with the spooled line. The
    // spool file remains, emptied.
    EXPECT_EQ(QDir(dir.path()).entryList(files, QDir::Name),
              (QStringList{".report.txt.esdlog-Abc123", "KESTROVA.INI", "KESTROVA.INI.orig01", "LOG.TXT",
                           "LOG.TXT.200612", "LOGSPOOL.TXT", "Namebak1.txt.2006ab"}));
    // In the names folder, only the leftover of the names file itself is removed.
    EXPECT_EQ(QDir(dir.file("names")).entryList(files, QDir::Name),
              (QStringList{".other.TXT.esdlog-Zx9Yw8", "NAMES.TXT.backup"}));
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"waiting line"}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
}

} // namespace
