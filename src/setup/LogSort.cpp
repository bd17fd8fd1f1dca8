#include "setup/LogSort.h"

#include "admin/StationList.h"
#include "platform/Blanks.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>

#include <sys/stat.h>

namespace {

constexpr qint64 kProgressEvery = 100;
constexpr qint64 kShowEveryMs = 100;
constexpr qsizetype kWriteChunk = 1 << 20;
constexpr int kStationMessageSeconds = 1;
constexpr int kStopMessageSeconds = 3;

/** Byte order by unsigned character code, as the keys are compared. */
bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}

bool yearInRange(QByteArrayView year)
{
    return !lessBytes(year, "1980") && !lessBytes("3000", year);
}

/** The sort key of a line, as a piece of it. */
QByteArrayView keyOf(QByteArrayView line)
{
    QByteArrayView t = line;
    for (int i = 0; i < 3; ++i) {
        if (t.isEmpty())
            break;
        const qsizetype comma = t.indexOf(',');
        if (comma >= 0)
            t = t.sliced(comma + 1);
        t = trimBlanks(t);
    }
    return t;
}

/**
 * The merge over lines handed out in place: `next1` and `next2` give a view that stays valid until their next
 * call, `write` takes each output line. The rules are those of mergeLogLines.
 */
template <typename Next1, typename Next2, typename Write, typename Progress>
bool mergeLines(Next1&& next1, Next2&& next2, Write&& write, LogMergeCounts& counts, Progress&& progress)
{
    QByteArrayView line1, line2, key1, key2;
    // The last line written outlives the buffer it came from, so it is kept in a copy of its own.
    QByteArray last;
    bool end1 = false;
    bool end2 = false;
    const auto fill = [](auto& next, bool& end, QByteArrayView& line, QByteArrayView& key, qint64& read) {
        while (line.isEmpty() && !end) {
            if (!next(line)) {
                end = true;
                line = {};
                break;
            }
            ++read;
            if (!line.isEmpty())
                key = keyOf(line);
        }
    };
    for (;;) {
        fill(next1, end1, line1, key1, counts.read1);
        fill(next2, end2, line2, key2, counts.read2);
        if (line1.isEmpty() && line2.isEmpty())
            return true;

        // A line repeating the last one written goes before any comparison, so a record present in both
        // inputs is written once. An empty key is ordered like any other, which puts it first and keeps
        // the merge moving.
        QByteArrayView* next;
        if (line2.isEmpty())
            next = &line1;
        else if (line1.isEmpty())
            next = &line2;
        else if (line1 == QByteArrayView(last))
            next = &line1;
        else if (line2 == QByteArrayView(last))
            next = &line2;
        else
            next = logSortGoesFirst(key1, key2) ? &line1 : &line2;

        if (*next == QByteArrayView(last)) {
            const bool first = !counts.duplicatesDropped;
            counts.duplicatesDropped = true;
            if (first)
                progress(counts);
        } else {
            if (!write(*next))
                return false;
            last.resize(next->size());
            std::memcpy(last.data(), next->data(), size_t(next->size()));
            ++counts.written;
            if (counts.written % kProgressEvery == 0)
                progress(counts);
        }
        *next = {};
    }
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString inCurrentDir(const char* name)
{
    return resolveFileNoCase(QDir::current().filePath(QLatin1String(name)));
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

/** Whether two names are one file: the same data, whether by a link of the folders or a second name of the file. */
bool sharesData(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

/**
 * Makes `target` hold what `source` holds now: a second name of its file, which nothing writes into (each is only
 * ever replaced whole), or a copy where the file system has no such names.
 */
bool keepCopy(const QString& source, const QString& target)
{
    return linkFileAtomically(source, target) || copyFileAtomically(source, target);
}

/**
 * Asks the disk to start writing the bytes of the file written since `from`, without waiting for them, a few
 * megabytes at a time; only a hint. `from` moves on to what was handed over.
 */
void startWriteBackFrom(int fd, qint64 to, qint64& from)
{
    constexpr qint64 kWriteBackStep = qint64(8) << 20;
    if (to - from < kWriteBackStep)
        return;
    startWriteBack(fd, from, to - from);
    from = to;
}

/** A history file as it was before an append, so that the append can be taken back. */
struct HistoryBefore {
    QString path;
    bool existed = false;
    qint64 size = 0;
};

void takeBack(const HistoryBefore& before)
{
    if (before.existed)
        QFile::resize(before.path, before.size);
    else
        QFile::remove(before.path);
}

/**
 * Appends every line of `source` to the history file `path`; on a failure the history is cut back to what it held.
 * `before` gets what it held.
 */
bool appendHistory(const QString& source, const QString& path, HistoryBefore& before)
{
    before.path = path;
    before.existed = QFileInfo::exists(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    before.size = out.size();
    TextLineReader in(source);
    bool ok = in.open();
    QByteArray buffer;
    buffer.reserve(kWriteChunk + 4096);
    QByteArrayView line;
    while (ok && in.readLineView(line)) {
        buffer.append(line.data(), line.size());
        buffer.append("\r\n", 2);
        if (buffer.size() >= kWriteChunk) {
            ok = out.write(buffer) == buffer.size();
            buffer.resize(0);
        }
    }
    ok = ok && out.write(buffer) == buffer.size();
    ok = ok && !in.failed() && out.flush();
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok)
        takeBack(before);
    return ok;
}

/** Moves a station's log aside under a name of its own, so that its station starts a new log meanwhile. */
bool takeStationLog(const QString& log, QString& piece)
{
    const QString folder = QFileInfo(log).absolutePath();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name =
            folder +
            QStringLiteral("/LogSort-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (QFileInfo::exists(name))
            continue;
        if (!QFile::rename(log, name))
            return false;
        piece = name;
        return true;
    }
    return false;
}

/**
 * Gives the lines moved aside back to the station's log, ahead of any its station appended meanwhile.
 * Returns false when they stay in `piece`.
 */
bool restoreStationLog(const QString& stationLog, const QString& takenFrom, const QString& piece)
{
    const QString log = resolveFileNoCase(stationLog);
    if (!QFileInfo::exists(log))
        return QFile::rename(piece, takenFrom);
    QFile earlier(piece);
    QFile later(log);
    if (!earlier.open(QIODevice::ReadOnly) || !later.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = earlier.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    bytes += later.readAll();
    if (earlier.error() != QFileDevice::NoError || later.error() != QFileDevice::NoError)
        return false;
    earlier.close();
    later.close();
    return writeFileAtomically(log, bytes) && QFile::remove(piece);
}

} // namespace

QByteArray logSortKey(QByteArrayView line)
{
    return keyOf(line).toByteArray();
}

bool logSortGoesFirst(QByteArrayView key1, QByteArrayView key2)
{
    QByteArrayView year1, year2;
    if (key1.size() >= 12 && key2.size() >= 12) {
        year1 = key1.sliced(6, 4);
        year2 = key2.sliced(6, 4);
        if (!yearInRange(year1) || !yearInRange(year2))
            year1 = year2 = {};
    }
    if (lessBytes(year1, year2))
        return true;
    if (lessBytes(year2, year1))
        return false;
    return lessBytes(key1, key2);
}

bool mergeLogLines(const LogLineSource& input1, const LogLineSource& input2, const LogLineSink& output,
                   LogMergeCounts& counts, const std::function<void(const LogMergeCounts&)>& progress)
{
    QByteArray held1, held2, out;
    const auto from = [](const LogLineSource& input, QByteArray& held) {
        return [&input, &held](QByteArrayView& line) {
            if (!input(held))
                return false;
            line = held;
            return true;
        };
    };
    return mergeLines(
        from(input1, held1), from(input2, held2),
        [&](QByteArrayView line) {
            out = line.toByteArray();
            return output(out);
        },
        counts,
        [&progress](const LogMergeCounts& c) {
            if (progress)
                progress(c);
        });
}

LogSortRun::LogSortRun(LogSortView view) : m_view(std::move(view)) {}

void LogSortRun::showNames(const QString& input1, const QString& input2, const QString& output) const
{
    if (m_view.showNames)
        m_view.showNames(input1, input2, output);
}

void LogSortRun::showCounts(const QString& c1, const QString& c2, const QString& n) const
{
    if (m_view.showCounts)
        m_view.showCounts(c1, c2, n);
}

void LogSortRun::run()
{
    // The program's own log may be the collected log, which is replaced whole below.
    const LogAppendHold hold;
    m_merged.clear();
    if (!makeBackups())
        return;
    // The backup may be a second name of the collected log's file; once the run is over the collected log is
    // appended to again, which must never reach the backup.
    const auto separate = qScopeGuard([this] { separateBackup(); });

    const QString listPath = inCurrentDir(kStationListFile);
    if (!QFileInfo::exists(listPath)) {
        for (const char* drive : {"i:", "j:", "k:", "l:"}) {
            const QString root = QLatin1String(drive) + QLatin1Char('/');
            mergeStationLog(root + QStringLiteral("Log.txt"), root + QStringLiteral("LogHist.txt"), QString());
        }
        return;
    }
    const std::optional<QStringList> stations = readStationList(listPath);
    if (!stations) {
        messages().showTimedMessage(QStringLiteral(" Error opening ") + listPath, kStopMessageSeconds);
        return;
    }
    for (const QString& folder : *stations)
        mergeStationLog(folder + QStringLiteral("/Log.txt"), folder + QStringLiteral("/LogHist.txt"), folder);
}

bool LogSortRun::makeBackups()
{
    const QString backup1 = inCurrentDir(kLogBackup1Name);
    const QString backup2 = inCurrentDir(kLogBackup2Name);
    const QString collected = inCurrentDir(kCollectedLogName);
    auto failed = [](const char* from, const char* to) {
        messages().showTimedMessage(QStringLiteral("Could not copy %1 to %2 for logsort.  The logs were not merged")
                                        .arg(QLatin1String(from), QLatin1String(to)),
                                    kStopMessageSeconds);
        return false;
    };
    if (QFileInfo::exists(backup1) && !keepCopy(backup1, backup2))
        return failed(kLogBackup1Name, kLogBackup2Name);
    if (QFileInfo::exists(collected) && !keepCopy(collected, backup1))
        return failed(kCollectedLogName, kLogBackup1Name);
    return true;
}

void LogSortRun::separateBackup()
{
    const QString collected = inCurrentDir(kCollectedLogName);
    const QString backup1 = inCurrentDir(kLogBackup1Name);
    if (sharesData(collected, backup1))
        copyFileAtomically(collected, backup1);
}

void LogSortRun::mergeStationLog(const QString& stationLog, const QString& history, const QString& folder)
{
    const QString previousName = QLatin1String(kPreviousLogName);
    const QString collectedName = QLatin1String(kCollectedLogName);
    showNames(previousName, stationLog, collectedName);
    showCounts({}, {}, {});
    processEvents();

    // Drive mode tests the drive's root: the station log's text up to and including its first separator.
    const QString root = folder.isEmpty() ? stationLog.left(stationLog.indexOf(QLatin1Char('/')) + 1) : folder;
    if (!folder.isEmpty()) {
        showNames(previousName, stationLog + QStringLiteral(" searching..."), collectedName);
        processEvents();
    }
    if (!stationReachable(root)) {
        showNames(previousName, stationLog + QStringLiteral(" not found"), collectedName);
        processEvents();
        messages().showTimedMessage(root + QStringLiteral(" can not be accessed for logsort.  Please check the network "
                                                          "connections"),
                                    kStationMessageSeconds);
        return;
    }

    const QString log = resolveFileNoCase(stationLog);
    if (!QFileInfo(log).isFile())
        return;
    const QString collected = inCurrentDir(kCollectedLogName);
    if (sameFile(log, collected) || sharesData(log, collected)) {
        messages().showTimedMessage(stationLog + QStringLiteral(" is the collected log and is not merged by logsort"),
                                    kStationMessageSeconds);
        return;
    }
    const QString identity = QFileInfo(log).canonicalFilePath();
    if (m_merged.contains(identity)) {
        messages().showTimedMessage(stationLog + QStringLiteral(" is listed again and was skipped by logsort"),
                                    kStationMessageSeconds);
        return;
    }
    m_merged.insert(identity);

    QString piece;
    if (!takeStationLog(log, piece)) {
        messages().showTimedMessage(stationLog + QStringLiteral(" is in use and was not merged by logsort"),
                                    kStationMessageSeconds);
        return;
    }

    // The history is appended while the merge runs (another file, written from the same lines), and taken back
    // should the merge fail.
    HistoryBefore historyBefore;
    std::future<bool> historyAppended =
        std::async(std::launch::async, appendHistory, piece, resolveFileNoCase(history), std::ref(historyBefore));

    const bool hadCollected = QFileInfo::exists(collected);
    const QString previous = inCurrentDir(kPreviousLogName);
    bool merged;
    if (hadCollected) {
        // The collected log stays in place and is replaced only by a complete merge; "log1.txt" keeps it as
        // it was before: a second name of the same file, which the merge replaces rather than writes into (a
        // copy where the file system has no such names).
        const bool linked = linkFileAtomically(collected, previous);
        merged = (linked || copyFileAtomically(collected, previous)) &&
                 mergeLogFiles(previous, piece, collected, stationLog);
        // "log.txt" was left as it was: "log1.txt" becomes a file of its own, so that the lines appended to the
        // collected log later never reach it.
        if (linked && !merged)
            copyFileAtomically(collected, previous);
    } else {
        merged = copyFileAtomically(piece, collected);
    }
    const bool appended = historyAppended.get();
    if (merged && appended) {
        QFile::remove(piece);
        return;
    }
    if (appended)
        takeBack(historyBefore);

    // Undo the merge, so that merging this station again later writes its lines once.
    if (merged) {
        if (hadCollected)
            copyFileAtomically(previous, collected);
        else
            QFile::remove(collected);
    }
    if (restoreStationLog(stationLog, log, piece))
        messages().showTimedMessage(stationLog + QStringLiteral(" could not be merged by logsort and was kept"),
                                    kStationMessageSeconds);
    else
        messages().showTimedMessage(
            stationLog + QStringLiteral(" could not be merged by logsort; its lines are kept in ") + piece,
            kStopMessageSeconds);
}

bool LogSortRun::mergeLogFiles(const QString& input1, const QString& input2, const QString& output,
                               const QString& shownInput2)
{
    const QString processing = QStringLiteral("Processing...");
    showNames(QFileInfo(input1).fileName(), shownInput2.isEmpty() ? input2 : shownInput2, QFileInfo(output).fileName());
    showCounts(processing, processing, processing);
    processEvents();

    TextLineReader in1(input1);
    TextLineReader in2(input2);
    if (!in1.open() || !in2.open())
        return false;
    QSaveFile out(output);
    // A file that shares its data with input 1 (a second name of it) must never be written into in place.
    out.setDirectWriteFallback(!sharesData(input1, output));
    if (!out.open(QIODevice::WriteOnly))
        return false;

    // The counters are shown a few times a second: showing them at every hundredth line would cost more than the
    // merge itself.
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool duplicatesShown = false;
    auto showNumbers = [&](const LogMergeCounts& c) {
        showCounts(QString::number(c.read1), QString::number(c.read2), QString::number(c.written));
        if (c.duplicatesDropped && m_view.showDuplicates)
            m_view.showDuplicates();
        duplicatesShown = c.duplicatesDropped;
        processEvents();
        sinceShown.restart();
    };
    QByteArray buffer;
    buffer.reserve(kWriteChunk + 4096);
    bool written = true;
    qint64 handedToDisk = 0;
    const auto flush = [&] {
        written = written && out.write(buffer) == buffer.size();
        buffer.resize(0);
        // The commit syncs the new log to the disk before it takes the old one's place: the disk starts on what is
        // written while the merge goes on, so that the sync has little left to wait for.
        if (written)
            startWriteBackFrom(out.handle(), out.pos(), handedToDisk);
        return written;
    };
    LogMergeCounts counts;
    const bool ok =
        mergeLines([&](QByteArrayView& line) { return in1.readLineView(line); },
                   [&](QByteArrayView& line) { return in2.readLineView(line); },
                   [&](QByteArrayView line) {
                       buffer.append(line.data(), line.size());
                       buffer.append("\r\n", 2);
                       return buffer.size() < kWriteChunk || flush();
                   },
                   counts,
                   [&](const LogMergeCounts& c) {
                       if (sinceShown.elapsed() >= kShowEveryMs || (c.duplicatesDropped && !duplicatesShown))
                           showNumbers(c);
                   }) &&
        flush() && !in1.failed() && !in2.failed();
    showNumbers(counts);
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool writeDoneMarker()
{
    return writeTextLinesAtomically(inCurrentDir(kDoneMarkerName), {QStringLiteral("Done "), QString()});
}
