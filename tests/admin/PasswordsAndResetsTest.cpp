/*
 * Tests the administrator commands: changing the employee and administrator passwords with hashed
 * storage, locking the menus, resetting the log file with a backup, and resetting a year's leave
 * in the names file. Questions are answered from ScriptedPrompts queues, and any question left
 * unscripted fails the test. Other stations' appends, a full disk and failed reads are injected at
 * chosen points by file-layer classes that install themselves with setFileSystem and restore the
 * previous one when destroyed. Separate processes hold the log's lock or append to it. Most
 * log-reset tests check one rule: each line written to the log ends in the backup or the new log
 * exactly once, and the log is kept whenever the backup cannot take all of it.
 */
#include "admin/PasswordsAndResets.h"
#include "admin/ui/PasswordCommands.h"

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "records/ui/PassForm.h"
#include "support/FaultyFileSystem.h"
#include "support/ModalDriver.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <deque>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A scripted password equal to this marker makes password() return no value, as Cancel does.
const char* const kCancel = "<cancel>"; // scripted answer for a cancelled prompt

/** Answers the commands' questions from a script and keeps what was asked. */
class ScriptedPrompts final : public AdminPrompts {
public:
    std::deque<QString> passwords; // kCancel for Cancel
    std::deque<bool> answers;
    // input() returns this same answer at every call, and no value stands for Cancel.
    std::optional<QString> typedName;
    std::function<void()> beforeAnswer; // runs as each Yes/No question is up
    // Prompts and questions are recorded in the order asked. input() adds its text as
    // caption|prompt|default.
    QStringList asked;
    QStringList messages;

    // Passwords are used in order. Running out fails the test and answers as Cancel, so an
    // unexpected extra prompt cannot hang the test.
    std::optional<QString> password(const QString& prompt) override
    {
        asked << prompt;
        if (passwords.empty()) {
            ADD_FAILURE() << "unexpected prompt " << prompt.toStdString();
            return std::nullopt;
        }
        const QString next = passwords.front();
        passwords.pop_front();
        if (next == kCancel)
            return std::nullopt;
        return next;
    }
    void message(const QString& text) override { messages << text; }
    // beforeAnswer runs after the question is recorded and before the answer is taken, so tests
    // can change files while the question is up.
    bool yesNo(const QString& text) override
    {
        asked << text;
        if (beforeAnswer)
            beforeAnswer();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << text.toStdString();
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::optional<QString> input(const QString& prompt, const QString& caption, const QString& defaultText) override
    {
        asked << caption + "|" + prompt + "|" + defaultText;
        return typedName;
    }
};

class PasswordCommandsTest : public ::testing::Test {
protected:
    // Settings are loaded into program() before each test, after the fixture's scratch folder
    // exists.
    void SetUp() override { LoadSettings(); }
    ScratchDir dir;
    FakeMessages shown;
    ScriptedPrompts prompts;
};

TEST_F(PasswordCommandsTest, EmployeePasswordWithoutAdminPasswordAsksNoPresentOneAndIsStoredHashed)
{
    // The first pair does not match, so both prompts are asked again. The second pair matches.
    prompts.passwords = {"Leave1", "Leave2", "Leave3", "Leave3"};
    ChangeEmployeePassword(prompts, program().settings);
    EXPECT_EQ(prompts.asked, QStringList({"Enter the new Employee password.", "Confirm the new Employee password.",
                                          "Enter the new Employee password.", "Confirm the new Employee password."}));
    EXPECT_TRUE(prompts.messages.isEmpty());
    const QString stored = program().settings.VacationPassword;
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(verifyPassword(stored, "Leave3"));
    // With no administrator password set, setting the employee password leaves the administrator
    // logged in.
    EXPECT_TRUE(administratorLoggedIn());
    // The settings file holds the hash. The typed text itself never appears in it.
    const QByteArray ini = dir.read("KESTROVA.INI");
    EXPECT_TRUE(ini.contains(stored.toLatin1()));
    EXPECT_FALSE(ini.contains("Leave3"));

    // Locking the menus with no password set says there is none to ask.
    UseAdminPassword(prompts, program().settings);
    EXPECT_EQ(prompts.messages, QStringList({" There is no password entered.  Please use the Change Password item to "
                                             "create a password."}));
}

TEST_F(PasswordCommandsTest, EmployeePasswordRulesForThePresentPassword)
{
    const struct {
        const char* name;
        bool loggedIn;
        std::deque<QString> typed;
        const char* message; // empty for none
        bool changed;
        bool loggedInAfter;
    } cases[] = {
        {"wrong present password", false, {"nope"}, "Administrator password is incorrect", false, false},
        {"cancelled present password", false, {kCancel}, "Administrator password is incorrect", false, false},
        {"right present password", false, {"Boss7", "new", "new"}, "", true, true},
        {"logged in: not asked", true, {"new", "new"}, "", true, true},
        {"cancelled new password logs in", false, {"Boss7", kCancel}, "", false, true},
        {"cancelled confirmation logs in", false, {"Boss7", "new", kCancel}, "", false, true},
    };
    // Every case starts from the same administrator hash, an employee password of "old", and its
    // own log-in state and prompts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().settings.AdminPassword = hashPassword("Boss7").value();
        program().settings.VacationPassword = "old";
        program().AdminLoggedIn = c.loggedIn;
        ScriptedPrompts p;
        p.passwords = c.typed;
        ChangeEmployeePassword(p, program().settings);
        // An empty queue shows that the command asked exactly as many prompts as scripted.
        EXPECT_TRUE(p.passwords.empty());
        EXPECT_EQ(p.messages.join("|"), c.message);
        EXPECT_EQ(verifyPassword(program().settings.VacationPassword, "new"), c.changed);
        // An unchanged password stays exactly "old", so a cancelled or refused change does not
        // rewrite it.
        EXPECT_EQ(program().settings.VacationPassword == "old", !c.changed);
        EXPECT_EQ(program().AdminLoggedIn, c.loggedInAfter);
    }
}

TEST_F(PasswordCommandsTest, AdminPasswordChangeAndTheLogInItLeaves)
{
    const struct {
        const char* name;
        bool loggedIn;
        std::deque<QString> typed;
        const char* message;
        const char* passwordAfter; // the text that now verifies
        bool loggedInAfter;
    } cases[] = {
        {"wrong old password", false, {"boss7"}, "Old password is incorrect", "Boss7", false},
        {"right old, two tries", false, {"Boss7", "A1", "B2", "C3", "C3"}, "", "C3", true},
        {"logged in: not asked", true, {"C3", "C3"}, "", "C3", true},
        {"cancelled new password", true, {kCancel}, "", "Boss7", false},
        {"cancelled confirmation", false, {"Boss7", "C3", kCancel}, "", "Boss7", false},
        {"cancel marker refused",
         true,
         {"!QgAqQt!", "C3", "C3"},
         "That text cannot be used as a password.",
         "C3",
         true},
        {"prompt marker refused",
         true,
         {"WlCpcrfiiGSecwuay", "C3", "C3"},
         "That text cannot be used as a password.",
         "C3",
         true},
        {"comma refused", true, {"a,b", "C3", "C3"}, "The password may not contain a comma.", "C3", true},
    };
    // Cancelling at the new password or its confirmation ends the log-in, even when it was already
    // on. A refused text and its message are followed by a fresh pair of prompts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().settings.AdminPassword = hashPassword("Boss7").value();
        program().AdminLoggedIn = c.loggedIn;
        ScriptedPrompts p;
        p.passwords = c.typed;
        ChangeAdminPassword(p, program().settings);
        EXPECT_TRUE(p.passwords.empty());
        EXPECT_EQ(p.messages.join("|"), c.message);
        // The remaining password is checked by verification, so the check holds whatever salt the
        // hash uses.
        EXPECT_TRUE(verifyPassword(program().settings.AdminPassword, c.passwordAfter));
        EXPECT_EQ(program().AdminLoggedIn, c.loggedInAfter);
    }
}

TEST_F(PasswordCommandsTest, EmptyNewAdminPasswordRemovesItAndLockingLogsOut)
{
    program().settings.AdminPassword = hashPassword("Boss7").value();
    program().AdminLoggedIn = true;
    // Locking the menus with a password set logs the administrator out without any message.
    UseAdminPassword(prompts, program().settings);
    EXPECT_FALSE(administratorLoggedIn());
    EXPECT_TRUE(prompts.messages.isEmpty());

    // The old password is followed by an empty new one, confirmed empty, which removes the
    // password.
    prompts.passwords = {"Boss7", "", ""};
    ChangeAdminPassword(prompts, program().settings);
    EXPECT_TRUE(program().settings.AdminPassword.isEmpty());
    // With the password gone, locking leaves the administrator logged in and shows the one
    // no-password message.
    UseAdminPassword(prompts, program().settings);
    EXPECT_TRUE(administratorLoggedIn());
    EXPECT_EQ(prompts.messages.size(), 1);
}

TEST_F(PasswordCommandsTest, WindowCancelEndsTheLogIn)
{
    program().settings.AdminPassword = hashPassword("Boss7").value();
    program().AdminLoggedIn = true;
    ModalDriver driver;
    // ModalDriver runs one handler per PassForm as each opens, in order. The first enters a new
    // password and the second cancels the confirmation.
    driver
        .on<PassForm>([](PassForm* w) {
            EXPECT_EQ(w->PassFormLabel->text(), "Enter the new administrator password.");
            QTest::keyClicks(w->PassEdit, "Next9");
            QTest::keyClick(w->PassEdit, Qt::Key_Return);
        })
        .on<PassForm>([](PassForm* w) { w->PassCancelBut->click(); });
    runChangeAdminPassword(nullptr);
    // Both handlers were used, so the command opened exactly two password windows.
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_FALSE(administratorLoggedIn());
    EXPECT_TRUE(verifyPassword(program().settings.AdminPassword, "Boss7"));
}

// ---- log reset ----------------------------------------------------------------------------------------------

const QByteArray kLog = "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, Wok, Lok, Rok\r\n";

// Each test starts with a one-line LOG.TXT and a subfolder named sub.
class ResetLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadSettings();
        dir.write("LOG.TXT", kLog);
        QDir(dir.path()).mkdir("sub");
    }
    // The answer fills the backup-name prompt. The default single Yes answers the reset question.
    void reset(const QString& answer, std::deque<bool> answers = {true})
    {
        prompts.typedName = answer;
        prompts.answers = std::move(answers);
        ResetLogFile(prompts, program().settings);
    }
    bool exists(const QString& name) const { return QFile::exists(dir.file(name)); }

    ScratchDir dir;
    FakeMessages shown;
    ScriptedPrompts prompts;
};

TEST_F(ResetLogTest, BackupInTheCurrentDirectoryInUpperCaseThenTheLogIsDeleted)
{
    reset("backup.txt");
    // LOG2.TXT is offered as the default name. The reset question comes last, after the backup is
    // made.
    EXPECT_EQ(prompts.asked.front(), "Name of Log.txt backup file|Name of file to copy Log.txt to: |LOG2.TXT");
    EXPECT_EQ(prompts.asked.back(), "Reset the logging file Log.txt?");
    EXPECT_TRUE(prompts.messages.isEmpty());
    // The backup takes the upper-case spelling of the typed name.
    EXPECT_EQ(dir.read("BACKUP.TXT"), kLog);
    EXPECT_FALSE(exists("backup.txt"));
    EXPECT_FALSE(exists("LOG.TXT"));
}

TEST_F(ResetLogTest, NamesThatAreTheLogOrAProgramFileAreRefused)
{
    dir.write("M1Task.Bat", "echo\n");
    dir.write("NAMES.TXT", "names");
    // A symbolic link to the log must be refused like the log itself.
    ASSERT_TRUE(QFile::link(dir.file("LOG.TXT"), dir.file("LINK.TXT")));
    const QString logPath = program().settings.LogPath;
    const QString refused[] = {
        "",                // an empty answer, also what Cancel gives
        logPath.toLower(), // the log path in small letters
        "log.txt",         // the log by its name alone
        "sub/../Log.Txt",  // another spelling of the same file
        "link.txt",        // a link to the log
        "kestrova.ini",
        "names.txt",
        "m1task.bat",
        "help.txt",
        "sub", // a folder
    };
    // Each refused name shows one message and leaves the log as it was.
    for (const QString& answer : refused) {
        SCOPED_TRACE(answer.toStdString());
        ScriptedPrompts p;
        p.typedName = answer;
        ResetLogFile(p, program().settings);
        EXPECT_EQ(p.messages, QStringList({"Please choose another name."}));
        EXPECT_EQ(dir.read("LOG.TXT"), kLog);
    }
    EXPECT_EQ(dir.read("NAMES.TXT"), "names");

    // A cancelled name prompt is refused with the same message as an empty answer.
    prompts.typedName.reset();
    ResetLogFile(prompts, program().settings);
    EXPECT_EQ(prompts.messages, QStringList({"Please choose another name."}));
}

TEST_F(ResetLogTest, ExistingBackupIsReplacedOnlyAfterAQuestion)
{
    dir.write("LOG2.TXT", "older backup");
    // Answering No to the replace question leaves both files as they were. Only the name prompt
    // and that question are asked.
    reset("LOG2.TXT", {false});
    EXPECT_EQ(dir.read("LOG2.TXT"), "older backup");
    EXPECT_EQ(dir.read("LOG.TXT"), kLog);
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1], "The file " + dir.file("LOG2.TXT") + " already exists.  Replace it?");

    prompts.asked.clear();
    // The lower-case answer finds the existing upper-case backup. Yes replaces it, and No to the
    // reset question keeps the log.
    reset("log2.txt", {true, false});
    EXPECT_EQ(dir.read("LOG2.TXT"), kLog);
    EXPECT_EQ(dir.read("LOG.TXT"), kLog); // No to the reset keeps both files
    EXPECT_EQ(prompts.asked.back(), "Reset the logging file Log.txt?");
}

TEST_F(ResetLogTest, NothingIsDeletedWhenTheCopyFails)
{
    // No answers are scripted, so a failed copy must stop before any question is asked.
    reset("nofolder/B.TXT", {});
    EXPECT_EQ(prompts.messages,
              QStringList({" The log file was not copied due to an error, so the file will not be reset."}));
    EXPECT_EQ(dir.read("LOG.TXT"), kLog);

    // With no log to copy, the reset fails the same way and no backup file is left.
    QFile::remove(dir.file("LOG.TXT"));
    prompts.messages.clear();
    reset("B.TXT", {});
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_FALSE(exists("B.TXT"));
}

TEST_F(ResetLogTest, BackupKeepsTheLogTimeAndLinesAppendedDuringTheQuestion)
{
    const FileStamp logStamp = statFile(dir.file("LOG.TXT"));
    const QByteArray late = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    // At the reset question the backup already carries the log's modification time. The line
    // appended then must still reach the backup.
    prompts.beforeAnswer = [&] {
        EXPECT_EQ(statFile(dir.file("sub/B.TXT")).mtimeNs, logStamp.mtimeNs);
        appendToFile(dir.file("LOG.TXT"), late);
    };
    reset("Sub/b.txt");
    // The folder's own spelling is kept; the new file takes the upper-case name.
    EXPECT_EQ(dir.read("sub/B.TXT"), kLog + late);
    EXPECT_FALSE(exists("LOG.TXT"));
}

/** Other stations at the log: each runs as the program renames or writes a file, as on a busy share. */
class OtherStations final : public FileSystem {
public:
    // The previous file layer is kept and restored on destruction, so an instance only acts within
    // its own scope.
    OtherStations() : m_before(setFileSystem(this)) {}
    ~OtherStations() override { setFileSystem(m_before); }
    std::function<void()> afterRename;
    std::function<void()> beforeWrite;

    // The hook runs after the real rename, whatever its result, as if another station acted right
    // after the move.
    int rename(const QByteArray& from, const QByteArray& to) override
    {
        const int result = FileSystem::rename(from, to);
        if (afterRename)
            afterRename();
        return result;
    }
    // The hook runs before each real write, so another station's line can land in the middle of a
    // copy.
    qint64 write(int fd, const char* data, qint64 size) override
    {
        if (beforeWrite)
            beforeWrite();
        return FileSystem::write(fd, data, size);
    }

private:
    FileSystem* m_before;
};

// Another station appends by name at every step of the reset, and a slow one writes through a handle it opened
// while the question was up: each line ends in the backup or in the new log.
TEST_F(ResetLogTest, NoLineAnotherStationAppendsMeanwhileIsLost)
{
    int next = 0;
    QStringList appended;
    // Each line gets a new two-digit second, so every appended line is distinct and can be counted
    // once.
    const auto line = [&next, &appended] {
        appended << QStringLiteral("Doe, Jane           , 7                  , 12-14-2005, 13:06:%1, ComFail")
                        .arg(next++, 2, 10, QLatin1Char('0'));
        return appended.last().toLatin1() + "\r\n";
    };
    const QByteArray log = QFile::encodeName(dir.file("LOG.TXT"));
    // The log is opened by name each time, so the line goes to whatever file is LOG.TXT at that
    // moment.
    const auto appendByName = [&] {
        const QByteArray bytes = line();
        const int fd = ::open(log.constData(), O_WRONLY | O_APPEND | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    // The slow station's descriptor stays attached to the file it opened, even after that file is
    // renamed. slowWrite stops after two lines.
    int slow = -1;
    int slowWrites = 0;
    const auto slowWrite = [&] {
        if (slow < 0 || slowWrites == 2)
            return;
        ++slowWrites;
        const QByteArray bytes = line();
        ASSERT_EQ(::write(slow, bytes.constData(), size_t(bytes.size())), bytes.size());
    };
    OtherStations others;
    others.afterRename = [&] {
        appendByName();
        slowWrite();
    };
    others.beforeWrite = slowWrite;
    // While the reset question is up, one line is appended by name and the slow station opens its
    // handle.
    prompts.beforeAnswer = [&] {
        appendByName();
        slow = ::open(log.constData(), O_WRONLY | O_APPEND);
    };
    reset("B.TXT");
    ::close(slow);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_EQ(slowWrites, 2);
    QStringList found = splitTextLines(dir.read("B.TXT")) + splitTextLines(dir.read("LOG.TXT"));
    ASSERT_FALSE(found.isEmpty());
    // The first line found is the original log line, ahead of every appended line.
    EXPECT_EQ(found.takeFirst().toLatin1() + "\r\n", kLog);
    // Both sides are sorted, so the comparison checks that each appended line is present exactly
    // once, wherever it ended.
    found.sort();
    appended.sort();
    EXPECT_EQ(found.join('\n').toStdString(), appended.join('\n').toStdString());
    // Nothing is left beside the new log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'), "B.TXT|LOG.TXT");
}

TEST_F(ResetLogTest, ABackupThatCannotTakeWhatTheLogGainedKeepsTheLog)
{
    const QByteArray late = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    FaultyFileSystem fs;
    prompts.beforeAnswer = [&] {
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), late));
        // The disk is full only after the line is appended, so copying what the log gained fails.
        fs.diskRoom = 0;
    };
    reset("B.TXT");
    EXPECT_EQ(prompts.messages,
              QStringList({" The log file was not copied due to an error, so the file will not be reset."}));
    EXPECT_EQ(dir.read("LOG.TXT"), kLog + late);
    // The backup is left beside the log, but no temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'), "B.TXT|LOG.TXT");
}

// What the log gained after the copy is read through the file layer, under the lock and again from the moved log;
// when either read fails, the log is not reset and keeps every line.
TEST_F(ResetLogTest, ALogWhoseGrowthCannotBeReadIsNotReset)
{
    const QByteArray late = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    {
        FaultyFileSystem fs;
        prompts.beforeAnswer = [&] {
            ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), late));
            // The log becomes unreadable after it grows, so reading the growth fails.
            fs.unreadable = {QFileInfo(dir.file("LOG.TXT")).canonicalFilePath()};
        };
        reset("B.TXT");
    }
    EXPECT_EQ(prompts.messages,
              QStringList({" The log file was not copied due to an error, so the file will not be reset."}));
    EXPECT_EQ(dir.read("LOG.TXT"), kLog + late);
    // The backup keeps only what the first copy took.
    EXPECT_EQ(dir.read("B.TXT"), kLog);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'), "B.TXT|LOG.TXT");

    // A station that keeps no lock writes into the log as it is moved aside, and the moved log cannot be read.
    class MovedLogUnreadable final : public FileSystem {
    public:
        MovedLogUnreadable(QByteArray line) : m_line(std::move(line)), m_before(setFileSystem(this)) {}
        ~MovedLogUnreadable() override { setFileSystem(m_before); }
        // Once the log is renamed to a name containing ".reset-", a line is appended at that new
        // path, as a station with no lock would.
        int rename(const QByteArray& from, const QByteArray& to) override
        {
            const int result = FileSystem::rename(from, to);
            if (result == 0 && to.contains(".reset-")) {
                const int fd = ::open(to.constData(), O_WRONLY | O_APPEND);
                EXPECT_EQ(::write(fd, m_line.constData(), size_t(m_line.size())), m_line.size());
                ::close(fd);
            }
            return result;
        }
        qint64 pread(int fd, char* data, qint64 size, qint64 offset) override
        {
            char path[4096] = {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            // The buffer starts zeroed and readlink may fill at most one byte less, so the path
            // stays terminated for strstr. Any read on a descriptor whose path contains ".reset-"
            // fails with EIO.
            if (::readlink(link.constData(), path, sizeof path - 1) > 0 && std::strstr(path, ".reset-")) {
                errno = EIO;
                return -1;
            }
            return FileSystem::pread(fd, data, size, offset);
        }

    private:
        QByteArray m_line;
        FileSystem* m_before;
    };
    prompts.messages.clear();
    prompts.beforeAnswer = nullptr;
    {
        MovedLogUnreadable fs(late);
        // The first Yes replaces the B.TXT left by the first part, and the second answers the
        // reset question.
        reset("B.TXT", {true, true});
    }
    EXPECT_EQ(prompts.messages,
              QStringList({" The log file was not copied due to an error, so the file will not be reset."}));
    // The log keeps the line from the first part and the one written as it was moved.
    EXPECT_EQ(dir.read("LOG.TXT"), kLog + late + late);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'), "B.TXT|LOG.TXT");
}

// ---- leave reset --------------------------------------------------------------------------------------------

TEST(ResetSickTimeTest, KeepsTheYearUpToTodayInTheTableAsItStandsAndMarksEveryRecord)
{
    ScratchDir dir;
    FakeMessages shown;
    LoadSettings();
    // February 14 is day 45 of the year: 31 days of January plus 14.
    Clock::setFixed(QDateTime(QDate(2006, 2, 14), QTime(9, 0))); // day 45
    const auto line = [](const char* name, const QByteArray& attendance, const char* flag) {
        // The name and comma are padded to 21 characters before the ID, and the whole head to 43,
        // matching the names file's columns.
        const QString head = (QString(name) + ", ").leftJustified(21, u' ') + "5, ";
        return head.leftJustified(43, u' ') +
               "-1.000, -1.00, -1.000, -1.00, -1,  0, A, 10/14/1997, 10/14/1997, 1, 10/20/2001, " +
               QString::fromLatin1(attendance) + ", 0, , " + flag;
    };
    // The attendance field has 372 characters, one per day, with index day - 1. Index 43 is day
    // 44.
    QByteArray doe(372, 'A');
    doe[43] = 'S'; // day 44
    doe[44] = 'V'; // day 45, today
    doe[45] = 'V'; // day 46
    doe[371] = 'h';
    QByteArray cleared = doe;
    // The cleared copy keeps every day up to today, and only day 46 and the last character become
    // 'A'.
    cleared[45] = 'A';
    cleared[371] = 'A';
    const QByteArray allA(372, 'A');
    dir.write("NAMES.TXT",
              crlf({kNamesHeaderLine1, kNamesHeaderLine2, line("Doe, Jane", doe, "0"), line("Roe, Ann", allA, "0")}));
    ASSERT_TRUE(ReadNamesFile());
    const QByteArray before = dir.read("NAMES.TXT");

    // Answering No to either question leaves the file byte for byte as it was.
    for (const std::deque<bool>& no : {std::deque<bool>{false}, std::deque<bool>{true, false}}) {
        ScriptedPrompts p;
        p.answers = no;
        EXPECT_FALSE(ResetVacationSickTime(p));
        EXPECT_EQ(dir.read("NAMES.TXT"), before);
    }

    // Not read before the change: what the table holds now is what is written.
    QByteArray unsaved = allA;
    // The table is changed in memory only. The reset writes it as it stands, not as re-read from
    // the file.
    unsaved[10] = 'T';
    program().table[1].Attendance = unsaved;
    ScriptedPrompts p;
    p.answers = {true, true};
    EXPECT_TRUE(ResetVacationSickTime(p));
    // Every written record carries flag 1.
    EXPECT_EQ(dir.read("NAMES.TXT"), crlf({kNamesHeaderLine1, kNamesHeaderLine2, line("Doe, Jane", cleared, "1"),
                                           line("Roe, Ann", unsaved, "1")}));
    // After writing, the file is read again into the table, so the count is 2.
    EXPECT_EQ(program().table.NameCount, 2); // read again
    EXPECT_EQ(p.asked[1].left(40), "Are you absolutely sure you want to loos");

    // A file whose read failed is never written over, whether that left the table empty or older.
    const QByteArray broken = "\r\n" + before;
    for (const bool emptyTable : {true, false}) {
        // One pass empties the table and the other keeps the older records, so both outcomes of a
        // failed read are covered.
        if (emptyTable)
            program().table.NameCount = 0;
        dir.write("NAMES.TXT", broken);
        EXPECT_FALSE(ReadNamesFile());
        ScriptedPrompts again;
        again.answers = {true, true};
        EXPECT_FALSE(ResetVacationSickTime(again)) << emptyTable;
        EXPECT_EQ(dir.read("NAMES.TXT"), broken) << emptyTable;
        ASSERT_EQ(again.messages.size(), 1) << emptyTable;
        EXPECT_TRUE(again.messages[0].startsWith("Nothing was changed")) << emptyTable;
    }
    // The real clock is restored so later tests do not see the fixed date.
    Clock::reset();
}

} // namespace

// ---- reset against stations that keep the lock -------------------------------------------------------------

// A line appended while the log is copied is in the copy already: what the log gained is counted from what the copy
// took, never from a size taken before it.
TEST_F(ResetLogTest, ALineAppendedDuringTheCopyIsInTheBackupOnce)
{
    const QByteArray late = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    OtherStations others;
    bool appended = false;
    // Only the first write during the copy triggers an append, so the copy is under way when the
    // line lands in the log.
    others.beforeWrite = [&] {
        if (appended)
            return;
        appended = true;
        QFile log(dir.file("LOG.TXT"));
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write(late);
    };
    reset("B.TXT");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    // The line appears once in the backup, and the log is gone.
    EXPECT_EQ(dir.read("B.TXT"), kLog + late);
    EXPECT_FALSE(exists("LOG.TXT"));
}

TEST_F(ResetLogTest, ALogLockedElsewhereIsNotReset)
{
    // Retry waits are scaled down, so waiting for a lock that is never released stays short.
    setRetryWaitScale(0.1);
    {
        // The lock is held by another process for the length of the reset and released when the
        // scope ends.
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        reset("B.TXT");
    }
    EXPECT_EQ(prompts.messages, QStringList({" The log file was not reset (i.e. not deleted)."}));
    EXPECT_EQ(dir.read("LOG.TXT"), kLog);
    // The backup is made, but the log keeps every line because it could not be locked.
    EXPECT_EQ(dir.read("B.TXT"), kLog);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'), "B.TXT|LOG.TXT");
}

// Another station appends as fast as the lock lets it while the log is reset again and again.
TEST_F(ResetLogTest, EveryLineOfAStationAppendingDuringResetsIsInOneFileOnce)
{
    // Full retry waits let the reset outlast the other process's short hold on the lock.
    setRetryWaitScale(1.0);
    int written = 0;
    {
        AppendingProcess other(dir.file("LOG.TXT"), "other");
        // Twelve resets, 20 ms apart, each with its own backup name, run while the other process
        // appends.
        for (int i = 0; i < 12; ++i) {
            ::usleep(20000);
            ScriptedPrompts p;
            p.typedName = QStringLiteral("B%1.TXT").arg(i);
            p.answers = {true};
            ResetLogFile(p, program().settings);
            EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join('|').toStdString();
        }
        written = other.stop();
    }
    // More than 20 appended lines shows that the appending overlapped the resets.
    ASSERT_GT(written, 20);
    QByteArray all;
    for (int i = 0; i < 12; ++i)
        all += dir.read(QStringLiteral("B%1.TXT").arg(i));
    all += dir.read("LOG.TXT");
    QHash<QByteArray, int> seen;
    // Lines are split on LF and trimmed, which removes the CR, so each line is counted by its text
    // alone.
    for (const QByteArray& line : all.split('\n'))
        if (line.startsWith("other "))
            ++seen[line.trimmed()];
    for (int n = 0; n < written; ++n)
        EXPECT_EQ(seen.value("other " + QByteArray::number(n).rightJustified(5, '0')), 1) << n;
    // No extra or garbled lines from the other process may appear.
    EXPECT_EQ(seen.size(), written);
}

// ---- review: the log the reset locks is not the log it copied ------------------------------------------------

// While "Reset the logging file Log.txt?" is up, a log sort takes the log (moves it aside) and the station begins a
// new one. The reset then moves and deletes the new log, counting its first `taken` bytes as already copied.
TEST_F(ResetLogTest, ALogTakenAndBegunAgainDuringTheQuestionKeepsItsNewLines)
{
    const QByteArray fresh = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    prompts.beforeAnswer = [&] {
        // Only the reset question acts. The name prompt and any replace question pass through
        // unchanged.
        if (!prompts.asked.last().startsWith("Reset the logging"))
            return;
        // The log is moved aside as a sort would, and a fresh LOG.TXT is begun with one line.
        ASSERT_EQ(::rename(QFile::encodeName(dir.file("LOG.TXT")).constData(),
                           QFile::encodeName(dir.file("LogSort-0000abcd.tmp")).constData()),
                  0);
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), fresh));
    };
    reset("B.TXT");
    // The log may or may not exist after the reset, so it is read only if present.
    const QByteArray everywhere = dir.read("B.TXT") + (exists("LOG.TXT") ? dir.read("LOG.TXT") : QByteArray());
    EXPECT_TRUE(everywhere.contains(fresh))
        << "B.TXT: " << dir.read("B.TXT").toStdString() << " LOG.TXT exists: " << exists("LOG.TXT");
}

// The same with a log replaced by a longer one (a sort giving a station its lines back): the growth is cut out of
// the wrong file at the copied size.
TEST_F(ResetLogTest, ALogReplacedDuringTheQuestionGivesWholeLinesOnce)
{
    const QByteArray fresh = "Doe, Jane           , 7                  , 12-14-2005, 13:06:00, ComFail\r\n";
    const QByteArray other = "Roe, Rick           , 8                  , 12-14-2005, 13:06:01, Wok, Lok, Rok\r\n";
    prompts.beforeAnswer = [&] {
        if (!prompts.asked.last().startsWith("Reset the logging"))
            return;
        // The log is replaced by a longer file holding another station's line and the new one.
        ASSERT_TRUE(writeFileAtomically(dir.file("LOG.TXT"), other + fresh));
    };
    reset("B.TXT");
    const QByteArray everywhere = dir.read("B.TXT") + (exists("LOG.TXT") ? dir.read("LOG.TXT") : QByteArray());
    // Both lines must appear whole somewhere in the backup or the log.
    EXPECT_TRUE(everywhere.contains(fresh)) << everywhere.toStdString();
    EXPECT_TRUE(everywhere.contains(other)) << everywhere.toStdString();
}
