#include "reports/LogReports.h"

#include "platform/Blanks.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"

namespace {

constexpr int kCodeWidth = 4;
constexpr int kReadingWidth = 7;
constexpr int kCodeFields = 4;    // time, wrist, left and right code
constexpr int kReadingFields = 2; // wrist and left reading; the right one is left as logged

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
    TextLineSplitter log(LineEnds::AnyKind);
    const FileOpen opened = log.open(resolveFileNoCase(logPath));
    if (opened == FileOpen::Failed) {
        // Both report files were opened before the log: they end empty, never holding an older run's lines.
        files.commit();
        return {{}, kLogOpenError};
    }
    bool readFailed = false;
    if (opened == FileOpen::Opened) {
        QString line, textLine, csvLine;
        QByteArrayView bytes;
        ReportFile& text = files.text();
        ReportFile& csv = files.csv();
        while (log.next(bytes)) {
            const LogLineAction action = selector.takeBytes(bytes, line, textLine, csvLine);
            if (action == LogLineAction::Stop)
                break;
            if (action != LogLineAction::List)
                continue;
            text.line(textLine);
            csv.line(csvLine);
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

} // namespace

bool splitLogLine(QStringView line, LogLineParts& parts)
{
    qsizetype commas[4];
    qsizetype from = 0;
    for (int k = 0; k < 4; ++k) {
        const qsizetype comma = line.indexOf(u',', from);
        if (comma < 0 || comma == from)
            return false;
        commas[k] = comma;
        from = comma + 1;
    }
    parts.LastName = trimBlanks(line.first(commas[0]));
    if (parts.LastName == u"*")
        return false;
    parts.FirstName = trimBlanks(line.sliced(commas[0] + 1, commas[1] - commas[0] - 1));
    parts.EmployeeID = trimBlanks(line.sliced(commas[1] + 1, commas[2] - commas[1] - 1));
    parts.DateText = trimBlanks(line.sliced(commas[2] + 1, commas[3] - commas[2] - 1));
    parts.Head = trimBlanks(line.first(commas[2] + 1));
    parts.Tail = line.sliced(commas[3] + 1);
    return true;
}

namespace {

/** Where "Fail" first stands in `t`, or -1: found by its "F", which few tails hold, one search of a character. */
qsizetype indexOfFail(QStringView t)
{
    for (qsizetype f = t.indexOf(u'F'); f >= 0; f = t.indexOf(u'F', f + 1))
        if (t.sliced(f).startsWith(u"Fail"))
            return f;
    return -1;
}

/** alignLogTail appended to `out`, built in one pass rather than by inserts into a copy. */
void appendAlignedLogTail(QString& out, QStringView tail)
{
    QString cut;
    QStringView t = tail;
    if (const qsizetype fail = indexOfFail(t); fail >= 0) {
        cut.reserve(t.size() - 4);
        cut.append(t.first(fail)).append(t.sliced(fail + 4));
        t = cut;
    }
    // `start` is the comma before a field; the tail's first character stands in for the one before the time.
    qsizetype start = 0;
    qsizetype copied = 0; // t up to here is in `out`
    for (int k = 0; k < kCodeFields + kReadingFields && !t.isEmpty(); ++k) {
        const qsizetype end = t.indexOf(u',', start + 1);
        if (end < 0)
            break;
        const qsizetype length = end - start - 1;
        if (k < kCodeFields && length < kCodeWidth) {
            out.append(t.sliced(copied, end - copied));
            out.resize(out.size() + kCodeWidth - length, u' ');
            copied = end;
        } else if (k >= kCodeFields && length < kReadingWidth) {
            out.append(t.sliced(copied, start + 1 - copied));
            out.resize(out.size() + kReadingWidth - length, u' ');
            copied = start + 1;
        }
        start = end;
    }
    out.append(t.sliced(copied));
}

} // namespace

QString alignLogTail(QStringView tail)
{
    QString t;
    appendAlignedLogTail(t, tail);
    return t;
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
    s.m_name = employeeName;
    s.m_id = employeeID;
    return s;
}

LogLineAction LogReportSelector::take(QStringView line, QString& textLine, QString& csvLine)
{
    LogLineParts parts;
    if (line.isEmpty() || !splitLogLine(line, parts))
        return LogLineAction::Skip;
    // Most lines of a run share their day: the last date field read is read again only when it differs.
    if (!m_takenParsed || parts.DateText != QStringView(m_takenText)) {
        m_takenText = parts.DateText.toString();
        m_takenDate = ParseLogDate(parts.DateText);
        m_takenParsed = true;
    }
    const QDate date = m_takenDate;
    // A line without a date cannot say where the log stands; it neither ends the reading nor is listed.
    if (!date.isValid())
        return LogLineAction::Skip;
    if (m_stop.isNull() || date > m_stop)
        return LogLineAction::Stop;
    if (m_daily) {
        if (date != m_start || !passesWorkGroupTest(m_filter, workGroupOf(parts.EmployeeID)))
            return LogLineAction::Skip;
    } else {
        if (date < m_start)
            return LogLineAction::Skip;
        if (!m_name.isEmpty() &&
            m_name != QString(parts.LastName.toString() + QStringLiteral(", ")).append(parts.FirstName))
            return LogLineAction::Skip;
        if (!m_id.isEmpty() && parts.EmployeeID != QStringView(m_id))
            return LogLineAction::Skip;
    }
    if (date != m_shownDate) {
        m_shownDate = date;
        m_shownText = FormatShortDate(date);
    }
    // Both lines keep their room from one line to the next.
    csvLine.resize(0);
    csvLine.append(parts.Head).append(u' ').append(m_shownText).append(QStringLiteral(", ")).append(parts.Tail);
    textLine.resize(0);
    textLine.append(FormatNameCell(parts.LastName, parts.FirstName, parts.EmployeeID));
    textLine.append(QStringLiteral(", ")).append(m_shownText).append(QStringLiteral(", "));
    appendAlignedLogTail(textLine, parts.Tail);
    return LogLineAction::List;
}

int LogReportSelector::decideByDate(QByteArrayView line)
{
    // The same four commas as splitLogLine, each with at least one byte since the one before.
    const char* commas[4];
    if (!findFourCommas(line, commas) || commas[0] == line.data())
        return int(LogLineAction::Skip);
    for (int k = 1; k < 4; ++k)
        if (commas[k] == commas[k - 1] + 1)
            return int(LogLineAction::Skip);
    if (trimBlanks(QByteArrayView(line.data(), commas[0] - line.data())) == "*")
        return int(LogLineAction::Skip);
    const QByteArrayView dateText = trimBlanks(QByteArrayView(commas[2] + 1, commas[3] - commas[2] - 1));
    // Windows-1252 and Latin-1 differ above 0x7F; such a field is left to take().
    for (const char c : dateText)
        if (static_cast<unsigned char>(c) >= 0x80)
            return kUndecided;
    const QDate date = m_dates.dateOf(dateText);
    if (!date.isValid())
        return int(LogLineAction::Skip);
    if (m_stop.isNull() || date > m_stop)
        return int(LogLineAction::Stop);
    if (m_daily ? date != m_start : date < m_start)
        return int(LogLineAction::Skip);
    return kUndecided;
}

std::optional<LogLineAction> LogReportSelector::takeByDate(QByteArrayView line)
{
    const int action = decideByDate(line);
    return action == kUndecided ? std::nullopt : std::optional<LogLineAction>(LogLineAction(action));
}

LogLineAction LogReportSelector::takeBytes(QByteArrayView bytes, QString& line, QString& textLine, QString& csvLine)
{
    // Most lines are of another day: their date field rejects them before they are decoded.
    if (const int action = decideByDate(bytes); action != kUndecided)
        return LogLineAction(action);
    // An ASCII line (nearly every one) is the same text in Windows-1252: widened in place, its room kept.
    bool ascii = true;
    for (const char c : bytes)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        line.resize(bytes.size());
        char16_t* out = reinterpret_cast<char16_t*>(line.data());
        for (const char c : bytes)
            *out++ = static_cast<unsigned char>(c);
    } else {
        line = cp1252::decode(bytes.toByteArray());
    }
    return take(line, textLine, csvLine);
}

LogReportText makeLogReportText(const QStringList& logLines, LogReportSelector selector)
{
    LogReportText out;
    QString textLine, csvLine;
    for (const QString& line : logLines) {
        // The file's reader decides by the bytes first; the lines held here take the same way.
        const std::optional<LogLineAction> byDate = selector.takeByDate(cp1252::encode(line));
        const LogLineAction action = byDate ? *byDate : selector.take(line, textLine, csvLine);
        if (action == LogLineAction::Stop)
            break;
        if (action == LogLineAction::List) {
            out.text.append(textLine);
            out.csv.append(csvLine);
        }
    }
    return out;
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
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    BusyPointer busy;
    return finishReport(busy, writeDailyLogReport(currentReportRequest(Clock::now())));
}

bool MakeIndividualLogReport()
{
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    BusyPointer busy;
    return finishReport(busy, writeIndividualLogReport(currentReportRequest(Clock::now())));
}
