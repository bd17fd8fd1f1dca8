#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <functional>

/**
 * The log sort: the stations' logs are merged, in date order, into the collected log "log.txt" of the
 * program directory and moved into the stations' history files.
 *
 * Lines are handled as the bytes of the file (Windows-1252), so every byte survives the merge unchanged and
 * keys compare by character code.
 */

/** The collected log and its companions, in the current directory. */
inline constexpr char kCollectedLogName[] = "log.txt";
inline constexpr char kPreviousLogName[] = "log1.txt";
inline constexpr char kLogBackup1Name[] = "logbak1.txt";
inline constexpr char kLogBackup2Name[] = "logbak2.txt";
inline constexpr char kDoneMarkerName[] = "Done.txt";

/**
 * The sort key of a log line: three times, what follows the first comma (the whole text when it has none),
 * blanks around it removed. For a log record that is the date (MM-DD-YYYY), ", " and the time onwards.
 */
QByteArray logSortKey(QByteArrayView line);

/**
 * Whether the line keyed `key1` (the collected log's) goes before the one keyed `key2` (the station's). The
 * year (characters 7 to 10) decides first when both keys have at least 12 characters and both years lie in
 * "1980".."3000"; then the whole keys. Equal keys put the station's line first; an empty key sorts first.
 */
bool logSortGoesFirst(QByteArrayView key1, QByteArrayView key2);

/** What a merge read and wrote: lines read from each input (empty ones included) and lines written. */
struct LogMergeCounts {
    qint64 read1 = 0;
    qint64 read2 = 0;
    qint64 written = 0;
    bool duplicatesDropped = false;
};

/** Gives the next line (without its line end); false at the end of the input. */
using LogLineSource = std::function<bool(QByteArray& line)>;
/** Takes the next output line; false when it could not be written, which ends the merge. */
using LogLineSink = std::function<bool(const QByteArray& line)>;

/**
 * Merges two logs, each in time order, into one. Empty lines are read and counted but never written; a line
 * equal to the line written just before it is dropped. `progress` is called after every 100th written line
 * and when the first duplicate is dropped. Returns false when the sink refused a line.
 */
bool mergeLogLines(const LogLineSource& input1, const LogLineSource& input2, const LogLineSink& output,
                   LogMergeCounts& counts, const std::function<void(const LogMergeCounts&)>& progress = {});

/** What the run shows in its window; every hook may be left empty. */
struct LogSortView {
    /** The name boxes: input 1, input 2, output. */
    std::function<void(const QString&, const QString&, const QString&)> showNames;
    /** The three "Lines Processed" boxes. */
    std::function<void(const QString&, const QString&, const QString&)> showCounts;
    /** A repeated line was dropped. */
    std::function<void()> showDuplicates;
};

class LogHistoryAppend;

/**
 * One run of the log sort in the current directory (the program directory). The collected log is always
 * replaced whole, never left missing. A station's log is renamed aside before it is merged, so that the lines
 * its station appends meanwhile start a new log; it is deleted only after the merge and its history append
 * have both succeeded, and on a failure the collected log is put back and the station's lines return to its
 * log. The program's own new log lines wait in the spool while the run lasts.
 */
class LogSortRun {
public:
    explicit LogSortRun(LogSortView view = {});

    /**
     * The whole run: the backups, then every station of the station list; without a list the folders "i:",
     * "j:", "k:" and "l:" of the current directory (where a site mounts or links the stations' shares).
     */
    void run();

    /**
     * "logbak1.txt" over "logbak2.txt", then "log.txt" over "logbak1.txt". False (with a message) when a
     * copy failed; the run then merges nothing. The new "logbak1.txt" takes its place when the first merge has
     * replaced the collected log, or at the end of the run (finishBackup), so that it is never a second name of
     * the file that is appended to.
     */
    bool makeBackups();
    /** Puts the new "logbak1.txt" in place where no merge did. */
    void finishBackup();

    /**
     * Merges one station into the collected log. `folder` is the station folder, empty for a drive folder,
     * whose root is then the station log's text up to its first "/". Pieces of the station's log that an
     * interrupted run left beside it ("LogSort-XXXXXXXX.tmp") are merged first.
     */
    void MergeStationLog(const QString& stationLog, const QString& history, const QString& folder);

private:
    /** How a step of a merge ended: Busy when the collected log's lock did not come (nothing was replaced). */
    enum class Step { Done, Busy, Failed };
    /** Input 2 of a merge: a station's lines from byte `from` on; `readTo` gets where the merge stopped reading. */
    struct MergeInput2 {
        QString path;
        qint64 from = 0;
        qint64 readTo = 0;
    };
    /**
     * Merges the piece moved aside from a station's log, and whatever its station still writes into it, then
     * deletes it; on a failure its lines go back to the station's log. `historyHas`: the bytes of the piece's
     * lines that the history already ends with.
     */
    bool mergePiece(const QString& stationLog, const QString& takenFrom, const QString& history, const QString& piece,
                    qint64 historyHas);
    /** Merges the piece's lines from `from` on and appends them to the history; `to` gets how far it read. */
    Step mergeRound(const QString& stationLog, const QString& piece, qint64 from, qint64& to, const QString& history,
                    qint64 historyHas);
    Step copyPiece(const QString& piece, qint64 from, qint64& to, const QString& collected, LogHistoryAppend& history);
    /**
     * Writes the merge of `input1` and `input2` to `output`, which is replaced only when the merge succeeded, with
     * what was appended to it meanwhile after the merge's lines (`merged`: the file `input1` is a name of). Every
     * line read from input 2 goes to `history` too. `shownInput1` and `shownInput2` are the names the window shows.
     */
    Step MergeLogFiles(const QString& input1, MergeInput2& input2, const QString& output, const QString& shownInput2,
                       LogHistoryAppend* history, const QString& shownInput1, const FileId* merged);
    static void showInUse(const QString& stationLog);
    void backupOnFirstMerge();
    void showNames(const QString& input1, const QString& input2, const QString& output) const;
    void showCounts(const QString& c1, const QString& c2, const QString& n) const;

    LogSortView m_view;
    QSet<QString> m_merged;
    QString m_pendingBackup; // the new "logbak1.txt", under a temporary name until it takes its place
    TemporaryHold m_pendingBackupHold;
};

/** Writes "Done.txt" in the current directory: the line "Done " and one empty line, replacing any such file. */
bool writeDoneMarker();
