#pragma once

#include "platform/FileSystem.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/**
 * The system's file calls with faults on request, installed while it lives: a folder that refuses new files
 * (which permissions cannot show when the tests run as root), a disk that fills up, a kill or power cut after a
 * given write (every later call fails, as if the program had ended there), a cut that cannot be made, a read
 * that fails once some bytes are read, a file that cannot be read at all.
 */
class FaultyFileSystem final : public FileSystem {
public:
    FaultyFileSystem() : m_before(setFileSystem(this)) {}
    ~FaultyFileSystem() override { setFileSystem(m_before); }

    QStringList refuseNewFilesIn; // folders, each with a trailing "/"
    qint64 diskRoom = -1;         // bytes that writes may still add; -1 without limit
    qint64 reportedFree = -1;     // what freeBytes answers; -1 asks the system
    QString limitedFile;          // this file cannot grow beyond limitedSize bytes (its disk is full there)
    qint64 limitedSize = 0;
    bool deadWhenLimitReached = false; // a kill or power cut there: nothing reaches the disk any more
    QByteArray othersAppend;           // another station's line, appended to limitedFile just before its next write
    qint64 readRoom = -1;              // bytes that reads may still give before one fails; -1 without limit
    QStringList unreadable;            // files every read of which fails (opening them still works)
    bool refuseCut = false;
    bool refuseLinks = false; // a file system without hard links
    bool dead = false;

    int writes = 0;
    int reads = 0;
    int fileSyncs = 0;
    int folderSyncs = 0;
    QStringList calls; // "rename", "sync folder", ... in order

    int open(const QByteArray& path, int flags, mode_t mode) override
    {
        if (dead)
            return fault(EIO);
        const QString name = QString::fromLocal8Bit(path);
        const bool creates = (flags & O_CREAT) && ::access(path.constData(), F_OK) != 0;
        if (creates && std::any_of(refuseNewFilesIn.begin(), refuseNewFilesIn.end(),
                                   [&name](const QString& folder) { return name.startsWith(folder); }))
            return fault(EACCES);
        return FileSystem::open(path, flags, mode);
    }
    qint64 write(int fd, const char* data, qint64 size) override
    {
        if (dead)
            return fault(EIO);
        ++writes;
        qint64 take = size;
        if (diskRoom >= 0)
            take = std::min(take, diskRoom);
        const bool limited = !limitedFile.isEmpty() && pathOf(fd) == limitedFile;
        if (limited && !othersAppend.isEmpty()) {
            const int other = ::open(QFile::encodeName(limitedFile).constData(), O_WRONLY | O_APPEND);
            if (other >= 0) {
                (void)!::write(other, othersAppend.constData(), size_t(othersAppend.size()));
                ::close(other);
            }
            othersAppend.clear();
        }
        const qint64 at = limited ? positionOf(fd) : 0;
        if (limited)
            take = std::max<qint64>(0, std::min(take, limitedSize - at));
        if (take == 0) {
            dead = dead || (limited && deadWhenLimitReached);
            return fault(ENOSPC);
        }
        const qint64 n = FileSystem::write(fd, data, take);
        if (diskRoom >= 0)
            diskRoom -= n;
        if (limited && at + n == limitedSize && deadWhenLimitReached)
            dead = true;
        return n;
    }
    qint64 pread(int fd, char* data, qint64 size, qint64 offset) override
    {
        if (dead)
            return fault(EIO);
        ++reads;
        if (readRoom == 0 || (!unreadable.isEmpty() && unreadable.contains(pathOf(fd))))
            return fault(EIO);
        const qint64 n = FileSystem::pread(fd, data, readRoom < 0 ? size : std::min(size, readRoom), offset);
        if (readRoom > 0 && n > 0)
            readRoom -= n;
        return n;
    }
    int fsync(int fd) override
    {
        if (dead)
            return fault(EIO);
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        ++(folder ? folderSyncs : fileSyncs);
        calls << (folder ? QStringLiteral("sync folder") : QStringLiteral("sync file"));
        return FileSystem::fsync(fd);
    }
    int ftruncate(int fd, qint64 size) override
    {
        if (dead || refuseCut)
            return fault(EIO);
        return FileSystem::ftruncate(fd, size);
    }
    int rename(const QByteArray& from, const QByteArray& to) override
    {
        if (dead)
            return fault(EIO);
        calls << QStringLiteral("rename");
        return FileSystem::rename(from, to);
    }
    int unlink(const QByteArray& path) override
    {
        if (dead)
            return fault(EIO);
        return FileSystem::unlink(path);
    }
    int link(const QByteArray& from, const QByteArray& to) override
    {
        if (dead)
            return fault(EIO);
        if (refuseLinks)
            return fault(EPERM);
        calls << QStringLiteral("link");
        return FileSystem::link(from, to);
    }
    qint64 freeBytes(int fd) override { return reportedFree >= 0 ? reportedFree : FileSystem::freeBytes(fd); }

private:
    static qint64 positionOf(int fd)
    {
        struct stat st {};
        if ((::fcntl(fd, F_GETFL) & O_APPEND) && ::fstat(fd, &st) == 0)
            return st.st_size;
        return ::lseek(fd, 0, SEEK_CUR);
    }
    static QString pathOf(int fd)
    {
        char buffer[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
        return n > 0 ? QString::fromLocal8Bit(buffer, n) : QString();
    }
    static int fault(int error)
    {
        errno = error;
        return -1;
    }
    FileSystem* m_before;
};
