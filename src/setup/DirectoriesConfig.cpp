/*
 * Converts between the directories window's four boxes and the stored directory settings. Loading
 * shows a directory as blank when it equals the program directory. Storing first refuses any text
 * with a comma or control character, then gives each directory a trailing "/". commitDirectories
 * applies this to the program's settings and saves them; only a successful save reloads the
 * settings and the names, and a failed save puts the four earlier directories back.
 */
#include "setup/DirectoriesConfig.h"

#include "platform/Blanks.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/SettingsFile.h"

namespace {

// Codes below 32 and DEL count, so tabs and line breaks are refused as well.
bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    }
    return false;
}

} // namespace

QString directoryBoxText(const QString& dir, const QString& programDir)
{
    return dir == programDir ? QString() : dir;
}

DirectoryTexts loadDirectoryTexts(const Settings& s)
{
    return {directoryBoxText(s.NamesDir, s.ProgramDir), directoryBoxText(s.LogDir, s.ProgramDir),
            directoryBoxText(s.ReportTxtDir, s.ProgramDir), directoryBoxText(s.ReportCsvDir, s.ProgramDir)};
}

QString storedDirectory(const QString& typed)
{
    QString dir = trimBlanksAndTabs(typed).toString();
    if (dir.isEmpty())
        return dir;
    // "\" separates nothing here: a directory typed the Windows way would name a file beside the folder.
    if (dir.endsWith(u'\\'))
        dir[dir.size() - 1] = u'/';
    else if (!dir.endsWith(u'/'))
        dir += u'/';
    // A lone "\" reaches here as "/" too, so both mean the program directory.
    if (dir == QStringLiteral("/"))
        dir.clear();
    return dir;
}

ConfigOutcome storeDirectories(const DirectoryTexts& texts, Settings& s)
{
    ConfigOutcome out;
    // All four texts are checked before any is stored, so one refusal leaves every directory
    // unchanged.
    for (const QString* t : {&texts.names, &texts.log, &texts.reportTxt, &texts.reportCsv}) {
        // Replacing a comma would point the program at another folder, so the text is refused instead.
        if (t->contains(u',')) {
            out.messages << QStringLiteral("Sorry, commas are not allowed in the directories.");
            return out;
        }
        if (hasControlCharacter(*t)) {
            out.messages << QStringLiteral("Sorry, control characters are not allowed in the directories.");
            return out;
        }
    }
    s.NamesDir = storedDirectory(texts.names);
    s.LogDir = storedDirectory(texts.log);
    s.ReportTxtDir = storedDirectory(texts.reportTxt);
    s.ReportCsvDir = storedDirectory(texts.reportCsv);
    out.stored = true;
    return out;
}

ConfigOutcome commitDirectories(const DirectoryTexts& texts)
{
    Settings& s = program().settings;
    const DirectoryTexts before{s.NamesDir, s.LogDir, s.ReportTxtDir, s.ReportCsvDir};
    ConfigOutcome out = storeDirectories(texts, s);
    if (!out.stored)
        return out;
    if (!SaveSettings()) {
        s.NamesDir = before.names;
        s.LogDir = before.log;
        s.ReportTxtDir = before.reportTxt;
        s.ReportCsvDir = before.reportCsv;
        return out;
    }
    // The names are read only after the reload, which rebuilds the paths from the saved file.
    LoadSettings();
    ReadNamesFile();
    return out;
}
