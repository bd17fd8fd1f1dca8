#pragma once

// What the file layer's own files share; nothing outside src/platform/ includes it.

#include "platform/FileRead.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace filesystem_internal {

inline QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

inline QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/** A lock of the one byte at `at`, of `type` (F_RDLCK, F_WRLCK or F_UNLCK). */
inline struct flock byteLock(short type, qint64 at)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(at);
    lock.l_len = 1;
    return lock;
}

/** A file system without these locks (an old share) is written as before, unlocked. */
inline bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

/**
 * Opens `path` for reading through the seam: a descriptor the caller closes, or -1 with errno set (EISDIR for a
 * folder, which is no file). `opened` tells a file that is missing apart from one that cannot be read.
 */
int openForReading(const QString& path, FileOpen* opened = nullptr);

} // namespace filesystem_internal
