#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstring>
#include <memory>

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

/**
 * Finds the line ends (CR or LF) of one buffer. Each kind is searched for only past the last one found, so
 * that a file with one kind of line end only (CR alone) is not searched to its end for the other at every line.
 */
class LineEndFinder {
public:
    void reset(const char* data, qsizetype size)
    {
        m_data = data;
        m_size = size;
        m_lf = m_cr = -1;
    }
    /** The first CR or LF at or after `from`, or -1. */
    qsizetype next(qsizetype from)
    {
        if (m_lf < from)
            m_lf = find('\n', from);
        if (m_cr < from)
            m_cr = find('\r', from);
        const qsizetype end = m_lf < m_cr ? m_lf : m_cr;
        return end < m_size ? end : -1;
    }

private:
    qsizetype find(char c, qsizetype from) const
    {
        const void* at = from < m_size ? std::memchr(m_data + from, c, size_t(m_size - from)) : nullptr;
        return at ? static_cast<const char*>(at) - m_data : m_size;
    }
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_lf = -1;
    qsizetype m_cr = -1;
};

/**
 * Splits a stream into lines (CR LF, LF or CR alone; a UTF-8 byte-order mark dropped) and hands each, without
 * its line end, to `onLine`, which returns false to stop. Reads `device` in large pieces, or splits `whole`
 * when `device` is null. False when the device failed. Linear in the size of the input.
 */
template <typename OnLine> bool forEachTextLine(QIODevice* device, QByteArrayView whole, OnLine&& onLine)
{
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer;
    QByteArrayView data = whole;
    LineEndFinder finder;
    qsizetype pos = 0;
    qsizetype scan = 0;
    bool eof = device == nullptr;
    bool bomChecked = false;
    if (eof)
        finder.reset(data.data(), data.size());
    for (;;) {
        if (!eof) {
            if (pos > 0) {
                buffer.remove(0, pos);
                scan -= pos;
                pos = 0;
            }
            const qsizetype old = buffer.size();
            buffer.resize(old + kChunk);
            const qint64 got = device->read(buffer.data() + old, kChunk);
            if (got < 0)
                return false;
            buffer.resize(old + got);
            eof = got == 0;
            data = buffer;
            finder.reset(data.data(), data.size());
        }
        if (!bomChecked && (data.size() >= 3 || eof)) {
            bomChecked = true;
            if (data.startsWith("\xEF\xBB\xBF"))
                pos = scan = 3;
        }
        if (!bomChecked)
            continue;
        const char* d = data.data();
        const qsizetype size = data.size();
        for (;;) {
            const qsizetype end = finder.next(scan);
            if (end < 0) {
                scan = size;
                break;
            }
            // A CR that ends the buffer may be the first half of CR LF.
            if (d[end] == '\r' && end + 1 == size && !eof) {
                scan = end;
                break;
            }
            if (!onLine(QByteArrayView(d + pos, end - pos)))
                return true;
            pos = end + 1;
            if (d[end] == '\r' && pos < size && d[pos] == '\n')
                ++pos;
            scan = pos;
        }
        if (eof) {
            if (pos < size)
                onLine(QByteArrayView(d + pos, size - pos));
            return true;
        }
    }
}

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
    bool failed() const { return m_failed; }
    QString errorString() const;
    void close();

private:
    bool fill();
    QFile m_file;
    QByteArray m_buffer;
    LineEndFinder m_finder;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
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
