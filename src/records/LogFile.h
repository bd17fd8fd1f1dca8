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

/** Where a judged test's line waits until the log takes it. */
enum class LogLineKept {
    Spool,  // synced into the spool: a kill or a power cut from now on loses it no more
    Memory, // the spool was busy or could not be written: only this run holds it
};

/** A judged test's line, built and stamped once at the judgement, and where it waits for the log. */
struct LogRecord {
    QString line;
    LogLineKept kept = LogLineKept::Memory;
};

/**
 * Makes the line for `reading` of `person`, stamped `at`, safe before the tester is answered: appended to the spool
 * behind whatever waits there and synced, in one try at the spool's lock with no events processed; where the spool
 * is busy or cannot be written the line waits in memory behind the lines there. A line cut by a kill during an
 * earlier append of the spool is dropped first: its tester never got an answer.
 */
LogRecord keepLogRecord(const EmployeeRecord& person, const TestReading& reading, const QDateTime& at);

/** What became of the waiting lines, the judged test's among them. */
enum class LogWrite {
    Logged,   // in the log
    Waiting,  // a log sort holds appends, or another write of log lines runs: they go in with it
    Spooled,  // the log refused them; safe in the spool, and the station goes on (the timed message)
    InMemory, // only memory holds them: the open-error box has been shown
};

/**
 * After the tester was answered: the lines waiting in the spool and in memory, the one keepLogRecord kept among
 * them, go into the log in order, in up to 11 attempts with events processed between them, and leave the spool
 * through its mark. When the log refuses them the lines in memory join the spool; the open-error box shows only
 * when memory alone holds them.
 */
LogWrite WriteLogRecord();

/** Appends the lines waiting in the spool to the log (start-up). Returns true when none are left waiting. */
bool appendLogSpool();

/**
 * The one-second clock's try: one attempt, with no events processed and no box, at writing what waits in the spool
 * and in memory into the log (the lines in memory into the spool, where the log refuses them). Does nothing while
 * another write of log lines runs, while a judgement runs (LogRetryPause) or, but for the lines in memory, while a
 * log sort holds appends. Also for the end of the program.
 */
void retryWaitingLogLines();

/**
 * While an instance lives the clock's tries wait: a judgement holds one from its verdict to its end, because its
 * reply processes events and a flush's syncs would land inside the reply's timing.
 */
class LogRetryPause {
public:
    LogRetryPause();
    ~LogRetryPause();
    LogRetryPause(const LogRetryPause&) = delete;
    LogRetryPause& operator=(const LogRetryPause&) = delete;

    static bool active();
};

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
