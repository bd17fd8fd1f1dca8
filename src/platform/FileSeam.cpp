/*
 * Implements the seam: each FileSystem method passes straight to its POSIX call, and fileSystem()
 * hands out a replacement set by setFileSystem or else one static default. The free helpers build
 * stamps and ids from stat results, write until all bytes are taken, unlink, and sync a folder.
 * Most reach the system through fileSystem(), so a replacement sees them, but statFile,
 * statOpenFile and fileIdOf(int) call stat or fstat directly.
 */
#include "platform/FileSeam.h"

#include "platform/FileSystemInternal.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using filesystem_internal::native;

namespace {

FileSystem*& replacedFileSystem()
{
    // Not owned here: setFileSystem only swaps this pointer, so a replacement must outlive its
    // use.
    static FileSystem* replaced = nullptr;
    return replaced;
}

FileStamp stampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    // Seconds and nanoseconds in one count, e.g. 2 s and 5 ns give 2000000005.
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    return stamp;
}

} // namespace

FileSystem::~FileSystem() = default;

int FileSystem::open(const QByteArray& path, int flags, mode_t mode)
{
    // Every descriptor opened through the seam gets O_CLOEXEC, so none is inherited by a program
    // started with exec.
    return ::open(path.constData(), flags | O_CLOEXEC, mode);
}

qint64 FileSystem::write(int fd, const char* data, qint64 size)
{
    return ::write(fd, data, size_t(size));
}

qint64 FileSystem::pread(int fd, char* data, qint64 size, qint64 offset)
{
    return ::pread(fd, data, size_t(size), off_t(offset));
}

int FileSystem::fsync(int fd)
{
    return ::fsync(fd);
}

int FileSystem::ftruncate(int fd, qint64 size)
{
    return ::ftruncate(fd, off_t(size));
}

int FileSystem::rename(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

int FileSystem::unlink(const QByteArray& path)
{
    return ::unlink(path.constData());
}

int FileSystem::setLock(int fd, struct flock& lock)
{
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

int FileSystem::statPath(const QByteArray& path, struct stat& st)
{
    return ::stat(path.constData(), &st);
}

int FileSystem::link(const QByteArray& from, const QByteArray& to)
{
    return ::link(from.constData(), to.constData());
}

qint64 FileSystem::freeBytes(int fd)
{
    struct statvfs st {};
    if (::fstatvfs(fd, &st) != 0)
        return -1;
    // Blocks free to unprivileged writers times the fragment size, e.g. 1000 blocks of 4096 bytes
    // give 4096000.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

int FileSystem::close(int fd)
{
    return ::close(fd);
}

FileSystem& fileSystem()
{
    static FileSystem system;
    FileSystem* replaced = replacedFileSystem();
    // A replacement, when set, takes every call; the default is built on first use.
    return replaced ? *replaced : system;
}

FileSystem* setFileSystem(FileSystem* replacement)
{
    FileSystem* before = replacedFileSystem();
    replacedFileSystem() = replacement;
    return before;
}

FileStamp statFile(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

FileStamp statOpenFile(int fd)
{
    struct stat st {};
    // A negative descriptor gives a stamp with exists false, without calling fstat.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return stampOf(st);
}

FileId fileIdOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino)};
}

FileId fileIdOf(const QString& path)
{
    struct stat st {};
    if (fileSystem().statPath(native(path), st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino)};
}

qint64 writeBytesAsTheyAre(int fd, QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = fileSystem().write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again with the same remaining bytes.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that took nothing would loop forever; it stops here with ENOSPC so the short
            // count carries an error.
            if (n == 0)
                errno = ENOSPC;
            break;
        }
        done += n;
    }
    return done;
}

bool writeAllBytes(int fd, QByteArrayView bytes)
{
    return writeBytesAsTheyAre(fd, bytes) == bytes.size();
}

bool removeFile(const QString& path)
{
    // ENOENT counts as success: the file is gone either way.
    return fileSystem().unlink(native(path)) == 0 || errno == ENOENT;
}

bool syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // A directory descriptor is needed so that fsync flushes the folder's entries.
    const int fd = fileSystem().open(native(folder), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        return false;
    const bool ok = fileSystem().fsync(fd) == 0;
    fileSystem().close(fd);
    return ok;
}
