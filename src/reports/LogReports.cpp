#include "reports/LogReports.h"

#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"

#include <cstring>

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

/** What alignment may add to a tail: the pad of each code field and of each reading. */
constexpr qsizetype kTailPadRoom = kCodeFields * kCodeWidth + kReadingFields * kReadingWidth;

/** The tail without its first "Fail", in `cut` when it has one. */
QByteArrayView withoutFirstFail(QByteArrayView tail, QByteArray& cut)
{
    // Most tails hold no "F" at all: one search of the tail settles them.
    const char* p = tail.data();
    const char* const end = p + tail.size();
    while (p + 4 <= end) {
        const char* f = static_cast<const char*>(std::memchr(p, 'F', size_t(end - 3 - p)));
        if (!f)
            break;
        if (std::memcmp(f, "Fail", 4) == 0) {
            const qsizetype at = f - tail.data();
            cut.resize(tail.size() - 4);
            std::memcpy(cut.data(), tail.data(), size_t(at));
            std::memcpy(cut.data() + at, f + 4, size_t(end - f - 4));
            return cut;
        }
        p = f + 1;
    }
    return tail;
}

/**
 * alignLogTail written at `out`, which has room for the tail and kTailPadRoom more; `cut` holds a tail whose "Fail"
 * goes. Returns the end of what was written.
 */
char* writeAlignedLogTail(char* out, QByteArrayView tail, QByteArray& cut)
{
    const QByteArrayView view = withoutFirstFail(tail, cut);
    const char* const t = view.data();
    const qsizetype size = view.size();
    const auto copy = [&out, t](qsizetype from, qsizetype n) {
        if (n > 0)
            std::memcpy(out, t + from, size_t(n));
        out += n;
    };
    const auto pad = [&out](qsizetype n) {
        std::memset(out, ' ', size_t(n));
        out += n;
    };
    // `start` is the comma before a field; the tail's first character stands in for the one before the time.
    qsizetype start = 0;
    qsizetype copied = 0; // t up to here is written
    for (int k = 0; k < kCodeFields + kReadingFields && size > 0; ++k) {
        const void* comma = std::memchr(t + start + 1, ',', size_t(size - start - 1));
        if (!comma)
            break;
        const qsizetype end = static_cast<const char*>(comma) - t;
        const qsizetype length = end - start - 1;
        if (k < kCodeFields && length < kCodeWidth) {
            copy(copied, end - copied);
            pad(kCodeWidth - length);
            copied = end;
        } else if (k >= kCodeFields && length < kReadingWidth) {
            copy(copied, start + 1 - copied);
            pad(kReadingWidth - length);
            copied = start + 1;
        }
        start = end;
    }
    copy(copied, size - copied);
    return out;
}

/** Room for `n` more bytes at the end of `out`; the returned place is written and then ended by endRoom(). */
char* takeRoom(QByteArray& out, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

void endRoom(QByteArray& out, const char* end)
{
    out.resize(end - out.constData());
}

char* put(char* out, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
    return out + bytes.size();
}

} // namespace

QByteArray alignLogTail(QByteArrayView tail)
{
    QByteArray t;
    QByteArray cut;
    char* out = takeRoom(t, tail.size() + kTailPadRoom);
    endRoom(t, writeAlignedLogTail(out, tail, cut));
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

LogReportSelector::DayPlace LogReportSelector::placeOf(QByteArrayView dateField) const
{
    DayPlace place;
    const QDate date = logFieldDate(dateField);
    if (!date.isValid())
        return place;
    // A daily report asks for one day: its first and last are the same.
    if (m_stop.isNull() || date > m_stop) {
        place.where = DayPlace::After;
    } else if (date < m_start) {
        place.where = DayPlace::Before;
    } else {
        place.where = DayPlace::Within;
        place.shown = cp1252::encode(FormatShortDate(date));
    }
    return place;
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
    // The date before the names: a line of a day before the first asked for is known by its date field alone,
    // whatever its names. A line without a date cannot say where the log stands; it neither ends the reading nor
    // is listed.
    const DayPlace& day = m_days.decided(cut.raw(3), [this](QByteArrayView field) { return placeOf(field); });
    if (day.where == DayPlace::NoDate || day.where == DayPlace::Before)
        return LogLineAction::Skip;
    const QByteArrayView lastName = cut.field(0);
    if (lastName == "*")
        return LogLineAction::Skip;
    if (day.where == DayPlace::After)
        return LogLineAction::Stop;
    const QByteArrayView firstName = cut.field(1);
    const QByteArrayView id = cut.field(2);
    if (m_daily) {
        if (!m_filter.isEmpty() && !passesWorkGroupTest(m_filter, workGroupOf(cp1252::decode(id.toByteArray()))))
            return LogLineAction::Skip;
    } else if (!m_name.matchesName(lastName, firstName) || !m_id.matches(id)) {
        return LogLineAction::Skip;
    }
    const QByteArray& shown = day.shown;
    // The head runs through the third comma: the padded names and ID as logged. Each line takes its room once and
    // is written in place, as a report of the whole log writes every line of it twice.
    const QByteArrayView tail = cut.rest;
    const char* headEnd = cut.ends[2] + 1;
    const QByteArrayView head = trimBlanks(QByteArrayView(line.data(), headEnd - line.data()));
    char* out = takeRoom(csvLine, head.size() + 3 + shown.size() + tail.size());
    out = put(out, head);
    *out++ = ' ';
    out = put(out, shown);
    *out++ = ',';
    *out++ = ' ';
    endRoom(csvLine, put(out, tail));
    out = takeRoom(textLine, kNameCellWidth + 4 + shown.size() + tail.size() + kTailPadRoom);
    out = FormatNameCell(out, lastName, firstName, id);
    *out++ = ',';
    *out++ = ' ';
    out = put(out, shown);
    *out++ = ',';
    *out++ = ' ';
    endRoom(textLine, writeAlignedLogTail(out, tail, m_cutTail));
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

ReportOutcome MakeDailyLogReport()
{
    ReportRun run;
    run.findsEmployee = false;
    return runReport(writeDailyLogReport, run);
}

ReportOutcome MakeIndividualLogReport()
{
    ReportRun run;
    run.findsEmployee = false;
    return runReport(writeIndividualLogReport, run);
}
