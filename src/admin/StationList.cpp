#include "admin/StationList.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>

#include <climits>

const char* const kStationListFile = "NetList.txt";

std::optional<QStringList> readStationList(const QString& path)
{
    QStringList lines;
    if (!readTextLines(resolveFileNoCase(path), lines))
        return std::nullopt;
    QStringList directories;
    for (const QString& line : lines) {
        // A line no path can be as long as is no station; passed on, it would only hold up the stations after it.
        if (line.isEmpty() || QFile::encodeName(line).size() >= PATH_MAX)
            continue;
        QString directory = line;
        directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
        directories.append(directory);
    }
    return directories;
}

bool stationReachable(const QString& directory)
{
    QDir dir(directory);
    if (!dir.exists())
        return false;
    return !dir.entryList(QDir::Files, QDir::NoSort).isEmpty();
}

QString stationFilePath(const QString& directory, const QString& fileName)
{
    return resolveInDir(directory + QLatin1Char('/'), fileName);
}
