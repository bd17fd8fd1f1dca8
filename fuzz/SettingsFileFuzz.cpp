#include "platform/TextFile.h"
#include "records/Program.h"
#include "records/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

/**
 * A temporary program directory, made current once for the whole run (so give the fuzzer absolute paths for
 * its corpus and artifacts).
 */
const QString& settingsPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        qInstallMessageHandler(quiet);
        QDir::setCurrent(dir.path());
        return QDir::currentPath() + QStringLiteral("/KESTROVA.INI");
    }();
    return path;
}

void writeBytes(const QString& path, const char* data, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(data, size);
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The written lines of keys that hold a single: compared as numbers, since seven digits need not give back
// the same single.
bool isSingleKey(qsizetype line)
{
    return line == 2 || (line >= 16 && line <= 19);
}

bool sameLine(qsizetype index, const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (!isSingleKey(index))
        return false;
    const double x = a.section(u',', 0, 0).toDouble();
    const double y = b.section(u',', 0, 0).toDouble();
    return a.section(u',', 1) == b.section(u',', 1) && std::fabs(x - y) <= 1e-6 * std::fmax(std::fabs(x), 1e-30);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& path = settingsPath();
    writeBytes(path, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    LoadSettings();

    const Settings& s = program().settings;
    check(s.SecondsToRetest >= 0 && s.SecondsToRetest <= 30);
    check(s.EmailAttachFlags >= 1 && s.EmailAttachFlags <= 7);
    check(!s.UnknownIDMessage.isEmpty());
    check(!s.NamesDir.isEmpty() && !s.LogDir.isEmpty() && !s.ReportTxtDir.isEmpty() && !s.ReportCsvDir.isEmpty());

    // What was loaded is written as one line per key, and loading that gives the same lines again.
    const QStringList first = settingsFileLines(s);
    check(first.size() == 67);
    for (const QString& line : first)
        check(!line.contains(u'\r') && !line.contains(u'\n'));
    const QByteArray written = encodeTextLines(first);
    writeBytes(path, written.constData(), written.size());
    LoadSettings();
    const QStringList second = settingsFileLines(program().settings);
    check(second.size() == first.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        check(sameLine(i, first[i], second[i]));
    return 0;
}
