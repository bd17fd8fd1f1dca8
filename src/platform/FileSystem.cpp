#include "platform/FileSystem.h"

#include "platform/Retry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

FileSystem*& replacedFileSystem()
{
    static FileSystem* replaced = nullptr;
    return replaced;
}

FileStamp stampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    return stamp;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool readWhole(int fd, QByteArray& bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(qsizetype(done));
    return true;
}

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

// Temporary files are hidden and carry the program's name, so that no file a person named is ever taken for one.
constexpr char kTemporaryTag[] = ".esdlog-";
constexpr qsizetype kTemporarySuffixLength = 6;

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix(kTemporarySuffixLength, u'X');
    for (qsizetype i = 0; i < suffix.size(); ++i)
        suffix[i] = QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return suffix;
}

bool isTemporarySuffix(QStringView suffix)
{
    if (suffix.size() != kTemporarySuffixLength)
        return false;
    for (const QChar c : suffix)
        if (!(c.unicode() < 0x80 && c.isLetterOrNumber()))
            return false;
    return true;
}

// The kept copy of an in-place write: a header line with the sizes of the old and the new bytes, then both, so that
// the cut file that write would leave can be told from a file another station wrote since.
constexpr char kKeptMagic[] = "esdlog-kept";
constexpr char kKeptSuffix[] = ".kept";
// Growing a file in place needs its new blocks and the file system's own bookkeeping for them.
constexpr qint64 kFreeSpaceMargin = 64 * 1024;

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

constexpr int kLockAttempts = 11;
constexpr int kLockWaitMs = 100;
// Moves and replacements of a file between its open and its lock: a few in a row, then it counts as busy.
constexpr int kRenamedRetries = 8;
// Temporaries are held on the byte after the append lock's, so that holding one never holds back an append.
constexpr qint64 kTemporaryHoldByte = kFileLockByte + 1;

struct flock byteLock(short type, qint64 at)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(at);
    lock.l_len = 1;
    return lock;
}

// A file system without these locks (an old share) is written as before, unlocked.
bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** Writes `bytes` at the file's end, after a line a failure left cut; the cut-short write taken back. */
bool appendLine(int fd, const QString& path, QByteArrayView bytes, QString* error)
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
    if (!before.exists || before.size == 0)
        syncFolderOf(path);
    return true;
}

} // namespace

FileSystem::~FileSystem() = default;

int FileSystem::open(const QByteArray& path, int flags, mode_t mode)
{
    return ::open(path.constData(), flags | O_CLOEXEC, mode);
}

qint64 FileSystem::write(int fd, const char* data, qint64 size)
{
    return ::write(fd, data, size_t(size));
}

qint64 FileSystem::read(int fd, char* data, qint64 size)
{
    return ::read(fd, data, size_t(size));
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
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return stampOf(st);
}

bool syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = fileSystem().open(native(folder), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        return false;
    const bool ok = fileSystem().fsync(fd) == 0;
    fileSystem().close(fd);
    return ok;
}

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString& what, int error)
{
    m_failed = true;
    m_error = what + QStringLiteral(": ") + errnoText(error);
    return false;
}

bool AtomicFile::open()
{
    cancel();
    m_failed = false;
    m_error.clear();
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
    const int error = errno;
    m_tempPath.clear();
    if ((error == EACCES || error == EPERM) && exists) {
        // A folder that lets the file be written but refuses new files: the write goes in place at commit.
        m_inPlace = true;
        m_inPlaceBytes.clear();
        return true;
    }
    return fail(QStringLiteral("Cannot create a file beside ") + m_path, error);
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    if (m_inPlace) {
        m_inPlaceBytes += bytes;
        return true;
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Not open"), EBADF);
    if (!writeAllBytes(m_fd, bytes))
        return fail(QStringLiteral("Cannot write ") + m_tempPath, errno);
    return true;
}

bool AtomicFile::commit(FileStamp* stamp)
{
    if (m_failed) {
        cancel();
        return false;
    }
    if (m_inPlace) {
        const bool ok = commitInPlace(stamp);
        m_inPlace = false;
        m_inPlaceBytes.clear();
        return ok;
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Not open"), EBADF);
    if (m_mtimeNs >= 0)
        setTime(m_fd, m_mtimeNs); // a share that cannot take the time still gets the file
    if (fileSystem().fsync(m_fd) != 0) {
        const int error = errno;
        cancel();
        return fail(QStringLiteral("Cannot write ") + m_tempPath, error);
    }
    if (stamp)
        *stamp = statOpenFile(m_fd);
    fileSystem().close(m_fd);
    m_fd = -1;
    if (fileSystem().rename(native(m_tempPath), native(m_path)) != 0) {
        const int error = errno;
        cancel();
        return fail(QStringLiteral("Cannot replace ") + m_path, error);
    }
    m_tempPath.clear();
    syncFolderOf(m_path);
    return true;
}

bool AtomicFile::commitInPlace(FileStamp* stamp)
{
    const int fd = fileSystem().open(native(m_path), O_RDWR, 0);
    if (fd < 0)
        return fail(QStringLiteral("Cannot open ") + m_path, errno);
    const auto done = [fd](bool ok) {
        fileSystem().close(fd);
        return ok;
    };
    QByteArray old;
    if (!readWhole(fd, old))
        return done(fail(QStringLiteral("Cannot read ") + m_path, errno));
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
                     EACCES));
        }
    }
    // Checked after the copy, which may have taken room on the same disk.
    const qint64 growth = m_inPlaceBytes.size() - old.size();
    const qint64 free = fileSystem().freeBytes(fd);
    if (growth > 0 && free >= 0 && growth + kFreeSpaceMargin > free) {
        if (!kept.isEmpty())
            removeFile(kept);
        return done(fail(QStringLiteral("Not enough free space for ") + m_path, ENOSPC));
    }
    if (!overwrite(fd, m_inPlaceBytes)) {
        const int error = errno;
        // The old bytes go back; if even that fails, the kept copy puts them back at the next read.
        if (overwrite(fd, old) && !kept.isEmpty())
            removeFile(kept);
        return done(fail(QStringLiteral("Cannot write ") + m_path, error));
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
    const auto failed = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in.errorString());
    const FileStamp stamp = statOpenFile(in.handle());
    AtomicFile out(target);
    if (!out.open())
        return failed(out.errorString());
    if (stamp.exists)
        out.setModificationTime(stamp.mtimeNs);
    // One buffer serves every chunk: a fresh one each time is fresh memory for the kernel to fault in.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        if (!out.write(QByteArrayView(buffer.constData(), got)))
            return failed(out.errorString());
        if (copied)
            *copied += got;
    }
    if (in.error() != QFileDevice::NoError)
        return failed(in.errorString());
    in.close();
    if (!out.commit())
        return failed(out.errorString());
    return true;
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

FileLock::Outcome FileLock::tryTake(const QString& path, bool create)
{
    release();
    FileSystem& fs = fileSystem();
    const QByteArray name = native(path);
    for (int attempt = 0; attempt < kRenamedRetries; ++attempt) {
        const int fd = openForAppend(path, create);
        if (fd < 0) {
            m_error = errno;
            return m_error == ENOENT ? Outcome::Missing : Outcome::Failed;
        }
        struct flock lock = byteLock(F_WRLCK, kFileLockByte);
        if (fs.setLock(fd, lock) != 0 && !locksUnsupported(errno)) {
            m_error = errno;
            fs.close(fd);
            return m_error == EAGAIN || m_error == EACCES ? Outcome::Busy : Outcome::Failed;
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
    m_error = EAGAIN;
    return Outcome::Busy;
}

FileLock::Outcome FileLock::take(const QString& path, bool create)
{
    Outcome outcome = Outcome::Busy;
    retryWithEvents(
        kLockAttempts,
        [&] {
            outcome = tryTake(path, create);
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

bool appendToLockedFile(const FileLock& lock, QByteArrayView bytes, QString* error)
{
    return appendLine(lock.fd(), lock.path(), bytes, error);
}

namespace {

bool lockRefused(FileLock::Outcome outcome, const FileLock& lock, QString* error, bool* busy)
{
    if (busy)
        *busy = outcome == FileLock::Outcome::Busy;
    if (error)
        *error = errnoText(outcome == FileLock::Outcome::Busy ? EAGAIN : lock.error());
    return false;
}

} // namespace

bool appendToFile(const QString& path, QByteArrayView bytes, QString* error)
{
    FileLock lock;
    const FileLock::Outcome outcome = lock.take(path, true);
    if (outcome != FileLock::Outcome::Held)
        return lockRefused(outcome, lock, error, nullptr);
    return appendToLockedFile(lock, bytes, error);
}

bool tryAppendToFile(const QString& path, QByteArrayView bytes, QString* error, bool* busy)
{
    if (busy)
        *busy = false;
    FileLock lock;
    const FileLock::Outcome outcome = lock.tryTake(path, true);
    if (outcome != FileLock::Outcome::Held)
        return lockRefused(outcome, lock, error, busy);
    return appendToLockedFile(lock, bytes, error);
}

qint64 writeBytesAsTheyAre(int fd, QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = fileSystem().write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    return size > 0 && ::pread(fd, &last, 1, off_t(size - 1)) == 1 && last != '\n';
}

bool removeFile(const QString& path)
{
    return fileSystem().unlink(native(path)) == 0 || errno == ENOENT;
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

InterruptedWrite restoreInterruptedWrite(const QString& path, const QString& keepFolder)
{
    const QString kept = keptPath(path, keepFolder);
    QFile keptFile(kept);
    if (!keptFile.exists())
        return InterruptedWrite::None;
    if (!keptFile.open(QIODevice::ReadOnly))
        return InterruptedWrite::RestoreFailed;
    const QByteArray keptBytes = keptFile.readAll();
    keptFile.close();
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
    if (readWhole(fd, now)) {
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

QString temporaryPathFor(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    return target.first(slash + 1) + u'.' + target.sliced(slash + 1) + QLatin1String(kTemporaryTag) + randomSuffix();
}

QString logPiecePathIn(const QString& folder)
{
    return folder +
           QStringLiteral("/LogSort-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString resetAsidePathFor(const QString& log)
{
    return log + QStringLiteral(".reset-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString temporaryTargetName(QStringView fileName)
{
    const qsizetype tagLength = qsizetype(sizeof kTemporaryTag) - 1;
    const qsizetype nameLength = fileName.size() - 1 - tagLength - kTemporarySuffixLength;
    if (nameLength <= 0 || !fileName.startsWith(u'.') ||
        fileName.sliced(1 + nameLength, tagLength) != QLatin1String(kTemporaryTag) ||
        !isTemporarySuffix(fileName.last(kTemporarySuffixLength)))
        return {};
    return fileName.sliced(1, nameLength).toString();
}

int removeLeftoverTemporaries(const QString& folder, const QStringList& fileNames)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    int removed = 0;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QString target = temporaryTargetName(entry);
        if (target.isEmpty())
            continue;
        const bool ours = std::any_of(fileNames.begin(), fileNames.end(), [&target](const QString& name) {
            return target.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!ours)
            continue;
        const QString path = dir.filePath(entry);
        // A step still running (another program on a shared folder) holds its temporary locked.
        const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct flock held = byteLock(F_WRLCK, kTemporaryHoldByte);
        const bool holdFree = ::fcntl(fd, F_OFD_GETLK, &held) != 0 ? locksUnsupported(errno) : held.l_type == F_UNLCK;
        const bool free = holdFree && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (free && removeFile(path))
            ++removed;
    }
    if (removed > 0)
        syncFolderOf(dir.filePath(QStringLiteral(".")));
    return removed;
}
