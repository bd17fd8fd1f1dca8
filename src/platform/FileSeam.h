#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

struct flock;
struct stat;

/**
 * The system calls through which the program reads and changes files. Every read, write, sync, rename and cut goes
 * through the one instance, so that a full disk, a folder that refuses new files, a kill between two steps or a
 * read that fails part-way can be played against the layer's rules and against each caller's handling of them.
 * Nothing outside the layer calls the system or QFile to read a file: it uses one of the layer's reads
 * (FileRead.h, and the line readers of TextFile.h).
 */
class FileSystem {
public:
    virtual ~FileSystem();
    /** As open(2): a descriptor, or -1 with errno set. */
    virtual int open(const QByteArray& path, int flags, mode_t mode);
    /** One write(2) call: the bytes taken, or -1 with errno set. */
    virtual qint64 write(int fd, const char* data, qint64 size);
    /** One pread(2) call: the bytes read from `offset` on, 0 at the file's end, or -1 with errno set. */
    virtual qint64 pread(int fd, char* data, qint64 size, qint64 offset);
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

/** Which file a name or an open file is (its device and inode): what a lock's holder checks it still has. */
struct FileId {
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
FileId fileIdOf(int fd);
FileId fileIdOf(const QString& path);

/** Writes `bytes` at the file's position, writing on after partial writes; how many went in. */
qint64 writeBytesAsTheyAre(int fd, QByteArrayView bytes);

/** As writeBytesAsTheyAre; false (errno set, ENOSPC for a write that took nothing) unless all went in. */
bool writeAllBytes(int fd, QByteArrayView bytes);

/** Removes the file `path`; true when it is gone, whether or not it was there. */
bool removeFile(const QString& path);

/** Syncs the folder that holds `path`, so that a rename or a new name in it survives a power cut. */
bool syncFolderOf(const QString& path);
