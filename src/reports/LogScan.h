#pragma once

#include "platform/TextFile.h"
#include "reports/ReportCommon.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QFile>
#include <QString>

#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

/**
 * The log as the table reports read it: raw Windows-1252 lines out of one reused buffer, split by the program's
 * one line splitter, so that a log of millions of lines costs little more than reading its bytes. Lines end in
 * CR LF or LF alone (a CR anywhere else stays in its line); a UTF-8 byte-order mark at the start is dropped.
 */
class LogScanner {
public:
    explicit LogScanner(const QString& logPath);
    /** A log that does not exist reads as empty; one that exists but cannot be read fails. */
    LogOpen open();
    /** The next line without its line end; valid until the next call. False at the end or after a failed read. */
    bool next(QByteArrayView& line);
    bool failed() const { return m_lines.failed(); }
    void close() { m_file.close(); }

private:
    QString m_path;
    QFile m_file;
    TextLineSplitter m_lines{LineEnds::LfOnly};
};

enum class LogPass { Done, Failed };

/** How the log is cut for the threads that read it: pieces of `chunkBytes`, read by up to `threads` at once. */
struct LogSplit {
    int threads = 0;                     // 0: one per processor, up to eight
    qint64 chunkBytes = qint64(1) << 20; // stays in the processor's cache while it is split
};
/** The split the table reports use; tests make its pieces small to reach every seam between them. */
LogSplit& logSplit();
/** The threads logSplit() gives, at least one. */
int logSplitThreads();

/** The slots a reading on `threads` threads hands its stretches: what a stretch finds is kept in its slot. */
int logStretchSlots(int threads);

/**
 * Reads the log in stretches on up to `threads` threads at once, its lines ended by `ends`. `scan(slot, lines)`
 * runs on a thread for each stretch, with the lines that begin in it (the last read on past the stretch's end; a
 * byte-order mark dropped at the log's start), the slot one of logStretchSlots(threads) not in use by another
 * stretch, and returns true to end the reading at the line it stopped at; then `merge(slot)` runs on the calling
 * thread for each stretch in the log's order, so that what the stretches found is taken in the order a single
 * reader would have met it. Nothing after a stretch that ended the reading, failed, or met the file's end is
 * merged, and a stretch that failed is not merged either. A log that does not exist reads as empty; one that grows
 * meanwhile is read on to where its end is met. The memory used is that of a few stretches per thread, whatever the
 * log's size.
 */
LogPass scanLogInStretches(const QString& logPath, LineEnds ends, int threads,
                           const std::function<bool(int, TextLineSplitter&)>& scan,
                           const std::function<void(int)>& merge);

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
 * Splits a log line by fields. False when it is passed over: its first field empty or "*", or fewer fields
 * than a record has (six for a communication failure, eight otherwise).
 */
bool splitLogFieldBytes(QByteArrayView line, LogFieldBytes& record);

/**
 * The first part of splitLogFieldBytes: names, ID and date text, so that a reader can pass over a line by its
 * date before it splits the rest. False when the line is passed over by its first field or has no field after
 * its date; splitLogFieldTail then decides on the rest.
 */
bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record);
bool splitLogFieldTail(LogFieldBytes& record);

/**
 * The first four commas of `line`, which close the names, the ID and the date; false when it has fewer. A reader
 * finds the date field by them to pass over a line of another day before it splits or decodes the line.
 */
bool findFourCommas(QByteArrayView line, const char* commas[4]);

/**
 * The layout and date field of one line passed over by its date, so that the lines after it (most of a day's,
 * written by the one log writer) are known by a few compares: the same commas up to the date, the same date bytes.
 */
class LogDateLayout {
public:
    /**
     * True when `line` has its first four commas where the remembered line had them, the same bytes between the
     * third and the fourth, and a first byte that is neither blank nor "*" (so that its first field is no marker).
     */
    bool sameAs(QByteArrayView line) const
    {
        if (!m_kept || line.size() < kReach || line[0] == ' ' || line[0] == '*')
            return false;
        quint64 commas = 0, same = 0;
        headBits(line.data(), commas, same);
        return (commas & m_head) == m_commas && (same & m_date) == m_date;
    }
    /** Remembers `line`, whose first four commas `findFourCommas` gave; a date field too far in is not kept. */
    void remember(QByteArrayView line, const char* const commas[4]);
    void forget() { m_kept = false; }

private:
    static constexpr qsizetype kReach = 64; // the bytes of a line's head compared at once
    /** One bit for each comma, and one for each byte equal to the remembered line's, among the 64 from `p`. */
    void headBits(const char* p, quint64& commas, quint64& same) const
    {
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi8(',');
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i kept = _mm_load_si128(reinterpret_cast<const __m128i*>(m_bytes + 16 * k));
            commas |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))) << (16 * k);
            same |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, kept)))) << (16 * k);
        }
#else
        for (int k = 0; k < kReach; ++k) {
            commas |= quint64(p[k] == ',') << k;
            same |= quint64(p[k] == m_bytes[k]) << k;
        }
#endif
    }
    alignas(16) char m_bytes[kReach] = {}; // the remembered line's head
    quint64 m_commas = 0;
    quint64 m_head = 0; // the bits of the bytes through the fourth comma
    quint64 m_date = 0; // the bits of the date field's bytes
    bool m_kept = false;
};

/** The text without the blanks at both ends. */
QByteArrayView trimBlankBytes(QByteArrayView text);

/** The result letter of a strap's verdict code ('W', 'L' or 'R' for wrist, left and right): g, H, L, else 0. */
char strapLetter(QByteArrayView code, char strap);

/** ParseLogDate of a date field, remembering the last field read: most lines of a log share their day. */
class LogDateCache {
public:
    QDate dateOf(QByteArrayView text);

private:
    QByteArray m_text;
    QDate m_date;
    bool m_filled = false;
};

/** A byte of Windows-1252 text in lower case, for comparing names without regard to case. */
char foldCp1252(char c);
