#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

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
 * The program's one line reader: splits a file, a device or bytes in memory into lines by `ends` (a UTF-8
 * byte-order mark at the start dropped) and hands out each, without its line end, as a view valid until the next
 * call. A file or device is read in blocks of `chunk` bytes into one reused buffer, which grows for a long line up
 * to `longestLine` bytes and no further: a line that reaches that length before its end is passed over whole, as
 * a line cut short (cutLines() counts them), so that memory stays bounded whatever the input holds.
 */
class TextLineSplitter {
public:
    static constexpr qsizetype kDefaultChunk = qsizetype(1) << 20;
    explicit TextLineSplitter(LineEnds ends = LineEnds::AnyKind, qsizetype chunk = kDefaultChunk,
                              qsizetype longestLine = kDefaultChunk);
    ~TextLineSplitter();
    TextLineSplitter(const TextLineSplitter&) = delete;
    TextLineSplitter& operator=(const TextLineSplitter&) = delete;
    /** Opens `path` and splits it, read through the file layer; a directory is no text file and fails. */
    FileOpen open(const QString& path);
    /** Splits what `device` reads from its current position on. */
    void start(QIODevice* device);
    /** Splits `whole`, which must outlive the splitting (no line is cut: the bytes are in memory already). */
    void start(QByteArrayView whole);
    /** start(whole) for lines from the inside of a file: a byte-order mark is dropped only at a file's start. */
    void startWithin(QByteArrayView part);
    /** The next line; false at the end or when a read failed (then failed() tells). */
    bool next(QByteArrayView& line);
    bool failed() const { return m_failed; }
    /** True when every line has been handed out. */
    bool atEnd() const { return m_eof && m_pos >= m_size; }
    /** The lines passed over for their length so far. */
    qint64 cutLines() const { return m_cut; }
    /** How many bytes the splitter has read from its file or device so far (all of them at the end). */
    qint64 bytesRead() const { return m_read; }

private:
    /** Where one byte of the line ends was last found, so that no byte of the buffer is searched twice for it. */
    struct Found {
        qsizetype at = -1;      // a place of the byte, or -1
        qsizetype noneFrom = 0; // with at -1: the byte is not in [noneFrom, noneTo)
        qsizetype noneTo = 0;
    };
    qsizetype find(char c, Found& found, qsizetype from) const;
    qsizetype findEnd(qsizetype from);
    bool fill();
    void reset();
    void closeFile();
    LineEnds m_ends;
    qsizetype m_chunk;
    qsizetype m_longest;
    QIODevice* m_device = nullptr;
    int m_fd = -1;
    QByteArray m_buffer;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qsizetype m_scan = 0; // where the search for the next line end goes on
    Found m_lf, m_cr;
    qint64 m_cut = 0;
    qint64 m_read = 0;
    bool m_cutting = false; // the line at m_pos was too long: it is passed over up to its end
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

/** Reads a text file line by line through the file layer, buffered, for files too large to hold as one list. */
class TextLineReader {
public:
    explicit TextLineReader(const QString& path);
    ~TextLineReader();
    /** False, with the system's text in `error`, when the file cannot be opened (a folder is no text file). */
    bool open(QString* error = nullptr);
    /** False at the end of the file. */
    bool readLine(QString& line);
    /** The raw bytes of the next line, without its line end. */
    bool readLineBytes(QByteArray& line);
    /** The same bytes in place, without a copy: valid until the next read or close. */
    bool readLineView(QByteArrayView& line);
    bool atEnd() const;
    /** Whether a read failed: the line reads then end early. */
    bool failed() const { return m_lines.failed(); }
    /** How many bytes of the file have been read so far (all of them at the end). */
    qint64 bytesRead() const { return m_lines.bytesRead(); }
    void close();

private:
    QString m_path;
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
