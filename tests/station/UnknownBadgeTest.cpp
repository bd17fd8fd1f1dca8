/*
 * Tests the enrolment of badges not yet on the list. It first covers the text helpers that clean a
 * raw code, split a typed name and word the questions. It then runs AddUnknownBadge against a
 * names file in a scratch folder, and finally renames a tested person from the test window.
 * AddUnknownID works as a bit set: 1 allows adding at all, 2 asks for a name, 8 lets a name in use
 * take the new badge, and 4 allows a rename from the cancel key. Answers are queued before each
 * call, and the questions asked and the file's lines are compared afterwards.
 */
#include "station/UnknownBadge.h"

#include "platform/Clock.h"
#include "station/BadgeDecode.h"
#include "station/ui/EnrolmentWindows.h"
#include "station/ui/TestSequence.h"
#include "support/ScriptedStationQuestions.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

// The fixed clock day is what fills every date field of the expected file lines.
const QDate kToday(2026, 3, 10);
// An attendance field made entirely of 'A', as every new or reset record is written.
const QString kAllA(kAttendanceLength, u'A');

TEST(UnknownBadgeText, CodeIsCleanedOfBlanksStartBytesAndOneTrailingControl)
{
    // Spaces are trimmed first. Leading control characters are then dropped while more than one
    // character remains, and then one trailing control character goes. Tab counts as a control
    // character here, not as a blank.
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {
        {"  4711 ", "4711"},
        {"\x02"
         "4711\r",
         "4711"},
        {"\x02\x03\x04"
         "4711",
         "4711"},
        {"4711\r\n", "4711\r"}, // one trailing control character only
        {"\x01", "\x01"},       // one character always stays
        {"\x01\x02", "\x02"},
        {" \t4711", "4711"},
        {"\t 4711", " 4711"}, // blanks are trimmed before, not after, the control characters go
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanUnknownCode(QString::fromLatin1(c.raw)), QString::fromLatin1(c.clean)) << c.raw;
}

TEST(UnknownBadgeText, NameIsSplitAtItsLastBlank)
{
    const struct {
        const char* answer;
        const char* first;
        const char* last;
    } cases[] = {
        {"Mira Koss", "Mira", "Koss"},
        {"Mira Jo Koss", "Mira Jo", "Koss"},
        {"  Mira    Koss  ", "Mira", "Koss"},
        {"Koss", "", "Koss"},
        {"   ", "", ""},
    };
    // The answer is trimmed and split at its last blank: everything before is the first name, a
    // single word is only a last name, and fullName gives last, comma, first.
    for (const auto& c : cases) {
        const SplitName n = splitName(QString::fromLatin1(c.answer));
        EXPECT_EQ(n.first, QString::fromLatin1(c.first)) << c.answer;
        EXPECT_EQ(n.last, QString::fromLatin1(c.last)) << c.answer;
    }
    EXPECT_EQ(splitName("Mira Jo Koss").fullName(), "Koss, Mira Jo");
    EXPECT_EQ(splitName("  Koss ").trimmed, "Koss");
}

TEST(UnknownBadgeText, Questions)
{
    EXPECT_EQ(addBadgeQuestion("4711"), "The badge number 4711 was not found.\r\nAdd it to the list?");
    EXPECT_EQ(newNamePrompt(), "Please enter your name (Mira Koss).\r\nThen press the enter key.");
    EXPECT_EQ(
        moveBadgeQuestion("Koss, Mira", "4711"),
        "The name Koss, Mira is already in use.\r\nDo you want to change the ID number to this new badge# of 4711");
}

class UnknownBadgeTest : public ::testing::Test {
protected:
    // Every test starts with two stored records at indexes 0 and 1, so a new record lands at index
    // 2. The second record has a password, which shows it survives badge moves and renames.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        Settings& s = program().settings;
        s.NamesPath = dir.file("NAMES.TXT");
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        s.AddUnknownID = 1;
        Dialogs::setNextAnswers({});
        EmployeeRecord koss = person("Koss", "Mira", "QA-100");
        koss.UserPassword = "wisp";
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12"), koss}));
    }
    void TearDown() override
    {
        closeTestWindow();
        RS232Form::setCancelKeyDownHook({});
        Dialogs::clearAnswers();
        Clock::reset();
    }

    void answers(std::vector<Dialogs::Answer> given) { Dialogs::setNextAnswers(std::move(given)); }
    // Passes a copy, because AddUnknownBadge cleans its text argument in place.
    qint32 add(const QString& code, BadgeMatch match = BadgeMatch::Text)
    {
        QString text = code;
        return AddUnknownBadge(text, match);
    }
    QStringList lines() const { return recordLines(dir.read("NAMES.TXT")); }
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const Dialogs::Asked& a : Dialogs::asked())
            texts << a.text;
        return texts;
    }

    ScratchDir dir;
    FakeMessages shown;
    QuietStarter starter;
    MessageWindowCatcher catcher;
};

const auto Yes = Dialogs::press(Dialogs::Button::Yes);
const auto No = Dialogs::press(Dialogs::Button::No);

TEST_F(UnknownBadgeTest, BadgeAloneIsNamedAfterItselfAndFoundNextTime)
{
    answers({Yes});
    QString text = QStringLiteral("\x02 4711\r");
    const qint32 index = AddUnknownBadge(text);
    EXPECT_EQ(text, " 4711"); // cleaned in place; a blank after the start byte stays
    EXPECT_EQ(index, -1);     // ... and is refused: the file would not give it back
    EXPECT_TRUE(askedTexts().back().contains("can not be added"));

    text = QStringLiteral("\x02"
                          "4711\r");
    answers({Yes});
    // Without the blank the code is accepted. The record is named after the code followed by ',
    // Number', its ID is the code with a leading minus, and its line is the file's third.
    ASSERT_EQ(AddUnknownBadge(text), 2);
    EXPECT_EQ(text, "4711");
    EXPECT_EQ(askedTexts().back(), "The badge number 4711 was not found.\r\nAdd it to the list?");
    const EmployeeRecord& r = program().table[2];
    EXPECT_EQ(r.FullName, "4711, Number");
    EXPECT_EQ(r.EmployeeID, "-4711");
    EXPECT_EQ(r.BadgeNumber, "4711");
    ASSERT_EQ(lines().size(), 3);
    EXPECT_EQ(lines()[2], "4711, Number,        -4711,                -1.000, -1.00, -1.000, -1.00, -1, -1, A, "
                          "03/10/2026, 03/10/2026, 1, 03/10/2026, " +
                              kAllA + ", 0, , 1");
    EXPECT_EQ(badge::findBadgeCode(program().table, u"4711"), 2);
    // Met again, the badge identifies its record without a question.
    Dialogs::setNextAnswers({});
    EXPECT_EQ(add("4711"), 2);
    EXPECT_TRUE(Dialogs::asked().empty());
}

TEST_F(UnknownBadgeTest, NewRecordTakesTheDefaultsAndNothingFromAnOldSlot)
{
    Settings& s = program().settings;
    s.AddUnknownID = 1 | 2;
    s.DefaultWorkGroup = "QA";
    s.DefaultWristMin = 0.75f;
    s.DefaultWristMax = 10;
    s.DefaultFootMin = 0.5f;
    s.DefaultFootMax = 99.98f;
    s.DefaultWristRequired = 0;
    s.DefaultFootRequired = -1;
    // What an earlier, longer read left in the slot the new record goes to.
    EmployeeRecord& stale = program().table[2];
    stale = person("Old", "One", "9-9");
    stale.UserPassword = "leftover";
    stale.CertificationWarning = 9;

    // With bit 2 the typed name is trimmed and split, and the ID is the default work group joined
    // to the code by '-'. Limits and strap flags come from the defaults, while the stale password
    // and warning are not carried over.
    answers({Yes, Dialogs::type("  Tilda Jo Roe ")});
    ASSERT_EQ(add("4711"), 2);
    EXPECT_EQ(Dialogs::asked()[1].caption, "New Name");
    EXPECT_EQ(Dialogs::asked()[1].text, "Please enter your name (Mira Koss).\r\nThen press the enter key.");
    EXPECT_EQ(lines()[2], "Roe, Tilda Jo,       QA-4711,              000.750, 010.00, 000.500, 099.98,  0, -1, A, "
                          "03/10/2026, 03/10/2026, 1, 03/10/2026, " +
                              kAllA + ", 0, , 1");
}

TEST_F(UnknownBadgeTest, DeclinedEmptyOrOneWordNamesAddNothing)
{
    program().settings.AddUnknownID = 1 | 2;
    const QByteArray before = dir.read("NAMES.TXT");
    const struct {
        std::vector<Dialogs::Answer> given;
        QStringList asked; // after the badge question
    } cases[] = {
        {{No}, {}},
        {{Yes, Dialogs::press(Dialogs::Button::Cancel)}, {newNamePrompt(), "No name was entered."}},
        {{Yes, Dialogs::type("")}, {newNamePrompt(), "No name was entered."}},
        {{Yes, Dialogs::type(" Koss ")}, {newNamePrompt(), "No first name found in Koss"}},
        {{Yes, Dialogs::type("Mira Koss")}, {newNamePrompt(), "The name Koss, Mira is already in use."}},
    };
    // Every refusal returns -1 and leaves the file exactly as it was, byte for byte.
    for (const auto& c : cases) {
        answers(c.given);
        EXPECT_EQ(add("4711"), -1);
        EXPECT_EQ(askedTexts(), QStringList{addBadgeQuestion("4711")} + c.asked);
        EXPECT_EQ(dir.read("NAMES.TXT"), before);
    }
    // Nothing at all without enrolment, not even a question.
    program().settings.AddUnknownID = 0;
    answers({});
    EXPECT_EQ(add("4711"), -1);
    EXPECT_TRUE(Dialogs::asked().empty());
}

TEST_F(UnknownBadgeTest, NameInUseMayTakeTheNewBadge)
{
    // Bit 8 adds the move question. On no, nothing changes. On yes, the existing record keeps its
    // ID and password, its badge becomes the code, its line shows ID:badge, and the old badge 100
    // no longer finds it.
    program().settings.AddUnknownID = 1 | 2 | 8;
    answers({Yes, Dialogs::type("Mira Koss"), No});
    EXPECT_EQ(add("4711"), -1);
    EXPECT_EQ(askedTexts().back(), moveBadgeQuestion("Koss, Mira", "4711"));

    answers({Yes, Dialogs::type("Mira Koss"), Yes});
    ASSERT_EQ(add("4711"), 1);
    const EmployeeTable& t = program().table;
    EXPECT_EQ(t[1].EmployeeID, "QA-100");
    EXPECT_EQ(t[1].BadgeNumber, "4711");
    EXPECT_EQ(t[1].UserPassword, "wisp");
    EXPECT_TRUE(lines()[1].startsWith("Koss, Mira,          QA-100:4711, ")) << lines()[1].toStdString();
    EXPECT_TRUE(lines()[1].endsWith(", 1"));
    EXPECT_EQ(badge::findBadgeNumber(t, 100), -1);
    EXPECT_EQ(badge::findBadgeNumber(t, 4711), 1);
}

TEST_F(UnknownBadgeTest, CleanedCodeIsLookedUpByTheCallersRuleBeforeAsking)
{
    // A reader's numeric badge 012 is Ada's 12; as text it is no badge of hers.
    EXPECT_EQ(add("\x02"
                  "012",
                  BadgeMatch::Number),
              0);
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_EQ(add("\x02"
                  "012"),
              -1);
    EXPECT_EQ(askedTexts(), QStringList{addBadgeQuestion("012")});
    answers({});
    // Cleaned to 12, the code now matches the first record as text, again without any question.
    EXPECT_EQ(add("\x02"
                  "12\r"),
              0);
    EXPECT_TRUE(Dialogs::asked().empty());
}

TEST_F(UnknownBadgeTest, TextsThatWouldBreakTheFileAreRefused)
{
    program().settings.AddUnknownID = 1 | 2;
    const QByteArray before = dir.read("NAMES.TXT");
    // A comma, a colon or a control character in the code is refused before any question is asked.
    // A comma or '#' in the typed name is refused only after the name is entered.
    const struct {
        const char* code;
        std::vector<Dialogs::Answer> given;
        bool questionAsked;
    } cases[] = {
        {"47,11", {}, false},
        {"47:11", {}, false},
        {"47\x01"
         "1",
         {},
         false},
        {"4711", {Yes, Dialogs::type("Tilda Roe, Jr")}, true},
        {"4711", {Yes, Dialogs::type("Tilda #Roe")}, true},
    };
    for (const auto& c : cases) {
        answers(c.given);
        EXPECT_EQ(add(QString::fromLatin1(c.code)), -1) << c.code;
        ASSERT_FALSE(Dialogs::asked().empty());
        EXPECT_EQ(Dialogs::asked().front().text == addBadgeQuestion(QString::fromLatin1(c.code)), c.questionAsked);
        EXPECT_TRUE(Dialogs::asked().back().text.contains("can not be")) << Dialogs::asked().back().text.toStdString();
        EXPECT_EQ(dir.read("NAMES.TXT"), before);
    }
    // Without the name question the code is the last name, and must not read as a comment line.
    program().settings.AddUnknownID = 1;
    answers({Yes});
    EXPECT_EQ(add("#4711"), -1);
    EXPECT_EQ(dir.read("NAMES.TXT"), before);
}

TEST_F(UnknownBadgeTest, FullTableRefusesAndAnotherStationsChangeIsKept)
{
    EmployeeTable& t = program().table;
    const qint32 count = t.NameCount;
    // A count above capacity makes the table full. The count is restored afterwards so the second
    // half can add a record.
    t.NameCount = t.NameCapacity + 1;
    answers({Yes});
    EXPECT_EQ(add("4711"), -1);
    EXPECT_TRUE(askedTexts().back().startsWith("The list of names is full."));
    t.NameCount = count;

    // Another station added a record since this one read the file: it survives the enrolment.
    QByteArray file = dir.read("NAMES.TXT");
    file += "Zimmer, Zoe, QA-99\r\n";
    dir.write("NAMES.TXT", file);
    answers({Yes});
    // The file is read again before the write, so the line another station appended keeps index 2
    // and the new badge takes index 3.
    EXPECT_EQ(add("4711"), 3);
    ASSERT_EQ(lines().size(), 4);
    EXPECT_TRUE(lines()[2].startsWith("Zimmer, Zoe"));
    EXPECT_TRUE(lines()[3].startsWith("4711, Number"));
}

class RenameTest : public UnknownBadgeTest {
protected:
    // Installs the rename hook and opens the test window for the record. A key pressed on its
    // cancel button is what starts the rename questions.
    RS232Form* openFor(qint32 index)
    {
        installTestWindowRename();
        RS232Form* w = StartEmployeeTest(index);
        EXPECT_NE(w, nullptr);
        return w;
    }
    void keyOnCancel(RS232Form* w) { QTest::keyClick(w->CancelButton, Qt::Key_A); }
};

TEST_F(RenameTest, WithoutItsBitTheKeyIsTheButtonsOwn)
{
    program().settings.AddUnknownID = 1 | 2;
    RS232Form* w = openFor(1);
    keyOnCancel(w);
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_EQ(RS232Form::openWindow(), w);
}

TEST_F(RenameTest, RecordIsResetUnderTheNewNameKeepingIDBadgeAndPassword)
{
    // With bit 4 the renamed record keeps its ID, password and certification warning. Its limits
    // and strap flags return to the defaults, and its attendance, leave status and dates are
    // written afresh.
    program().settings.AddUnknownID = 1 | 4;
    program().settings.DefaultFootRequired = 0;
    EmployeeTable& t = program().table;
    t[1].Attendance[3] = 'V';
    t[1].LeaveStatus = "S";
    t[1].CertificationType = "3";
    t[1].CertificationWarning = 7;
    ASSERT_TRUE(WriteNamesFile());
    RS232Form* w = openFor(1);
    answers({Yes, Dialogs::type("Tilda Roe")});
    keyOnCancel(w);
    EXPECT_EQ(askedTexts(), (QStringList{"Do you want to change this name?", newNamePrompt()}));
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1], "Roe, Tilda,          QA-100,               -1.000, -1.00, -1.000, -1.00, -1,  0, A, "
                          "03/10/2026, 03/10/2026, 1, 03/10/2026, " +
                              kAllA + ", 7, wisp, 1");
}

TEST_F(RenameTest, EveryAnswerEndsWithTheWindowClosedAndRefusalsChangeNothing)
{
    program().settings.AddUnknownID = 4;
    const QByteArray before = dir.read("NAMES.TXT");
    const struct {
        std::vector<Dialogs::Answer> given;
        const char* timed; // the timed message, if any
    } cases[] = {
        {{No}, nullptr},
        {{Yes, Dialogs::press(Dialogs::Button::Cancel)}, nullptr},
        {{Yes, Dialogs::type("Roe")}, "No first name found in Roe"},
        {{Yes, Dialogs::type("Mira Koss")}, "The name Koss, Mira is already in use."}, // the person's own name
        {{Yes, Dialogs::type("Ada Abbot")}, "The name Abbot, Ada is already in use."},
        {{Yes, Dialogs::type("Tilda Roe,")}, nullptr},
    };
    // Each case reopens the window. Whatever the answer, the window ends closed and the file stays
    // unchanged, and a rejected name is shown for 2 seconds.
    for (const auto& c : cases) {
        shown.shown.clear();
        RS232Form* w = openFor(1);
        answers(c.given);
        keyOnCancel(w);
        EXPECT_EQ(RS232Form::openWindow(), nullptr);
        closeTestWindow();
        EXPECT_EQ(dir.read("NAMES.TXT"), before);
        if (c.timed) {
            ASSERT_EQ(shown.shown.size(), 1u);
            EXPECT_EQ(shown.shown[0].text, c.timed);
            EXPECT_EQ(shown.shown[0].seconds, 2);
        }
    }
    // The name ending in a comma is refused with a message of its own, checked here as the last
    // one shown.
    EXPECT_TRUE(shown.shown.back().text.contains("can not be used"));
}

TEST_F(UnknownBadgeTest, EnrolmentAnswersDecideWhatIsAdded)
{
    using Q = ScriptedStationQuestions;
    const QString add = "yesNo: " + addBadgeQuestion("4711");
    const QString name = "input: New Name|" + newNamePrompt();
    const QString move = "yesNo: " + moveBadgeQuestion("Koss, Mira", "4711");
    const struct {
        const char* name;
        qint16 bits;
        std::deque<Q::Answer> answers;
        QStringList asked;
        qint32 index;
        const char* fullName; // of the record at `index`; its badge is 4711
    } cases[] = {
        {"declined", 1, {Q::no()}, {add}, -1, nullptr},
        {"added under its number", 1, {Q::yes()}, {add}, 2, "4711, Number"},
        {"added under the name typed", 1 | 2, {Q::yes(), Q::typed("Tilda Roe")}, {add, name}, 2, "Roe, Tilda"},
        {"name cancelled", 1 | 2, {Q::yes(), Q::cancel()}, {add, name, "message: No name was entered."}, -1, nullptr},
        {"one word",
         1 | 2,
         {Q::yes(), Q::typed("Roe")},
         {add, name, "message: " + noFirstNameText("Roe")},
         -1,
         nullptr},
        {"name in use",
         1 | 2,
         {Q::yes(), Q::typed("Mira Koss")},
         {add, name, "message: " + nameInUseText("Koss, Mira")},
         -1,
         nullptr},
        {"name in use takes the badge",
         1 | 2 | 8,
         {Q::yes(), Q::typed("Mira Koss"), Q::yes()},
         {add, name, move},
         1,
         "Koss, Mira"},
        {"name in use keeps its badge",
         1 | 2 | 8,
         {Q::yes(), Q::typed("Mira Koss"), Q::no()},
         {add, name, move},
         -1,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again so that each case starts from the two stored records and a freshly
        // written file, read into before only afterwards.
        SetUp();
        const QByteArray before = dir.read("NAMES.TXT");
        program().settings.AddUnknownID = c.bits;
        // The scripted questions hand out answers in order and record each question as its kind
        // and text, so an empty queue afterwards means every answer was used.
        Q q;
        q.answers = c.answers;
        QString text = "4711";
        EXPECT_EQ(AddUnknownBadge(q, text, BadgeMatch::Text), c.index);
        EXPECT_EQ(q.asked, c.asked);
        EXPECT_TRUE(q.answers.empty());
        if (c.fullName) {
            ASSERT_GE(c.index, 0);
            EXPECT_EQ(program().table[c.index].FullName, c.fullName);
            EXPECT_EQ(program().table[c.index].BadgeNumber, "4711");
            EXPECT_TRUE(QString::fromLatin1(dir.read("NAMES.TXT")).contains("4711"));
        } else {
            EXPECT_EQ(dir.read("NAMES.TXT"), before);
        }
    }
}

TEST_F(UnknownBadgeTest, RenameOfAPersonGoneMeanwhileWritesNothing)
{
    using Q = ScriptedStationQuestions;
    program().settings.AddUnknownID = 4;
    const EmployeeRecord mira = program().table[1];
    Q q;
    q.answers = {Q::yes(), Q::typed("Tilda Roe")};
    // Another station removes the person while the name is asked.
    q.whileAsked = [&] {
        // Runs while only the typed name is still queued, which is during the name question.
        if (q.answers.size() == 1)
            dir.write("NAMES.TXT", dir.read("NAMES.TXT").replace("Koss, Mira", "Moss, Mira"));
    };
    const QByteArray changed = QByteArray(dir.read("NAMES.TXT")).replace("Koss, Mira", "Moss, Mira");
    renameTestedPerson(q, mira);
    EXPECT_EQ(q.asked, QStringList({"yesNo: Do you want to change this name?", "input: New Name|" + newNamePrompt()}));
    // The file keeps the other station's change and gains no renamed record, because the person
    // can no longer be found.
    EXPECT_EQ(dir.read("NAMES.TXT"), changed);
    EXPECT_EQ(findExactFullName(program().table, "Roe, Tilda"), -1);

    // Present: renamed, a name in use is told in a timed message.
    q.whileAsked = {};
    q.asked.clear();
    q.answers = {Q::yes(), Q::typed("Ada Abbot")};
    renameTestedPerson(q, program().table[0]);
    // A name already in use is reported as a 2-second timed message.
    EXPECT_EQ(q.asked.last(), "timed 2: " + nameInUseText("Abbot, Ada"));
}

} // namespace
