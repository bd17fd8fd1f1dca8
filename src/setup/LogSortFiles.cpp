/*
 * Provides the log sort's whole-file helpers: finding a name in the current directory, telling
 * whether two names are one file, renaming with a folder sync, and adding a second name of a file
 * under a temporary name. keepBackup builds on these: sharesData first rules out copying a file
 * onto itself, then a link is tried before a copy. linkAside takes its hold before the link exists
 * and gives it back on every path that returns empty.
 */
#include "setup/LogSortFiles.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace logsort {

QString inCurrentDir(const char* name)
{
    return resolveFileNoCase(QDir::current().filePath(QLatin1String(name)));
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path, so two missing names never count as the same
    // file.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool sharesData(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    // Both names must stat successfully, and their device and inode numbers must match.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool renameFile(const QString& from, const QString& to)
{
    if (fileSystem().rename(QFile::encodeName(from), QFile::encodeName(to)) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

QString linkAside(const QString& source, const QString& target, TemporaryHold& hold)
{
    if (QFileInfo(source).isSymLink() || !hold.take(source))
        return {};
    // At most eight temporary names are tried: EEXIST means the name is taken and another is
    // drawn, while any other error ends the attempts.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temp = temporaryPathFor(target);
        if (fileSystem().link(QFile::encodeName(source), QFile::encodeName(temp)) == 0)
            return temp;
        if (errno != EEXIST)
            break;
    }
    hold.release();
    return {};
}

bool keepBackup(const QString& source, const QString& target)
{
    // A rename between two names of one file does nothing, and would leave the temporary name behind.
    if (sharesData(source, target))
        return true;
    return linkFileAtomically(source, target) || copyFileAtomically(source, target);
}

} // namespace logsort
