#pragma once

#include "records/EmployeeTable.h"
#include "records/TestReading.h"

#include <QDateTime>
#include <QString>

/**
 * The test log: one line per judged reading, appended in the order readings are judged. A line that cannot
 * be appended waits in a spool file in the program directory and goes into the log, in order, ahead of the
 * next line or when the program starts, so that no judged reading is lost. Where the spool cannot take it either,
 * it waits in memory until one of them can. Every append, to the log as to the spool, holds the file's FileLock.
 */

/** Name of the spool file in the program directory. */
inline constexpr char kLogSpoolFileName[] = "LOGSPOOL.TXT";
/** Beside the spool while its lines are being appended, so that a kill meanwhile does not append them twice. */
inline constexpr char kLogSpoolMarkFileName[] = "LOGSPOOL.MRK";

/** The message shown when the log cannot be opened (it begins with a blank). */
QString logOpenErrorText();

/**
 * A reading in megohms as the log writes it: to the nearest hundredth with at least two whole digits
 * (05.67, 100.00); 0 gives "0.00" and any negative value "-1.00".
 */
QString FormatReading(float x);

/**
 * The log line for `reading`, stamped `at`, without its line end. The name is padded to 20 characters and
 * the ID to 19, never cut; a communication failure gets the fixed ComFail result.
 */
QString formatLogRecord(const QString& fullName, const QString& employeeID, const QDateTime& at,
                        const TestReading& reading);

/** Where the spool file lives (or would live). */
QString logSpoolPath();

/**
 * Appends the line for the current reading of `person` to the log, after any lines waiting in the spool,
 * in up to 11 attempts. When the log cannot be opened the line joins the spool and the open-error box is
 * shown. Returns whether the line reached the log.
 */
bool WriteLogRecord(const EmployeeRecord& person);

/** Appends the lines waiting in the spool to the log (start-up). Returns true when none are left waiting. */
bool appendLogSpool();

/**
 * One try, with no events processed and no box, at writing the lines that neither the log nor the spool could
 * take (both their folders full) and that wait in memory: into the log, else into the spool. Does nothing while
 * another write of log lines runs. For the one-second clock and the end of the program.
 */
void retryWaitingLogLines();

/** How many log lines wait in memory. */
qsizetype logLinesInMemory();

/**
 * While an instance lives, new log lines wait in the spool instead of going to the log: an operation that
 * replaces the log file whole (the log sort) would otherwise lose a line appended to the file it replaces.
 * When the last hold ends, what waited is appended.
 */
class LogAppendHold {
public:
    LogAppendHold();
    ~LogAppendHold();
    LogAppendHold(const LogAppendHold&) = delete;
    LogAppendHold& operator=(const LogAppendHold&) = delete;

    static bool active();
};
