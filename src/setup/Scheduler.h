#pragma once

#include "setup/ScheduleFile.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

struct ReportParameters;

/** Whether `entry` is due on the day of `now`: its weekday, the first day of the month or the last. */
bool isDueDay(const ScheduleEntry& entry, const QDate& today);
/** Whether `now`, in whole seconds, is later than the entry's time of day (7:75 counts as 8:15). */
bool isDueTime(const ScheduleEntry& entry, const QTime& now);
/** Not yet run today: never run, run on an earlier day, or stamped with a later day (a clock set back). */
bool notRunToday(const ScheduleEntry& entry, const QDate& today);
/** All three: the entry runs at this tick. Comment lines and lines that were not read never run. */
bool isEntryDue(const ScheduleEntry& entry, const QDateTime& now);

/**
 * The report parameters for a run of `entry` on `today`: its work group (all for "all"), every employee, and
 * today's date, or yesterday's for an entry at 0:00, which reports the day that has just ended.
 */
void setScheduledReportParameters(ReportParameters& report, const ScheduleEntry& entry, const QDate& today);

/** The notice mailed after a task, or empty for a code that is a report or no action. */
QString scheduledTaskNotice(int code);

/**
 * The edit box's last 63 texts. The change count keeps counting past the ring (a 32-bit count that never turns
 * negative); each undo goes back one text, at most 62 texts back.
 */
class UndoRing {
public:
    static constexpr int kSlots = 63;

    /** A change of the edit box's text. */
    void store(const QString& text);
    /** Undo is offered while more than one change is counted. */
    bool canUndo() const { return m_count > 1; }
    /**
     * One undo step: the text to put into the edit box, whose change is then stored as usual, after which
     * `finishUndo()` empties the slot of the text undone. Nothing when there is nothing to go back to.
     */
    std::optional<QString> beginUndo();
    void finishUndo();

    qint64 changeCount() const { return m_count; }
    void clear();

private:
    int slot(qint64 count) const { return int(count % kSlots); }
    std::array<QString, kSlots> m_texts;
    qint64 m_count = 0;
};

/** The notice of a task batch file: "M1Task was run", or that it was not run because its file is missing. */
QString scheduledTaskNotice(int code, bool batchFileFound);
