/*
 * Checks editing the names file while other stations may change it. editPerson and editRecords
 * first reread the file, find the person by PersonIdentity (full name and ID) rather than by a
 * held index, apply a change callback, write the table back and find the person again in what was
 * written. rereadNamesFile decides by a NamesReread rule whether to read before the edit. The
 * fixture writes a two-record file and reads it; tests then rewrite the file to act as another
 * station.
 */
#include "records/RecordsEdit.h"

#include "platform/Clock.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/RecordRules.h"
#include "support/RecordsBytes.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QDate kToday(2005, 6, 15);
// Two records as CRLF lines of last name, first name and ID.
const QByteArray kTwo = "Koss, Mira, 7-1\r\nPell, Arlo, 7-2\r\n";
const QByteArray kBroken = "\r\nKoss, Mira, 7-1\r\n"; // a blank line before the first record fails the read

class RecordsEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        program().settings.NamesPath = dir.file("Names.txt");
        EnsureNameCapacity();
        dir.write("Names.txt", kTwo);
        ASSERT_TRUE(ReadNamesFile());
    }
    void TearDown() override { Clock::reset(); }

    QByteArray onDisk() const { return dir.read("Names.txt"); }
    // The callback's returned text is a refusal message: an empty string accepts the change, as
    // here.
    static RecordChange setPassword(const QString& text)
    {
        return [text](EmployeeRecord& r) {
            r.UserPassword = text;
            r.UpdateFlag = true;
            return QString();
        };
    }

    ScratchDir dir;
    FakeMessages shown;
    // The identity the edits look for: full name and ID must both match.
    const PersonIdentity arlo{"Pell, Arlo", "7-2"};
};

TEST_F(RecordsEditTest, StoresOverAnotherStationsChangeAndFindsThePersonAgain)
{
    // Another station put a record in front: Arlo's index moves, and that record must survive this write.
    dir.write("Names.txt", "Abel, Ina, 7-9\r\n" + kTwo);
    // The edit rereads the three-record file first, so the person is found at index 2, not at the
    // index 1 the fixture read.
    const EditResult r = editPerson(arlo, setPassword("pw"));
    EXPECT_EQ(r.outcome, EditOutcome::Stored);
    EXPECT_EQ(r.index, 2);
    const EmployeeTable& t = program().table;
    ASSERT_EQ(t.NameCount, 3);
    EXPECT_EQ(t[0].FullName, "Abel, Ina");
    EXPECT_EQ(t[2].UserPassword, "pw");
    EXPECT_TRUE(onDisk().contains("Abel, Ina"));
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(RecordsEditTest, RenameIsFoundAgainUnderItsNewIdentity)
{
    // The callback changes the person's name, so the identity used to find them after the write is
    // the new one.
    const EditResult r = editPerson(arlo, [](EmployeeRecord& rec) {
        rec.LastName = "Zorn";
        rec.FullName = "Zorn, Arlo";
        return QString();
    });
    EXPECT_EQ(r.outcome, EditOutcome::Stored);
    ASSERT_EQ(r.index, 1);
    EXPECT_EQ(program().table[1].FullName, "Zorn, Arlo");
}

TEST_F(RecordsEditTest, NothingIsWrittenWhenRefusedGoneOrUnread)
{
    // Each case names what another station leaves on disk and which identity is edited; only a
    // refusal reaches the callback.
    const struct {
        const char* what;
        QByteArray otherStation; // what another station left on disk before the edit; empty: nothing
        PersonIdentity person;
        EditOutcome outcome;
    } cases[] = {
        {"refused", {}, {"Pell, Arlo", "7-2"}, EditOutcome::Refused},
        {"removed elsewhere", "Koss, Mira, 7-1\r\n", {"Pell, Arlo", "7-2"}, EditOutcome::Gone},
        {"same name, other ID", {}, {"Pell, Arlo", "7-3"}, EditOutcome::Gone},
        {"read failed", kBroken, {"Koss, Mira", "7-1"}, EditOutcome::ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("Names.txt", kTwo);
        ASSERT_TRUE(ReadNamesFile());
        if (!c.otherStation.isEmpty())
            dir.write("Names.txt", c.otherStation);
        const QByteArray before = onDisk();
        bool changed = false;
        const EditResult r = editPerson(c.person, [&](EmployeeRecord& rec) {
            changed = true;
            rec.UserPassword = "pw";
            return c.outcome == EditOutcome::Refused ? QStringLiteral("No.") : QString();
        });
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.outcome == EditOutcome::Refused ? "No." : "");
        // The callback runs only in the Refused case: the other outcomes stop before the change is
        // applied, and the file keeps its bytes in every case.
        EXPECT_EQ(changed, c.outcome == EditOutcome::Refused);
        EXPECT_EQ(onDisk(), before);
        EXPECT_FALSE(r.stored());
    }
    // The failed read kept the table as it was and said so.
    EXPECT_EQ(program().table.NameCount, 2);
    ASSERT_EQ(shown.shown.size(), 1u);
}

TEST_F(RecordsEditTest, AVersionWhoseReadFailedBeforeIsReadAgainNotWrittenOver)
{
    // The one-second check met the broken version first and will not read it again; an edit must.
    dir.write("Names.txt", kBroken);
    ReloadNamesFileIfChanged();
    ASSERT_EQ(shown.shown.size(), 1u);
    const EditResult r = editPerson({"Koss, Mira", "7-1"}, setPassword("pw"));
    EXPECT_EQ(r.outcome, EditOutcome::ReadFailed);
    EXPECT_EQ(onDisk(), kBroken);
    // The edit's own read fails again and shows a second message, so a version whose read already
    // failed is never written over.
    EXPECT_EQ(shown.shown.size(), 2u);
}

TEST_F(RecordsEditTest, FailedWriteReadsTheFileBack)
{
    // The callback moves the names path into a missing folder after changing the record, so the
    // write after it fails.
    const EditResult r = editPerson(arlo, [this](EmployeeRecord& rec) {
        rec.UserPassword = "pw";
        program().settings.NamesPath = dir.file("missing-folder/Names.txt");
        return QString();
    });
    EXPECT_EQ(r.outcome, EditOutcome::WriteFailed);
    ASSERT_FALSE(shown.shown.empty());
    EXPECT_EQ(shown.shown.front().text, "Error writing Names.txt");
    // The file at the old path never receives the change.
    EXPECT_FALSE(onDisk().contains("pw"));
}

TEST_F(RecordsEditTest, TheOneSecondReloadWaitsForTheWholeEdit)
{
    const EditResult r = editPerson(arlo, [this](EmployeeRecord& rec) {
        // recordsBusy() is true while the callback runs, which makes the reload call below skip,
        // so table[1] still holds the record being edited.
        EXPECT_TRUE(recordsBusy());
        // Another station writes meanwhile; a reload here would move `rec` under the change.
        dir.write("Names.txt", "Other, One, 1\r\n");
        ReloadNamesFileIfChanged();
        EXPECT_EQ(program().table[1].FullName, "Pell, Arlo");
        rec.UserPassword = "pw";
        return QString();
    });
    EXPECT_EQ(r.outcome, EditOutcome::Stored);
    EXPECT_FALSE(recordsBusy());
}

TEST_F(RecordsEditTest, EachRereadReadsWhenItsRuleSays)
{
    // Rules shown here: IfChanged reads only when the disk differs from what was read; Always
    // reads even when nothing changed and fails when the file is missing; AlwaysUnlessNew skips
    // when there is neither a file nor a record; IfNeverHeld does not read in any of these cases,
    // even when the disk changed.
    const struct {
        NamesReread reread;
        bool changedOnDisk;
        bool noFileAndEmptyTable;
        NamesFreshness expected;
    } cases[] = {
        {NamesReread::IfChanged, false, false, NamesFreshness::Current},
        {NamesReread::IfChanged, true, false, NamesFreshness::Reread},
        {NamesReread::IfChanged, false, true, NamesFreshness::Current},
        {NamesReread::Always, false, false, NamesFreshness::Reread},
        {NamesReread::Always, false, true, NamesFreshness::ReadFailed},
        {NamesReread::AlwaysUnlessNew, false, false, NamesFreshness::Reread},
        {NamesReread::AlwaysUnlessNew, false, true, NamesFreshness::Current},
        {NamesReread::IfNeverHeld, false, false, NamesFreshness::Current},
        {NamesReread::IfNeverHeld, true, false, NamesFreshness::Current}, // the table as it stands is written
        {NamesReread::IfNeverHeld, false, true, NamesFreshness::Current},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        dir.write("Names.txt", kTwo);
        ASSERT_TRUE(ReadNamesFile());
        if (c.changedOnDisk)
            dir.write("Names.txt", kTwo + "Neu, Ola, 7-5\r\n");
        if (c.noFileAndEmptyTable) {
            QFile::remove(dir.file("Names.txt"));
            // Sets up a program with no file and an empty table; NamesOpenErrorShown is set to -1
            // as part of that state.
            program().table.NameCount = 0;
            program().NamesOpenErrorShown = -1;
        }
        // The counters are cleared so that reads counts only this call: 0 for Current, 1 for
        // Reread or ReadFailed.
        namesFileActivity() = {};
        EXPECT_EQ(rereadNamesFile(c.reread), c.expected);
        EXPECT_EQ(namesFileActivity().reads, c.expected == NamesFreshness::Current ? 0 : 1);
    }

    // A version on disk that was never read whole is read by every rule, and the read error ends the edit.
    dir.write("Names.txt", kBroken);
    ReloadNamesFileIfChanged();
    // After the one-second check met the broken file, every rule reads it and reports ReadFailed.
    for (const NamesReread reread :
         {NamesReread::IfChanged, NamesReread::Always, NamesReread::AlwaysUnlessNew, NamesReread::IfNeverHeld})
        EXPECT_EQ(rereadNamesFile(reread), NamesFreshness::ReadFailed);
}

TEST_F(RecordsEditTest, TableChangeAddsARecordAndFindsItAfterTheReadBack)
{
    const EditResult r = editRecords(NamesReread::IfChanged, [](EmployeeTable& t) {
        // The new record takes the reader's defaults for its index, gets a name and ID, and is
        // placed at NameCount before the count grows.
        EmployeeRecord added = readerDefaultRecord(t.NameCount, kToday);
        added.LastName = "Neu";
        added.FirstName = "Ola";
        added.FullName = "Neu, Ola";
        added.EmployeeID = "7-5";
        t[t.NameCount++] = added;
        // The identity handed to EditStep::write is what the edit searches for after reading the
        // file back; here it is found at index 2.
        return EditStep::write(PersonIdentity::of(added));
    });
    EXPECT_EQ(r.outcome, EditOutcome::Stored);
    EXPECT_EQ(r.index, 2);
    EXPECT_TRUE(onDisk().contains("Neu, Ola, "));
}

// ---- the records file's own rules ---------------------------------------------------------------------------------

TEST(RecordRules, FieldBreakersAndCommentLines)
{
    // Comma, tab and DEL break a field; passing true also breaks a colon, a leading blank and an
    // empty text.
    EXPECT_FALSE(breaksRecordField(u"Mira Koss"));
    EXPECT_TRUE(breaksRecordField(u"Koss, Mira"));
    EXPECT_TRUE(breaksRecordField(u"Ko\tss"));
    EXPECT_TRUE(breaksRecordField(u"Ko\x7fss"));
    EXPECT_FALSE(breaksRecordField(u"12:5"));
    EXPECT_FALSE(breaksRecordField(u" 12"));
    EXPECT_TRUE(breaksRecordField(u"12:5", true));
    EXPECT_TRUE(breaksRecordField(u" 12", true));
    EXPECT_TRUE(breaksRecordField(u"", true));

    // The rule the editors refuse by is the rule the reader skips lines by.
    for (const char* last : {"#Koss", "'Koss", "/Koss", ";Koss", "Ko#ss", "Koss", "-Koss"}) {
        SCOPED_TRACE(last);
        const RecordsRead parsed = readRecordsFromBytes(QByteArray(last) + ", Mira\r\nPell, Arlo\r\n", kToday);
        EXPECT_EQ(parsed.records.size() == 1, readsAsComment(QString::fromLatin1(last)));
    }
}

TEST(RecordRules, ReaderDefaultsAreWhatTheReaderGivesALastNameAlone)
{
    // The second line gives only a last name and a trailing comma, so everything else in that
    // record is the reader's default.
    const RecordsRead parsed = readRecordsFromBytes("Pell, Arlo\r\nKoss,\r\n", kToday);
    ASSERT_EQ(parsed.records.size(), 2u);
    const EmployeeRecord& read = parsed.records[1];
    EmployeeRecord made = readerDefaultRecord(1, kToday);
    made.LastName = "Koss";
    made.FullName = "Koss, zzz";
    // Comparing every field as one tuple shows that readerDefaultRecord, with the last and full
    // names set, gives exactly what the reader produces.
    const auto fields = [](const EmployeeRecord& r) {
        return std::make_tuple(r.LastName, r.FirstName, r.FullName, r.EmployeeID, r.BadgeNumber, r.WristMin, r.WristMax,
                               r.FootMin, r.FootMax, r.WristEnable, r.FootEnable, r.LeaveStatus, r.StatusStartDate,
                               r.StatusStopDate, r.CertificationType, r.CertificationExpiration, r.Attendance,
                               r.CertificationWarning, r.UserPassword, r.UpdateFlag);
    };
    EXPECT_EQ(fields(made), fields(read));
}

} // namespace
