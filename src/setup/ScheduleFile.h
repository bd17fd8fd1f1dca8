#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

/** One line of GENREPORTS.TXT as held in memory. */
struct ScheduleEntry {
    quint16 DayMask = 0;     // 1 Monday ... 64 Sunday, 128 first day of the month, 256 last day
    qint16 ScheduleTime = 0; // hours x 100 + minutes
    qint16 ReportCode = 0;   // 0: no action
    QString WorkGroup;
    QString EmailAddress;
    QDate LastRunDate; // null: never run
    QString LastRunTime;
    QString CommentText; // a comment line's text; empty for an entry line
    /** A line that could not be read, or was ignored, is written back exactly as it was. */
    QString KeptText;

    bool isComment() const { return !CommentText.isEmpty(); }
};

/** Lines the schedule holds at most. */
inline constexpr int kScheduleCapacity = 257;

/** The outcome of reading a schedule: the entries held and the first error, if any. */
struct ScheduleRead {
    std::vector<ScheduleEntry> entries;
    /** The message to show, or empty. */
    QString error;
    /** An entry line was wrong: the scheduler stops. File errors do not stop it. */
    bool stopsScheduler = false;
};

/**
 * Reads the schedule file's lines: comments held as written (an empty line as ";"), entry lines cut into
 * their fields. The first error stops the reading; that line and the lines after it are kept unread, so
 * that saving never loses them. Trailing empty lines are dropped while more than two lines are held, and
 * only then is the line limit counted. `path` names the file in the messages.
 */
ScheduleRead parseSchedule(const QStringList& lines, const QString& path);
/** The same from the file; a file missing, unreadable or without a line is an error. */
ScheduleRead readScheduleFile(const QString& path);

/** The report name of the written form, 12 characters ("DailyLog    "); empty for a code without one. */
QString scheduleReportName(int code);

/** The written form of one line (no line end). */
QString writtenScheduleLine(const ScheduleEntry& entry);
/** The written form of the schedule: each line followed by CR LF. */
QString writtenSchedule(const std::vector<ScheduleEntry>& entries);
