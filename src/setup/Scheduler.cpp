/*
 * Decides whether a schedule entry runs at a tick and prepares that run. isEntryDue joins three
 * tests: the day mask, the time of day in whole seconds, and the last-run stamp.
 * setScheduledReportParameters fills a report's filter and date, and the notice functions give the
 * mail text for task codes. UndoRing keeps edit box texts in 63 slots, chosen by a running change
 * count.
 */
#include "setup/Scheduler.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "records/Program.h"
#include "records/ReportParameters.h"

#include <QDir>
#include <QFileInfo>

bool isDueDay(const ScheduleEntry& entry, const QDate& today)
{
    // Qt numbers weekdays Monday 1 to Sunday 7, so Monday tests bit 1 and Sunday tests bit 64.
    if (entry.DayMask & (1u << (today.dayOfWeek() - 1)))
        return true;
    if ((entry.DayMask & 128u) && today.day() == 1)
        return true;
    // The last day is the one whose next day is the 1st, so the 30th of a 30-day month matches bit
    // 256.
    return (entry.DayMask & 256u) && today.addDays(1).day() == 1;
}

bool isDueTime(const ScheduleEntry& entry, const QTime& now)
{
    const int hours = entry.ScheduleTime / 100;
    const int minutes = entry.ScheduleTime % 100;
    // ScheduleTime 730 gives 27000 seconds, so 7:30:00 is not yet due and 7:30:01 is. Minutes over
    // 59 carry into the hour: 775 gives 29700, which is 8:15.
    const int due = hours * 3600 + minutes * 60;
    // Whole seconds, as the clock of the day is read: 7:30:00.5 is still 7:30:00, not later than 7:30.
    return now.hour() * 3600 + now.minute() * 60 + now.second() > due;
}

bool notRunToday(const ScheduleEntry& entry, const QDate& today)
{
    return !entry.LastRunDate.isValid() || entry.LastRunDate != today;
}

bool isEntryDue(const ScheduleEntry& entry, const QDateTime& now)
{
    if (entry.isComment() || (entry.DayMask == 0 && entry.ReportCode == 0))
        return false;
    return isDueDay(entry, now.date()) && isDueTime(entry, now.time()) && notRunToday(entry, now.date());
}

void setScheduledReportParameters(ReportParameters& report, const ScheduleEntry& entry, const QDate& today)
{
    report.WorkGroupFilter =
        entry.WorkGroup.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0 ? QString() : entry.WorkGroup;
    // The month is taken from this date, so an entry at 0:00 on the 1st reports the month that has
    // just ended.
    report.ReportDate = entry.ScheduleTime == 0 ? today.addDays(-1) : today;
    report.ReportMonth = qint16(report.ReportDate.month());
    report.SelectedEmployeeName.clear();
    report.SelectedEmployeeIndex = -1;
}

QString scheduledTaskNotice(int code)
{
    switch (code) {
    case 6:
        return QStringLiteral("LogSort was run");
    case 7:
        return QStringLiteral("GetNames was run");
    case 8:
        return QStringLiteral("SendNames was run");
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        // Codes 9 to 13 are tasks M1 to M5; for example, 9 gives "M1Task was run".
        return QStringLiteral("M%1Task was run").arg(code - 8);
    default:
        return {};
    }
}

void UndoRing::store(const QString& text)
{
    m_texts[size_t(slot(m_count))] = text;
    ++m_count;
}

std::optional<QString> UndoRing::beginUndo()
{
    if (m_count <= 1)
        return std::nullopt;
    // After stores into slots 0 to 4, the count is 5. Going back two points at slot 3, the text
    // before the latest one. The caller's store of that text then rewrites slot 3 and makes the
    // count 4. finishUndo then clears slot 4, the text that was undone.
    m_count -= 2;
    const QString& text = m_texts[size_t(slot(m_count))];
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void UndoRing::finishUndo()
{
    m_texts[size_t(slot(m_count))].clear();
}

void UndoRing::clear()
{
    m_texts.fill(QString());
    m_count = 0;
}

QString scheduledTaskNotice(int code, bool batchFileFound)
{
    // Only a task code from 9 to 13 whose file was missing gets the longer notice.
    if (batchFileFound || code < 9 || code > 13)
        return scheduledTaskNotice(code);
    const int n = code - 8;
    return QStringLiteral("M%1Task was not run: M%1Task.Bat is missing").arg(n);
}
