#pragma once

#include <QString>
#include <QStringList>

/** The station list of the server's program: one station directory per line, in the current directory. */
extern const char* const kStationListFile;

/**
 * The station directories of the list file at `path` (matched without regard to case): every line that is not
 * empty and not longer than any path can be, taken whole without trimming, with "\" read as "/" so that a list written
 * on Windows still names the directories. False, `directories` untouched, when the list cannot be opened or read.
 */
bool readStationList(QStringList& directories, const QString& path = QString::fromLatin1(kStationListFile),
                     QString* error = nullptr);

/**
 * Whether a station directory can be used: a listing of it yields at least one file. An empty directory counts
 * as unreachable, as a share that is not mounted shows up as one.
 */
bool stationReachable(const QString& directory);

/** A file of a station directory: `directory` + "/" + `fileName`, the name's case resolved against the disk. */
QString stationFilePath(const QString& directory, const QString& fileName);
