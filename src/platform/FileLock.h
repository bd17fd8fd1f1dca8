#pragma once

#include "platform/FileSeam.h"

#include <QByteArrayView>
#include <QString>

#include <utility>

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

    /**
     * One try, without waiting: opens `path` (creating it when `create`), locks it and checks it is still named.
     * Unless held, `error` gets the system's text of why.
     */
    Outcome tryTake(const QString& path, bool create = false, QString* error = nullptr);
    /**
     * Waits for the lock as the log's writers wait: up to 11 tries about 100 ms apart, pending events processed
     * between them (never while held).
     */
    Outcome take(const QString& path, bool create = false, QString* error = nullptr);
    bool held() const { return m_fd >= 0; }
    /** The held file, open for reading and appending. */
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }
    /** The held file's size now. */
    qint64 size() const;
    void release();

private:
    QString m_path;
    int m_fd = -1;
};

/** The one byte that FileLock locks. */
inline constexpr qint64 kFileLockByte = qint64(1) << 30;
/** The byte that TemporaryHold locks: the one after the append lock's, so that holding one never holds back an append.
 */
inline constexpr qint64 kTemporaryHoldByte = kFileLockByte + 1;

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

/** Whether an append syncs the folder as well as the file, so that a new file's name survives a power cut. */
enum class FolderSync {
    WhenEmpty,    // the file was empty: it may be new, whoever made it
    AlreadyNamed, // the caller saw the file in its folder before it took the lock: the file alone is synced
};

/** As appendToFile, into the file that `lock` holds. */
bool appendToLockedFile(const FileLock& lock, QByteArrayView bytes, QString* error = nullptr,
                        FolderSync folder = FolderSync::WhenEmpty);

/**
 * Appends `bytes` to the existing file `path` exactly as they are (no line is started or taken back), writing on
 * after partial writes, under its FileLock (one try, no events processed), and syncs it. False when the file cannot
 * be opened or locked, not all bytes went in, or the sync failed; `written` gets how many went in.
 */
bool appendBytesAsTheyAre(const QString& path, QByteArrayView bytes, qint64* written = nullptr);

/**
 * Opens `path` for appending (created when missing and `create`), for reading too where the file allows it; -1 with
 * errno set.
 */
int openForAppend(const QString& path, bool create = true);

/** Whether the open file ends inside a line (its last byte no LF): an append then begins with a line end. */
bool endsInsideLine(int fd);
