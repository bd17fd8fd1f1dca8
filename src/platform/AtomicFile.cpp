#include "platform/AtomicFile.h"

#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/FileSystemInternal.h"
#include "platform/TemporaryNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using filesystem_internal::errnoText;
using filesystem_internal::native;

namespace {

bool setTime(int fd, qint64 mtimeNs)
{
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(mtimeNs / 1000000000);
    times[1].tv_nsec = long(mtimeNs % 1000000000);
    return ::futimens(fd, times) == 0;
}

/** Replaces the whole content of an open file with `bytes`, in place, and syncs it. */
bool overwrite(int fd, QByteArrayView bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    return writeAllBytes(fd, bytes) && fileSystem().ftruncate(fd, bytes.size()) == 0 && fileSystem().fsync(fd) == 0;
}

// The kept copy of an in-place write: a header line with the sizes of the old and the new bytes, then both, so that
// the cut file that write would leave can be told from a file another station wrote since.
constexpr char kKeptMagic[] = "esdlog-kept";
constexpr char kKeptSuffix[] = ".kept";
// Growing a file in place needs its new blocks and the file system's own bookkeeping for them.
constexpr qint64 kFreeSpaceMargin = 64 * 1024;
constexpr qint64 kCopyChunk = qint64(1) << 20;

QString keptPath(const QString& path, const QString& keepFolder)
{
    return QDir(keepFolder).filePath(QFileInfo(path).fileName() + QLatin1String(kKeptSuffix));
}

QByteArray keptHeader(QByteArrayView oldBytes, QByteArrayView newBytes)
{
    return QByteArray(kKeptMagic) + ' ' + QByteArray::number(oldBytes.size()) + ' ' +
           QByteArray::number(newBytes.size()) + '\n';
}

// Whether `now` is what an in-place write of `fresh` over `old` leaves when it stops part-way: the first bytes new
// and the rest still old (the cut comes only at the end), or a file shorter than both, as a power cut leaves it.
bool cutByTheWrite(QByteArrayView now, QByteArrayView old, QByteArrayView fresh)
{
    if (now.size() < std::min(old.size(), fresh.size()))
        return true;
    if (now.size() > old.size())
        return now.size() <= fresh.size() && fresh.startsWith(now);
    if (now.size() != old.size())
        return false;
    qsizetype sameAsNew = 0;
    while (sameAsNew < std::min(now.size(), fresh.size()) && now[sameAsNew] == fresh[sameAsNew])
        ++sameAsNew;
    qsizetype sameAsOldFrom = now.size();
    while (sameAsOldFrom > 0 && now[sameAsOldFrom - 1] == old[sameAsOldFrom - 1])
        --sameAsOldFrom;
    return sameAsOldFrom <= sameAsNew;
}

} // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString& what, int code, QString* error)
{
    m_failed = true;
    m_failure = what + QStringLiteral(": ") + errnoText(code);
    if (error)
        *error = m_failure;
    return false;
}

bool AtomicFile::open(QString* error)
{
    cancel();
    m_failed = false;
    m_failure.clear();
    struct stat old {};
    const bool exists = ::stat(native(m_path).constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_tempPath = temporaryPathFor(m_path);
        m_fd = fileSystem().open(native(m_tempPath), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd >= 0) {
        // Held while the file is written, so that the start-up's removal of leftovers passes over it.
        ::flock(m_fd, LOCK_EX | LOCK_NB);
        if (exists)
            ::fchmod(m_fd, old.st_mode & 07777);
        return true;
    }
    const int code = errno;
    m_tempPath.clear();
    if ((code == EACCES || code == EPERM) && exists) {
        // A folder that lets the file be written but refuses new files: the write goes in place at commit.
        m_inPlace = true;
        m_inPlaceBytes.clear();
        return true;
    }
    return fail(QStringLiteral("Cannot create a file beside ") + m_path, code, error);
}

bool AtomicFile::write(QByteArrayView bytes, QString* error)
{
    if (m_failed) {
        if (error)
            *error = m_failure;
        return false;
    }
    if (m_inPlace) {
        m_inPlaceBytes += bytes;
        return true;
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Not open"), EBADF, error);
    if (!writeAllBytes(m_fd, bytes))
        return fail(QStringLiteral("Cannot write ") + m_tempPath, errno, error);
    return true;
}

bool AtomicFile::commit(FileStamp* stamp, QString* error)
{
    if (m_failed) {
        cancel();
        if (error)
            *error = m_failure;
        return false;
    }
    if (m_inPlace) {
        const bool ok = commitInPlace(stamp, error);
        m_inPlace = false;
        m_inPlaceBytes.clear();
        return ok;
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Not open"), EBADF, error);
    if (m_mtimeNs >= 0)
        setTime(m_fd, m_mtimeNs); // a share that cannot take the time still gets the file
    if (fileSystem().fsync(m_fd) != 0) {
        const int code = errno;
        cancel();
        return fail(QStringLiteral("Cannot write ") + m_tempPath, code, error);
    }
    if (stamp)
        *stamp = statOpenFile(m_fd);
    fileSystem().close(m_fd);
    m_fd = -1;
    if (fileSystem().rename(native(m_tempPath), native(m_path)) != 0) {
        const int code = errno;
        cancel();
        return fail(QStringLiteral("Cannot replace ") + m_path, code, error);
    }
    m_tempPath.clear();
    syncFolderOf(m_path);
    return true;
}

bool AtomicFile::commitInPlace(FileStamp* stamp, QString* error)
{
    const int fd = fileSystem().open(native(m_path), O_RDWR, 0);
    if (fd < 0)
        return fail(QStringLiteral("Cannot open ") + m_path, errno, error);
    const auto done = [fd](bool ok) {
        fileSystem().close(fd);
        return ok;
    };
    QByteArray old;
    if (!readFrom(fd, 0, old))
        return done(fail(QStringLiteral("Cannot read ") + m_path, errno, error));
    QString kept;
    if (!m_keepFolder.isEmpty()) {
        kept = keptPath(m_path, m_keepFolder);
        AtomicFile copy(kept);
        const QByteArray header = keptHeader(old, m_inPlaceBytes);
        if (!copy.open() || copy.m_inPlace || !copy.write(header) || !copy.write(old) || !copy.write(m_inPlaceBytes) ||
            !copy.commit()) {
            // Without the copy a cut write could not be undone: the file is left as it is.
            return done(
                fail(QStringLiteral("Cannot keep the old bytes of ") + m_path + QStringLiteral(" in ") + m_keepFolder,
                     EACCES, error));
        }
    }
    // Checked after the copy, which may have taken room on the same disk.
    const qint64 growth = m_inPlaceBytes.size() - old.size();
    const qint64 free = fileSystem().freeBytes(fd);
    if (growth > 0 && free >= 0 && growth + kFreeSpaceMargin > free) {
        if (!kept.isEmpty())
            removeFile(kept);
        return done(fail(QStringLiteral("Not enough free space for ") + m_path, ENOSPC, error));
    }
    if (!overwrite(fd, m_inPlaceBytes)) {
        const int code = errno;
        // The old bytes go back; if even that fails, the kept copy puts them back at the next read.
        if (overwrite(fd, old) && !kept.isEmpty())
            removeFile(kept);
        return done(fail(QStringLiteral("Cannot write ") + m_path, code, error));
    }
    if (m_mtimeNs >= 0)
        setTime(fd, m_mtimeNs);
    if (stamp)
        *stamp = statOpenFile(fd);
    if (!kept.isEmpty() && removeFile(kept))
        syncFolderOf(kept);
    return done(true);
}

void AtomicFile::cancel()
{
    if (m_fd >= 0) {
        fileSystem().close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        removeFile(m_tempPath);
        m_tempPath.clear();
    }
    m_inPlace = false;
    m_inPlaceBytes.clear();
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error, qint64* copied)
{
    if (copied)
        *copied = 0;
    const auto readFailed = [error] {
        if (error)
            *error = errnoText(errno);
        return false;
    };
    ReadOnlyFile in(source);
    if (!in.open())
        return readFailed();
    const FileStamp stamp = statOpenFile(in.fd());
    AtomicFile out(target);
    if (!out.open(error))
        return false;
    if (stamp.exists)
        out.setModificationTime(stamp.mtimeNs);
    // One buffer serves every chunk: a fresh one each time is fresh memory for the kernel to fault in.
    QByteArray buffer;
    buffer.reserve(kCopyChunk);
    for (qint64 at = 0;; at += buffer.size()) {
        buffer.resize(0);
        if (!readFrom(in.fd(), at, buffer, kCopyChunk))
            return readFailed();
        if (buffer.isEmpty())
            break;
        if (!out.write(buffer, error))
            return false;
        if (copied)
            *copied += buffer.size();
    }
    in.close();
    return out.commit(nullptr, error);
}

bool linkFileAtomically(const QString& source, const QString& target, QString* error)
{
    // A hard link to a symbolic link names the link, not its file: it would show whatever the link points at later.
    if (QFileInfo(source).isSymLink()) {
        if (error)
            *error = QStringLiteral("a symbolic link");
        return false;
    }
    FileSystem& fs = fileSystem();
    // Held from before the temporary name exists, so that no start-up removes it between the link and the rename.
    const TemporaryHold hold(source);
    // The new name is made beside the target under a temporary name, so that the target is replaced in one rename.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temp = temporaryPathFor(target);
        if (fs.link(native(source), native(temp)) != 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = errnoText(errno);
            return false;
        }
        if (fs.rename(native(temp), native(target)) != 0) {
            const int code = errno;
            removeFile(temp);
            if (error)
                *error = errnoText(code);
            return false;
        }
        // Where the target was a name of the source already, the rename changed nothing and left the temporary.
        struct stat st {};
        if (::lstat(native(temp).constData(), &st) == 0)
            removeFile(temp);
        syncFolderOf(target);
        return true;
    }
    if (error)
        *error = errnoText(EEXIST);
    return false;
}

InterruptedWrite restoreInterruptedWrite(const QString& path, const QString& keepFolder)
{
    const QString kept = keptPath(path, keepFolder);
    if (!QFileInfo::exists(kept))
        return InterruptedWrite::None;
    QByteArray keptBytes;
    if (!readWholeFile(kept, keptBytes))
        return InterruptedWrite::RestoreFailed;
    const qsizetype headerEnd = keptBytes.indexOf('\n');
    const QList<QByteArray> header = keptBytes.left(headerEnd).split(' ');
    const qsizetype oldSize = header.size() == 3 ? header[1].toLongLong() : -1;
    const qsizetype newSize = header.size() == 3 ? header[2].toLongLong() : -1;
    if (headerEnd < 0 || header[0] != kKeptMagic || oldSize < 0 || newSize < 0 ||
        keptBytes.size() - headerEnd - 1 != oldSize + newSize)
        return InterruptedWrite::RestoreFailed; // not a copy of ours: left alone
    const QByteArrayView old = QByteArrayView(keptBytes).sliced(headerEnd + 1, oldSize);
    const QByteArrayView fresh = QByteArrayView(keptBytes).sliced(headerEnd + 1 + oldSize);

    const int fd = fileSystem().open(native(path), O_RDWR, 0);
    if (fd < 0)
        return InterruptedWrite::RestoreFailed;
    QByteArray now;
    InterruptedWrite outcome = InterruptedWrite::RestoreFailed;
    if (readFrom(fd, 0, now)) {
        if (QByteArrayView(now) == fresh)
            outcome = InterruptedWrite::Completed;
        else if (QByteArrayView(now) == old)
            outcome = InterruptedWrite::None; // the write had not begun
        else if (!cutByTheWrite(now, old, fresh))
            outcome = InterruptedWrite::Superseded; // another station has written the file since
        else if (overwrite(fd, old))
            outcome = InterruptedWrite::Restored;
    }
    fileSystem().close(fd);
    if (outcome != InterruptedWrite::RestoreFailed && removeFile(kept))
        syncFolderOf(kept);
    return outcome;
}
