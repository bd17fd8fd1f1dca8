#include "admin/StationList.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>

#include <climits>

const char* const kStationListFile = "NetList.txt";

bool readStationList(QStringList& directories, const QString& path, QString* error)
{
    QStringList lines;
    if (!readTextLines(resolveFileNoCase(path), lines, error))
        return false;
    QStringList taken;
    for (const QString& line : lines) {
        // A line no path can be as long as is no station; passed on, it would only hold up the stations after it.
        if (line.isEmpty() || QFile::encodeName(line).size() >= PATH_MAX)
            continue;
        QString directory = line;
        directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
        taken.append(directory);
    }
    directories = std::move(taken);
    return true;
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
