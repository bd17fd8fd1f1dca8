/*
 * Names the program's temporary and aside files with random suffixes, recognises a temporary again
 * only by its exact shape, and at start-up removes the leftovers of given files. A leftover is
 * removed only when both lock probes on it find it free and removeFile succeeds, so a temporary
 * that a running step still holds stays.
 */
#include "platform/TemporaryNames.h"

#include "platform/FileLock.h"
#include "platform/FileSeam.h"
#include "platform/FileSystemInternal.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using filesystem_internal::byteLock;
using filesystem_internal::locksUnsupported;
using filesystem_internal::native;

namespace {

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

} // namespace

QString temporaryPathFor(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    // With no slash, lastIndexOf gives -1 and the prefix is empty; "data/NAMES.TXT" gives
    // "data/.NAMES.TXT" plus the tag and the suffix.
    return target.first(slash + 1) + u'.' + target.sliced(slash + 1) + QLatin1String(kTemporaryTag) + randomSuffix();
}

QString logPiecePathIn(const QString& folder)
{
    // The 32-bit random number is written as eight hex digits, padded with zeros.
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
    // ".NAMES.TXT" plus the tag and six characters is 24 long; less the dot, the 8-character tag
    // and the 6-character suffix that leaves 9, the length of "NAMES.TXT".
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
        // Only temporaries of the given names count, matched in any case.
        const bool ours = std::any_of(fileNames.begin(), fileNames.end(), [&target](const QString& name) {
            return target.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!ours)
            continue;
        const QString path = dir.filePath(entry);
        // A step still running (another program on a shared folder) holds its temporary locked.
        const int fd = fileSystem().open(native(path), O_RDONLY, 0);
        if (fd < 0)
            continue;
        struct flock held = byteLock(F_WRLCK, kTemporaryHoldByte);
        // A failing probe counts as free only when locksUnsupported accepts its errno.
        const bool holdFree = ::fcntl(fd, F_OFD_GETLK, &held) != 0 ? locksUnsupported(errno) : held.l_type == F_UNLCK;
        const bool free = holdFree && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        fileSystem().close(fd);
        // Closing the descriptor releases the flock just taken, before the removal.
        if (free && removeFile(path))
            ++removed;
    }
    // The folder is synced once, and only after something was removed.
    if (removed > 0)
        syncFolderOf(dir.filePath(QStringLiteral(".")));
    return removed;
}
