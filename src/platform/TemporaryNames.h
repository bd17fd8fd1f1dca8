#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/**
 * A new name beside `target` for a temporary file of it: "." + its name + ".esdlog-" + six random letters or
 * digits (".NAMES.TXT.esdlog-a1B2c3"). Hidden, and no name a person would choose, so that the start-up's removal
 * of leftovers never takes a person's file. Every temporary file of the program is named here, and so are the two
 * files that hold a log's lines aside (logPiecePathIn, resetAsidePathFor), which start-up never removes.
 */
QString temporaryPathFor(const QString& target);

/**
 * A name in `folder` for a station's log while a log sort takes it: "LogSort-" + eight random hex digits + ".tmp".
 * What a stopped sort leaves under it is merged by the next one.
 */
QString logPiecePathIn(const QString& folder);

/** A name beside `log` for it while Reset Log File deletes it: its name + ".reset-" + eight random hex digits. */
QString resetAsidePathFor(const QString& log);

/** The name of the file whose temporary `fileName` (a name without folder) is, as temporaryPathFor makes it; empty
 * when it is none. */
QString temporaryTargetName(QStringView fileName);

/**
 * Removes the temporary files that interrupted rewrites of `fileNames` left in `folder`: the names temporaryPathFor
 * makes for one of them (in any case), that no running step holds (see TemporaryHold).
 */
int removeLeftoverTemporaries(const QString& folder, const QStringList& fileNames);
