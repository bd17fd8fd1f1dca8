#pragma once

#include "admin/CombinedTable.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

/**
 * The exchange of employee records between the server's program and the test stations: the server's
 * "Names.txt" is sent to every station of the station list, and the stations' files are combined into it.
 * Every file without a directory is taken in the current directory. These are the steps on the files; the
 * lines' format is in CombinedLine.h and the combine's table in CombinedTable.h.
 */

/** Where a combine shows how far it has come; every hook may be empty. */
struct CombineProgress {
    std::function<void(const QString&)> status;     // the current step
    std::function<void(const QString&)> inputFile;  // the file being read
    std::function<void(const QString&)> linesRead;  // records or lines read from it so far; empty to clear
    std::function<void(const QString&)> outputFile; // the file being written
    std::function<void(qsizetype)> recordsWritten;  // records written to it
};

/** The state of one combine run. */
struct NamesCombine {
    CombinedTable table;
    /** The server file's stamp, noted after a complete read (ServerFileTime); not `exists` otherwise. */
    FileStamp ServerFileTime;
    CombineProgress progress;
    /** Holds each station file while it is merged; its memory serves one file after the other. */
    QByteArray readBuffer;
};

/**
 * Reads the server's "Names.txt" into the empty table, writing its update flags back as 0, and notes its
 * stamp. Comment lines are passed over wherever they stand. False, after its message, when the file cannot be
 * opened or read or holds more records than the table.
 */
bool ReadServerNamesFile(NamesCombine& combine);
/** Removes duplicate names from the table, showing a message for each. */
void RemoveDuplicateNames(NamesCombine& combine);
/** Removes duplicate IDs from the table, showing a message for each. */
void RemoveDuplicateIDs(NamesCombine& combine);
/**
 * Merges one station's records file into the table. A file that cannot be opened or read is left out with its
 * message; when the table fills up, what was merged so far stays.
 */
void MergeStationNamesFile(NamesCombine& combine, const QString& path);
/** Replaces the server's "Names.txt" whole with the header lines and the records sorted; false after its message. */
bool WriteSortedCombinedNamesFile(NamesCombine& combine);

/**
 * Keeps the two backups before a combine: "Namebak1.txt" copied over "Namebak2.txt", then "Names.txt" over
 * "Namebak1.txt". False, after its message, when a copy fails, so that the server file is never replaced
 * without its backup.
 */
bool MakeNamesBackups();

/**
 * One whole combine: reads the server file, removes duplicates, keeps the backups, merges every reachable
 * station whose file is not the very version read from the server, removes duplicates again and writes the
 * server file sorted. A server file that cannot be read stops the run before the backups, as does a failed
 * backup. Returns whether "Names.txt" was written.
 */
bool CombineStationNames(const CombineProgress& progress = {});
/** True while a combine runs (its messages let other events in, so a second one must wait for it). */
bool namesCombineRunning();

/**
 * Copies "Names.txt" to every reachable station of the station list, each copy written whole and given the
 * source's modification time. The program's own folder is passed over. Each failure shows its message and the
 * next station follows.
 */
void SendNamesToStations();
