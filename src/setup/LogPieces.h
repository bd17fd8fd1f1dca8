#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>

// A station's log taken aside by a log sort, and what a stopped sort left of it.
namespace logsort {

/**
 * How much of a piece that an interrupted sort left the station's history already ends with: the sort may have
 * appended it, whole or in part, before it was stopped. Counted in the bytes the history takes (lines ended by
 * CR LF).
 */
qint64 historyHoldsStartOf(const QString& history, const QString& piece);

/**
 * Moves a station's log aside under a name of its own, so that its station starts a new log meanwhile. The move is
 * made under the log's lock: an append waiting for it lands in the new log, never in the piece.
 */
bool takeStationLog(const QString& log, QString& piece);

/** The pieces of a station's log that an interrupted sort left in `folder`, the oldest first. */
QStringList leftoverPieces(const QString& folder);

/**
 * Gives the lines of `piece` from `from` on back to the station's log, ahead of any its station appended meanwhile.
 * Returns false when they stay in `piece`.
 */
bool restoreStationLog(const QString& stationLog, const QString& takenFrom, const QString& piece, qint64 from);

/**
 * Replaces the collected log `log` by `out`, under the log's lock: what stations appended to it beyond the
 * `readTo` bytes the merge read goes to the end of `out` first. An append waiting for the lock lands in the new
 * log. Busy when the lock did not come.
 */
enum class Replaced { Done, Busy, Failed };
Replaced replaceLog(AtomicFile& out, const QString& log, qint64 readTo, const FileId& merged = {});

} // namespace logsort
