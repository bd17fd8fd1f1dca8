#include "platform/FileLock.h"

#include "platform/FileRead.h"
#include "platform/FileSystemInternal.h"
#include "platform/Retry.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using filesystem_internal::byteLock;
using filesystem_internal::errnoText;
using filesystem_internal::locksUnsupported;
using filesystem_internal::native;

namespace {

constexpr int kLockAttempts = 11;
constexpr int kLockWaitMs = 100;
// Moves and replacements of a file between its open and its lock: a few in a row, then it counts as busy.
constexpr int kRenamedRetries = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** Writes `bytes` at the file's end, after a line a failure left cut; the cut-short write taken back. */
bool appendLine(int fd, const QString& path, QByteArrayView bytes, QString* error, FolderSync folder)
{
    FileSystem& fs = fileSystem();
    const auto failed = [error](int code) {
        if (error)
            *error = errnoText(code);
        return false;
    };
    const FileStamp before = statOpenFile(fd);
    QByteArray text;
    // A line left cut by an earlier failure ends here, so that the new one starts on a line of its own.
    if (endsInsideLine(fd))
        text = "\r\n";
    text += bytes;
    const qint64 n = fs.write(fd, text.constData(), text.size());
    if (n != text.size()) {
        const int code = n < 0 ? errno : ENOSPC;
        // Taken back only while nothing else was appended behind the cut piece.
        if (n > 0 && statOpenFile(fd).size == before.size + n)
            fs.ftruncate(fd, before.size);
        return failed(code);
    }
    // The line is in the file; a share that cannot sync it does not undo that.
    fs.fsync(fd);
    if (folder == FolderSync::WhenEmpty && (!before.exists || before.size == 0))
        syncFolderOf(path);
    return true;
}

} // namespace

FileLock::Outcome FileLock::tryTake(const QString& path, bool create, QString* error)
{
    release();
    // A lock held elsewhere is told as EAGAIN, whichever of the two answers the system gave.
    const auto refused = [error](Outcome outcome, int code) {
        if (error)
            *error = errnoText(outcome == Outcome::Busy ? EAGAIN : code);
        return outcome;
    };
    FileSystem& fs = fileSystem();
    const QByteArray name = native(path);
    for (int attempt = 0; attempt < kRenamedRetries; ++attempt) {
        const int fd = openForAppend(path, create);
        if (fd < 0) {
            const int code = errno;
            return refused(code == ENOENT ? Outcome::Missing : Outcome::Failed, code);
        }
        struct flock lock = byteLock(F_WRLCK, kFileLockByte);
        if (fs.setLock(fd, lock) != 0 && !locksUnsupported(errno)) {
            const int code = errno;
            fs.close(fd);
            return refused(code == EAGAIN || code == EACCES ? Outcome::Busy : Outcome::Failed, code);
        }
        // Held only if the path still names it: a file moved aside or replaced before the lock came is not written.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && fs.statPath(name, named) == 0 && sameFile(held, named)) {
            m_path = path;
            m_fd = fd;
            return Outcome::Held;
        }
        fs.close(fd);
    }
    return refused(Outcome::Busy, EAGAIN);
}

FileLock::Outcome FileLock::take(const QString& path, bool create, QString* error)
{
    Outcome outcome = Outcome::Busy;
    retryWithEvents(
        kLockAttempts,
        [&] {
            outcome = tryTake(path, create, error);
            return outcome != Outcome::Busy;
        },
        kLockWaitMs);
    return outcome;
}

qint64 FileLock::size() const
{
    return statOpenFile(m_fd).size;
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file lets the lock go with it.
    fileSystem().close(m_fd);
    m_fd = -1;
}

bool TemporaryHold::take(const QString& path)
{
    release();
    const int fd = fileSystem().open(native(path), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct flock lock = byteLock(F_RDLCK, kTemporaryHoldByte);
    if (fileSystem().setLock(fd, lock) != 0 && !locksUnsupported(errno)) {
        fileSystem().close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TemporaryHold::release()
{
    if (m_fd < 0)
        return;
    fileSystem().close(m_fd);
    m_fd = -1;
}

bool appendToLockedFile(const FileLock& lock, QByteArrayView bytes, QString* error, FolderSync folder)
{
    return appendLine(lock.fd(), lock.path(), bytes, error, folder);
}

bool appendToFile(const QString& path, QByteArrayView bytes, QString* error)
{
    FileLock lock;
    return lock.take(path, true, error) == FileLock::Outcome::Held && appendToLockedFile(lock, bytes, error);
}

bool tryAppendToFile(const QString& path, QByteArrayView bytes, QString* error, bool* busy)
{
    FileLock lock;
    const FileLock::Outcome outcome = lock.tryTake(path, true, error);
    if (busy)
        *busy = outcome == FileLock::Outcome::Busy;
    return outcome == FileLock::Outcome::Held && appendToLockedFile(lock, bytes, error);
}

int openForAppend(const QString& path, bool create)
{
    const QByteArray name = native(path);
    const int createFlag = create ? O_CREAT : 0;
    const int fd = fileSystem().open(name, O_RDWR | O_APPEND | createFlag, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return fileSystem().open(name, O_WRONLY | O_APPEND | createFlag, 0666);
}

bool endsInsideLine(int fd)
{
    const qint64 size = statOpenFile(fd).size;
    char last = '\n';
    return size > 0 && readAt(fd, &last, 1, size - 1) == 1 && last != '\n';
}

bool appendBytesAsTheyAre(const QString& path, QByteArrayView bytes, qint64* written)
{
    if (written)
        *written = 0;
    FileLock lock;
    if (lock.tryTake(path, false) != FileLock::Outcome::Held)
        return false;
    const qint64 done = writeBytesAsTheyAre(lock.fd(), bytes);
    const bool synced = fileSystem().fsync(lock.fd()) == 0;
    if (written)
        *written = done;
    return done == bytes.size() && synced;
}
