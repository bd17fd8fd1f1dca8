#pragma once

#include "platform/Blanks.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <algorithm>
#include <cstring>

/**
 * The log as the reports read it: raw Windows-1252 lines split by the file layer's one line reader, so that a log
 * of millions of lines costs little more than reading its bytes.
 */

/**
 * Reads the log at `logPath` (its name matched without regard to case) once, from its start, by `ends`, handing
 * each line without its line end to `onLine`, which returns false to end the reading. A log that does not exist
 * reads as empty; false when one that exists cannot be read, or its read fails part-way.
 */
template <typename OnLine> [[nodiscard]] bool readLog(const QString& logPath, LineEnds ends, OnLine&& onLine)
{
    TextLineSplitter lines(ends);
    const FileOpen opened = lines.open(resolveFileNoCase(logPath));
    if (opened != FileOpen::Opened)
        return opened == FileOpen::Missing;
    QByteArrayView line;
    while (lines.next(line))
        if (!onLine(line))
            return true;
    return !lines.failed();
}

/**
 * A log line cut at its first commas, the one reading of a line that every report builds on: each field as it
 * stands, blanks kept, as a view into the line.
 */
struct LogLineCut {
    static constexpr int kMaxFields = 4;
    int count = 0;       // the fields found: one more than the commas, up to the number asked for
    bool closed = false; // a comma ends the last field found, and `rest` is what follows it
    QByteArrayView rest;
    /** Field `k` as it stands; empty past the fields found. */
    QByteArrayView raw(int k) const
    {
        if (k >= count)
            return {};
        const char* from = k == 0 ? start : ends[k - 1] + 1;
        return {from, ends[k] - from};
    }
    /** Field `k` without the blanks at its ends. */
    QByteArrayView field(int k) const { return trimBlanks(raw(k)); }
    // Where each field ends, at its comma or at the end of the line: the line is cut for every line of a log, so
    // that what it fills is kept small.
    const char* start = nullptr;
    const char* ends[kMaxFields] = {};
};

/** `line` cut into its first `fields` fields (at most LogLineCut::kMaxFields). */
inline LogLineCut cutLogLine(QByteArrayView line, int fields)
{
    // Here in the header, so that a reader's cut of every line of the log costs no more than its commas' search.
    LogLineCut cut;
    fields = std::clamp(fields, 1, LogLineCut::kMaxFields);
    const char* p = line.data();
    const char* const end = p + line.size();
    cut.start = p;
    while (cut.count < fields) {
        const char* comma = p < end ? static_cast<const char*>(std::memchr(p, ',', size_t(end - p))) : nullptr;
        if (!comma) {
            cut.ends[cut.count++] = end;
            return cut;
        }
        cut.ends[cut.count++] = comma;
        p = comma + 1;
    }
    cut.closed = true;
    cut.rest = QByteArrayView(p, end - p);
    return cut;
}

/** The fields of one log record read by fields, blanks around each removed, as views into the line. */
struct LogFieldBytes {
    QByteArrayView LastName;
    QByteArrayView FirstName;
    QByteArrayView EmployeeID;
    QByteArrayView DateText;
    QByteArrayView TimeText;
    QByteArrayView WristCode;
    QByteArrayView LeftCode; // empty for a communication failure
    QByteArrayView RightCode;
    bool ComFail = false;
    QByteArrayView Rest; // the line after the date field, while only the head is split
};

/**
 * The log read by fields, in two steps so that a reader can pass over a line by its date before it splits the
 * rest: the head holds names, ID and date text, and is false when the line is passed over by its first field
 * (empty or "*") or has no field after its date; the tail is false when the record has fewer fields than it
 * needs (six for a communication failure, eight otherwise).
 */
bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record);
bool splitLogFieldTail(LogFieldBytes& record);

/**
 * What a reader decides from a log line's date field alone, decided again only when the field's bytes differ from
 * the line before's: most lines of a log share their day with the line before, and then cost one compare of their
 * date bytes. `decide` is called with the field as given and must depend on nothing else.
 */
template <typename Decided> class SameDateAsBefore {
public:
    template <typename Decide> const Decided& decided(QByteArrayView field, Decide&& decide)
    {
        if (!m_filled || field.size() != m_text.size() ||
            (!field.isEmpty() && std::memcmp(field.data(), m_text.constData(), size_t(field.size())) != 0)) {
            m_text = field.toByteArray();
            m_decided = decide(field);
            m_filled = true;
        }
        return m_decided;
    }

private:
    QByteArray m_text;
    Decided m_decided{};
    bool m_filled = false;
};

/** ParseLogDate of a log line's date field, the blanks at its ends dropped. */
QDate logFieldDate(QByteArrayView field);

/** logFieldDate of each line's date field, parsed again only when the field differs from the line before's. */
class LogDateCache {
public:
    QDate dateOf(QByteArrayView field) { return m_dates.decided(field, logFieldDate); }

private:
    SameDateAsBefore<QDate> m_dates;
};
