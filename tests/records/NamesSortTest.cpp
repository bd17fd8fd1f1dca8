/*
 * Checks how the names file is sorted and de-duplicated, both the pure ordering step and the whole
 * command. The order tests build small tables with person() and read them back through kept(),
 * which walks the returned order and skips positions marked as dropped. The command fixture points
 * the names path at a scratch directory, reads a fixture file into the program table, and counts
 * busy-pointer show and restore calls through hooks. Each command test queues its dialog answer
 * before calling SortNamesFile. TearDown clears the hooks, the queued answers and the fixed clock
 * so the next test starts from scratch.
 */
#include "records/NamesSort.h"

#include "TestPaths.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/NameListModel.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/ui/SortNamesFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A missing or unreadable data file gives an empty array, so a comparison against it fails as a
// mismatch rather than stopping the run.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// FullName is built as "Last, First" and the badge is derived from the ID with badgeFromID, so
// callers give only the three parts that ordering and duplicate checks look at; attendance is
// filled to kAttendanceLength with 'A'.
EmployeeRecord person(const QString& last, const QString& first, const QString& id)
{
    EmployeeRecord r;
    r.LastName = last;
    r.FirstName = first;
    r.FullName = last + ", " + first;
    r.EmployeeID = id;
    r.BadgeNumber = badgeFromID(id);
    r.LeaveStatus = "A";
    r.CertificationType = "1";
    r.Attendance = QByteArray(kAttendanceLength, 'A');
    return r;
}

// The kept records as "Last, First (ID)", in written order.
QStringList kept(const std::vector<EmployeeRecord>& records)
{
    // order.order and order.dropped are both indexed by written position: order[pos] is the index
    // into records of the record written at pos, and dropped[pos] marks it as a duplicate that is
    // skipped.
    const NamesSortOrder order = sortNamesOrder(records);
    QStringList out;
    for (size_t pos = 0; pos < order.order.size(); ++pos) {
        if (!order.dropped[pos]) {
            const EmployeeRecord& r = records[static_cast<size_t>(order.order[pos])];
            out << r.FullName + " (" + r.EmployeeID + ")";
        }
    }
    return out;
}

// ---- order and duplicates ---------------------------------------------------------------------------------------

TEST(NamesSortOrderTest, OrdersAndDropsDuplicates)
{
    // Each case pairs an input table in file order with the records expected to survive, listed in
    // written order.
    struct Case {
        const char* what;
        std::vector<EmployeeRecord> records;
        QStringList expected;
    };
    // Example for the first case: the first and third records match once upper-cased, so the third
    // (ID 3) is dropped and the first stays; the record whose last name upper-cases to an earlier
    // key is written first.
    const std::vector<Case> cases = {
        {"names differing in case keep the earlier in the file; a name sorting first is written first",
         {person("smith", "john", "1"), person("Adams", "Amy", "2"), person("SMITH", "JOHN", "3")},
         {"Adams, Amy (2)", "smith, john (1)"}},
        {"of one ID the alphabetically first stays, wherever it stands in the file",
         {person("Young", "Zed", "77"), person("Brown", "Bob", "77"), person("Cole", "Cy", "78")},
         {"Brown, Bob (77)", "Cole, Cy (78)"}},
        {"IDs are compared with case: a77 and A77 both stay",
         {person("Baker", "Bo", "a77"), person("Baker", "Al", "A77")},
         {"Baker, Al (A77)", "Baker, Bo (a77)"}},
        {"a name dropped as a duplicate does not claim its ID",
         {person("Smith", "John", "5"), person("SMITH", "JOHN", "6"), person("Young", "Zoe", "6")},
         {"Smith, John (5)", "Young, Zoe (6)"}},
        {"the ID is compared without the badge part",
         {person("Bee", "B", "12-345"), person("Ant", "A", "12-345")},
         {"Ant, A (12-345)"}},
        {"the last name decides before the first name is looked at",
         {person("AB", "A", "1"), person("A", "ZZ", "2"), person("A", "B", "3")},
         {"A, B (3)", "A, ZZ (2)", "AB, A (1)"}},
        {"letters beyond the plain alphabet sort by character code",
         {person(QString::fromUtf8("Žemla"), "Jan", "1"), person(QString::fromUtf8("Éclair"), "Eve", "2"),
          person("Zulu", "Ann", "3"), person("zz", "z", "4")},
         {"Zulu, Ann (3)", "zz, z (4)", QString::fromUtf8("Éclair, Eve (2)"), QString::fromUtf8("Žemla, Jan (1)")}},
        {"sharp s is not expanded, so it is no duplicate of SS",
         {person(QString::fromUtf8("Straße"), "Eva", "1"), person("STRASSE", "EVA", "2")},
         {"STRASSE, EVA (2)", QString::fromUtf8("Straße, Eva (1)")}},
        {"an empty table", {}, {}},
    };
    // The case description is streamed into the failure message so a broken case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(kept(c.records), c.expected) << c.what;
}

TEST(NamesSortOrderTest, EqualNamesKeepFileOrderInLargeInput)
{
    // Enough equal keys that an unstable sort would reorder them; the first in the file must be the one kept.
    std::vector<EmployeeRecord> records;
    // i = 0 gives "SAME" and i = 1 gives "Same", alternating; upper-cased they are all one key, so
    // a stable sort must leave order[pos] == pos and keep only position 0.
    for (int i = 0; i < 5000; ++i)
        records.push_back(person(i % 2 ? "Same" : "SAME", "one", QString::number(i)));
    const NamesSortOrder order = sortNamesOrder(records);
    ASSERT_EQ(order.order.size(), records.size());
    for (size_t pos = 0; pos < order.order.size(); ++pos)
        EXPECT_EQ(order.order[pos], qint32(pos));
    // keptCount() counts the positions not marked dropped; with 5000 equal names exactly one
    // survives.
    EXPECT_EQ(order.keptCount(), 1);
    EXPECT_FALSE(order.dropped[0]);
}

TEST(NamesSortOrderTest, UpperCasesCharacterByCharacter)
{
    // Each character is upper-cased on its own: the expected text still holds ß rather than "SS",
    // which is why the sharp-s case in the table keeps both records.
    EXPECT_EQ(sortKeyText(QString::fromUtf8("straße ž é ÿ")), QString::fromUtf8("STRAßE Ž É Ÿ"));
}

TEST(NamesSortWriteTest, DeviceFailureIsReported)
{
    const std::vector<EmployeeRecord> records = {person("A", "B", "1")};
    // A QBuffer that was never opened rejects every write, so writeSortedNames has to report false
    // instead of claiming success.
    QBuffer closed; // never opened: every write fails
    EXPECT_FALSE(writeSortedNames(closed, records, sortNamesOrder(records)));
}

// ---- the command ------------------------------------------------------------------------------------------------

class SortNamesFileTest : public ::testing::Test {
protected:
    // The names path is set before EnsureNameCapacity and ReadNamesFile so the read loads the
    // scratch file; ASSERT_TRUE stops the test here if the fixture does not read.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2005, 6, 15), QTime(12, 0)));
        program().settings.NamesPath = dir.file("Names.txt");
        EnsureNameCapacity();
        dir.write("Names.txt", fixture("RecordsToSort.txt"));
        ASSERT_TRUE(ReadNamesFile());
        // The hooks are installed after the initial read, so the two counters count only what the
        // command under test does.
        BusyPointer::setHooks([this] { ++pointerShown; }, [this] { ++pointerRestored; });
    }
    void TearDown() override
    {
        BusyPointer::setHooks({}, {});
        Dialogs::clearAnswers();
        Clock::reset();
    }

    // Queues exactly one answer and then runs the command; the confirmation question consumes it,
    // and any further dialog shows up in Dialogs::asked().
    void sortAnswering(Dialogs::Button button)
    {
        Dialogs::setNextAnswers({Dialogs::press(button)});
        SortNamesFile();
    }
    // Collects the display text of every row of the shared list model, to compare the list before
    // and after a command.
    QStringList listEntries() const
    {
        NameListModel& list = NameListModel::instance();
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row)
            out << list.data(list.index(row)).toString();
        return out;
    }
    // Collects FullName for entries 0 to NameCount - 1 of the program table, in table order.
    QStringList tableNames() const
    {
        QStringList out;
        for (qint32 i = 0; i < program().table.NameCount; ++i)
            out << program().table[i].FullName;
        return out;
    }

    ScratchDir dir;
    FakeMessages shown;
    int pointerShown = 0;
    int pointerRestored = 0;
};

TEST_F(SortNamesFileTest, WritesTheGoldenFileAndLeavesTableAndListAsTheyWere)
{
    const QStringList namesBefore = tableNames();
    const QStringList listBefore = listEntries();
    // CurrentPerson is set to a non-zero value so that the reset to 0 after a sort can be seen.
    program().table.CurrentPerson = 4;
    // The spy counts how often the list model asks for its first entry to be selected; a
    // successful sort asks once.
    QSignalSpy selectFirst(&NameListModel::instance(), &NameListModel::selectFirstEntryRequested);

    // Answering Yes to the single question lets the command read, sort and write the file.
    sortAnswering(Dialogs::Button::Yes);

    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, QString::fromLatin1(kSortNamesQuestion));
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::YesNo);
    // The written file must match the sorted golden fixture byte for byte.
    EXPECT_EQ(dir.read("Names.txt"), fixture("RecordsToSortSorted.txt"));
    // Until the file is read again the table and the list keep the old order and the dropped records.
    EXPECT_EQ(program().table.NameCount, 10);
    EXPECT_EQ(tableNames(), namesBefore);
    EXPECT_EQ(listEntries(), listBefore);
    // After writing, the selection moves to the first person and the list is asked once to select
    // its first entry.
    EXPECT_EQ(program().table.CurrentPerson, 0);
    EXPECT_EQ(selectFirst.count(), 1);
    // Exactly one show and one restore: the busy pointer is put up around the work and always
    // taken down again.
    EXPECT_EQ(pointerShown, 1);
    EXPECT_EQ(pointerRestored, 1);
    EXPECT_TRUE(shown.shown.empty());
}

// Answering No must leave the file bytes, the selection and the pointer exactly as they were.
TEST_F(SortNamesFileTest, NoLeavesEverythingUntouched)
{
    program().table.CurrentPerson = 4;
    sortAnswering(Dialogs::Button::No);
    EXPECT_EQ(dir.read("Names.txt"), fixture("RecordsToSort.txt"));
    EXPECT_EQ(program().table.CurrentPerson, 4);
    EXPECT_EQ(pointerShown, 0);
}

TEST_F(SortNamesFileTest, SortedFileIsNotTakenAsAlreadyRead)
{
    sortAnswering(Dialogs::Button::Yes);
    // The table does not hold what the file now holds, so the next check reads it.
    ReloadNamesFileIfChanged();
    // The fixture holds 10 records; reading the sorted file gives 8, so two were dropped as
    // duplicates, and the first entry is now the one that sorts first.
    EXPECT_EQ(program().table.NameCount, 8);
    EXPECT_EQ(program().table[0].FullName, "Adams, Amy");
}

TEST_F(SortNamesFileTest, ReadsAFileChangedElsewhereFirst)
{
    // Another station added a record since the last read.
    dir.write("Names.txt", fixture("RecordsToSort.txt") + "Aaron, Al, 999\r\n");
    // The command reads the changed file before sorting, so the table grows from 10 to 11 records
    // and the added record takes part in the sort.
    sortAnswering(Dialogs::Button::Yes);
    EXPECT_EQ(program().table.NameCount, 11);
    // Splitting on '\n' leaves the '\r' on each line, which is why startsWith is used; the added
    // record is expected as the third line.
    const QList<QByteArray> lines = dir.read("Names.txt").split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines[2].startsWith("Aaron, Al, ")) << lines[2].constData();
}

TEST_F(SortNamesFileTest, ChangedFileThatCannotBeReadIsNotOverwritten)
{
    // A blank line before the first record makes the read fail, so this file is changed on disk
    // and cannot be read.
    const QByteArray broken = "\r\n" + fixture("RecordsToSort.txt"); // a blank line before the first record
    dir.write("Names.txt", broken);
    sortAnswering(Dialogs::Button::Yes);
    EXPECT_EQ(dir.read("Names.txt"), broken);
    // Only the failed read's own message appears, there is no second dialog, and the pointer is
    // never shown: the command stops before it writes anything.
    EXPECT_EQ(shown.shown.size(), 1u); // the read's own message
    EXPECT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(pointerShown, 0);
}

TEST_F(SortNamesFileTest, WriteFailureShowsTheWarningAndKeepsTable)
{
    const QStringList namesBefore = tableNames();
    // The path lies in a folder that does not exist, so opening the file for writing fails.
    program().settings.NamesPath = dir.file("gone/Names.txt");
    program().table.CurrentPerson = 4;

    sortAnswering(Dialogs::Button::Yes);

    // The second dialog is the write warning that follows the confirmation question.
    ASSERT_EQ(Dialogs::asked().size(), 2u);
    EXPECT_EQ(Dialogs::asked()[1].text, "Error writing sorted Names.txt");
    EXPECT_EQ(Dialogs::asked()[1].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(tableNames(), namesBefore);
    EXPECT_EQ(program().table.CurrentPerson, 4); // the list was not refilled
    EXPECT_EQ(pointerShown, 1);
    EXPECT_EQ(pointerRestored, 1);
    // No file is created at the failing path and the real file keeps its unsorted bytes.
    EXPECT_FALSE(QFile::exists(dir.file("gone/Names.txt")));
    EXPECT_EQ(dir.read("Names.txt"), fixture("RecordsToSort.txt"));
}

} // namespace
