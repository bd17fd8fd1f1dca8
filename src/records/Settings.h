/*
 * Holds the values of the settings file in the order the file lists its keys, plus the paths the
 * loader derives from them and the build constants. The defaults here are what a key keeps when
 * the file cannot give it. A table pairs each report's text and CSV file names with the members
 * that receive their built paths, so the loader fills them in one loop.
 */
#pragma once

#include <QString>
#include <QtGlobal>

/** Flags are held as -1 for true and 0 for false, as the settings file and the windows compare them. */
constexpr qint16 kTrue = -1;
// After a load the seven check-box flags hold only kTrue or kFalse; the other flags keep the
// number the file gave.
constexpr qint16 kFalse = 0;

/** The values of KESTROVA.INI, in file order (the comment gives the line). */
struct Settings {
    // Written with a blank in front when not negative, as " 1"; on reading, "2.5" rounds half to
    // even to 2.
    qint16 ComboComport = 1;                                     // 1
    // A value beyond FLT_MAX in size fails to read, and as one of the first six keys that abandons
    // the rest of the file.
    float PrinterFontSize = 7.5f;                                // 2
    QString PrinterFontName = "Courier";                         // 3
    QString CompanyName;                                         // 4
    // Kept across loads: the load copies it before resetting to defaults and puts it back, so it
    // holds its last value when the file gives none. SkipProxBits and UseProxMiddleBits are kept
    // the same way.
    qint16 Simulation = 0;                                       // 5
    QString AdminPassword;                                       // 6
    qint16 BarCodeFlag = 0;                                      // 7
    qint16 NoMonitorFlag = 0;                                    // 8
    // Each load ends by recomputing this and UseBadgeToIdentifyFlag from EmployeeSelectionType: 0
    // for type 0, -1 for any other.
    qint16 DontShowNamesFlag = 0;                                // 9
    qint16 UseBadgeToIdentifyFlag = 0;                           // 10
    QString IgnoreWorkGroup = "!M!";                             // 11
    qint16 BarcodeUseCount = 0;                                  // 12
    qint16 BarcodeSkipCount = 0;                                 // 13
    qint16 AddUnknownID = 0;                                     // 14
    QString DefaultWorkGroup;                                    // 15
    // This and the three below are written with one blank after the number, as "-1 ".
    float DefaultWristMin = -1;                                  // 16
    float DefaultFootMin = -1;                                   // 17
    float DefaultWristMax = -1;                                  // 18
    float DefaultFootMax = -1;                                   // 19
    qint16 DefaultWristRequired = -1;                            // 20
    qint16 DefaultFootRequired = -1;                             // 21
    qint16 CertWarningDays = 0;                                  // 22
    qint16 CertWarningInterval = 0;                              // 23
    qint16 ExpiredCertAccess = 0;                                // 24
    QString ExpiredCertPassword;                                 // 25
    qint16 ProximityComport = 2;                                 // 26
    qint16 SkipProxBits = 0;                                     // 27
    qint16 UseProxMiddleBits = 0;                                // 28
    qint16 TagType = 0;                                          // 29
    // Any nonzero value read becomes -1; it is written as "1" or "0" by its lowest bit.
    qint16 ShowNonRequiredStrapResults = 0;                      // 30
    qint16 ShowLastPerson = 0;                                   // 31
    QString VacationPassword;                                    // 32
    qint16 EmployeeSelfChangeFlag = 0;                           // 33
    qint16 NoNumbersFlag = 0;                                    // 34
    qint16 PasswordExpireMinutes = 0;                            // 35
    QString AlternateViewerPath = "/usr/bin/xdg-open";           // 36, run with the report path as one argument
    // Clamped to 0 to 30 at each load: 45 becomes 30.
    qint16 SecondsToRetest = 10;                                 // 37
    qint16 TestPasswordFlag = 0;                                 // 38
    // The in-class value is empty; defaultSettings fills this and the next two from the string
    // table.
    QString WelcomeMessage;                                      // 39
    QString ScanBadgeMessage;                                    // 40
    // When empty after reading, it is replaced by the string table's text, or by a fixed fallback
    // when that is empty too; it is written empty while it equals the string table's text.
    QString UnknownIDMessage;                                    // 41
    // The derived flags act as type 4 for any value outside 0 to 3.
    qint16 EmployeeSelectionType = 0;                            // 42
    qint16 AutoStartEmail = 0;                                   // 43
    // Masked to its low three bits at load, and 0 becomes 3: 12 gives 4, 8 gives 3.
    qint16 EmailAttachFlags = 3;                                 // 44
    // A blank value for this and the next three directories becomes ProgramDir at load.
    QString NamesDir;                                            // 45
    QString LogDir;                                              // 46
    QString ReportTxtDir;                                        // 47
    QString ReportCsvDir;                                        // 48
    qint16 AllowOfflineTesting = 0;                              // 49
    QString CertTestDatabasePath = "C:\\Harnwick\\Harnwick.mdb"; // 50, carried as read
    QString CertTrainingMonths;                                  // 51, carried as read
    QString RemoteDbConnection;                                  // 52
    QString RemoteDbSqlPrefix = "SELECT * FROM TRANSFER.ESD_EMP_BADGE_VW"; // 53
    QString RemoteDbLastNameField = "LAST_NAME";                           // 54
    QString RemoteDbFirstNameField = "FIRST_NAME";                         // 55
    QString RemoteDbBadgeField = "BADGE";                                  // 56
    QString RemoteDbGroupField;                                            // 57
    QString RemoteDbEmployeeIDField;                                       // 58
    QString RemoteDbAuxWristField;                                         // 59
    QString RemoteDbAuxFootField;                                          // 60
    QString RemoteDbAuxCertField;                                          // 61
    QString RemoteDbAuxSpare1Field;                                        // 62
    QString RemoteDbAuxSpare2Field;                                        // 63
    QString RemoteDbAuxSpare3Field;                                        // 64
    QString RemoteDbAuxSpare4Field;                                        // 65
    QString ShowFailedExceptions = "False";                                // 66, the token as read

    // Derived by the loader, never written.
    QString ProgramDir;
    // SaveSettings refuses to write while this is empty.
    QString SettingsPath;
    QString ScheduleFilePath, AutoGenHelpPath, LeaveHelpPath;
    QString HelpFilePath, NetworkHelpPath, LabelTemplatePath;
    QString PartnerManualPath, MakerManualPath;
    // Built from NamesDir and LogDir after blank directories have been replaced.
    QString NamesPath, LogPath;
    QString ReportTxtPath, ReportCsvPath;
    QString ExceptTxtPath, ExceptCsvPath;
    QString CertifTxtPath, CertifCsvPath;
    QString AttendTxtPath, AttendCsvPath;
    QString VacationTxtPath, VacationCsvPath;
    QString DailyTxtPath, DailyCsvPath;
    QString IndivTxtPath, IndivCsvPath;
    // Set together with TypeNameAllowed from the selection type: ID typing for types 3 and 4, name
    // typing for 1 and 4.
    qint16 TypeIDAllowed = 0;
    qint16 TypeNameAllowed = 0;

    // Build constants, set by every load.
    QString ProgramVersion = "7.28";
    // Reset to these values by the defaultSettings assignment at each load.
    qint16 BrandingCode = 5;

    /** Key 66 counts as set for "1", "-1" and "true" in any case. */
    bool showFailedExceptions() const;
};

/**
 * The pair of files of one report: their names in the report folders (ReportTxtDir, ReportCsvDir) and the
 * settings that hold their paths once the loader has built them.
 */
struct ReportFileNames {
    // Plain file names, resolved in the report folders by the loader.
    const char* text;
    const char* csv;
    QString Settings::*textPath;
    QString Settings::*csvPath;
};

/** Every report's files, each pair once; both exceptions reports write the same pair. */
inline constexpr ReportFileNames kReportFileNames[] = {
    {"REPORT.TXT", "REPORT.CSV", &Settings::ReportTxtPath, &Settings::ReportCsvPath},
    {"EXCEPT.TXT", "EXCEPT.CSV", &Settings::ExceptTxtPath, &Settings::ExceptCsvPath},
    {"CERTIF.TXT", "CERTIF.CSV", &Settings::CertifTxtPath, &Settings::CertifCsvPath},
    {"ATTEND.TXT", "ATTEND.CSV", &Settings::AttendTxtPath, &Settings::AttendCsvPath},
    {"VACATION.TXT", "VACATION.CSV", &Settings::VacationTxtPath, &Settings::VacationCsvPath},
    {"DAILY.TXT", "DAILY.CSV", &Settings::DailyTxtPath, &Settings::DailyCsvPath},
    {"INDIV.TXT", "INDIV.CSV", &Settings::IndivTxtPath, &Settings::IndivCsvPath},
};
