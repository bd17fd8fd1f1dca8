#include "admin/StationList.h"

#include "platform/TextFile.h"

#include <QDir>

const char* const kStationListFile = "NetList.txt";

std::optional<QStringList> readStationList(const QString& path)
{
    QStringList lines;
    if (!readTextLines(resolveFileNoCase(path), lines))
        return std::nullopt;
    QStringList directories;
    for (const QString& line : lines) {
        if (line.isEmpty())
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
