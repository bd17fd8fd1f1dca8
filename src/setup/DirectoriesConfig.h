#pragma once

#include "records/Settings.h"
#include "setup/ConfigOutcome.h"

#include <QString>

/** The four boxes of the directories window. */
struct DirectoryTexts {
    QString names;
    QString log;
    QString reportTxt;
    QString reportCsv;
};

/** A directory as its box shows it: empty when it is exactly the program directory. */
QString directoryBoxText(const QString& dir, const QString& programDir);

/** The four boxes as the window shows them on loading. */
DirectoryTexts loadDirectoryTexts(const Settings& settings);

/**
 * A typed directory as it is stored: blanks at both ends removed, a trailing "\" made the separator "/", "/"
 * appended when it ends in neither; a lone "/" or "\" becomes empty, the program directory.
 */
QString storedDirectory(const QString& typed);

/**
 * Stores the four directories into `settings`. A text with a comma (it would split the settings line) or a
 * control character is refused: nothing is stored and the refusal is given.
 */
ConfigOutcome storeDirectories(const DirectoryTexts& texts, Settings& settings);

/**
 * The directories window's OK: stores the four directories into the program's settings, writes the settings
 * file, loads it again (which rebuilds every path and ends the administrator log-in) and reads the employee
 * records from the new names folder. When the settings file cannot be written, its message has been shown and
 * the directories held before are put back, so that the settings in memory keep matching their paths; nothing
 * is loaded then. Returns stored = false only for a refused text.
 */
ConfigOutcome commitDirectories(const DirectoryTexts& texts);
