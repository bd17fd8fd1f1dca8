#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

/**
 * The program's text files: Windows-1252 with CR LF, read and written byte-exact.
 * Reading also accepts LF or CR alone and drops a UTF-8 byte-order mark.
 */

/**
 * The existing file whose name matches the last component of `path` without regard to case,
 * or `path` itself when there is none. A match is cached and looked up again only when it has gone.
 */
QString resolveFileNoCase(const QString& path);
/** Joins a directory setting, used as held, and a file name; the name's case is resolved against the disk. */
QString resolveInDir(const QString& dir, const QString& fileName);

/** Which bytes end a line. */
enum class LineEnds {
    /** CR LF, LF alone or CR alone: the program's own text files, whichever system last wrote them. */
    AnyKind,
    /** LF or CR LF only: a CR before anything else stays in the line (the log, read as it was written). */
    LfOnly,
};

/**
 * Finds the line ends of one buffer in one pass: the bytes of 64 at a time are compared at once and the ends
 * among them kept as bits, so that lines of any length, and files of any kind of line end, cost one look at
 * each byte.
 */
class LineEndFinder {
public:
    explicit LineEndFinder(LineEnds ends = LineEnds::AnyKind) : m_ends(ends) {}
    void reset(const char* data, qsizetype size)
    {
        m_data = data;
        m_size = size;
        m_block = -1;
    }
    /** The first line end at or after `from` (CR or LF; LF alone for LfOnly), or -1. */
    qsizetype next(qsizetype from)
    {
        while (from < m_size) {
            const qsizetype block = from & ~qsizetype(kBlock - 1);
            if (block != m_block) {
                m_block = block;
                m_mask = endsIn(block);
            }
            const quint64 ahead = m_mask & (~quint64(0) << (from - block));
            if (ahead != 0)
                return block + std::countr_zero(ahead);
            from = block + kBlock;
        }
        return -1;
    }

private:
    static constexpr qsizetype kBlock = 64;
    /** One bit for each line end among the (up to) 64 bytes from `block`. */
    quint64 endsIn(qsizetype block) const;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_block = -1;
    quint64 m_mask = 0;
    LineEnds m_ends;
};

/**
 * Finds the commas of one line, 64 bytes at a time, for readers that split short fields: a search per field cost more
 * than the search itself.
 */
class CommaFinder {
public:
    explicit CommaFinder(QByteArrayView line) : m_data(line.data()), m_size(line.size()) {}

    /** The first comma at or after `from`, -1 when there is none. */
    qsizetype next(qsizetype from)
    {
        while (from < m_size) {
            if (from < m_base || from >= m_base + kBlock)
                load(from);
            const quint64 mask = m_mask >> (from - m_base);
            if (mask != 0)
                return from + std::countr_zero(mask);
            from = m_base + kBlock;
        }
        return -1;
    }

private:
    static constexpr qsizetype kBlock = 64;
    /** The commas of the 64 bytes from `base` (fewer at the line's end) as bits. */
    void load(qsizetype base)
    {
        m_base = base;
        m_mask = 0;
        const char* p = m_data + base;
        const qsizetype n = std::min<qsizetype>(kBlock, m_size - base);
        qsizetype i = 0;
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi8(',');
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            m_mask |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))) << i;
        }
#endif
        for (; i < n; ++i)
            m_mask |= quint64(p[i] == ',') << i;
    }
    const char* m_data;
    qsizetype m_size;
    qsizetype m_base = -kBlock; // the first byte of the block in m_mask
    quint64 m_mask = 0;
};

/**
 * Splits a stream into lines by `ends` (a UTF-8 byte-order mark at the start dropped) and hands out each,
 * without its line end, as a view valid until the next call. Reads its device in pieces of `chunk` bytes into one
 * reused buffer, which grows only for a line longer than that; linear in the size of the input. The buffer is kept
 * for the thread's next splitter, so that a read does not start on memory never touched before.
 */
class TextLineSplitter {
public:
    static constexpr qsizetype kDefaultChunk = qsizetype(1) << 20;
    explicit TextLineSplitter(LineEnds ends = LineEnds::AnyKind, qsizetype chunk = kDefaultChunk);
    ~TextLineSplitter();
    TextLineSplitter(const TextLineSplitter&) = delete;
    TextLineSplitter& operator=(const TextLineSplitter&) = delete;
    /** Splits what `device` reads from its current position on. */
    void start(QIODevice* device);
    /** Splits `whole`, which must outlive the splitting. */
    void start(QByteArrayView whole);
    /** start(whole) for lines from the inside of a file: a byte-order mark is dropped only at a file's start. */
    void startWithin(QByteArrayView part);
    /** The next line; false at the end or when the device failed (then failed() tells). */
    bool next(QByteArrayView& line);
    bool failed() const { return m_failed; }
    /** True when every line has been handed out. */
    bool atEnd() const { return m_eof && m_pos >= m_size; }
    /**
     * Passes over the lines ahead that are whole in the buffer and that `skip` (given each as next() would hand it
     * out) accepts, and stops at the first it does not; next() goes on from there. For a reader that passes over
     * most lines of a large file, at less cost a line than next(). Takes effect once next() has handed out a line.
     */
    template <typename Skip> void skipLines(Skip&& skip)
    {
        QByteArrayView line;
        qsizetype after = 0;
        while (peekLine(line, after) && skip(line))
            m_pos = m_scan = after;
    }

private:
    /** The next line when it is whole in the buffer and its line end is known, and where the line after it starts. */
    bool peekLine(QByteArrayView& line, qsizetype& after)
    {
        if (m_failed || !m_bomChecked)
            return false;
        const qsizetype end = m_finder.next(m_scan);
        if (end < 0)
            return false;
        m_scan = end; // next() finds the same end from here
        qsizetype stop = end;
        after = end + 1;
        if (m_data[end] == '\r') {
            // Perhaps the first half of a CR LF whose LF is still to be read: next() decides.
            if (after == m_size && !m_eof)
                return false;
            if (after < m_size && m_data[after] == '\n')
                ++after;
        } else if (m_ends == LineEnds::LfOnly && end > m_pos && m_data[end - 1] == '\r') {
            --stop;
        }
        line = QByteArrayView(m_data + m_pos, stop - m_pos);
        return true;
    }
    bool fill();
    LineEndFinder m_finder;
    LineEnds m_ends;
    qsizetype m_chunk;
    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qsizetype m_scan = 0; // where the search for the next line end goes on
    bool m_eof = true;
    bool m_failed = false;
    bool m_bomChecked = false;
};

/**
 * Splits a stream into lines (CR LF, LF or CR alone by default; a UTF-8 byte-order mark dropped) and hands each,
 * without its line end, to `onLine`, which returns false to stop. Reads `device` in large pieces, or splits `whole`
 * when `device` is null. False when the device failed. Linear in the size of the input.
 */
template <typename OnLine>
bool forEachTextLine(QIODevice* device, QByteArrayView whole, OnLine&& onLine, LineEnds ends = LineEnds::AnyKind)
{
    TextLineSplitter splitter(ends);
    if (device)
        splitter.start(device);
    else
        splitter.start(whole);
    QByteArrayView line;
    while (splitter.next(line))
        if (!onLine(line))
            return true;
    return !splitter.failed();
}

/** The end of the file for readLinesAt's `to`. */
inline constexpr qint64 kToFileEnd = std::numeric_limits<qint64>::max();

/**
 * The whole lines of the open `file`, by `ends`, that start at offsets from `from` to before `to`, read into
 * `buffer` by offset (never by the file's position, so that several threads may read parts of one file at once).
 * A line that starts before `to` is read to its end; `to` kToFileEnd reads on to the end of the file. Splitting
 * the parts of a file read this way, each after the one before it, gives the lines of the whole file. False when a
 * read failed (`lines` then empty). `endsByTo`, when given, tells whether the file ends at or before `to`, so that
 * a reader of a file that may still grow knows that no later part holds a line.
 */
bool readLinesAt(QFile& file, qint64 from, qint64 to, LineEnds ends, QByteArray& buffer, QByteArrayView& lines,
                 bool* endsByTo = nullptr);

/** Reads a text file line by line, buffered, for files too large to hold as one list. */
class TextLineReader {
public:
    explicit TextLineReader(const QString& path);
    ~TextLineReader();
    bool open();
    /** False at the end of the file. */
    bool readLine(QString& line);
    /** The raw bytes of the next line, without its line end. */
    bool readLineBytes(QByteArray& line);
    /** The same bytes in place, without a copy: valid until the next read or close. */
    bool readLineView(QByteArrayView& line);
    bool atEnd() const;
    bool failed() const { return m_lines.failed(); }
    QString errorString() const;
    void close();

private:
    QFile m_file;
    TextLineSplitter m_lines;
};

/** The whole file as lines; false when it cannot be opened or read. */
bool readTextLines(const QString& path, QStringList& lines, QString* error = nullptr);

/** Splits bytes into lines the same way the reader does (for tests and in-memory parsing). */
QStringList splitTextLines(const QByteArray& bytes);

/** Lines joined with CR LF after each, encoded as Windows-1252. */
QByteArray encodeTextLines(const QStringList& lines);

/**
 * Replaces `path` whole: written to a temporary file beside it and renamed over it, so that a reader
 * never sees half a file and a failed write leaves the old one. `stampBeforeRename`, when given, gets the
 * time and size of the new file just before the rename (the rename keeps them).
 */
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileStamp* stampBeforeRename = nullptr);
bool writeTextLinesAtomically(const QString& path, const QStringList& lines, QString* error = nullptr,
                              FileStamp* stampBeforeRename = nullptr);

/**
 * Appends one line and its CR LF in one write and syncs the file (see appendToFile: a cut-short write is taken
 * back, so every line stays whole).
 */
bool appendTextLine(const QString& path, const QString& line, QString* error = nullptr);
