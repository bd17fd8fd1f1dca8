/*
 * Tests the directories setup: how a typed folder is stored, and what the Directories window's OK
 * and Cancel do to the settings file, the loaded settings, the names table and the administrator
 * log-in. Each fixture test starts from a scratch directory whose settings file is copied from a
 * defaults file and loaded. No dialog answers are queued, and shown messages are captured by
 * FakeMessages. OK on valid text writes the file, reloads it and reads the names list from the new
 * folder. Cancel, refused text or a failed write leaves the file and the loaded folders as they
 * were.
 */
#include "setup/DirectoriesConfig.h"
#include "setup/ui/DirForm.h"

#include "TestPaths.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QByteArray defaultsFile()
{
    // ESD_TEST_DATA_DIR is a string literal joined to the file name at compile time. A failed open
    // is recorded as a test failure.
    QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class DirectoriesConfigTest : public ::testing::Test {
protected:
    DirectoriesConfigTest()
    {
        Dialogs::setNextAnswers({});
        dir.write("KESTROVA.INI", defaultsFile());
        // Loads the file just written, so each test starts with the defaults file's values and
        // with its empty folders replaced by the program directory.
        LoadSettings();
    }
    ~DirectoriesConfigTest() override { Dialogs::clearAnswers(); }

    Settings& s() { return program().settings; }

    ScratchDir dir;
    FakeMessages shown;
};

TEST(StoredDirectory, TrimsEndsInTheSeparatorAndTakesALoneSeparatorAsTheProgramDirectory)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"/srv/esd", "/srv/esd/"},
        {"/srv/esd/", "/srv/esd/"},
        {"  /srv/esd  ", "/srv/esd/"},
        {"/srv/esd\\", "/srv/esd/"}, // "\" is no separator here
        {"C:\\data", "C:\\data/"},
        {"C:/data/", "C:/data/"},
        {"shared", "shared/"},
        {"\\", ""},
        {"/", ""},
        {"  /  ", ""},
        {" \\ ", ""},
        {"", ""},
        {"   ", ""},
    };
    // Per the table: blanks at both ends are trimmed, a trailing backslash becomes '/', and a '/'
    // is added when missing. Text that is empty, blank or a lone separator stores as empty.
    for (const auto& c : cases)
        EXPECT_EQ(storedDirectory(QString::fromLatin1(c.typed)), QString::fromLatin1(c.stored)) << c.typed;
}

TEST_F(DirectoriesConfigTest, OkWritesTheSettingsLoadsThemAndReadsTheNewNamesFolder)
{
    QDir(dir.path()).mkdir("shared");
    // One record after two '#' lines, so a successful reload gives a NameCount of 1.
    dir.write("shared/Names.txt", crlf({"#", "#", "Pellwick, Arlo, 12-345, 000.750, 010.00, 000.750, 050.00, -1, -1"}));
    // Set beforehand so the test can see that the reload ends the log-in.
    program().AdminLoggedIn = true;

    DirForm w;
    EXPECT_EQ(w.windowTitle(), "Directories");
    // The program directory, which the load put in place of the empty folders, shows as empty boxes.
    EXPECT_EQ(w.NamesText->text(), "");
    EXPECT_EQ(w.ReportCSVText->text(), "");
    const QString shared = dir.path() + "shared";
    w.NamesText->setText("  " + shared + "  ");
    // A lone backslash stores as empty, so the log folder falls back to the program directory.
    w.LogText->setText("\\");
    // A relative folder with a trailing backslash stores as 'reports/'.
    w.ReportTxtText->setText("reports\\");
    w.OKBut->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    QStringList expected = splitTextLines(defaultsFile());
    // A settings line's value is the text before its first ', '.
    const auto valueOf = [](const QString& line) { return line.left(line.indexOf(", ")); };
    // Entry 45 must hold an empty folder, so prefixing the shared folder and its '/' gives the
    // line OK should write. Entry 47 gets 'reports/' the same way, and no other line changes.
    ASSERT_EQ(valueOf(expected[45]), "");
    expected[45] = shared + "/" + expected[45];
    expected[47] = "reports/" + expected[47];
    EXPECT_EQ(splitTextLines(dir.read("KESTROVA.INI")), expected);

    EXPECT_EQ(s().NamesDir, shared + "/");
    // An empty stored folder loads as the program directory.
    EXPECT_EQ(s().LogDir, s().ProgramDir);
    EXPECT_EQ(s().ReportCsvDir, s().ProgramDir);
    // Canonical paths compare equal however the directory is spelled.
    EXPECT_EQ(QFileInfo(s().NamesPath).canonicalFilePath(),
              QFileInfo(dir.file("shared/Names.txt")).canonicalFilePath());
    EXPECT_EQ(s().ReportTxtPath, "reports/REPORT.TXT");
    ASSERT_EQ(program().table.NameCount, 1);
    EXPECT_EQ(program().table.records[0].LastName, "Pellwick");
    EXPECT_FALSE(program().AdminLoggedIn); // the load ended the log-in

    // A fresh window shows the stored texts: the log folder as an empty box and the others with
    // their added '/'.
    DirForm next;
    EXPECT_EQ(next.NamesText->text(), shared + "/");
    EXPECT_EQ(next.LogText->text(), "");
    EXPECT_EQ(next.ReportTxtText->text(), "reports/");
}

TEST_F(DirectoriesConfigTest, CancelAndRefusedTextsStoreNothing)
{
    // Saved so the test can prove that none of the steps below rewrites the file.
    const QByteArray file = dir.read("KESTROVA.INI");
    program().AdminLoggedIn = true;
    {
        DirForm w;
        w.NamesText->setText("/srv/esd");
        w.CancelBut->click();
    }
    // A comma and a tab are each refused with one dialog, two in all, and the first dialog is the
    // comma message.
    for (const char* bad : {"/srv/a,b", "/srv/a\tb"}) {
        DirForm w;
        w.LogText->setText("/srv/log");
        w.ReportTxtText->setText(QString::fromLatin1(bad));
        w.OKBut->click();
        EXPECT_NE(w.result(), QDialog::Accepted) << bad;
    }
    EXPECT_EQ(Dialogs::asked().size(), 2u);
    EXPECT_EQ(Dialogs::asked().front().text, "Sorry, commas are not allowed in the directories.");
    EXPECT_EQ(dir.read("KESTROVA.INI"), file);
    EXPECT_EQ(s().NamesDir, s().ProgramDir);
    EXPECT_EQ(s().LogDir, s().ProgramDir);
    // Nothing was stored, so nothing was reloaded and the log-in stays.
    EXPECT_TRUE(program().AdminLoggedIn);
}

TEST_F(DirectoriesConfigTest, AFailedWriteKeepsTheDirectoriesTheirPathsAndTheLogIn)
{
    const QString logPath = s().LogPath;
    // A folder that does not exist makes the settings write fail.
    s().SettingsPath = dir.file("missing/KESTROVA.INI");
    program().AdminLoggedIn = true;
    const ConfigOutcome out = commitDirectories({"", "/srv/log", "", ""});
    // stored is true because the texts passed their checks even though the file could not be
    // written. The one message shown starts with 'Error writing '.
    EXPECT_TRUE(out.stored);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_TRUE(shown.shown[0].text.startsWith("Error writing "));
    // The loaded log folder stays the program directory instead of becoming /srv/log.
    EXPECT_EQ(s().LogDir, s().ProgramDir);
    EXPECT_EQ(s().LogPath, logPath);
    EXPECT_TRUE(program().AdminLoggedIn);
}

} // namespace
