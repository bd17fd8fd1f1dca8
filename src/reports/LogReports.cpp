#include "reports/LogReports.h"

#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"

namespace {

constexpr int kCodeWidth = 4;
constexpr int kReadingWidth = 7;
constexpr int kCodeFields = 4;    // time, wrist, left and right code
constexpr int kReadingFields = 2; // wrist and left reading; the right one is left as logged
constexpr qsizetype kLogChunk = qsizetype(1) << 17;

// The two reports are twins and say the same, the individual one naming the daily log too.
const QString kTextOpenError = QStringLiteral(" Error opening daily log file to write");
const QString kCsvOpenError = QStringLiteral(" Error opening daily log .CSV file to write");
const QString kLogOpenError = QStringLiteral(" Error opening Log file to read for daily report");
const QString kGenerateError = QStringLiteral(" Error Generating Daily Log");

ReportOutcome writeLogReport(const QString& logPath, const QString& textPath, const QString& csvPath,
                             LogReportSelector selector)
{
    ReportFilePair files(textPath, csvPath);
    if (!files.openText())
        return {{}, kTextOpenError};
    if (!files.openCsv()) {
        // The text file was opened first, so it is left empty.
        files.commit();
        return {{}, kCsvOpenError};
    }
    // Read in small blocks, which a fresh process faults in quickly and which stay in the cache while split; a
    // line may still grow to the reader's usual bound.
    TextLineSplitter log(LineEnds::AnyKind, kLogChunk, TextLineSplitter::kDefaultChunk);
    const FileOpen opened = log.open(resolveFileNoCase(logPath));
    if (opened == FileOpen::Failed) {
        // Both report files were opened before the log: they end empty, never holding an older run's lines.
        files.commit();
        return {{}, kLogOpenError};
    }
    bool readFailed = false;
    if (opened == FileOpen::Opened) {
        QByteArrayView line;
        ReportFile& text = files.text();
        ReportFile& csv = files.csv();
        while (log.next(line)) {
            const LogLineAction action = selector.take(line, text.bytes(), csv.bytes());
            if (action == LogLineAction::Stop)
                break;
            if (action != LogLineAction::List)
                continue;
            text.endLine();
            csv.endLine();
            // A failed file: the rest of the log is not worth listing.
            if (!text.ok() || !csv.ok())
                break;
        }
        readFailed = log.failed();
    }
    // What was written before a failed read stays in the files; a failed write leaves the old files whole.
    const QStringList paths{files.text().path(), files.csv().path()};
    const bool written = files.commit();
    if (readFailed || !written)
        return {{}, kGenerateError};
    return {paths, {}};
}

/** alignLogTail appended to `out`, built in one pass rather than by inserts into a copy. */
void appendAlignedLogTail(QByteArray& out, QByteArrayView tail)
{
    QByteArray cut;
    QByteArrayView t = tail;
    if (const qsizetype fail = t.indexOf("Fail"); fail >= 0) {
        cut.reserve(t.size() - 4);
        cut.append(t.first(fail)).append(t.sliced(fail + 4));
        t = cut;
    }
    // `start` is the comma before a field; the tail's first character stands in for the one before the time.
    qsizetype start = 0;
    qsizetype copied = 0; // t up to here is in `out`
    for (int k = 0; k < kCodeFields + kReadingFields && !t.isEmpty(); ++k) {
        const qsizetype end = t.indexOf(',', start + 1);
        if (end < 0)
            break;
        const qsizetype length = end - start - 1;
        if (k < kCodeFields && length < kCodeWidth) {
            out.append(t.sliced(copied, end - copied));
            out.append(kCodeWidth - length, ' ');
            copied = end;
        } else if (k >= kCodeFields && length < kReadingWidth) {
            out.append(t.sliced(copied, start + 1 - copied));
            out.append(kReadingWidth - length, ' ');
            copied = start + 1;
        }
        start = end;
    }
    out.append(t.sliced(copied));
}

} // namespace

QByteArray alignLogTail(QByteArrayView tail)
{
    QByteArray t;
    appendAlignedLogTail(t, tail);
    return t;
}

LogReportSelector::Wanted::Wanted(const QString& text) : bytes(cp1252::encode(text)), any(text.isEmpty())
{
    // Every byte decodes to a character of its own, so only a text that comes back whole can be the log's.
    possible = cp1252::decode(bytes) == text;
}

bool LogReportSelector::Wanted::matches(QByteArrayView text) const
{
    return any || (possible && QByteArrayView(bytes) == text);
}

bool LogReportSelector::Wanted::matchesName(QByteArrayView last, QByteArrayView first) const
{
    // The full name joins the last and the first name with ", ".
    const QByteArrayView b(bytes);
    return any || (possible && b.size() == last.size() + 2 + first.size() && b.startsWith(last) &&
                   b.sliced(last.size(), 2) == ", " && b.endsWith(first));
}

LogReportSelector LogReportSelector::daily(const QDate& day, const QString& workGroupFilter)
{
    LogReportSelector s;
    s.m_daily = true;
    s.m_start = day;
    s.m_stop = day;
    s.m_filter = workGroupFilter;
    return s;
}

LogReportSelector LogReportSelector::individual(const QDate& start, const QDate& stop, const QString& employeeName,
                                                const QString& employeeID)
{
    LogReportSelector s;
    s.m_daily = false;
    s.m_start = start;
    s.m_stop = stop;
    s.m_name = Wanted(employeeName);
    s.m_id = Wanted(employeeID);
    return s;
}

LogLineAction LogReportSelector::take(QByteArrayView line, QByteArray& textLine, QByteArray& csvLine)
{
    // Four commas, each with at least one character since the one before, and a first field other than "*".
    const LogLineCut cut = cutLogLine(line, 4);
    if (!cut.closed)
        return LogLineAction::Skip;
    for (int k = 0; k < cut.count; ++k)
        if (cut.raw(k).isEmpty())
            return LogLineAction::Skip;
    // The date before the names: a line of the day before is known by its date field's bytes alone.
    const QDate date = m_dates.dateOf(cut.raw(3));
    // A line without a date cannot say where the log stands; it neither ends the reading nor is listed.
    if (!date.isValid())
        return LogLineAction::Skip;
    const QByteArrayView lastName = cut.field(0);
    if (lastName == "*")
        return LogLineAction::Skip;
    if (m_stop.isNull() || date > m_stop)
        return LogLineAction::Stop;
    const QByteArrayView firstName = cut.field(1);
    const QByteArrayView id = cut.field(2);
    if (m_daily) {
        if (date != m_start)
            return LogLineAction::Skip;
        if (!m_filter.isEmpty() && !passesWorkGroupTest(m_filter, workGroupOf(cp1252::decode(id.toByteArray()))))
            return LogLineAction::Skip;
    } else if (date < m_start || !m_name.matchesName(lastName, firstName) || !m_id.matches(id)) {
        return LogLineAction::Skip;
    }
    if (date != m_shownDate) {
        m_shownDate = date;
        m_shownText = cp1252::encode(FormatShortDate(date));
    }
    // The head runs through the third comma: the padded names and ID as logged.
    const QByteArrayView tail = cut.rest;
    const char* headEnd = cut.ends[2] + 1;
    csvLine.append(trimBlanks(QByteArrayView(line.data(), headEnd - line.data())))
        .append(' ')
        .append(m_shownText)
        .append(", ")
        .append(tail);
    FormatNameCell(textLine, lastName, firstName, id);
    textLine.append(", ").append(m_shownText).append(", ");
    appendAlignedLogTail(textLine, tail);
    return LogLineAction::List;
}

ReportOutcome writeDailyLogReport(const ReportRequest& request)
{
    const Settings& s = request.settings;
    return writeLogReport(s.LogPath, s.DailyTxtPath, s.DailyCsvPath,
                          LogReportSelector::daily(request.report.ReportDate, request.report.WorkGroupFilter));
}

ReportOutcome writeIndividualLogReport(const ReportRequest& request)
{
    const EmployeeTable& table = *request.table;
    const ReportParameters& report = request.report;
    // The logged ID decides only between employees who share the chosen name.
    const QString& name = report.SelectedEmployeeName;
    int sharing = 0;
    if (!name.isEmpty()) {
        for (qint32 i = 0; i < table.NameCount && static_cast<size_t>(i) < table.records.size(); ++i)
            sharing += table[i].FullName == name;
    }
    const QString id = sharing > 1 ? report.SelectedEmployeeID : QString();
    const Settings& s = request.settings;
    return writeLogReport(s.LogPath, s.IndivTxtPath, s.IndivCsvPath,
                          LogReportSelector::individual(report.ReportStartDate, report.ReportStopDate, name, id));
}

bool MakeDailyLogReport()
{
    ReportRun run;
    run.findsEmployee = false;
    return runReport(writeDailyLogReport, run);
}

bool MakeIndividualLogReport()
{
    ReportRun run;
    run.findsEmployee = false;
    return runReport(writeIndividualLogReport, run);
}
