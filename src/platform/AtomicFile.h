#pragma once

#include "platform/FileSeam.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <functional>
#include <utility>

/**
 * A whole-file rewrite: the bytes go to a temporary file beside the target (temporaryPathFor), which is synced and
 * renamed over the target, and the folder is synced after the rename.
 *
 * Where the folder refuses new files (a share that lets the file be written but nothing be created) the write
 * goes into the target in place, and only when the free space holds what the file grows by; the old bytes are
 * kept and written back when the new write fails. With a keep folder set, a copy of the old bytes is first
 * written there (see restoreInterruptedWrite), so that a write cut by a kill or a power cut can be undone.
 */
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /** Where an in-place write keeps its copy of the old bytes; without one it keeps them in memory only. */
    void setKeepFolder(const QString& folder) { m_keepFolder = folder; }
    /** The modification time the new file gets (nanoseconds since the epoch) instead of the time of writing. */
    void setModificationTime(qint64 mtimeNs) { m_mtimeNs = mtimeNs; }

    /** Each step is false, with what failed and the system's text in `error`, when it failed. */
    bool open(QString* error = nullptr);
    /** Once a write failed, every later one fails too. */
    bool write(QByteArrayView bytes, QString* error = nullptr);
    /**
     * Replaces the target; `stamp` gets the new file's time and size as written (the rename keeps them). After a
     * failed write it replaces nothing and tells that write's failure, so that a writer that hands its chunks on
     * without looking learns why here.
     */
    bool commit(FileStamp* stamp = nullptr, QString* error = nullptr);
    /** Gives the write up; the target stays as it was. */
    void cancel();

private:
    bool fail(const QString& what, int code, QString* error);
    bool commitInPlace(FileStamp* stamp, QString* error);
    QString m_path;
    QString m_tempPath;
    QString m_keepFolder;
    QString m_failure; // what the failed write said, for the commit
    QByteArray m_inPlaceBytes;
    qint64 m_mtimeNs = -1;
    int m_fd = -1;
    bool m_inPlace = false;
    bool m_failed = false;
};

/** An open AtomicFile as a device that writers taking a QIODevice write into. */
class AtomicFileDevice final : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFile& file) : m_file(file) { QIODevice::open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        return m_file.write(QByteArrayView(data, size)) ? size : -1;
    }

private:
    AtomicFile& m_file;
};

/**
 * Gathers what a writer makes in one reused buffer and hands it to `sink` a chunk at a time (a mebibyte unless told),
 * so that a file of many short lines costs few writes. Writers append to buffer() and call flushIfFull() after each
 * piece; once the sink refused a write, nothing more is handed to it.
 */
class BufferedWriter {
public:
    using Sink = std::function<bool(QByteArrayView)>;
    static constexpr qsizetype kChunk = qsizetype(1) << 20;

    explicit BufferedWriter(Sink sink, qsizetype chunk = kChunk) : m_sink(std::move(sink)), m_chunk(chunk) {}
    /** Empties the buffer and takes room for a chunk; a refused write before is forgotten. */
    void start()
    {
        m_buffer.resize(0);
        m_buffer.reserve(m_chunk + 4096);
        m_ok = true;
    }
    QByteArray& buffer() { return m_buffer; }
    /** Appends `line` and CR LF in one copy, then flushes when full. */
    bool addLine(QByteArrayView line)
    {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + line.size() + 2);
        char* to = m_buffer.data() + at;
        if (!line.isEmpty())
            std::memcpy(to, line.data(), size_t(line.size()));
        to[line.size()] = '\r';
        to[line.size() + 1] = '\n';
        return flushIfFull();
    }
    bool flushIfFull() { return m_buffer.size() < m_chunk || flush(); }
    /** Hands the buffer to the sink; false once any write was refused. */
    bool flush()
    {
        m_ok = m_ok && (m_buffer.isEmpty() || m_sink(m_buffer));
        m_buffer.resize(0); // keeps its room, so the next chunk is not grown again
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    Sink m_sink;
    qsizetype m_chunk;
    QByteArray m_buffer;
    bool m_ok = true;
};

/**
 * Copies `source` over `target` as one atomic rewrite; the copy gets the source's modification time. `copied` gets
 * how many bytes of the source the copy holds.
 */
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr,
                        qint64* copied = nullptr);

/**
 * Makes `target` a second name (a hard link) of the file `source`, replacing whatever `target` was in one rename.
 * False, with `target` untouched, where the file system has no hard links or refuses this one: the caller then
 * copies; so too for a symbolic link, whose second name would be one of the link. The two names share one file,
 * so a writer must replace either whole rather than write into it.
 */
bool linkFileAtomically(const QString& source, const QString& target, QString* error = nullptr);

/** What restoreInterruptedWrite found. */
enum class InterruptedWrite { None, Completed, Restored, RestoreFailed, Superseded };

/**
 * For a file written in place with a keep folder: when its last in-place write did not finish and the file is still
 * what that write left (its first bytes new and the rest old, or shorter than both), the old bytes kept in
 * `keepFolder` are written back. A file that holds anything else was written since, by another station, and is left
 * as it is (Superseded). The kept copy is removed once the file is whole.
 */
InterruptedWrite restoreInterruptedWrite(const QString& path, const QString& keepFolder);
