#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * The program's text files: Windows-1252 with CR LF, read and written byte-exact.
 * Reading also accepts LF or CR alone and drops a UTF-8 byte-order mark.
 */

/** A file's modification time (full resolution) and size, to tell one version of a file from the next. */
struct FileStamp {
    bool exists = false;
    qint64 mtimeNs = 0;
    qint64 size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp statFile(const QString& path);
/** The stamp of an open file descriptor (of the version that was opened, whatever replaced it since). */
FileStamp statOpenFile(int fd);

/**
 * The existing file whose name matches the last component of `path` without regard to case,
 * or `path` itself when there is none. A match is cached and looked up again only when it has gone.
 */
QString resolveFileNoCase(const QString& path);
/** Joins a directory setting, used as held, and a file name; the name's case is resolved against the disk. */
QString resolveInDir(const QString& dir, const QString& fileName);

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
    bool atEnd() const;
    bool failed() const { return m_failed; }
    QString errorString() const;
    void close();

private:
    bool fill();
    QFile m_file;
    QByteArray m_buffer;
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

/** Appends one line and its CR LF in one write; never reads the file. */
bool appendTextLine(const QString& path, const QString& line, QString* error = nullptr);
