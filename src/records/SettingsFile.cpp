/*
 * Reads and writes the settings file through one table of 66 keys, each pairing its line number,
 * how its value is written, the Settings member it fills and the label written after it.
 * LoadSettings starts from defaults, skips the header line, then reads each key as a value field
 * followed by a label field, and finally normalises flags, directories, paths and ranges. A
 * failure in the first six keys abandons the file, while a later one only keeps that key's
 * default. settingsFileLines builds the header and one "value, label" line per key, and
 * SaveSettings writes those lines in one atomic step.
 */
#include "records/SettingsFile.h"

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "records/StringTable.h"

#include <QDir>

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

/** How a value is written into the file. */
enum class Form {
    SignedNumber,         // blank in front when not negative: " 1", " 7.5"
    SignedNumberAndBlank, // the same with one blank after it: " 1 "
    CheckBox,             // "1" or "0" from the value's lowest bit
    PlainNumber,          // decimal digits only: "30"
    Text,                 // the text as it is
    // Only Text members use this form, and writtenValue writes every Text member as it is, so it
    // comes out exactly as Text does.
    NumberAsText,         // a number the settings keep as text, written as it is
};
// Says which of a Member's three pointers is set.
enum class Kind { Int, Single, Text };

// Exactly one pointer is non-null, the one its kind names; the three builders below keep that.
struct Member {
    Kind kind;
    qint16 Settings::*i = nullptr;
    float Settings::*f = nullptr;
    QString Settings::*s = nullptr;
};

constexpr Member Int(qint16 Settings::*p)
{
    return {Kind::Int, p, nullptr, nullptr};
}
constexpr Member Single(float Settings::*p)
{
    return {Kind::Single, nullptr, p, nullptr};
}
constexpr Member Text(QString Settings::*p)
{
    return {Kind::Text, nullptr, nullptr, p};
}

// readKey uses only the member; writtenValue uses the form and the member; LoadSettings checks the
// number only for key 10.
struct Key {
    int number;
    Form form;
    Member member;
    const char* label;
};

// clang-format off
const Key kKeys[] = {
    {1, Form::SignedNumber, Int(&Settings::ComboComport), "#ComboComport number(1-4)"},
    {2, Form::SignedNumber, Single(&Settings::PrinterFontSize), "PrinterFontSize (7.5)"},
    {3, Form::Text, Text(&Settings::PrinterFontName), "PrinterFontName (Courier)"},
    {4, Form::Text, Text(&Settings::CompanyName), "Company Name (Acme Inc.)"},
    {5, Form::SignedNumber, Int(&Settings::Simulation), "Simulation (-1=True  0=False)"},
    {6, Form::Text, Text(&Settings::AdminPassword), "Password for administrator (main password)"},
    {7, Form::SignedNumber, Int(&Settings::BarCodeFlag), "BarCodeFlag (0=keybd 1=barcd 2=HID 3=Casi 4=GeneralRS232)"},
    {8, Form::SignedNumber, Int(&Settings::NoMonitorFlag), "NoMonitorFlag (-1=True  0=False)"},
    {9, Form::SignedNumber, Int(&Settings::DontShowNamesFlag), "DontShowNamesFlag (-1=True  0=False)"},
    {10, Form::SignedNumber, Int(&Settings::UseBadgeToIdentifyFlag), "UseBadgeToIdentifyFlag (-1=True  0=False)"},
    {11, Form::Text, Text(&Settings::IgnoreWorkGroup), "Workgroup to ignore in exception report (!M!)"},
    {12, Form::SignedNumberAndBlank, Int(&Settings::BarcodeUseCount), "Use the last n characters of a barcode(0 = all)"},
    {13, Form::SignedNumberAndBlank, Int(&Settings::BarcodeSkipCount), "Skip n characters of a barcode(0 = none  neg = skip last n)"},
    {14, Form::SignedNumberAndBlank, Int(&Settings::AddUnknownID), "Add unknown id to the name.txt file (0 = no  1 = yes  3 = ask for name)"},
    {15, Form::Text, Text(&Settings::DefaultWorkGroup), "Work group default id"},
    {16, Form::SignedNumberAndBlank, Single(&Settings::DefaultWristMin), "Wrist RMin default (-1 = automatic)"},
    {17, Form::SignedNumberAndBlank, Single(&Settings::DefaultFootMin), "Foot RMin default (-1 = automatic)"},
    {18, Form::SignedNumberAndBlank, Single(&Settings::DefaultWristMax), "Wrist RMax default (-1 = automatic)"},
    {19, Form::SignedNumberAndBlank, Single(&Settings::DefaultFootMax), "Foot RMax default (-1 = automatic)"},
    {20, Form::SignedNumberAndBlank, Int(&Settings::DefaultWristRequired), "Wrist strap required setting default (0 = no  -1 = yes)"},
    {21, Form::SignedNumberAndBlank, Int(&Settings::DefaultFootRequired), "Foot strap required setting default (0 = no  -1 = yes)"},
    {22, Form::SignedNumberAndBlank, Int(&Settings::CertWarningDays), "Certification expiration advanced warning in days."},
    {23, Form::SignedNumberAndBlank, Int(&Settings::CertWarningInterval), "Certification expiration warning interval in days."},
    {24, Form::SignedNumberAndBlank, Int(&Settings::ExpiredCertAccess), "Certification expiration access (0=always  1=never  2=with password)"},
    {25, Form::Text, Text(&Settings::ExpiredCertPassword), "Certification expiration access password."},
    {26, Form::SignedNumber, Int(&Settings::ProximityComport), "ProximityComport number(1-4)"},
    {27, Form::SignedNumber, Int(&Settings::SkipProxBits), "#SkipProxBits"},
    {28, Form::SignedNumber, Int(&Settings::UseProxMiddleBits), "#UseProxMiddleBits"},
    {29, Form::SignedNumber, Int(&Settings::TagType), "TagType(0=none 1=ZebraS600 2=generic)"},
    {30, Form::CheckBox, Int(&Settings::ShowNonRequiredStrapResults), "ShowNonRequiredStrapResults(0=no 1=yes)"},
    {31, Form::CheckBox, Int(&Settings::ShowLastPerson), "ShowLastPerson(0=no 1=yes)"},
    {32, Form::Text, Text(&Settings::VacationPassword), "Password to allow employees to modify vacation schedule"},
    {33, Form::CheckBox, Int(&Settings::EmployeeSelfChangeFlag), "Allow employee to change vacation schedule(0=no 1=yes)"},
    {34, Form::CheckBox, Int(&Settings::NoNumbersFlag), "Do not show card entry numbers(0=no 1=yes)"},
    {35, Form::PlainNumber, Int(&Settings::PasswordExpireMinutes), "Minutes to use password(0=infinite)"},
    {36, Form::Text, Text(&Settings::AlternateViewerPath), "Alternative text file viewer path(normally set to Wordpad)"},
    {37, Form::PlainNumber, Int(&Settings::SecondsToRetest), "Seconds to retest(1-30 0=infinite)"},
    {38, Form::CheckBox, Int(&Settings::TestPasswordFlag), "Ask for password before each test (0=no 1=yes)"},
    {39, Form::Text, Text(&Settings::WelcomeMessage), "Welcome message that is displayed in the Scan your badge window. Do not use commas."},
    {40, Form::Text, Text(&Settings::ScanBadgeMessage), "2nd message that is displayed in the Scan your badge window. Do not use commas."},
    {41, Form::Text, Text(&Settings::UnknownIDMessage), "Message that is displayed if a scanned ID can not be found.  Do not use commas."},
    {42, Form::PlainNumber, Int(&Settings::EmployeeSelectionType), "EmployeeSelectionType (0=select name  1=type name  2= type badge#  3 = type id#  4 = name id or badge)"},
    {43, Form::CheckBox, Int(&Settings::AutoStartEmail), "Auto start the email server(0=no 1=yes)"},
    {44, Form::PlainNumber, Int(&Settings::EmailAttachFlags), "Attachments email server(1=body 2=.csv csv 4=.txt)"},
    {45, Form::Text, Text(&Settings::NamesDir), "Directory to read the Names.txt file - or leave blank for local directory"},
    {46, Form::Text, Text(&Settings::LogDir), "Directory to read the Log.txt file - or leave blank for local directory"},
    {47, Form::Text, Text(&Settings::ReportTxtDir), "Directory to write the reports.txt files - or leave blank for local directory"},
    {48, Form::Text, Text(&Settings::ReportCsvDir), "Directory to write the reports.csv files - or leave blank for local directory"},
    {49, Form::CheckBox, Int(&Settings::AllowOfflineTesting), "Allow offline testing (0=no 1=yes) - normally 0"},
    {50, Form::Text, Text(&Settings::CertTestDatabasePath), "Certification Test Data Base file path - not used in this ver"},
    {51, Form::NumberAsText, Text(&Settings::CertTrainingMonths), "Certification Training interval in months - not used in this ver"},
    {52, Form::Text, Text(&Settings::RemoteDbConnection), "Remote employee data base connection string - not used in this ver"},
    {53, Form::Text, Text(&Settings::RemoteDbSqlPrefix), "Remote employee data base sql prefix - not used in this ver"},
    {54, Form::Text, Text(&Settings::RemoteDbLastNameField), "Remote employee data base last name field name - not used in this ver"},
    {55, Form::Text, Text(&Settings::RemoteDbFirstNameField), "Remote employee data base first name field name - not used in this ver"},
    {56, Form::Text, Text(&Settings::RemoteDbBadgeField), "Remote employee data base badge field name - not used in this ver"},
    {57, Form::Text, Text(&Settings::RemoteDbGroupField), "Remote employee data base group field name - not used in this ver"},
    {58, Form::Text, Text(&Settings::RemoteDbEmployeeIDField), "Remote employee data base employee Id field name - not used in this ver"},
    {59, Form::Text, Text(&Settings::RemoteDbAuxWristField), "Remote employee data base aux wrist used field - not used in this ver"},
    {60, Form::Text, Text(&Settings::RemoteDbAuxFootField), "Remote employee data base aux foot used field - not used in this ver"},
    {61, Form::Text, Text(&Settings::RemoteDbAuxCertField), "Remote employee data base aux cert - not used in this ver"},
    {62, Form::Text, Text(&Settings::RemoteDbAuxSpare1Field), "Remote employee data base aux spare 1 field name - not used in this ver"},
    {63, Form::Text, Text(&Settings::RemoteDbAuxSpare2Field), "Remote employee data base aux spare 2 field name - not used in this ver"},
    {64, Form::Text, Text(&Settings::RemoteDbAuxSpare3Field), "Remote employee data base aux spare 3 field name - not used in this ver"},
    {65, Form::Text, Text(&Settings::RemoteDbAuxSpare4Field), "Remote employee data base aux spare 4 field name - not used in this ver"},
    {66, Form::NumberAsText, Text(&Settings::ShowFailedExceptions), "Show failed tests only in exception reports (0=no 1=yes) - normally 0"},
};
// clang-format on

static_assert(std::size(kKeys) == 66);

// Written as the first line; the reader skips the first line whatever it holds, so this text is
// never checked on reading.
const QString kHeader = QStringLiteral(" #KESTROVA.INI initialization file");
// Used only when the string table gives no text for the unknown-ID message either.
const QString kUnknownIdFallback = QStringLiteral("Sorry your ID was not found.  Please contact your supervisor.");

// Drops blanks and tabs at both ends, so "  7.5\t" reads as "7.5".
QString blankTrimmed(QStringView text)
{
    return trimBlanksAndTabs(text).toString();
}

/**
 * The file as a stream of fields: the first line is taken whole, then fields are separated by commas and
 * end at the end of their line; blanks around a field are dropped. Double quotes are ordinary characters,
 * so that every text the program holds is read back as it was written.
 */
class FieldReader {
public:
    explicit FieldReader(const QString& path) : m_reader(path) {}
    bool open() { return m_reader.open(); }
    void close() { m_reader.close(); }

    // Used once, for the header line; false when the file has no first line.
    bool skipLine()
    {
        QString ignored;
        return readLine(ignored);
    }

    bool next(QString& field)
    {
        // A new line is read only when the last field of the previous one has been taken, so a
        // field never spans two lines.
        if (!m_inLine) {
            if (!readLine(m_line))
                return false;
            m_pos = 0;
            m_inLine = true;
        }
        // Example: the line " 1, #ComboComport number(1-4)" gives "1", then "#ComboComport
        // number(1-4)", and the second field ends the line.
        const qsizetype comma = m_line.indexOf(u',', m_pos);
        // The last field runs to the end of the line, and clearing m_inLine makes the next call
        // read a new line; an empty line therefore yields one empty field.
        if (comma < 0) {
            field = blankTrimmed(QStringView(m_line).sliced(m_pos));
            m_inLine = false;
        } else {
            field = blankTrimmed(QStringView(m_line).sliced(m_pos, comma - m_pos));
            // Moves past the comma; a comma at the very end leaves an empty field for the next
            // call.
            m_pos = comma + 1;
        }
        return true;
    }

private:
    bool readLine(QString& line)
    {
        // Once ended, every later read fails without touching the file, which lets LoadSettings
        // run every remaining key past the end harmlessly.
        if (m_ended)
            return false;
        // A read error counts as the end of the file.
        if (!m_reader.readLine(line) || m_reader.failed()) {
            m_ended = true;
            return false;
        }
        return true;
    }

    TextLineReader m_reader;
    QString m_line;
    qsizetype m_pos = 0;
    bool m_inLine = false;
    bool m_ended = false;
};

/** A value that is no number reads by the leading-number rule; one outside the type's range fails. */
bool toInteger(const QString& field, qint16& out)
{
    // Rounds half to even before the range test: "2.5" gives 2, "3.5" gives 4, and "32767.6" gives
    // 32768, which fails and leaves the setting unchanged.
    const double value = numtext::roundHalfEven(numtext::leadingNumber(field));
    // Written in negated form so that a NaN fails the test as well.
    if (!(value >= -32768.0 && value <= 32767.0))
        return false;
    out = static_cast<qint16>(value);
    return true;
}

bool toSingle(const QString& field, float& out)
{
    // No rounding here: any finite value up to FLT_MAX in size is accepted, and the cast then
    // rounds it to the nearest single.
    const double value = numtext::leadingNumber(field);
    if (!(std::fabs(value) <= static_cast<double>(FLT_MAX)))
        return false;
    out = static_cast<float>(value);
    return true;
}

/** Reads one key (its value and its label); false leaves the setting as it was. */
bool readKey(FieldReader& in, const Key& key, Settings& settings)
{
    QString value;
    QString label;
    // Both fields are taken before the value is converted, so a bad value still moves past its
    // label and the next key stays in step; a missing field fails the key, and after the end of
    // the file that is every key.
    if (!in.next(value) || !in.next(label))
        return false;
    const Member& m = key.member;
    switch (m.kind) {
    case Kind::Int:
        return toInteger(value, settings.*m.i);
    case Kind::Single:
        return toSingle(value, settings.*m.f);
    case Kind::Text:
        // A text is stored as read, blank-trimmed, and never fails.
        settings.*m.s = value;
        return true;
    }
    return false;
}

QString writtenValue(const Key& key, const Settings& settings)
{
    const Member& m = key.member;
    if (m.kind == Kind::Text) {
        const QString& text = settings.*m.s;
        // The unknown-ID message is written empty while it equals the string table's text, so the
        // file keeps no copy of it; the load restores that text when the key reads empty.
        if (m.s == &Settings::UnknownIDMessage && text == stringText(strings::IdNotFound))
            return {};
        return text;
    }
    if (m.kind == Kind::Single) {
        // Singles go through basicSingle, and only the trailing blank depends on the form.
        const QString number = numtext::basicSingle(settings.*m.f);
        return key.form == Form::SignedNumberAndBlank ? number + u' ' : number;
    }
    const qint16 value = settings.*m.i;
    switch (key.form) {
    case Form::SignedNumber:
        return numtext::basicInt(value);
    case Form::SignedNumberAndBlank:
        return numtext::basicInt(value) + u' ';
    case Form::CheckBox:
        // Only the lowest bit counts: -1 and 1 write "1", 0 and 2 write "0".
        return (value & 1) ? QStringLiteral("1") : QStringLiteral("0");
    case Form::PlainNumber:
    case Form::Text:
    case Form::NumberAsText:
        break;
    }
    // PlainNumber writes bare digits with no leading blank: 30 gives "30".
    return QString::number(value);
}

QString currentProgramDir()
{
    // The working directory, trimmed and ended with a slash, is taken as the program folder.
    QString dir = blankTrimmed(QDir::currentPath());
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Paths of the files kept beside the program, each resolved in ProgramDir, so ProgramDir must be
// set first.
void setProgramPaths(Settings& s)
{
    const QString& d = s.ProgramDir;
    s.SettingsPath = resolveInDir(d, QStringLiteral("KESTROVA.INI"));
    s.ScheduleFilePath = resolveInDir(d, QStringLiteral("GENREPORTS.TXT"));
    s.AutoGenHelpPath = resolveInDir(d, QStringLiteral("HelpAutoGen.TXT"));
    s.LeaveHelpPath = resolveInDir(d, QStringLiteral("HelpVacation.TXT"));
    s.HelpFilePath = resolveInDir(d, QStringLiteral("HELP.TXT"));
    s.NetworkHelpPath = resolveInDir(d, QStringLiteral("NETWORK.TXT"));
    s.LabelTemplatePath = resolveInDir(d, QStringLiteral("ZEBRA.TXT"));
    s.PartnerManualPath = resolveInDir(d, QStringLiteral("Orvane750Manual.pdf"));
    s.MakerManualPath = resolveInDir(d, QStringLiteral("KV2700Manual.pdf"));
}

// Must run after blank directories have been replaced by ProgramDir, so that every path has a
// folder.
void setDataPaths(Settings& s)
{
    s.NamesPath = resolveInDir(s.NamesDir, QStringLiteral("NAMES.TXT"));
    s.LogPath = resolveInDir(s.LogDir, QStringLiteral("LOG.TXT"));
    // One pass over kReportFileNames fills both paths of every report through its member pointers.
    for (const ReportFileNames& report : kReportFileNames) {
        s.*report.textPath = resolveInDir(s.ReportTxtDir, QLatin1String(report.text));
        s.*report.csvPath = resolveInDir(s.ReportCsvDir, QLatin1String(report.csv));
    }
}

// Puts the run-time state back to its starting values, the table's name count to 0 among them.
void resetRunTimeState(Program& p)
{
    p.table.NameCount = 0;
    p.NamesOpenErrorShown = 0;
    p.TestActive = 0;
    p.LastTestedPerson.clear();
    p.AdminLoggedIn = false;
    p.MessageTicks = -1;
    p.MessageBeep = -1;
    p.PrintMacroName.clear();
    p.WristLoLimit = 0.75f;
    p.WristHiLimit = 10.0f;
    p.FootLoLimit = 0.75f;
    p.FootHiLimit = 99.98f;
    p.TitleText = QStringLiteral(" GRINTALLO TEST");
    p.LogSortOptions = QStringLiteral("/i /c");
}

} // namespace

// The in-class defaults plus the three messages taken from the string table.
Settings defaultSettings()
{
    Settings s;
    s.WelcomeMessage = stringText(strings::Welcome);
    s.ScanBadgeMessage = stringText(strings::ScanBadge);
    s.UnknownIDMessage = stringText(strings::IdNotFound);
    return s;
}

QStringList settingsFileLines(const Settings& settings)
{
    QStringList lines;
    // Room for the header plus one line per key.
    lines.reserve(static_cast<qsizetype>(std::size(kKeys)) + 1);
    lines.append(kHeader);
    for (const Key& key : kKeys)
        lines.append(writtenValue(key, settings) + QStringLiteral(", ") + QLatin1StringView(key.label));
    return lines;
}

void ApplyEmployeeSelectionType(qint16& type)
{
    // Any type outside 0 to 3 counts as 4.
    if (type < 0 || type > 3)
        type = 4;
    Settings& s = program().settings;
    // Type 0 clears both flags and allows no typing; type 2 sets both and still allows no typing;
    // type 4 sets both and allows ID and name typing.
    s.DontShowNamesFlag = type == 0 ? kFalse : kTrue;
    s.UseBadgeToIdentifyFlag = type == 0 ? kFalse : kTrue;
    s.TypeIDAllowed = (type == 3 || type == 4) ? kTrue : kFalse;
    s.TypeNameAllowed = (type == 1 || type == 4) ? kTrue : kFalse;
}

void LoadSettings()
{
    Program& p = program();
    Settings& s = p.settings;

    // The employee table goes back to its full size, keeping its contents.
    p.table.NameCapacity = 0;
    EnsureNameCapacity();

    // These three have no default of their own: they keep their value when the file cannot give one.
    const qint16 simulation = s.Simulation;
    const qint16 skipProxBits = s.SkipProxBits;
    const qint16 useProxMiddleBits = s.UseProxMiddleBits;
    // Every other member, the derived paths included, returns to its default here, so a load never
    // carries over values from the one before.
    s = defaultSettings();
    s.Simulation = simulation;
    s.SkipProxBits = skipProxBits;
    s.UseProxMiddleBits = useProxMiddleBits;
    // ProgramDir must be set before setProgramPaths, which resolves in it.
    s.ProgramDir = currentProgramDir();
    setProgramPaths(s);
    // The run-time state is reset even when the file then fails to open.
    resetRunTimeState(p);

    FieldReader in(s.SettingsPath);
    // The header line must exist and the first six keys must all read; at the first failure the
    // keys read so far keep their values and the rest keep their defaults.
    bool ok = in.open() && in.skipLine();
    for (std::size_t k = 0; ok && k < 6; ++k)
        ok = readKey(in, kKeys[k], s);
    if (!ok) {
        in.close();
        messages().warningBox(QStringLiteral("Error opening ") + s.SettingsPath +
                              QStringLiteral(".  Will use default values"));
    } else {
        // A failing key keeps its default; after the end of the file every read fails.
        for (std::size_t k = 6; k < std::size(kKeys); ++k) {
            readKey(in, kKeys[k], s);
            // Right after key 10, a nonzero flag picks a selection type, and badge wins over
            // names; key 42 is read later and replaces it, so this value stays only when key 42
            // cannot be read.
            if (kKeys[k].number == 10) {
                if (s.DontShowNamesFlag != 0)
                    s.EmployeeSelectionType = 1;
                if (s.UseBadgeToIdentifyFlag != 0)
                    s.EmployeeSelectionType = 2;
            }
        }
        in.close();
    }

    // Any nonzero value of these check-box flags becomes -1, so a 1 read from the file is held as
    // -1.
    for (qint16* flag : {&s.ShowNonRequiredStrapResults, &s.ShowLastPerson, &s.EmployeeSelfChangeFlag, &s.NoNumbersFlag,
                         &s.TestPasswordFlag, &s.AutoStartEmail, &s.AllowOfflineTesting}) {
        if (*flag != 0)
            *flag = kTrue;
    }
    for (QString* dir : {&s.NamesDir, &s.LogDir, &s.ReportTxtDir, &s.ReportCsvDir}) {
        // A directory of only blanks or tabs counts as empty and becomes the program folder.
        if (blankTrimmed(*dir).isEmpty())
            *dir = s.ProgramDir;
    }
    // Runs after the directory replacement above, so every data path has a folder.
    setDataPaths(s);
    // Example: 12 keeps 4, while 8 keeps 0 and so becomes 3.
    s.EmailAttachFlags = static_cast<qint16>(s.EmailAttachFlags & 7);
    if (s.EmailAttachFlags == 0)
        s.EmailAttachFlags = 3;
    // Clamped: -5 becomes 0 and 45 becomes 30.
    if (s.SecondsToRetest < 0)
        s.SecondsToRetest = 0;
    else if (s.SecondsToRetest > 30)
        s.SecondsToRetest = 30;
    // The value is empty both when the file held nothing and when writtenValue wrote it empty
    // because it matched the string table.
    if (s.UnknownIDMessage.isEmpty()) {
        s.UnknownIDMessage = stringText(strings::IdNotFound);
        if (s.UnknownIDMessage.isEmpty())
            s.UnknownIDMessage = kUnknownIdFallback;
    }
    // A copy is passed, so an out-of-range EmployeeSelectionType stays as read while the derived
    // flags act as type 4.
    qint16 type = s.EmployeeSelectionType;
    ApplyEmployeeSelectionType(type);
}

bool SaveSettings()
{
    // Saves the program-wide settings.
    return SaveSettings(program().settings);
}

bool SaveSettings(const Settings& s)
{
    // Texts cannot hold a comma: none comes from the file (a field ends there) and the windows refuse them.
    if (s.SettingsPath.isEmpty() || !writeTextLinesAtomically(s.SettingsPath, settingsFileLines(s))) {
        // A missing settings path counts as a failed write and is reported in the same way.
        messages().showTimedMessage(QStringLiteral("Error writing ") + s.SettingsPath, 48);
        return false;
    }
    return true;
}
