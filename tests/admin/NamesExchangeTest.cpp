/*
 * Tests the exchange of employee records between the server names file and the copies kept in
 * station folders listed in NetList.txt. They cover reading records field by field, removing
 * duplicate names and IDs, combining station changes into a sorted server file with rotating
 * backups, sending the server file back out, and the window that runs a combine. Each test works
 * in its own ScratchDir and collects shown messages through FakeMessages. Faults come from a
 * FaultyFileSystem held in an inner scope, so the file layer is normal again once that scope ends.
 * Expectations compare whole record lists or whole files, so record order, column padding and
 * message order are all checked.
 */
#include "admin/NamesExchange.h"
#include "admin/StationList.h"
#include "admin/ui/NamesExchangeForm.h"

#include "records/NamesFile.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <functional>

namespace {

/** Fields 4 to 18 of a record: `wristMin` tells one version of a record from another, `flag` is the update flag. */
QString tail(const char* wristMin, const char* flag)
{
    // The flag is appended last with nothing after it. Passing "" leaves the record ending in ",
    // ", and passing "7, extra" puts a field after the flag.
    return QString::fromLatin1(wristMin) +
           QStringLiteral(", 010.00, 000.750, 050.00, -1,  0, A, 10/14/1997, 10/14/1997, 1, 10/20/2001, AAA, 0, , ") +
           QString::fromLatin1(flag);
}

QStringList withHeader(const QStringList& records)
{
    // The two header lines come first, so the list reads like a complete names file. The files
    // built without it test the headerless case.
    return QStringList{QString::fromLatin1(kNamesHeaderLine1), QString::fromLatin1(kNamesHeaderLine2)} + records;
}

QStringList texts(const FakeMessages& fake)
{
    // Only the texts are kept, in the order shown, so message lists compare directly. Display
    // times are checked separately where they matter.
    QStringList out;
    for (const auto& m : fake.shown)
        out << m.text;
    return out;
}

qint64 mtimeNs(const QString& path)
{
    // Nanoseconds let tests check that a copy keeps the exact modification time, not just the same
    // second.
    return statFile(path).mtimeNs;
}

void setMtimeNs(const QString& path, qint64 ns)
{
    // Element 0 is the access time and element 1 the modification time, as utimensat expects.
    struct timespec times[2]{};
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes.
    times[0].tv_nsec = UTIME_OMIT;
    // The value is split into seconds and nanoseconds. For example, 1'700'000'000'123'456'789
    // becomes tv_sec 1'700'000'000 and tv_nsec 123'456'789.
    times[1].tv_sec = ns / 1000000000;
    times[1].tv_nsec = ns % 1000000000;
    // ASSERT_EQ in a void helper returns only from the helper on failure. The test goes on but is
    // marked failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Each test gets a fresh scratch folder and message collector. File names are relative to dir.
class NamesExchangeFiles : public ::testing::Test {
protected:
    void writeLines(const QString& name, const QStringList& lines)
    {
        // Parent folders are created first, so station files such as "st1/Names.txt" need no
        // separate mkdir.
        QDir().mkpath(QFileInfo(dir.file(name)).path());
        dir.write(name, crlf(lines));
    }
    // Lines are split back out of the written bytes, so expectations list lines without their line
    // ends.
    QStringList readLines(const QString& name) const { return splitTextLines(dir.read(name)); }
    void mkdir(const QString& name) { QDir().mkpath(dir.file(name)); }

    ScratchDir dir;
    FakeMessages shown;
};

} // namespace

// The files are read from their bytes: every field rule, whatever the bytes outside ASCII, the blanks and the flag.
TEST_F(NamesExchangeFiles, FileReadsFollowTheFieldRules)
{
    // The flag tail is kept as bytes so it can be joined to byte literals holding characters
    // outside ASCII.
    const QByteArray flagTail = tail("000.750", "1").toLatin1();
    // Each line tests one rule: missing or blank names and IDs, lines too short for the tail,
    // surrounding blanks, lines with no comma, blank and comment lines, and bytes above 0x7F.
    const QByteArray lines[] = {
        "Solo,",
        "  Solo , Ann ",
        "Solo, , 12, x",
        "Solo, Ann, , x",
        "Solo, Ann, 12",
        "Solo, Ann, 12:99,    " + flagTail,
        "Solo, Ann, 12,  " + tail("000.750", " -1 ").toLatin1(),
        "Solo, Ann, 12, " + tail("000.750", "7, extra").toLatin1(),
        "Solo, Ann, 12, " + tail("000.750", "yes").toLatin1(),
        "Solo, Ann, 12, " + tail("000.750", "").toLatin1(),
        "Solo, Ann, 12, a, b ",
        "Solo, Ann, 12,",
        ",Solo, Ann",
        "  , Ann",
        "NoComma",
        "",
        "   ",
        "  # Example:  Pellwick, Arlo, 1, x",
        "'old, record, 5, x",
        "\xA0#hidden, a, 1, x",                             // a no-break space before a comment sign
        "\x85#shown, a, 1, x",                              // an ellipsis is no blank
        "\tTab , \tAnn\t, 12\t, x",                         // tabs stay
        "M\x9Aller , J\xF6rg, 7\x80, r\x93st, " + flagTail, // bytes that decode outside Latin-1
        "Zed, Zoe, 900, \x81\x8D\x8F\x90\x9D",
    };
    // The file is built from raw bytes rather than from QStrings, so the non-ASCII bytes reach the
    // reader unchanged. Every line ends in CRLF.
    QByteArray file = QByteArray(kNamesHeaderLine1) + "\r\n" + kNamesHeaderLine2 + "\r\n";
    for (const QByteArray& line : lines)
        file += line + "\r\n";
    // These are the records the reader must produce for the lines with bytes outside ASCII,
    // written as the code points expected after decoding.
    const CombinedRecord ellipsis{QStringLiteral("\u2026#shown"), "a", "1", "x"};
    const CombinedRecord tabs{"\tTab", "\tAnn\t", "12\t", "x"};
    // The extra field before the tail makes the password field the 18th, so the flag stays as it is.
    const CombinedRecord mueller{QStringLiteral("M\u0161ller"), QStringLiteral("J\u00f6rg"), QStringLiteral("7\u20ac"),
                                 QStringLiteral("r\u201cst, ") + tail("000.750", "1")};
    const CombinedRecord zed{"Zed", "Zoe", "900", QStringLiteral("\u0081\u008d\u008f\u0090\u009d")};

    dir.write("Names.txt", file);
    NamesCombine server;
    // In this server read, a record missing its first name gets "zzz". A record missing a name or
    // ID takes its position in the table as its ID, so the first four records get " 0" to " 3". A
    // flag starting with 1 or 7 is written back as 0. A flag whose first character is not a digit,
    // or that is empty, stays as read. Comment, blank and comma-less lines leave no record.
    ASSERT_TRUE(ReadServerNamesFile(server));
    EXPECT_EQ(server.table.records(), (std::vector<CombinedRecord>{
                                          {"Solo", "zzz", " 0", ""},
                                          {"Solo", "Ann", " 1", ""},
                                          {"Solo", "zzz", " 2", ""},
                                          {"Solo", "Ann", " 3", ""},
                                          {"Solo", "Ann", "12", ""},
                                          {"Solo", "Ann", "12:99", tail("000.750", "0")},
                                          // The flag's first character is a blank: no digit to write back.
                                          {"Solo", "Ann", "12", tail("000.750", " -1 ")},
                                          {"Solo", "Ann", "12", tail("000.750", "0, extra")},
                                          {"Solo", "Ann", "12", tail("000.750", "yes")},
                                          {"Solo", "Ann", "12", tail("000.750", "")},
                                          {"Solo", "Ann", "12", "a, b "},
                                          {"Solo", "Ann", "12", ""},
                                          ellipsis,
                                          tabs,
                                          mueller,
                                          zed,
                                      }));

    // A station's lines need all three names, each followed by a comma. The first one makes the record that the
    // lines after it with a numeric flag other than 0 change; the rest match it unchanged or are new.
    mkdir("st");
    dir.write("st/Names.txt", file);
    NamesCombine station;
    MergeStationNamesFile(station, dir.file("st/Names.txt"));
    EXPECT_EQ(station.table.records(), (std::vector<CombinedRecord>{
                                           {"Solo", "Ann", "12", tail("000.750", "0, extra")},
                                           ellipsis,
                                           tabs,
                                           mueller,
                                           zed,
                                       }));
    // Neither read shows a message: lines that break the field rules are dropped without a word.
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(NamesExchangeFiles, DuplicatesGoWithMessagesFirstStays)
{
    NamesCombine combine;
    // The records are in this order so each later duplicate comes after the one that must stay,
    // including one whose surname differs from an earlier one only in case.
    for (const CombinedRecord& r : std::vector<CombinedRecord>{{"Smith", "John", "1", "a"},
                                                               {"Brown", "Bo", "2", "b"},
                                                               {"smith", "John", "3", "c"},
                                                               {"Brown", "Bo", "4", "d"},
                                                               {"Smith", "John", "5", "e"},
                                                               {"Smith", "John", "6", "f"},
                                                               {"Adams", "Amy", "1", "g"}})
        combine.table.append(r);
    // Names are compared with case: the lower-case "smith" record survives next to its capitalised
    // twin. Each later copy of a name is removed and shows its own message.
    RemoveDuplicateNames(combine);
    EXPECT_EQ(combine.table.records(), (std::vector<CombinedRecord>{{"Smith", "John", "1", "a"},
                                                                    {"Brown", "Bo", "2", "b"},
                                                                    {"smith", "John", "3", "c"},
                                                                    {"Adams", "Amy", "1", "g"}}));
    // Duplicate IDs are checked after the names. The last record shares ID 1 with the first, so
    // the last one goes, and the message names both the removed record and the kept one.
    RemoveDuplicateIDs(combine);
    EXPECT_EQ(combine.table.records(),
              (std::vector<CombinedRecord>{
                  {"Smith", "John", "1", "a"}, {"Brown", "Bo", "2", "b"}, {"smith", "John", "3", "c"}}));
    EXPECT_EQ(texts(shown), (QStringList{"Removing duplicate name Smith, John", "Removing duplicate name Smith, John",
                                         "Removing duplicate name Brown, Bo",
                                         "Removing the duplicate ID employee: Adams, Amy, 1\r\n and leaving \r\n"
                                         "Smith, John, 1"}));
    // Every duplicate message is shown for 2 seconds.
    for (const auto& m : shown.shown)
        EXPECT_EQ(m.seconds, 2);
}

TEST_F(NamesExchangeFiles, CombineMergesReachableStationsIntoSortedServerFile)
{
    // The server holds a flag-1 record, two records whose surnames differ only in case, and a
    // record with only a surname. Together they test sorting, case handling and ID numbering in
    // one run.
    const QStringList server = withHeader({
        "Quill, Bea,          200,                " + tail("000.750", "1"),
        "Pellwick, Arlo,      100,                " + tail("000.750", "0"),
        "Ruth, Cal,           300,                " + tail("000.750", "0"),
        "Smith, Dana,         401,                " + tail("000.750", "0"),
        "smith, Dana,         400,                " + tail("000.750", "0"),
        "Solo,",
    });
    writeLines("Names.txt", server);
    const QByteArray serverBytes = dir.read("Names.txt");
    // A time with nanoseconds lets the check on Namebak1.txt prove the backup keeps the server
    // file's exact time.
    setMtimeNs(dir.file("Names.txt"), 1'700'000'000'123'456'789);
    // An existing first backup shows that backups rotate rather than being overwritten.
    dir.write("Namebak1.txt", "previous backup\r\n");
    writeLines("stations/st1/Names.txt",
               withHeader({"Pellwick, Arlo, 101, " + tail("000.500", "1"), "Ruth, Cal, 300, " + tail("000.600", "0"),
                           "Newman, Nia, 200, " + tail("000.400", "1"), "Other, Oz, 300, " + tail("000.300", "0"),
                           "Zed, Zoe, 900, " + tail("000.200", "1"), "Broken, Line, 1"}));
    mkdir("empty");
    writeLines("nonames/other.txt", {"x"});
    // The backslashed entry is read as a path. The blank line is skipped without a message. The
    // last three entries are a missing folder, an empty folder, and a folder that has files but no
    // Names.txt.
    writeLines("NetList.txt", {"stations\\st1", "", "missing", "empty", "nonames"});

    EXPECT_TRUE(CombineStationNames());

    // Names are padded so the ID starts in column 22. For example, "Pellwick, Arlo," is 15
    // characters followed by 6 blanks. Every flag is written as 0. The sort ignores case, so
    // "smith" falls between "Smith" and "Solo". The surname-only record keeps its table position,
    // 5, as its ID.
    EXPECT_EQ(readLines("Names.txt"), withHeader({
                                          "Newman, Nia,         200, " + tail("000.400", "0"),
                                          "Pellwick, Arlo,      101, " + tail("000.500", "0"),
                                          "Ruth, Cal,           300, " + tail("000.750", "0"),
                                          "Smith, Dana,         401, " + tail("000.750", "0"),
                                          "smith, Dana,         400, " + tail("000.750", "0"),
                                          "Solo, zzz,            5, ",
                                          "Zed, Zoe,            900, " + tail("000.200", "0"),
                                      }));
    // Rotation moves the old Namebak1.txt to Namebak2.txt before the server file is copied to
    // Namebak1.txt.
    EXPECT_EQ(dir.read("Namebak2.txt"), "previous backup\r\n");
    EXPECT_EQ(dir.read("Namebak1.txt"), serverBytes);
    EXPECT_EQ(mtimeNs(dir.file("Namebak1.txt")), 1'700'000'000'123'456'789);
    // The missing and empty folders count as unreachable. The folder that has files but no
    // Names.txt is reachable, so its message is an open error instead.
    EXPECT_EQ(texts(shown), (QStringList{"missing can not be accessed for names.  Please check the network connections",
                                         "empty can not be accessed for names.  Please check the network connections",
                                         "Error opening test station file nonames/Names.txt"}));
}

TEST_F(NamesExchangeFiles, EachStationFileIsReadAloneAndItsLineCountShownLast)
{
    writeLines("Names.txt", withHeader({"Pellwick, Arlo, 100, " + tail("000.750", "0")}));
    // The second file is the shorter: nothing of the first may be read again behind it.
    writeLines("st1/Names.txt",
               withHeader({"Adams, Amy, 2, " + tail("000.500", "1"), "Brown, Bo, 3, " + tail("000.500", "1"),
                           "Zed, Zoe, 900, " + tail("000.100", "1")}));
    writeLines("st2/Names.txt", withHeader({"Zed, Zoe, 901, " + tail("000.200", "1")}));
    writeLines("NetList.txt", {"st1", "st2"});
    // Each value the combine passes to linesRead is recorded in order. An empty string marks where
    // a station file's count is cleared.
    QStringList counts;
    CombineProgress progress;
    progress.linesRead = [&counts](const QString& text) { counts << text; };

    ASSERT_TRUE(CombineStationNames(progress));

    // Zed, Zoe takes its ID and tail from st2, the station read last, over st1's version of the
    // same name.
    EXPECT_EQ(readLines("Names.txt"), withHeader({
                                          "Adams, Amy,          2, " + tail("000.500", "0"),
                                          "Brown, Bo,           3, " + tail("000.500", "0"),
                                          "Pellwick, Arlo,      100, " + tail("000.750", "0"),
                                          "Zed, Zoe,            901, " + tail("000.200", "0"),
                                      }));
    // Each station file clears the count and ends with its whole number of lines, header lines included.
    ASSERT_EQ(counts.count(QString()), 2) << counts.join('|').toStdString();
    // The last clear marks the start of st2. The entry before it is st1's final count: 5 lines, 2
    // header lines plus 3 records. The last entry is st2's 3 lines.
    const qsizetype second = counts.lastIndexOf(QString());
    // The first count is 1, so a count is reported from the first line read.
    EXPECT_EQ(counts.front(), "1");
    EXPECT_EQ(counts[second - 1], "5");
    EXPECT_EQ(counts.back(), "3");
}

TEST_F(NamesExchangeFiles, StationFileStillTheVersionSentIsNotRead)
{
    writeLines("Names.txt", withHeader({"Pellwick, Arlo,      100, " + tail("000.750", "0")}));
    writeLines("st1/other.txt", {"x"});
    writeLines("NetList.txt", {"st1"});
    SendNamesToStations();
    // Changed at the station, but with the size and time of the copy it was sent.
    QByteArray changed = dir.read("st1/Names.txt");
    // The changed wrist value and a flag of 1 mean that, if the file were read, the server record
    // would change.
    changed.replace("000.750, 010.00", "000.500, 010.00").replace(", , 0\r\n", ", , 1\r\n");
    const qint64 sent = mtimeNs(dir.file("st1/Names.txt"));
    dir.write("st1/Names.txt", changed);
    setMtimeNs(dir.file("st1/Names.txt"), sent);

    ASSERT_TRUE(CombineStationNames());
    // Index 2 is the first record after the two header lines. It still holds the server's own
    // values.
    EXPECT_EQ(readLines("Names.txt")[2], "Pellwick, Arlo,      100, " + tail("000.750", "0"));
    // The rewritten server file has a time of its own, so the next run reads the station.
    ASSERT_TRUE(CombineStationNames());
    EXPECT_EQ(readLines("Names.txt")[2], "Pellwick, Arlo,      100, " + tail("000.500", "0"));
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(NamesExchangeFiles, WithoutStationListStillDedupsBacksUpAndSorts)
{
    // No header: the first two lines are records and stay.
    writeLines("Names.txt", {"Zed, Zoe, 1, " + tail("000.750", "1"), "Adams, Amy, 2, " + tail("000.750", "0"),
                             "# a comment, with, commas", "Zed, Zoe, 3, " + tail("000.100", "0"),
                             "Brown, Bo, 2, " + tail("000.750", "0")});
    const QByteArray before = dir.read("Names.txt");

    EXPECT_TRUE(CombineStationNames());

    // The later Zed, Zoe goes as a duplicate name, and Brown, Bo goes as a duplicate of Adams' ID
    // 2. The comment line leaves no record, the header is added, and the flag-1 record is written
    // with flag 0.
    EXPECT_EQ(readLines("Names.txt"), withHeader({"Adams, Amy,          2, " + tail("000.750", "0"),
                                                  "Zed, Zoe,            1, " + tail("000.750", "0")}));
    EXPECT_EQ(dir.read("Namebak1.txt"), before);
    // With no earlier Namebak1.txt there is nothing to rotate, so no second backup appears.
    EXPECT_FALSE(QFile::exists(dir.file("Namebak2.txt")));
    EXPECT_EQ(texts(shown), (QStringList{"Removing duplicate name Zed, Zoe",
                                         "Removing the duplicate ID employee: Brown, Bo, 2\r\n and leaving \r\n"
                                         "Adams, Amy, 2",
                                         "Could not find the file list file NetList.txt"}));
}

TEST_F(NamesExchangeFiles, FailedServerReadOrBackupStopsBeforeWriting)
{
    writeLines("st1/Names.txt", withHeader({"Zed, Zoe, 900, " + tail("000.200", "1")}));
    writeLines("NetList.txt", {"st1"});
    dir.write("Namebak1.txt", "previous backup\r\n");

    // With no server file the combine fails before any station is read.
    EXPECT_FALSE(CombineStationNames());
    EXPECT_EQ(texts(shown), QStringList{"Error opening server file Names.txt"});
    // This error stays up for 3 seconds, longer than the 2 used for the other messages.
    EXPECT_EQ(shown.shown[0].seconds, 3);
    EXPECT_FALSE(QFile::exists(dir.file("Names.txt")));
    EXPECT_FALSE(QFile::exists(dir.file("Namebak2.txt")));

    // A backup that cannot be made leaves the server file as it was.
    shown.shown.clear();
    writeLines("Names.txt", withHeader({"Adams, Amy, 2, " + tail("000.750", "1")}));
    const QByteArray server = dir.read("Names.txt");
    // A folder in Namebak2.txt's place makes the rotating copy fail.
    mkdir("Namebak2.txt");
    EXPECT_FALSE(CombineStationNames());
    EXPECT_EQ(texts(shown), QStringList{"Could not copy Namebak1.txt to Namebak2.txt"});
    EXPECT_EQ(dir.read("Names.txt"), server);
}

// The server file and the stations' files are read through the file layer. A server file that cannot be read stops
// the combine before its backups; a station's file that cannot be read is left out whole, and the combine goes on.
TEST_F(NamesExchangeFiles, AFileThatCannotBeReadIsLeftOutWhole)
{
    const QString bea = "Quill, Bea, 200, " + tail("000.750", "0");
    writeLines("Names.txt", withHeader({bea}));
    dir.write("Namebak1.txt", "previous backup\r\n");
    const QByteArray server = dir.read("Names.txt");
    {
        FaultyFileSystem fs;
        // The unreadable set holds canonical paths, so the path is resolved before it is added.
        fs.unreadable = {QFileInfo(dir.file("Names.txt")).canonicalFilePath()};
        EXPECT_FALSE(CombineStationNames());
    }
    EXPECT_EQ(texts(shown), QStringList{"Error reading server file Names.txt"});
    EXPECT_EQ(dir.read("Names.txt"), server);
    EXPECT_EQ(dir.read("Namebak1.txt"), "previous backup\r\n");
    EXPECT_FALSE(QFile::exists(dir.file("Namebak2.txt")));

    // Part-way through: what was read of it is not kept either.
    shown.shown.clear();
    writeLines("Names.txt", withHeader({bea, "Ruth, Cal, 300, " + tail("000.750", "0")}));
    {
        FaultyFileSystem fs;
        // Each line counts 2 bytes more for its CRLF, so the header lines and Bea's record take
        // their lengths plus 6. The 10 extra bytes put the read failure 4 bytes into Ruth's line.
        fs.readRoom = QByteArray(kNamesHeaderLine1).size() + QByteArray(kNamesHeaderLine2).size() + bea.size() + 10;
        NamesCombine combine;
        EXPECT_FALSE(ReadServerNamesFile(combine));
        // A part-read server file leaves no records and no recorded file time behind.
        EXPECT_EQ(combine.table.size(), 0);
        EXPECT_FALSE(combine.ServerFileTime.exists);
    }
    EXPECT_EQ(texts(shown), QStringList{"Error reading server file Names.txt"});

    shown.shown.clear();
    writeLines("st1/Names.txt", withHeader({"Zed, Zoe, 900, " + tail("000.200", "1")}));
    writeLines("st2/Names.txt", withHeader({"Newman, Nia, 100, " + tail("000.400", "1")}));
    writeLines("NetList.txt", {"st1", "st2"});
    QStringList readFrom;
    CombineProgress progress;
    // Each named input file is logged with the number of messages shown so far. This shows whether
    // the name came before or after an error.
    progress.inputFile = [&](const QString& file) {
        readFrom << file + " at message " + QString::number(shown.shown.size());
    };
    {
        FaultyFileSystem fs;
        fs.unreadable = {QFileInfo(dir.file("st1/Names.txt")).canonicalFilePath()};
        EXPECT_TRUE(CombineStationNames(progress));
    }
    EXPECT_EQ(texts(shown), QStringList{"Error reading test station file st1/Names.txt"});
    // The file is named as being read before its read fails.
    EXPECT_EQ(readFrom,
              (QStringList{"Names.txt at message 0", "st1/Names.txt at message 0", "st2/Names.txt at message 1"}));
    // Nothing from st1 is merged. Newman, Nia from st2 joins the server records, which are all
    // kept.
    EXPECT_EQ(readLines("Names.txt"), withHeader({"Newman, Nia,         100, " + tail("000.400", "0"),
                                                  "Quill, Bea,          200, " + tail("000.750", "0"),
                                                  "Ruth, Cal,           300, " + tail("000.750", "0")}));
}

TEST_F(NamesExchangeFiles, EmptyServerFileFailsTheReadAndStopsTheCombine)
{
    writeLines("st1/Names.txt", withHeader({"Zed, Zoe, 900, " + tail("000.200", "1")}));
    writeLines("NetList.txt", {"st1"});
    // The second pass uses a file holding only three bytes and no line. Both fail the read and
    // leave the file and backups untouched.
    for (const QByteArray& empty : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        shown.shown.clear();
        dir.write("Names.txt", empty);
        dir.write("Namebak1.txt", "previous backup\r\n");
        // The removal lets the check for no Namebak2.txt hold on each pass.
        QFile::remove(dir.file("Namebak2.txt"));
        EXPECT_FALSE(CombineStationNames());
        EXPECT_EQ(texts(shown), QStringList{"Error reading server file Names.txt"});
        EXPECT_EQ(dir.read("Names.txt"), empty);
        EXPECT_EQ(dir.read("Namebak1.txt"), "previous backup\r\n");
        EXPECT_FALSE(QFile::exists(dir.file("Namebak2.txt")));
    }
    // One line, even an empty one, is a header: the read goes on.
    dir.write("Names.txt", "\r\n");
    NamesCombine combine;
    EXPECT_TRUE(ReadServerNamesFile(combine));
}

TEST_F(NamesExchangeFiles, SendCopiesKeepingTimeAndSkipsOwnFolder)
{
    writeLines("Names.txt", withHeader({"Adams, Amy, 2, " + tail("000.750", "0")}));
    const QByteArray server = dir.read("Names.txt");
    setMtimeNs(dir.file("Names.txt"), 1'600'000'000'987'654'321);
    // The station file is spelled in capitals. It is replaced under that name, not joined by a
    // second file.
    writeLines("st1/NAMES.TXT", {"old"});
    // A folder where st2's Names.txt should go makes that copy fail with the write-protection
    // message.
    mkdir("st2/Names.txt");
    writeLines("st2/other.txt", {"x"});
    // The "." entry is the server's own folder. It is skipped with no message.
    writeLines("NetList.txt", {"st1", ".", "missing", "st2"});

    SendNamesToStations();

    EXPECT_EQ(dir.read("st1/NAMES.TXT"), server);
    // Hidden files are listed too, so any temporary file left beside the copy would show up.
    EXPECT_EQ(QDir(dir.file("st1")).entryList(QDir::Files | QDir::Hidden), QStringList{"NAMES.TXT"});
    EXPECT_EQ(mtimeNs(dir.file("st1/NAMES.TXT")), 1'600'000'000'987'654'321);
    EXPECT_EQ(dir.read("Names.txt"), server);
    EXPECT_EQ(texts(shown), (QStringList{"missing can not be accessed to send names, or their are no other files in "
                                         "the directory.  Please check the network connections",
                                         "Could not copy Names.txt to st2/Names.txt.  Make sure the test station "
                                         "names.txt file is not open or write protected."}));

    shown.shown.clear();
    QFile::remove(dir.file("NetList.txt"));
    SendNamesToStations();
    EXPECT_EQ(texts(shown), QStringList{"Could not find the file list file NetList.txt"});
}

TEST_F(NamesExchangeFiles, StationListAndReachability)
{
    QStringList stations{"kept"};
    // With no list file the call fails and leaves the list as it was.
    EXPECT_FALSE(readStationList(stations));
    EXPECT_EQ(stations, QStringList{"kept"});
    // The file is found under a spelling that differs in case. Backslashes become slashes and the
    // empty line is dropped. The blanks-only line is kept as an entry, and a lone LF also ends a
    // line.
    dir.write("netlist.TXT", "a\\b\r\n\r\n  \r\nc/\n");
    ASSERT_TRUE(readStationList(stations));
    EXPECT_EQ(stations, (QStringList{"a/b", "  ", "c/"}));

    mkdir("empty");
    mkdir("onlydirs/sub");
    writeLines("files/x.txt", {"x"});
    // A station counts as reachable only if its folder holds a regular file: a missing folder, an
    // empty one, or one with only subfolders does not.
    EXPECT_FALSE(stationReachable("missing"));
    EXPECT_FALSE(stationReachable("empty"));
    EXPECT_FALSE(stationReachable("onlydirs"));
    EXPECT_TRUE(stationReachable("files"));
}

TEST_F(NamesExchangeFiles, ALineLongerThanAnyPathIsSkippedAndTheStationsAfterItAreTaken)
{
    // PATH_MAX - 1 characters still fit as a path. The 4 MiB line and the PATH_MAX line are
    // dropped without a message.
    const QString longest(PATH_MAX - 1, u'a');
    dir.write("NetList.txt", crlf({QString(4 * 1024 * 1024, u'x'), "st1", QString(PATH_MAX, u'b'), longest, "st2"}));
    QStringList stations;
    ASSERT_TRUE(readStationList(stations));
    EXPECT_EQ(stations, (QStringList{"st1", longest, "st2"}));

    writeLines("Names.txt", withHeader({"Pellwick, Arlo, 100, " + tail("000.750", "0")}));
    writeLines("st1/Names.txt", withHeader({"Adams, Amy, 2, " + tail("000.500", "1")}));
    writeLines("st2/Names.txt", withHeader({"Zed, Zoe, 900, " + tail("000.100", "1")}));
    ASSERT_TRUE(CombineStationNames());
    EXPECT_EQ(readLines("Names.txt"), withHeader({"Adams, Amy,          2, " + tail("000.500", "0"),
                                                  "Pellwick, Arlo,      100, " + tail("000.750", "0"),
                                                  "Zed, Zoe,            900, " + tail("000.100", "0")}));
    // Only the line that could be a path is reported; none that could not.
    ASSERT_EQ(shown.shown.size(), 1u);
    // The longest path is listed but has no folder, so it gets the usual unreachable message.
    EXPECT_TRUE(shown.shown[0].text.startsWith(longest + " can not be accessed for names"));

    shown.shown.clear();
    SendNamesToStations();
    // The send also reaches st2, the entry after the long lines. The one message is again for the
    // long path.
    EXPECT_EQ(dir.read("st2/Names.txt"), dir.read("Names.txt"));
    EXPECT_EQ(shown.shown.size(), 1u);
}

namespace {
/** Presses the window's OK while a message of its combine is up. */
class PressingMessages final : public Messages {
public:
    std::function<void()> onShow;
    // Each timed message calls onShow, so a test can act while the message is up. Warning boxes
    // are ignored.
    void showTimedMessage(const QString&, int) override
    {
        if (onShow)
            onShow();
    }
    void warningBox(const QString&) override {}
};
} // namespace

TEST_F(NamesExchangeFiles, WindowRunsOnceAndClosesAfterDone)
{
    // No NetList.txt is written, so the run shows one message and goes on with the server file
    // alone.
    writeLines("Names.txt", withHeader({"Zed, Zoe, 1, x", "Adams, Amy, 2, y"}));
    NamesForm form;
    EXPECT_EQ(form.windowTitle(), "Combine Name Information");
    QSignalSpy finished(&form, &NamesForm::combineFinished);
    form.show();
    // wait runs the event loop for up to 5 seconds, letting the window start its combine after it
    // is shown.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(form.StatusLabel->text(), "Done.");
    EXPECT_EQ(form.FileLabel->text(), "Names.txt");
    // Both line labels show 2 here, one for each record in the file, not counting its header
    // lines.
    EXPECT_EQ(form.LinesLabel->text(), "2");
    EXPECT_EQ(form.OutFileLabel->text(), "Names.txt");
    EXPECT_EQ(form.OutLinesLabel->text(), "2");
    // Timer2 running with a 2000 ms interval shows that the window is set to close itself after
    // the run.
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_EQ(form.Timer2->interval(), 2000);
    form.OkBut->click();
    EXPECT_FALSE(form.isVisible());
    // Pressing OK closes the window without starting a second run, so combineFinished has fired
    // only once.
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(NamesExchangeFiles, WindowCloseDuringTheRunWaitsForItsEnd)
{
    writeLines("Names.txt", withHeader({"Zed, Zoe, 1, x"})); // no station list: one message during the run
    PressingMessages pressing;
    // PressingMessages replaces the collector, so OK is clicked while the missing NetList message
    // is up, in the middle of the run.
    setMessages(&pressing);
    NamesForm form;
    pressing.onShow = [&form] {
        form.OkBut->click();
        EXPECT_TRUE(form.isVisible());
    };
    QSignalSpy finished(&form, &NamesForm::combineFinished);
    form.show();
    ASSERT_TRUE(finished.wait(5000));
    // The collector is restored before any check that could end the test early.
    setMessages(&shown);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(form.isVisible());
    // The close was asked for during the run, so the auto-close timer is not started after it.
    EXPECT_FALSE(form.Timer2->isActive());
    // Three lines means the two header lines plus the one record: the run finished its write.
    EXPECT_EQ(readLines("Names.txt").size(), 3);
}
