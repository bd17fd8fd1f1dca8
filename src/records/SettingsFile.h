#pragma once

#include "records/Settings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * Sets every setting of program() to its default, reads KESTROVA.INI of the current directory over them,
 * normalises what it read and derives the paths and identification flags; also resets the run-time state
 * that a load puts back to start-up (the employee table's size, the message counters, the applied limits,
 * the administrator log-in). A missing or unreadable file, or one failing within its first six keys, shows
 * the warning box and leaves the defaults.
 */
void LoadSettings();

/**
 * Rewrites the settings file whole from the settings held. On failure the old file stays, the timed message
 * "Error writing <path>" shows for 48 seconds and the result is false.
 */
bool SaveSettings();
/** The same for `settings`, written to their SettingsPath. */
bool SaveSettings(const Settings& settings);

/**
 * Sets DontShowNamesFlag, UseBadgeToIdentifyFlag, TypeIDAllowed and TypeNameAllowed of program().settings
 * from an employee selection type; a type outside 0 to 3 is replaced by 4 in the argument.
 */
void ApplyEmployeeSelectionType(qint16& type);

/** Every setting's default, the texts of strings 158, 159 and 161 in the system's language included. */
Settings defaultSettings();

/** The lines SaveSettings writes for `settings`: the header line, then keys 1 to 66, each "value, label". */
QStringList settingsFileLines(const Settings& settings);
