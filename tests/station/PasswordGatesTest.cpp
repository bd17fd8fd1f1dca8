/*
 * Checks the four password gates of a station: administrator log-in, the employee password, the
 * personal test password with its three tries, and changing that test password. Each gate is fed a
 * scripted question object that hands out its answers in order and notes every prompt, with its
 * kind, in its asked list. Each table case sets the shared program() state the gates read and runs
 * the gate once. It then compares the verdict, the exact prompts in order, and the state left
 * behind. The change cases also store a two-record names file in a scratch directory, then compare
 * both the in-memory table and the file line of the changed record.
 */
#include "station/PasswordGates.h"

#include "records/Passwords.h"
#include "records/Program.h"
#include "station/AdminSession.h"
#include "support/ScriptedStationQuestions.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Q = ScriptedStationQuestions;

// Each expected entry is the kind of window followed by its text, which is how the scripted
// questions note what was asked. Comparing whole lists therefore checks the order of windows as
// well as their words; okCancel marks the box that follows a wrong answer.
const QString kAdminPrompt = "password: Please enter the Administrator password.";
const QString kEmployeePrompt = "password: Please enter employee password.";
const QString kIncorrect = "okCancel: The password is incorrect.  Please try again.";
const QString kFirstTry = "password: Please enter your employee password.";
const QString kNextTry = "password: Sorry, that is not the correct password. Please try again.";
const QString kNewPrompt = "password: Enter the new Employee test password.";
const QString kConfirmPrompt = "password: Confirm the new Employee test password.";

// Tests that need no scripted answers use the shared questions member. Table cases build their own
// object per case, so the answers and prompts of one case cannot carry into the next.
class PasswordGatesTest : public ::testing::Test {
protected:
    ScratchDir dir;
    FakeMessages shown;
    Q questions;
};

TEST_F(PasswordGatesTest, AdministratorCheckAnswersDecideTheLogIn)
{
    // passwordSet decides whether the administrator password holds the hash of the right answer or
    // is empty. loggedIn is the log-in state before the question.
    const struct {
        const char* name;
        bool passwordSet;
        bool loggedIn;
        std::deque<Q::Answer> answers;
        QStringList asked;
        bool passed;
    } cases[] = {
        {"no password set", false, false, {}, {}, true},
        {"logged in", true, true, {}, {}, true},
        {"right", true, false, {Q::typed("Boss7")}, {kAdminPrompt}, true},
        {"cancel", true, false, {Q::cancel()}, {kAdminPrompt}, false},
        {"wrong, then Cancel on the box", true, false, {Q::typed("nope"), Q::no()}, {kAdminPrompt, kIncorrect}, false},
        {"wrong, OK, right",
         true,
         false,
         {Q::typed("nope"), Q::yes(), Q::typed("Boss7")},
         {kAdminPrompt, kIncorrect, kAdminPrompt},
         true},
        {"wrong, OK, cancel",
         true,
         false,
         {Q::typed(""), Q::yes(), Q::cancel()},
         {kAdminPrompt, kIncorrect, kAdminPrompt},
         false},
    };
    // program() is one shared object, so the password and the log-in flag are set again for every
    // case instead of being left over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().settings.AdminPassword = c.passwordSet ? hashPassword("Boss7").value() : QString();
        program().AdminLoggedIn = c.loggedIn;
        Q q;
        q.answers = c.answers;
        EXPECT_EQ(askAdministratorPassword(q), c.passed);
        EXPECT_EQ(q.asked, c.asked);
        // An answer left in the script would mean the gate stopped asking earlier than the case
        // expects.
        EXPECT_TRUE(q.answers.empty());
        // A passed check is a log-in, also without a password; a failed one leaves the log-in as it was.
        EXPECT_EQ(program().AdminLoggedIn, c.passed || c.loggedIn);
    }
}

TEST_F(PasswordGatesTest, EmployeePasswordAnswersAndTheAdministratorLogInThatSurvives)
{
    const struct {
        const char* name;
        std::deque<Q::Answer> answers;
        QStringList asked;
        bool granted;
    } cases[] = {
        {"right", {Q::typed("leave")}, {kEmployeePrompt}, true},
        {"cancel", {Q::cancel()}, {kEmployeePrompt}, false},
        {"wrong, Cancel", {Q::typed("nope"), Q::no()}, {kEmployeePrompt, kIncorrect}, false},
        {"wrong, OK, right",
         {Q::typed("nope"), Q::yes(), Q::typed("leave")},
         {kEmployeePrompt, kIncorrect, kEmployeePrompt},
         true},
        // The text that once marked this question is no password either.
        {"the prompt marker typed", {Q::typed(kPasswordPromptMarker), Q::no()}, {kEmployeePrompt, kIncorrect}, false},
    };
    // Every case runs twice, without and with an administrator logged in, and the flag must come
    // out as it went in: the employee question neither logs in nor logs out.
    for (const bool adminLoggedIn : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (adminLoggedIn ? ", administrator logged in" : ""));
            // Both hashes are set again each round because program() persists between cases.
            program().settings.VacationPassword = hashPassword("leave").value();
            program().settings.AdminPassword = hashPassword("Boss7").value();
            program().AdminLoggedIn = adminLoggedIn;
            Q q;
            q.answers = c.answers;
            EXPECT_EQ(askEmployeePassword(q), c.granted);
            EXPECT_EQ(q.asked, c.asked);
            EXPECT_EQ(program().AdminLoggedIn, adminLoggedIn);
        }
    }
    // With no employee password stored, the gate grants at once and puts up no window, as the
    // empty asked list of the shared questions shows.
    program().settings.VacationPassword.clear();
    EXPECT_TRUE(askEmployeePassword(questions));
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_F(PasswordGatesTest, TestPasswordHasThreeTries)
{
    EmployeeRecord mira = person("Koss", "Mira", "QA-100");
    mira.UserPassword = hashPassword("wisp").value();
    // flag is the station's TestPasswordFlag: at 0 a test starts unasked, at -1 only people who
    // have a password are asked. Tries two and three use the sorry prompt, and a third wrong
    // answer or any cancel ends with no further window.
    const struct {
        const char* name;
        qint16 flag;
        bool hasPassword;
        std::deque<Q::Answer> answers;
        QStringList asked;
        bool passed;
    } cases[] = {
        {"station does not ask", 0, true, {}, {}, true},
        {"person has none", -1, false, {}, {}, true},
        {"right", -1, true, {Q::typed("wisp")}, {kFirstTry}, true},
        {"right at the third",
         -1,
         true,
         {Q::typed("a"), Q::typed("b"), Q::typed("wisp")},
         {kFirstTry, kNextTry, kNextTry},
         true},
        {"three wrong",
         -1,
         true,
         {Q::typed("a"), Q::typed("b"), Q::typed("c")},
         {kFirstTry, kNextTry, kNextTry},
         false},
        {"cancel at the second", -1, true, {Q::typed("a"), Q::cancel()}, {kFirstTry, kNextTry}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().settings.TestPasswordFlag = c.flag;
        // The password is set per case, so a case without one does not leave the person empty for
        // the next.
        mira.UserPassword = c.hasPassword ? hashPassword("wisp").value() : QString();
        Q q;
        q.answers = c.answers;
        EXPECT_EQ(askTestPassword(q, mira), c.passed);
        EXPECT_EQ(q.asked, c.asked);
    }
}

// SetUp stores a two-record names file whose second record has the hash of old, and keeps a copy
// of that record as tested. Tests call SetUp again for each case, so every case starts from the
// same file and table.
class TestPasswordChange : public PasswordGatesTest {
protected:
    void SetUp() override
    {
        program().settings.NamesPath = dir.file("NAMES.TXT");
        EmployeeRecord mira = person("Koss", "Mira", "QA-100");
        mira.UserPassword = hashPassword("old").value();
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12"), mira}));
        tested = mira;
    }
    // Returns the record line at index 1, the one the assertions treat as the tested person's
    // line, to compare the file before and after.
    QString stored() const { return recordLines(dir.read("NAMES.TXT")).value(1); }

    EmployeeRecord tested;
};

TEST_F(TestPasswordChange, AnswersDecideWhatIsStored)
{
    // The expected warning is built from the check itself, so the case follows whatever refusal
    // text a comma in the password produces.
    const QString refusal = "warning: " + newPasswordRefusalText(checkNewPassword("a,b"));
    const struct {
        const char* name;
        std::deque<Q::Answer> answers;
        QStringList asked;
        const char* storedPassword; // null for the old one kept
    } cases[] = {
        {"agreeing entries", {Q::typed("fresh"), Q::typed("fresh")}, {kNewPrompt, kConfirmPrompt}, "fresh"},
        {"differing entries ask again from the first",
         {Q::typed("one"), Q::typed("two"), Q::typed("fresh"), Q::typed("fresh")},
         {kNewPrompt, kConfirmPrompt, kNewPrompt, kConfirmPrompt},
         "fresh"},
        {"a field-breaking text is refused and asked again",
         {Q::typed("a,b"), Q::typed("fresh"), Q::typed("fresh")},
         {kNewPrompt, refusal, kNewPrompt, kConfirmPrompt},
         "fresh"},
        {"cancel at the first", {Q::cancel()}, {kNewPrompt}, nullptr},
        {"cancel at the confirmation", {Q::typed("fresh"), Q::cancel()}, {kNewPrompt, kConfirmPrompt}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QString before = stored();
        Q q;
        q.answers = c.answers;
        EmployeeRecord person = tested;
        // The third argument says whether the window has been closed; here it never is. The call
        // returns true only when a new password was stored.
        EXPECT_EQ(changeTestPassword(q, person, [] { return false; }), c.storedPassword != nullptr);
        EXPECT_EQ(q.asked, c.asked);
        // The table copy is looked up by name and ID because the change writes to the table as
        // well as to the caller's record.
        const EmployeeRecord& inTable = program().table[program().table.find(tested.FullName, tested.EmployeeID)];
        if (c.storedPassword) {
            // A stored password must be a hash that verifies against the typed text, be the same
            // in table, record and file, and leave the plain text nowhere in the file.
            EXPECT_TRUE(isHashedPassword(person.UserPassword));
            EXPECT_TRUE(verifyPassword(person.UserPassword, c.storedPassword));
            EXPECT_EQ(inTable.UserPassword, person.UserPassword);
            EXPECT_TRUE(stored().contains(person.UserPassword));
            EXPECT_FALSE(stored().contains(c.storedPassword));
        } else {
            // On cancel, the caller's record keeps its old hash and the file line is byte for byte
            // as before.
            EXPECT_EQ(person.UserPassword, tested.UserPassword);
            EXPECT_EQ(stored(), before);
        }
    }
}

TEST_F(TestPasswordChange, AWindowClosedUnderTheQuestionsStoresNothing)
{
    // Closed while the first entry is up: nothing more is asked; closed during the confirmation: nothing stored.
    for (const int closeAt : {1, 2}) {
        SCOPED_TRACE(closeAt);
        SetUp();
        const QString before = stored();
        int questionsUp = 0;
        Q q;
        q.answers = {Q::typed("fresh"), Q::typed("fresh")};
        // whileAsked counts each question as it comes up, and the closed check turns true once the
        // count reaches closeAt. Traced with closeAt 2: the first entry is answered, the
        // confirmation comes up as the second question, then the window counts as closed. So asked
        // holds two prompts and nothing is stored.
        q.whileAsked = [&questionsUp] { ++questionsUp; };
        EmployeeRecord person = tested;
        EXPECT_FALSE(changeTestPassword(q, person, [&] { return questionsUp >= closeAt; }));
        EXPECT_EQ(q.asked.size(), closeAt);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(person.UserPassword, tested.UserPassword);
    }
}

TEST_F(TestPasswordChange, APersonGoneFromTheFileMeanwhileIsNotWrittenBack)
{
    // Another station removed the person while the questions were up.
    questions.answers = {Q::typed("fresh"), Q::typed("fresh")};
    // When one scripted answer remains, the file is rewritten with the surname changed. By the
    // time the new password would be written, the record named in tested can no longer be found.
    questions.whileAsked = [this] {
        if (questions.answers.size() == 1)
            dir.write("NAMES.TXT", dir.read("NAMES.TXT").replace("Koss", "Moss"));
    };
    EmployeeRecord person = tested;
    EXPECT_FALSE(changeTestPassword(questions, person, [] { return false; }));
    EXPECT_EQ(person.UserPassword, tested.UserPassword);
    // The old surname must not come back: the change must not write its stale record over the file
    // as it now stands.
    EXPECT_FALSE(dir.read("NAMES.TXT").contains("Koss"));
}

} // namespace
