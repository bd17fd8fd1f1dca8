/*
 * Checks reading and writing the settings file against a golden file made from defaultSettings.
 * The file is a header line followed by keys 1 to 66, each a "value, label" line, so line index
 * equals key number. The helpers build variants by replacing the values of chosen keys, cutting
 * the file after a key and encoding the lines with encodeTextLines. The program directory is the
 * current directory; the tests write into their scratch directory and expect the settings file to
 * be found there. FakeMessages collects every message shown while it exists, so each test can
 * count warnings.
 */
#include "records/SettingsFile.h"

#include "TestPaths.h"
#include "platform/TextFile.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/StringTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The tail of the message shown when the file cannot be used and defaults are kept.
const QString kWarningTail = QStringLiteral(".  Will use default values");

QByteArray golden()
{
    // EXPECT rather than ASSERT: a missing golden yields empty bytes, and the comparisons that use
    // it then fail.
    QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

/** The golden file's lines: the header, then keys 1 to 66 as "value, label". */
QStringList goldenLines()
{
    return splitTextLines(golden());
}

/** The golden file with the value of some keys replaced by the given texts. */
QStringList withValues(const std::map<int, QString>& values, QStringList lines = goldenLines())
{
    // Everything from the first ", " on is kept, so a line "1, label" given the value "3" becomes
    // "3, label".
    for (const auto& [key, value] : values) {
        QString& line = lines[key];
        line = value + line.mid(line.indexOf(QStringLiteral(", ")));
    }
    return lines;
}

/** Only the header and keys 1 to `lastKey`. */
QStringList upToKey(int lastKey, QStringList lines)
{
    // Keeps lastKey + 1 lines: lastKey 10 keeps the header and keys 1 to 10.
    return lines.mid(0, lastKey + 1);
}

QString programDir()
{
    // The trailing slash lets paths be formed by plain joining, as programDir() + "NAMES.TXT".
    return QDir::currentPath() + u'/';
}

Settings& settings()
{
    return program().settings;
}

/** Writes KESTROVA.INI into the scratch directory and loads it. */
void loadFile(const ScratchDir& dir, const QByteArray& bytes)
{
    dir.write(QStringLiteral("KESTROVA.INI"), bytes);
    LoadSettings();
}

void loadLines(const ScratchDir& dir, const QStringList& lines)
{
    loadFile(dir, encodeTextLines(lines));
}

bool warned(const FakeMessages& messages)
{
    // Holds only when exactly one message was shown, as a box, naming the settings file in the
    // program directory and ending with the defaults tail.
    return messages.shown.size() == 1 && messages.shown[0].box &&
           messages.shown[0].text == QStringLiteral("Error opening ") + programDir() + "KESTROVA.INI" + kWarningTail;
}

/** The value part of key `key` as SaveSettings writes it. */
QString writtenValue(int key)
{
    // settingsFileLines gives the lines SaveSettings would write; the value is the text before the
    // first ", ".
    const QString line = settingsFileLines(settings())[key];
    return line.left(line.indexOf(QStringLiteral(", ")));
}

} // namespace

TEST(SettingsFile, NoFileGivesEveryDefaultAndTheWarning)
{
    ScratchDir dir;
    FakeMessages messages;
    LoadSettings();
    EXPECT_TRUE(warned(messages));
    const Settings& s = settings();
    EXPECT_EQ(s.ProgramDir, programDir());
    EXPECT_EQ(s.SettingsPath, programDir() + "KESTROVA.INI");
    EXPECT_EQ(s.NamesPath, programDir() + "NAMES.TXT");
    EXPECT_EQ(s.LogPath, programDir() + "LOG.TXT");
    EXPECT_EQ(s.ReportTxtPath, programDir() + "REPORT.TXT");
    EXPECT_EQ(s.IndivCsvPath, programDir() + "INDIV.CSV");
    EXPECT_EQ(s.ComboComport, 1);
    EXPECT_FLOAT_EQ(s.PrinterFontSize, 7.5f);
    EXPECT_EQ(s.ProximityComport, 2);
    EXPECT_EQ(s.SecondsToRetest, 10);
    EXPECT_EQ(s.EmailAttachFlags, 3);
    EXPECT_EQ(s.WelcomeMessage, "Welcome");
    EXPECT_EQ(s.ScanBadgeMessage, "Please scan your badge");
    EXPECT_EQ(s.UnknownIDMessage, "Sorry your ID was not found.  Please contact your supervisor.");
    EXPECT_EQ(s.AlternateViewerPath, "/usr/bin/xdg-open");
    EXPECT_EQ(s.NamesDir, programDir());
    EXPECT_EQ(s.ShowFailedExceptions, "False");
    // The text "False" is not one of the accepted true tokens, so the flag is off.
    EXPECT_FALSE(s.showFailedExceptions());
    EXPECT_FALSE(QFile::exists(dir.file("KESTROVA.INI"))) << "the file waits for the next save";
}

TEST(SettingsFile, DefaultsAreWrittenByteForByteAsTheGolden)
{
    ScratchDir dir;
    // Writing defaultSettings must reproduce the golden file byte for byte, line ends included.
    EXPECT_EQ(encodeTextLines(settingsFileLines(defaultSettings())), golden());
}

TEST(SettingsFile, SaveAfterALoadWithoutFileWritesTheProgramDirectoryIntoTheDirectoryKeys)
{
    ScratchDir dir;
    FakeMessages messages;
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    const QString d = programDir();
    // After a load without a file the four directory settings hold the program directory, so a
    // save writes it into keys 45 to 48 while every other line matches the golden.
    EXPECT_EQ(dir.read("KESTROVA.INI"), encodeTextLines(withValues({{45, d}, {46, d}, {47, d}, {48, d}})));
    EXPECT_EQ(messages.shown.size(), 1u) << "only the load's warning";
}

TEST(SettingsFile, TheGoldenLoadsAsTheDefaultsWithoutAMessage)
{
    ScratchDir dir;
    FakeMessages messages;
    loadFile(dir, golden());
    EXPECT_TRUE(messages.shown.empty());
    Settings expected = defaultSettings();
    // Loading the golden fills these four directory settings with the program directory;
    // everything else equals the defaults.
    for (QString* d : {&expected.NamesDir, &expected.LogDir, &expected.ReportTxtDir, &expected.ReportCsvDir})
        *d = programDir();
    EXPECT_EQ(settingsFileLines(settings()), settingsFileLines(expected));
    EXPECT_EQ(settings().UnknownIDMessage, stringText(158));
}

TEST(SettingsFile, EverySettingRoundTrips)
{
    ScratchDir dir;
    FakeMessages messages;
    LoadSettings();
    Settings& s = settings();
    // Every one of the 66 keys is given a value different from its default, so a key that failed
    // to round-trip would show in the comparison below.
    s.ComboComport = 3;
    s.PrinterFontSize = 0.75f;
    s.PrinterFontName = "Liberation Mono";
    s.CompanyName = "Acme Inc.";
    s.Simulation = -1;
    s.AdminPassword = "$pbkdf2-sha256$100000$c2FsdA==$aGFzaA==";
    s.BarCodeFlag = 5;
    s.NoMonitorFlag = -1;
    s.DontShowNamesFlag = -1;
    s.UseBadgeToIdentifyFlag = -1;
    s.IgnoreWorkGroup = "XYZ";
    s.BarcodeUseCount = 6;
    s.BarcodeSkipCount = -2;
    s.AddUnknownID = 15;
    s.DefaultWorkGroup = "QA";
    s.DefaultWristMin = 0.5f;
    s.DefaultFootMin = 1.25f;
    s.DefaultWristMax = 35.5f;
    s.DefaultFootMax = 99.98f;
    s.DefaultWristRequired = 0;
    s.DefaultFootRequired = 0;
    s.CertWarningDays = 14;
    s.CertWarningInterval = 3;
    s.ExpiredCertAccess = 2;
    s.ExpiredCertPassword = "cert";
    s.ProximityComport = 4;
    s.SkipProxBits = 5;
    s.UseProxMiddleBits = 26;
    s.TagType = 1;
    s.ShowNonRequiredStrapResults = -1;
    s.ShowLastPerson = -1;
    s.VacationPassword = "leave";
    s.EmployeeSelfChangeFlag = -1;
    s.NoNumbersFlag = -1;
    s.PasswordExpireMinutes = 20;
    s.AlternateViewerPath = "/usr/bin/gedit";
    s.SecondsToRetest = 0;
    s.TestPasswordFlag = -1;
    s.WelcomeMessage = "Hello";
    s.ScanBadgeMessage = "Badge please";
    s.UnknownIDMessage = "Who are you?";
    s.EmployeeSelectionType = 3;
    s.AutoStartEmail = -1;
    s.EmailAttachFlags = 5;
    s.NamesDir = "/srv/names/";
    s.LogDir = "/srv/log/";
    s.ReportTxtDir = "/srv/txt/";
    s.ReportCsvDir = "/srv/csv/";
    s.AllowOfflineTesting = -1;
    s.CertTestDatabasePath = "D:\\Db.mdb";
    s.CertTrainingMonths = "12";
    s.RemoteDbConnection = "DSN=x";
    s.RemoteDbSqlPrefix = "SELECT 1";
    s.RemoteDbLastNameField = "LN";
    s.RemoteDbFirstNameField = "FN";
    s.RemoteDbBadgeField = "BD";
    s.RemoteDbGroupField = "GR";
    s.RemoteDbEmployeeIDField = "ID";
    s.RemoteDbAuxWristField = "AW";
    s.RemoteDbAuxFootField = "AF";
    s.RemoteDbAuxCertField = "AC";
    s.RemoteDbAuxSpare1Field = "S1";
    s.RemoteDbAuxSpare2Field = "S2";
    s.RemoteDbAuxSpare3Field = "S3";
    s.RemoteDbAuxSpare4Field = "S4";
    s.ShowFailedExceptions = "1";
    const QStringList written = settingsFileLines(s);
    const QStringList defaults = settingsFileLines(defaultSettings());
    // This guards the test itself: a key left at its default would prove nothing about its round
    // trip.
    for (int key = 1; key <= 66; ++key)
        EXPECT_NE(written[key], defaults[key]) << "key " << key << " is not exercised";
    ASSERT_TRUE(SaveSettings());

    // resetProgram clears what the save left in memory, so the values below come only from the
    // file just written.
    resetProgram();
    LoadSettings();
    EXPECT_EQ(settingsFileLines(settings()), written);
    EXPECT_EQ(settings().AdminPassword, "$pbkdf2-sha256$100000$c2FsdA==$aGFzaA==");
    EXPECT_FLOAT_EQ(settings().PrinterFontSize, 0.75f);
    // NamesPath and ReportCsvPath are rebuilt from the loaded directories by joining the fixed
    // file names.
    EXPECT_EQ(settings().NamesPath, "/srv/names/NAMES.TXT");
    EXPECT_EQ(settings().ReportCsvPath, "/srv/csv/REPORT.CSV");
    EXPECT_EQ(settings().EmployeeSelectionType, 3);
    EXPECT_TRUE(settings().showFailedExceptions());
    EXPECT_EQ(messages.shown.size(), 1u) << "only the first load's warning";
}

// One load case: the keys to replace, the key after which the file ends, and the checks to run on
// the loaded settings.
struct LoadCase {
    const char* name;
    std::map<int, QString> values;
    int lastKey; // the file ends after this key
    std::function<void(const Settings&)> check;
};

TEST(SettingsFile, LoadCases)
{
    // Every case writes a golden variant, loads it, expects no message and runs its own check.
    const LoadCase cases[] = {
        {"C flag 5 loads as -1 and is written as 1",
         {{30, "5"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.ShowNonRequiredStrapResults, -1);
             EXPECT_EQ(writtenValue(30), "1");
         }},
        {"S flag 1 stays 1", {{8, "1"}}, 66, [](const Settings& s) { EXPECT_EQ(s.NoMonitorFlag, 1); }},
        {"attachments 8 become 3", {{44, "8"}}, 66, [](const Settings& s) { EXPECT_EQ(s.EmailAttachFlags, 3); }},
        {"attachments 9 become 1", {{44, "9"}}, 66, [](const Settings& s) { EXPECT_EQ(s.EmailAttachFlags, 1); }},
        {"attachments 7 stay 7", {{44, "7"}}, 66, [](const Settings& s) { EXPECT_EQ(s.EmailAttachFlags, 7); }},
        {"retest -5 becomes 0", {{37, "-5"}}, 66, [](const Settings& s) { EXPECT_EQ(s.SecondsToRetest, 0); }},
        {"retest 45 becomes 30", {{37, "45"}}, 66, [](const Settings& s) { EXPECT_EQ(s.SecondsToRetest, 30); }},
        {"keys 1 to 10, names hidden: type the name",
         {{9, "-1"}, {10, " 0"}},
         10,
         [](const Settings& s) {
             EXPECT_EQ(s.EmployeeSelectionType, 1);
             EXPECT_EQ(s.TypeNameAllowed, -1);
             EXPECT_EQ(s.TypeIDAllowed, 0);
         }},
        {"keys 1 to 10, badge too: type the badge",
         {{9, "-1"}, {10, "-1"}},
         10,
         [](const Settings& s) {
             EXPECT_EQ(s.EmployeeSelectionType, 2);
             EXPECT_EQ(s.TypeNameAllowed, 0);
         }},
        {"key 42 overrides the old flags",
         {{9, "-1"}, {10, "-1"}, {42, "0"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.EmployeeSelectionType, 0);
             EXPECT_EQ(s.DontShowNamesFlag, 0);
             EXPECT_EQ(s.UseBadgeToIdentifyFlag, 0);
         }},
        {"selection type 7 gives the flags of 4 and is kept",
         {{42, "7"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.EmployeeSelectionType, 7);
             EXPECT_EQ(s.DontShowNamesFlag, -1);
             EXPECT_EQ(s.UseBadgeToIdentifyFlag, -1);
             EXPECT_EQ(s.TypeIDAllowed, -1);
             EXPECT_EQ(s.TypeNameAllowed, -1);
             EXPECT_EQ(writtenValue(42), "7");
         }},
        {"unknown ID message of its own is kept",
         {{41, "Go to the office"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.UnknownIDMessage, "Go to the office");
             EXPECT_EQ(writtenValue(41), "Go to the office");
         }},
        {"blanks around fields are dropped",
         {{4, "   Acme Inc.\t "}, {2, "  8.25  "}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.CompanyName, "Acme Inc.");
             EXPECT_FLOAT_EQ(s.PrinterFontSize, 8.25f);
         }},
        {"a value that is no number reads by its leading number",
         {{26, "3 (COM3)"}, {29, "abc"}, {22, "7days"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.ProximityComport, 3);
             EXPECT_EQ(s.TagType, 0);
             EXPECT_EQ(s.CertWarningDays, 7);
         }},
        {"integers round halves to even",
         {{12, "2.5"}, {13, "3.5"}, {22, "-2.5"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.BarcodeUseCount, 2);
             EXPECT_EQ(s.BarcodeSkipCount, 4);
             EXPECT_EQ(s.CertWarningDays, -2);
         }},
        {"a number too large fails its key only",
         {{26, "99999"}, {27, "32768"}, {29, "-32769"}, {16, "1e39"}, {35, "32767"}, {12, "-32768"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.ProximityComport, 2);
             EXPECT_EQ(s.SkipProxBits, 0);
             EXPECT_EQ(s.TagType, 0);
             EXPECT_FLOAT_EQ(s.DefaultWristMin, -1.0f);
             EXPECT_EQ(s.PasswordExpireMinutes, 32767);
             EXPECT_EQ(s.BarcodeUseCount, -32768);
         }},
        {"an empty number reads as 0", {{37, ""}}, 66, [](const Settings& s) { EXPECT_EQ(s.SecondsToRetest, 0); }},
        {"key 51 and key 66 are carried as read",
         {{51, "12"}, {66, "TRUE"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.CertTrainingMonths, "12");
             EXPECT_EQ(s.ShowFailedExceptions, "TRUE");
             EXPECT_TRUE(s.showFailedExceptions());
             EXPECT_EQ(writtenValue(51), "12");
             EXPECT_EQ(writtenValue(66), "TRUE");
         }},
        {"key 66 0 is not set", {{66, "0"}}, 66, [](const Settings& s) { EXPECT_FALSE(s.showFailedExceptions()); }},
        {"key 66 -1 is set", {{66, "-1"}}, 66, [](const Settings& s) { EXPECT_TRUE(s.showFailedExceptions()); }},
        {"passwords are held as read",
         {{6, "secret"}, {25, "$pbkdf2-sha256$100000$YQ==$Yg=="}, {32, "vac"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.AdminPassword, "secret");
             EXPECT_EQ(s.ExpiredCertPassword, "$pbkdf2-sha256$100000$YQ==$Yg==");
             EXPECT_EQ(s.VacationPassword, "vac");
             EXPECT_EQ(writtenValue(6), "secret");
         }},
        {"directories are used as held",
         {{45, "/srv/names/"}, {46, "/srv/log"}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.NamesPath, "/srv/names/NAMES.TXT");
             EXPECT_EQ(s.LogPath, "/srv/logLOG.TXT");
             EXPECT_EQ(s.ReportTxtDir, programDir());
         }},
        {"a shorter file keeps the later defaults",
         {{20, "0"}, {4, "Acme"}},
         20,
         [](const Settings& s) {
             EXPECT_EQ(s.CompanyName, "Acme");
             EXPECT_EQ(s.DefaultWristRequired, 0);
             EXPECT_EQ(s.DefaultFootRequired, -1);
             EXPECT_EQ(s.SecondsToRetest, 10);
             EXPECT_EQ(s.ShowFailedExceptions, "False");
         }},
        {"a comma in a text ends its field",
         {{4, "Acme, Inc."}},
         66,
         [](const Settings& s) {
             EXPECT_EQ(s.CompanyName, "Acme");
             // Every later field moves by one: key 5 reads the label of key 4.
             EXPECT_EQ(s.Simulation, 0);
             EXPECT_EQ(s.AdminPassword, "Simulation (-1=True  0=False)");
         }},
        {"double quotes are ordinary characters",
         {{39, "\"Hi\" there"}},
         66,
         [](const Settings& s) { EXPECT_EQ(s.WelcomeMessage, "\"Hi\" there"); }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        FakeMessages messages;
        // Each case gets its own scratch directory and message collector, so no case sees
        // another's file or warnings.
        loadLines(dir, upToKey(c.lastKey, withValues(c.values)));
        EXPECT_TRUE(messages.shown.empty());
        c.check(settings());
    }
}

TEST(SettingsFile, AFailureWithinTheFirstSixKeysWarnsAndKeepsTheDefaults)
{
    // Each case makes the read fail within keys 1 to 6: keys read before the failure keep what
    // they read and the rest stay at their defaults.
    const struct {
        const char* name;
        QByteArray bytes;
        std::function<void(const Settings&)> check;
    } cases[] = {
        {"empty file", QByteArray(), [](const Settings&) {}},
        {"header only", QByteArrayLiteral(" #KESTROVA.INI initialization file\r\n"), [](const Settings&) {}},
        {"ends after key 5", encodeTextLines(upToKey(5, withValues({{4, "Acme"}, {1, "3"}}))),
         [](const Settings& s) {
             EXPECT_EQ(s.ComboComport, 3);
             EXPECT_EQ(s.CompanyName, "Acme");
         }},
        {"ends within the label of key 6", encodeTextLines(upToKey(5, goldenLines())) + QByteArrayLiteral("secret"),
         [](const Settings& s) { EXPECT_EQ(s.AdminPassword, ""); }},
        {"key 1 too large", encodeTextLines(withValues({{1, "99999"}, {26, "3"}, {4, "Acme"}})),
         [](const Settings& s) {
             EXPECT_EQ(s.ComboComport, 1);
             EXPECT_EQ(s.CompanyName, "");
             EXPECT_EQ(s.ProximityComport, 2);
         }},
        {"key 2 too large", encodeTextLines(withValues({{2, "1e39"}, {1, "4"}})),
         [](const Settings& s) {
             EXPECT_EQ(s.ComboComport, 4);
             EXPECT_FLOAT_EQ(s.PrinterFontSize, 7.5f);
         }},
        {"no line ends", encodeTextLines(goldenLines()).replace("\r\n", " , "), [](const Settings&) {}},
        {"one very long line", QByteArray(4 * 1024 * 1024, 'x'), [](const Settings&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        FakeMessages messages;
        loadFile(dir, c.bytes);
        EXPECT_TRUE(warned(messages));
        // Steps 7 to 13 still run on what is held.
        EXPECT_EQ(settings().NamesPath, programDir() + "NAMES.TXT");
        EXPECT_EQ(settings().UnknownIDMessage, stringText(158));
        EXPECT_EQ(settings().DontShowNamesFlag, 0);
        c.check(settings());
    }
}

TEST(SettingsFile, AFolderInPlaceOfTheFileIsAFileThatCannotBeOpened)
{
    ScratchDir dir;
    FakeMessages messages;
    // A folder with the settings file's name cannot be opened, so the load warns and the save
    // fails with its own second message.
    ASSERT_TRUE(QDir(dir.path()).mkdir("KESTROVA.INI"));
    LoadSettings();
    EXPECT_TRUE(warned(messages));
    EXPECT_FALSE(SaveSettings());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Error writing " + programDir() + "KESTROVA.INI");
}

TEST(SettingsFile, OtherLineEndsAndAByteOrderMarkReadTheSame)
{
    const QByteArray crlfBytes = encodeTextLines(withValues({{4, "Acme"}, {66, "1"}}));
    QByteArray lf = crlfBytes;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlfBytes;
    cr.replace("\r\n", "\r");
    // LF-only and CR-only line ends, and a UTF-8 byte order mark before the text, must all read
    // the same as CRLF with no message.
    for (const QByteArray& bytes : {lf, cr, QByteArray("\xEF\xBB\xBF") + crlfBytes}) {
        ScratchDir dir;
        FakeMessages messages;
        loadFile(dir, bytes);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(settings().CompanyName, "Acme");
        EXPECT_EQ(settings().ShowFailedExceptions, "1");
    }
}

TEST(SettingsFile, BytesOutsideAsciiSurviveALoadAndASave)
{
    ScratchDir dir;
    FakeMessages messages;
    QByteArray bytes = encodeTextLines(goldenLines());
    // The font name gets four bytes outside ASCII, one of them a control byte.
    bytes.replace("Courier, ", "Cour\x81\xE9\x9D\x01ier, ");
    loadFile(dir, bytes);
    // 4 + 4 + 3 = 11 characters: each of the four bytes becomes exactly one character.
    EXPECT_EQ(settings().PrinterFontName.size(), 11);
    Settings& s = settings();
    // The directories are cleared so the saved directory keys match the original bytes, which lets
    // the whole file be compared.
    for (QString* d : {&s.NamesDir, &s.LogDir, &s.ReportTxtDir, &s.ReportCsvDir})
        d->clear();
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(dir.read("KESTROVA.INI"), bytes);
}

TEST(SettingsFile, BinaryBytesNeverCrash)
{
    QByteArray bytes;
    // A fixed seed makes the byte stream the same on every run; each byte is the top byte of the
    // updated state.
    quint32 x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(static_cast<char>(x >> 24));
    }
    // Cuts of several lengths are loaded: at most one warning, retest seconds inside 0 to 30, and
    // a save that still succeeds.
    for (int cut : {0, 1, 7, 100, 1000, 20000}) {
        ScratchDir dir;
        FakeMessages messages;
        loadFile(dir, bytes.left(cut));
        EXPECT_LE(messages.shown.size(), 1u);
        EXPECT_GE(settings().SecondsToRetest, 0);
        EXPECT_LE(settings().SecondsToRetest, 30);
        EXPECT_TRUE(SaveSettings());
    }
}

TEST(SettingsFile, AVeryLongValueIsHeldAndWritten)
{
    ScratchDir dir;
    FakeMessages messages;
    // A one-million-character company name must be held, written and read back whole without a
    // message.
    const QString company(1 << 20, u'A');
    loadLines(dir, withValues({{4, company}}));
    EXPECT_EQ(settings().CompanyName, company);
    ASSERT_TRUE(SaveSettings());
    LoadSettings();
    EXPECT_EQ(settings().CompanyName, company);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(SettingsFile, SimulationAndTheProximityBitsKeepTheirValueWhenALaterLoadCannotReadThem)
{
    ScratchDir dir;
    FakeMessages messages;
    loadLines(dir, withValues({{5, "-1"}, {27, "4"}, {28, "20"}}));
    EXPECT_EQ(settings().Simulation, -1);
    EXPECT_EQ(settings().SkipProxBits, 4);
    EXPECT_EQ(settings().UseProxMiddleBits, 20);

    // The file ends after key 26: key 5 is read from it and reset to 0, but keys 27 and 28 are
    // missing, so their values from the last load remain.
    loadLines(dir, upToKey(26, goldenLines()));
    EXPECT_EQ(settings().Simulation, 0) << "read from the file";
    EXPECT_EQ(settings().SkipProxBits, 4);
    EXPECT_EQ(settings().UseProxMiddleBits, 20);

    loadLines(dir, withValues({{5, "-1"}, {27, "99999"}, {28, "20"}}));
    EXPECT_EQ(settings().Simulation, -1);
    // An out-of-range key 27 leaves its previous value, and a missing file later keeps all three
    // values too.
    EXPECT_EQ(settings().SkipProxBits, 4) << "a number too large fails the key";
    QFile::remove(dir.file("KESTROVA.INI"));
    LoadSettings();
    EXPECT_EQ(settings().Simulation, -1);
    EXPECT_EQ(settings().SkipProxBits, 4);
    EXPECT_EQ(settings().UseProxMiddleBits, 20);
    EXPECT_EQ(messages.shown.size(), 1u) << "the missing file's warning";
}

// A load resets the run-time fields listed below to fixed values and empties the table's count,
// while the records themselves are left in place.
TEST(SettingsFile, ALoadResetsTheRunTimeStateAndKeepsTheTable)
{
    ScratchDir dir;
    FakeMessages messages;
    Program& p = program();
    EnsureNameCapacity();
    p.table[0].LastName = "Roe";
    p.table.NameCount = 1;
    p.table.NameCapacity = 5;
    p.table.CurrentPerson = 0;
    p.NamesOpenErrorShown = -1;
    p.TestActive = 1;
    p.LastTestedPerson = "Roe, Tilda";
    p.AdminLoggedIn = true;
    p.MessageTicks = 5;
    p.MessageBeep = 2;
    p.PrintMacroName = "macro";
    p.WristLoLimit = p.WristHiLimit = p.FootLoLimit = p.FootHiLimit = 1.0f;
    p.TitleText = " ESD PROTECTION TEST LOG";
    p.LogSortOptions = "/r";
    p.settings.ProgramVersion = "1.0";
    p.settings.BrandingCode = 1;
    loadFile(dir, golden());
    // The capacity is reset to 100000 and storage is reserved for at least 100001 records,
    // whatever capacity was set before.
    EXPECT_EQ(p.table.NameCapacity, 100000);
    EXPECT_GE(p.table.records.capacity(), 100001u); // room for the whole table, made as it is filled
    EXPECT_EQ(p.table[0].LastName, "Roe");
    EXPECT_EQ(p.table.NameCount, 0);
    EXPECT_EQ(p.table.CurrentPerson, 0);
    EXPECT_EQ(p.NamesOpenErrorShown, 0);
    EXPECT_EQ(p.TestActive, 0);
    EXPECT_TRUE(p.LastTestedPerson.isEmpty());
    EXPECT_FALSE(p.AdminLoggedIn);
    EXPECT_EQ(p.MessageTicks, -1);
    EXPECT_EQ(p.MessageBeep, -1);
    EXPECT_TRUE(p.PrintMacroName.isEmpty());
    EXPECT_FLOAT_EQ(p.WristLoLimit, 0.75f);
    EXPECT_FLOAT_EQ(p.WristHiLimit, 10.0f);
    EXPECT_FLOAT_EQ(p.FootLoLimit, 0.75f);
    EXPECT_FLOAT_EQ(p.FootHiLimit, 99.98f);
    EXPECT_EQ(p.TitleText, " GRINTALLO TEST");
    EXPECT_EQ(p.LogSortOptions, "/i /c");
    EXPECT_EQ(p.settings.ProgramVersion, "7.28");
    EXPECT_EQ(p.settings.BrandingCode, 5);
}

// These file paths are not settings keys; each is the program directory joined to a fixed file
// name.
TEST(SettingsFile, FixedPathsLieInTheProgramDirectory)
{
    ScratchDir dir;
    FakeMessages messages;
    LoadSettings();
    const Settings& s = settings();
    const QString d = programDir();
    EXPECT_EQ(s.ScheduleFilePath, d + "GENREPORTS.TXT");
    EXPECT_EQ(s.AutoGenHelpPath, d + "HelpAutoGen.TXT");
    EXPECT_EQ(s.LeaveHelpPath, d + "HelpVacation.TXT");
    EXPECT_EQ(s.HelpFilePath, d + "HELP.TXT");
    EXPECT_EQ(s.NetworkHelpPath, d + "NETWORK.TXT");
    EXPECT_EQ(s.LabelTemplatePath, d + "ZEBRA.TXT");
    EXPECT_EQ(s.PartnerManualPath, d + "Orvane750Manual.pdf");
    EXPECT_EQ(s.MakerManualPath, d + "KV2700Manual.pdf");
    EXPECT_EQ(s.ExceptTxtPath, d + "EXCEPT.TXT");
    EXPECT_EQ(s.CertifCsvPath, d + "CERTIF.CSV");
    EXPECT_EQ(s.AttendTxtPath, d + "ATTEND.TXT");
    EXPECT_EQ(s.VacationCsvPath, d + "VACATION.CSV");
    EXPECT_EQ(s.DailyTxtPath, d + "DAILY.TXT");
}

TEST(SettingsFile, NamesAreMatchedWithoutRegardToCase)
{
    ScratchDir dir;
    FakeMessages messages;
    // Files whose names differ only in case are found and used; LOG.TXT has no such file, so its
    // default name stays as is.
    dir.write("Kestrova.ini", encodeTextLines(withValues({{4, "Acme"}})));
    dir.write("Names.txt", "x\r\n");
    dir.write("help.txt", "x\r\n");
    LoadSettings();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(settings().CompanyName, "Acme");
    EXPECT_EQ(settings().SettingsPath, programDir() + "Kestrova.ini");
    EXPECT_EQ(settings().NamesPath, programDir() + "Names.txt");
    EXPECT_EQ(settings().HelpFilePath, programDir() + "help.txt");
    EXPECT_EQ(settings().LogPath, programDir() + "LOG.TXT");

    settings().CompanyName = "Roe Ltd";
    ASSERT_TRUE(SaveSettings());
    // The save writes to the file that was found rather than creating a new one with the default
    // case.
    EXPECT_FALSE(QFile::exists(dir.file("KESTROVA.INI")));
    EXPECT_TRUE(dir.read("Kestrova.ini").contains("Roe Ltd, Company Name"));
}

TEST(SettingsFile, AFilledInProgramDirectoryIsKeptWhenTheProgramMoves)
{
    QByteArray saved;
    QString first;
    {
        ScratchDir dir;
        FakeMessages messages;
        LoadSettings();
        first = programDir();
        ASSERT_TRUE(SaveSettings());
        saved = dir.read("KESTROVA.INI");
    }
    ScratchDir dir;
    FakeMessages messages;
    // The saved file names the first directory in keys 45 to 48, so after loading it in another
    // directory the paths still point at the first.
    loadFile(dir, saved);
    EXPECT_NE(programDir(), first);
    EXPECT_EQ(settings().NamesDir, first);
    EXPECT_EQ(settings().NamesPath, first + "NAMES.TXT");
    EXPECT_EQ(settings().LogPath, first + "LOG.TXT");
}

TEST(SettingsFile, AFailedSaveShowsTheMessageAndKeepsTheOldFile)
{
    ScratchDir dir;
    FakeMessages messages;
    loadFile(dir, golden());
    // The new path lies in a missing folder, so the save fails.
    settings().SettingsPath = dir.file("missing/KESTROVA.INI");
    settings().CompanyName = "Acme";
    EXPECT_FALSE(SaveSettings());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error writing " + dir.file("missing/KESTROVA.INI"));
    // The write failure is a timed message (48 seconds) rather than a box; the changed value stays
    // in memory and the old file keeps its bytes.
    EXPECT_EQ(messages.shown[0].seconds, 48);
    EXPECT_FALSE(messages.shown[0].box);
    EXPECT_EQ(settings().CompanyName, "Acme");
    EXPECT_EQ(dir.read("KESTROVA.INI"), golden());
}

TEST(SettingsFile, WrittenNumberForms)
{
    ScratchDir dir;
    Settings& s = settings();
    s = defaultSettings();
    s.PrinterFontSize = 10.0f;
    s.DefaultWristMin = 0.75f;
    s.DefaultFootMax = 99.98f;
    s.BarcodeSkipCount = -3;
    s.ComboComport = -2;
    s.ShowLastPerson = 1;
    s.NoNumbersFlag = 2;
    s.PasswordExpireMinutes = -5;
    // Numbers are written with a leading blank unless negative and with no zero before the point;
    // keys 16, 19 and 13 also end with a blank, while keys 1 and 2 do not.
    EXPECT_EQ(writtenValue(2), " 10");
    EXPECT_EQ(writtenValue(16), " .75 ");
    EXPECT_EQ(writtenValue(19), " 99.98 ");
    EXPECT_EQ(writtenValue(13), "-3 ");
    EXPECT_EQ(writtenValue(1), "-2");
    // Key 31 holding 1 is written as "1", but key 34 holding 2 is written as "0".
    EXPECT_EQ(writtenValue(31), "1");
    EXPECT_EQ(writtenValue(34), "0");
    EXPECT_EQ(writtenValue(35), "-5");
}

TEST(SettingsFile, ApplyEmployeeSelectionType)
{
    const struct {
        // Each row lists the type passed in, the type after the call and the four flags it must
        // set.
        qint16 type, after, dontShowNames, useBadge, typeId, typeName;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},     {1, 1, -1, -1, 0, -1},  {2, 2, -1, -1, 0, 0},    {3, 3, -1, -1, -1, 0},
        {4, 4, -1, -1, -1, -1}, {7, 4, -1, -1, -1, -1}, {-1, 4, -1, -1, -1, -1}, {32767, 4, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        qint16 type = c.type;
        settings().EmployeeSelectionType = 2;
        // The type is changed in place: any value outside 0 to 4, such as 7, -1 or 32767, becomes
        // 4 and sets the flags of type 4.
        ApplyEmployeeSelectionType(type);
        EXPECT_EQ(type, c.after) << c.type;
        EXPECT_EQ(settings().DontShowNamesFlag, c.dontShowNames) << c.type;
        EXPECT_EQ(settings().UseBadgeToIdentifyFlag, c.useBadge) << c.type;
        EXPECT_EQ(settings().TypeIDAllowed, c.typeId) << c.type;
        EXPECT_EQ(settings().TypeNameAllowed, c.typeName) << c.type;
        EXPECT_EQ(settings().EmployeeSelectionType, 2) << "the setting itself is not touched";
    }
}

TEST(SettingsFile, ShowFailedExceptionsTokens)
{
    Settings s;
    // Only "1", "-1" and true in any of these three cases count as set; "2", "yes" and other texts
    // do not.
    for (const char* yes : {"1", "-1", "true", "TRUE", "True"}) {
        s.ShowFailedExceptions = yes;
        EXPECT_TRUE(s.showFailedExceptions()) << yes;
    }
    for (const char* no : {"0", "False", "", "2", "yes", "#TRUE#"}) {
        s.ShowFailedExceptions = no;
        EXPECT_FALSE(s.showFailedExceptions()) << no;
    }
}
