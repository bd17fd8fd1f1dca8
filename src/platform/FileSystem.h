#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>
#include <utility>

#include <sys/types.h>

struct flock;
struct stat;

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
 * The system calls through which the program changes files, and reads the large ones. Every write, sync, rename
 * and cut of the file layer goes through the one instance, so that a full disk, a folder that refuses new files, a
 * kill between two steps or a read that fails part-way can be played against the layer's rules.
 */
class FileSystem {
public:
    virtual ~FileSystem();
    /** As open(2): a descriptor, or -1 with errno set. */
    virtual int open(const QByteArray& path, int flags, mode_t mode);
    /** One write(2) call: the bytes taken, or -1 with errno set. */
    virtual qint64 write(int fd, const char* data, qint64 size);
    /** One read(2) call: the bytes read, 0 at the file's end, or -1 with errno set. */
    virtual qint64 read(int fd, char* data, qint64 size);
    virtual int fsync(int fd);
    virtual int ftruncate(int fd, qint64 size);
    virtual int rename(const QByteArray& from, const QByteArray& to);
    virtual int unlink(const QByteArray& path);
    /** As link(2): a second name for the file. */
    virtual int link(const QByteArray& from, const QByteArray& to);
    /** As fcntl(fd, F_OFD_SETLK, &lock): one try at an open-file-description lock, never waiting. */
    virtual int setLock(int fd, struct flock& lock);
    /** As stat(2) of a path. */
    virtual int statPath(const QByteArray& path, struct stat& st);
    /** Bytes that may still be written to the file system holding `fd`; -1 when unknown. */
    virtual qint64 freeBytes(int fd);
    virtual int close(int fd);
};

/** The instance in use: the system's own unless replaced. */
FileSystem& fileSystem();
/** Replaces the instance (nullptr: the system's own again); returns the one before. */
FileSystem* setFileSystem(FileSystem* replacement);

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

    bool open();
    bool write(QByteArrayView bytes);
    /** Replaces the target; `stamp` gets the new file's time and size as written (the rename keeps them). */
    bool commit(FileStamp* stamp = nullptr);
    /** Gives the write up; the target stays as it was. */
    void cancel();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& what, int error);
    bool commitInPlace(FileStamp* stamp);
    QString m_path;
    QString m_tempPath;
    QString m_keepFolder;
    QString m_error;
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

/**
 * The lock that every writer of a file that several stations append to holds while it appends to it, moves it or
 * replaces it: an exclusive open-file-description lock on one byte far beyond the end of any such file, so that a
 * share which makes byte-range locks mandatory never blocks a reader or a writer of the data. Once locked, the file
 * held is checked to be the one its path still names; when it was moved or replaced meanwhile, the lock goes and
 * the file the path names now is taken. An append that waited for a move therefore lands in the new file.
 *
 * An open-file-description lock conflicts between two opens in one process too: nothing that could wait for the
 * same lock (a window, processed events) may run while one is held.
 */
class FileLock {
public:
    enum class Outcome { Held, Busy, Missing, Failed };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /** One try, without waiting: opens `path` (creating it when `create`), locks it and checks it is still named. */
    Outcome tryTake(const QString& path, bool create = false);
    /**
     * Waits for the lock as the log's writers wait: up to 11 tries about 100 ms apart, pending events processed
     * between them (never while held).
     */
    Outcome take(const QString& path, bool create = false);
    bool held() const { return m_fd >= 0; }
    /** The held file, open for reading and appending. */
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }
    /** The held file's size now. */
    qint64 size() const;
    /** The errno of the last Failed try. */
    int error() const { return m_error; }
    void release();

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

/** Which file a name or an open file is (its device and inode): what a lock's holder checks it still has. */
struct FileId {
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
FileId fileIdOf(int fd);
FileId fileIdOf(const QString& path);

/** The one byte that FileLock locks. */
inline constexpr qint64 kFileLockByte = qint64(1) << 30;

/**
 * Keeps the temporary file `path` of a running step from the start-up's removal of leftovers (another station's
 * start-up too) while it lives: a shared lock on the byte after FileLock's, which no append waits for.
 */
class TemporaryHold {
public:
    TemporaryHold() = default;
    explicit TemporaryHold(const QString& path) { take(path); }
    ~TemporaryHold() { release(); }
    TemporaryHold(const TemporaryHold&) = delete;
    TemporaryHold& operator=(const TemporaryHold&) = delete;
    TemporaryHold(TemporaryHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    TemporaryHold& operator=(TemporaryHold&& other) noexcept
    {
        if (this != &other) {
            release();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    bool take(const QString& path);
    bool held() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

/**
 * Appends `bytes` to `path` (created when missing) under its FileLock, waiting for it as FileLock::take does, in
 * one write, and syncs the file. A write that is cut short is taken back (the file cut to its size before), and
 * when a cut-short line could not be taken back the next append begins on a line of its own, so that every line
 * of the file stays whole.
 */
bool appendToFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);

/** As appendToFile with one try at the lock and no events processed; `busy` tells a lock held elsewhere. */
bool tryAppendToFile(const QString& path, QByteArrayView bytes, QString* error = nullptr, bool* busy = nullptr);

/** As appendToFile, into the file that `lock` holds. */
bool appendToLockedFile(const FileLock& lock, QByteArrayView bytes, QString* error = nullptr);

/**
 * Appends `bytes` to the existing file `path` exactly as they are (no line is started or taken back), writing on
 * after partial writes, under its FileLock (one try, no events processed), and syncs it. False when the file cannot
 * be opened or locked, not all bytes went in, or the sync failed; `written` gets how many went in.
 */
bool appendBytesAsTheyAre(const QString& path, QByteArrayView bytes, qint64* written = nullptr);

/** Writes `bytes` at the file's position, writing on after partial writes; how many went in. */
qint64 writeBytesAsTheyAre(int fd, QByteArrayView bytes);

/** As writeBytesAsTheyAre; false (errno set, ENOSPC for a write that took nothing) unless all went in. */
bool writeAllBytes(int fd, QByteArrayView bytes);

/**
 * Opens `path` for appending (created when missing and `create`), for reading too where the file allows it; -1 with
 * errno set.
 */
int openForAppend(const QString& path, bool create = true);

/** Whether the open file ends inside a line (its last byte no LF): an append then begins with a line end. */
bool endsInsideLine(int fd);

/** Removes the file `path`; true when it is gone, whether or not it was there. */
bool removeFile(const QString& path);

/** Syncs the folder that holds `path`, so that a rename or a new name in it survives a power cut. */
bool syncFolderOf(const QString& path);

/** What restoreInterruptedWrite found. */
enum class InterruptedWrite { None, Completed, Restored, RestoreFailed, Superseded };

/**
 * For a file written in place with a keep folder: when its last in-place write did not finish and the file is still
 * what that write left (its first bytes new and the rest old, or shorter than both), the old bytes kept in
 * `keepFolder` are written back. A file that holds anything else was written since, by another station, and is left
 * as it is (Superseded). The kept copy is removed once the file is whole.
 */
InterruptedWrite restoreInterruptedWrite(const QString& path, const QString& keepFolder);

/**
 * A new name beside `target` for a temporary file of it: "." + its name + ".esdlog-" + six random letters or
 * digits (".NAMES.TXT.esdlog-a1B2c3"). Hidden, and no name a person would choose, so that the start-up's removal
 * of leftovers never takes a person's file. Every temporary file of the program is named here, and so are the two
 * files that hold a log's lines aside (logPiecePathIn, resetAsidePathFor), which start-up never removes.
 */
QString temporaryPathFor(const QString& target);

/**
 * A name in `folder` for a station's log while a log sort takes it: "LogSort-" + eight random hex digits + ".tmp".
 * What a stopped sort leaves under it is merged by the next one.
 */
QString logPiecePathIn(const QString& folder);

/** A name beside `log` for it while Reset Log File deletes it: its name + ".reset-" + eight random hex digits. */
QString resetAsidePathFor(const QString& log);

/** The name of the file whose temporary `fileName` (a name without folder) is, as temporaryPathFor makes it; empty
 * when it is none. */
QString temporaryTargetName(QStringView fileName);

/**
 * Removes the temporary files that interrupted rewrites of `fileNames` left in `folder`: the names temporaryPathFor
 * makes for one of them (in any case), that no running step holds (see TemporaryHold).
 */
int removeLeftoverTemporaries(const QString& folder, const QStringList& fileNames);
