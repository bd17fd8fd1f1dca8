#include "setup/LogSort.h"

#include "admin/StationList.h"
#include "platform/Blanks.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Every change to a file goes through the file layer, so that a kill between any two steps can be played.
bool renameFile(const QString& from, const QString& to)
{
    if (fileSystem().rename(QFile::encodeName(from), QFile::encodeName(to)) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

/**
 * A second name of the file `source` under a temporary name beside `target` (one that the start-up's removal of
 * leftovers knows), held by `hold` from before it exists so that no start-up removes it while the run needs it;
 * empty where the file system has no such names, or `source` is a symbolic link.
 */
QString linkAside(const QString& source, const QString& target, TemporaryHold& hold)
{
    if (QFileInfo(source).isSymLink() || !hold.take(source))
        return {};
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

/**
 * Makes the backup `target` hold what the backup `source` holds now: a second name of its file, which nothing writes
 * into (each is only ever replaced whole), or a copy where the file system has no such names.
 */
bool keepBackup(const QString& source, const QString& target)
{
    // A rename between two names of one file does nothing, and would leave the temporary name behind.
    if (sharesData(source, target))
        return true;
    return linkFileAtomically(source, target) || copyFileAtomically(source, target);
}

/** The lines of a file's `bytes`, each followed by CR LF, as the history takes them. */
QByteArray historyLines(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    TextLineSplitter split;
    split.start(bytes);
    QByteArrayView line;
    while (split.next(line)) {
        out.append(line.data(), line.size());
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace

/**
 * A station's history, appended to while its lines are merged and cut back should the merge fail. Every append
 * begins on a line of its own, even after a history that a kill left cut in the middle of a line.
 */
class LogHistoryAppend {
public:
    LogHistoryAppend() = default;
    LogHistoryAppend(const LogHistoryAppend&) = delete;
    LogHistoryAppend& operator=(const LogHistoryAppend&) = delete;
    ~LogHistoryAppend()
    {
        if (m_fd >= 0)
            fileSystem().close(m_fd);
    }

    /** `alreadyThere`: the bytes of what is to be appended that the history already ends with (see add). */
    bool open(const QString& path, qint64 alreadyThere)
    {
        m_path = path;
        m_skip = alreadyThere;
        m_existed = QFileInfo::exists(path);
        m_fd = openForAppend(path);
        if (m_fd < 0)
            return false;
        m_before = statOpenFile(m_fd).size;
        if (m_skip == 0 && endsInsideLine(m_fd))
            m_buffer = "\r\n";
        m_buffer.reserve(kWriteChunk + 4096);
        return true;
    }
    bool add(QByteArrayView line)
    {
        if (m_skip > 0) {
            // A line that an interrupted append already wrote, whole or in part: only the part missing goes on.
            const qint64 size = line.size() + 2;
            if (m_skip >= size) {
                m_skip -= size;
                return true;
            }
            const QByteArray whole = line.toByteArray() + "\r\n";
            m_buffer.append(whole.constData() + m_skip, whole.size() - m_skip);
            m_skip = 0;
        } else {
            m_buffer.append(line.data(), line.size());
            m_buffer.append("\r\n", 2);
        }
        return m_buffer.size() < kWriteChunk || flush();
    }
    /** Writes what is left and syncs the history. */
    bool finish() { return flush() && fileSystem().fsync(m_fd) == 0; }
    /** Cuts the history back to what it held before. */
    void takeBack()
    {
        if (m_fd < 0)
            return;
        if (m_existed)
            fileSystem().ftruncate(m_fd, m_before);
        else
            removeFile(m_path);
    }

private:
    bool flush()
    {
        m_ok = m_ok && writeAllBytes(m_fd, m_buffer);
        m_buffer.resize(0);
        return m_ok;
    }

    QString m_path;
    QByteArray m_buffer;
    qint64 m_before = 0;
    qint64 m_skip = 0;
    int m_fd = -1;
    bool m_existed = false;
    bool m_ok = true;
};

namespace {

/**
 * How much of a piece that an interrupted sort left the station's history already ends with: the sort may have
 * appended it, whole or in part, before it was stopped. Counted in the bytes the history takes (lines ended by
 * CR LF).
 */
qint64 historyHoldsStartOf(const QString& history, const QString& piece)
{
    QFile pieceFile(piece);
    QFile historyFile(history);
    if (!pieceFile.open(QIODevice::ReadOnly) || !historyFile.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray lines = historyLines(pieceFile.readAll());
    const qint64 size = historyFile.size();
    // One byte more than the piece's lines, where the history holds it, to see where its last line before them ends.
    const qint64 take = std::min(size, qint64(lines.size()) + 1);
    if (take == 0 || !historyFile.seek(size - take))
        return 0;
    const QByteArray tail = historyFile.read(take);
    for (qsizetype p = take > qint64(lines.size()) ? 1 : 0; p < tail.size(); ++p) {
        if (p > 0 && tail[p - 1] != '\n')
            continue;
        const QByteArrayView rest = QByteArrayView(tail).sliced(p);
        if (rest == QByteArrayView(lines).first(rest.size()))
            return rest.size();
    }
    return 0;
}

/**
 * Moves a station's log aside under a name of its own, so that its station starts a new log meanwhile. The move is
 * made under the log's lock: an append waiting for it lands in the new log, never in the piece.
 */
bool takeStationLog(const QString& log, QString& piece)
{
    FileLock lock;
    if (lock.take(log) != FileLock::Outcome::Held)
        return false;
    const QString folder = QFileInfo(log).absolutePath();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = logPiecePathIn(folder);
        if (QFileInfo::exists(name))
            continue;
        if (!renameFile(log, name))
            return false;
        piece = name;
        return true;
    }
    return false;
}

/** The pieces of a station's log that an interrupted sort left in `folder`, the oldest first. */
QStringList leftoverPieces(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^LogSort-[0-9a-f]{8}\\.tmp$"));
    QStringList pieces;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("LogSort-*.tmp")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries)
        if (name.match(entry.fileName()).hasMatch())
            pieces << entry.filePath();
    return pieces;
}

/**
 * Gives the lines of `piece` from `from` on back to the station's log, ahead of any its station appended meanwhile.
 * Returns false when they stay in `piece`.
 */
bool restoreStationLog(const QString& stationLog, const QString& takenFrom, const QString& piece, qint64 from)
{
    const QString found = resolveFileNoCase(stationLog);
    const QString log = QFileInfo::exists(found) ? found : takenFrom;
    QFile earlier(piece);
    if (!earlier.open(QIODevice::ReadOnly) || !earlier.seek(from))
        return false;
    QByteArray bytes = earlier.readAll();
    if (earlier.error() != QFileDevice::NoError)
        return false;
    earlier.close();
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    // The station's log is replaced under its lock, so that no line its station appends meanwhile is lost.
    FileLock lock;
    if (lock.take(log, true) != FileLock::Outcome::Held)
        return false;
    QFile later;
    if (!later.open(lock.fd(), QIODevice::ReadOnly) || !later.seek(0))
        return false;
    bytes += later.readAll();
    if (later.error() != QFileDevice::NoError)
        return false;
    later.close();
    return writeFileAtomically(log, bytes) && removeFile(piece);
}

/**
 * Replaces the collected log `log` by `out`, under the log's lock: what stations appended to it beyond the
 * `readTo` bytes the merge read goes to the end of `out` first. An append waiting for the lock lands in the new
 * log. Busy when the lock did not come.
 */
enum class Replaced { Done, Busy, Failed };
Replaced replaceLog(AtomicFile& out, const QString& log, qint64 readTo)
{
    FileLock lock;
    const FileLock::Outcome outcome = lock.take(log, true);
    if (outcome == FileLock::Outcome::Busy)
        return Replaced::Busy;
    if (outcome != FileLock::Outcome::Held)
        return Replaced::Failed;
    QFile held;
    if (!held.open(lock.fd(), QIODevice::ReadOnly) || !held.seek(readTo))
        return Replaced::Failed;
    for (;;) {
        const QByteArray growth = held.read(kWriteChunk);
        if (growth.isEmpty())
            break;
        if (!out.write(growth))
            return Replaced::Failed;
    }
    if (held.error() != QFileDevice::NoError)
        return Replaced::Failed;
    held.close();
    return out.commit() ? Replaced::Done : Replaced::Failed;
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
    const auto finish = qScopeGuard([this] { finishBackup(); });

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
    const QString previous = inCurrentDir(kPreviousLogName);
    auto failed = [](const char* from, const char* to) {
        messages().showTimedMessage(QStringLiteral("Could not copy %1 to %2 for logsort.  The logs were not merged")
                                        .arg(QLatin1String(from), QLatin1String(to)),
                                    kStopMessageSeconds);
        return false;
    };
    // A backup that an older, interrupted run left as a second name of the collected log becomes a file of its own.
    for (const QString& kept : {backup1, previous})
        if (QFileInfo::exists(kept) && sharesData(kept, collected))
            copyFileAtomically(collected, kept);

    if (QFileInfo::exists(backup1) && !keepBackup(backup1, backup2))
        return failed(kLogBackup1Name, kLogBackup2Name);
    if (!QFileInfo::exists(collected))
        return true;
    // The collected log is appended to in place, so no backup may stay a second name of its file once the run
    // is over or stopped: the second name waits under a temporary name until the first merge has replaced the
    // collected log, and a run that replaced nothing copies it.
    m_pendingBackup = linkAside(collected, backup1, m_pendingBackupHold);
    if (m_pendingBackup.isEmpty() && !copyFileAtomically(collected, backup1))
        return failed(kCollectedLogName, kLogBackup1Name);
    return true;
}

void LogSortRun::backupOnFirstMerge()
{
    if (m_pendingBackup.isEmpty())
        return;
    if (!renameFile(m_pendingBackup, inCurrentDir(kLogBackup1Name)))
        removeFile(m_pendingBackup);
    m_pendingBackup.clear();
    m_pendingBackupHold.release();
}

void LogSortRun::finishBackup()
{
    if (m_pendingBackup.isEmpty())
        return;
    // Nothing replaced the collected log: the backup becomes a copy of it.
    copyFileAtomically(m_pendingBackup, inCurrentDir(kLogBackup1Name));
    removeFile(m_pendingBackup);
    m_pendingBackup.clear();
    m_pendingBackupHold.release();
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
    const QString stationFolder = QFileInfo(log).absolutePath();
    const QStringList pieces = leftoverPieces(stationFolder);
    const bool hasLog = QFileInfo(log).isFile();
    if (!hasLog && pieces.isEmpty())
        return;
    const QString collected = inCurrentDir(kCollectedLogName);
    if (hasLog && (sameFile(log, collected) || sharesData(log, collected))) {
        messages().showTimedMessage(stationLog + QStringLiteral(" is the collected log and is not merged by logsort"),
                                    kStationMessageSeconds);
        return;
    }
    const QString identity = QFileInfo(stationFolder).canonicalFilePath();
    if (m_merged.contains(identity)) {
        messages().showTimedMessage(stationLog + QStringLiteral(" is listed again and was skipped by logsort"),
                                    kStationMessageSeconds);
        return;
    }
    m_merged.insert(identity);

    const QString historyPath = resolveFileNoCase(history);
    // Pieces that an interrupted run left hold the station's older lines, so they go first; the run may have
    // merged them already, whole or in part, which the merge's dropping of repeated lines and the history's
    // check of its end make good.
    for (const QString& piece : pieces)
        if (!mergePiece(stationLog, log, historyPath, piece, historyHoldsStartOf(historyPath, piece)))
            return;
    if (!hasLog)
        return;
    QString piece;
    if (!takeStationLog(log, piece)) {
        showInUse(stationLog);
        return;
    }
    mergePiece(stationLog, log, historyPath, piece, 0);
}

void LogSortRun::showInUse(const QString& stationLog)
{
    messages().showTimedMessage(stationLog + QStringLiteral(" is in use and was not merged by logsort"),
                                kStationMessageSeconds);
}

bool LogSortRun::mergePiece(const QString& stationLog, const QString& takenFrom, const QString& history,
                            const QString& piece, qint64 historyHas)
{
    qint64 from = 0;
    for (;;) {
        qint64 to = from;
        const Step step = mergeRound(stationLog, piece, from, to, history, historyHas);
        if (step == Step::Busy) {
            // The collected log stays as it was; the piece waits beside the station's log for the next run.
            showInUse(stationLog);
            return false;
        }
        if (step == Step::Failed) {
            if (restoreStationLog(stationLog, takenFrom, piece, from))
                messages().showTimedMessage(stationLog + QStringLiteral(" could not be merged by logsort and was kept"),
                                            kStationMessageSeconds);
            else
                messages().showTimedMessage(
                    stationLog + QStringLiteral(" could not be merged by logsort; its lines are kept in ") + piece,
                    kStopMessageSeconds);
            return false;
        }
        historyHas = 0;
        from = to;
        // A station that opened its log before it was moved aside may have written into the piece since it was
        // read: what it gained is merged too before the piece goes.
        if (statFile(piece).size <= from)
            break;
    }
    removeFile(piece);
    syncFolderOf(piece);
    return true;
}

LogSortRun::Step LogSortRun::mergeRound(const QString& stationLog, const QString& piece, qint64 from, qint64& to,
                                        const QString& history, qint64 historyHas)
{
    const QString collected = inCurrentDir(kCollectedLogName);
    const QString previous = inCurrentDir(kPreviousLogName);
    LogHistoryAppend historyAppend;
    if (!historyAppend.open(history, historyHas))
        return Step::Failed;
    const bool hadCollected = QFileInfo::exists(collected);
    // The collected log as it was before the merge, as a second name of its file under a temporary name: it
    // becomes "log1.txt" only once the merge has replaced the collected log, so that no stop leaves "log1.txt" a
    // name of the file that is appended to. Empty where "log1.txt" was made as a copy.
    QString aside;
    TemporaryHold asideHold;
    Step step = Step::Failed;
    bool ok = false;
    if (hadCollected) {
        aside = linkAside(collected, previous, asideHold);
        if (!aside.isEmpty() || copyFileAtomically(collected, previous)) {
            MergeInput2 input2{piece, from};
            step = mergeFiles(aside.isEmpty() ? previous : aside, input2, collected, stationLog, &historyAppend);
            to = input2.readTo;
        }
        ok = step == Step::Done && (aside.isEmpty() || renameFile(aside, previous));
        if (ok)
            aside.clear();
    } else {
        step = copyPiece(piece, from, to, collected, historyAppend);
        ok = step == Step::Done;
    }
    const bool merged = step == Step::Done;
    if (merged)
        backupOnFirstMerge();
    ok = ok && historyAppend.finish();
    if (ok)
        return Step::Done;

    historyAppend.takeBack();
    // Undo the merge, so that merging this station again later writes its lines once.
    if (merged) {
        if (hadCollected)
            copyFileAtomically(aside.isEmpty() ? previous : aside, collected);
        else
            removeFile(collected);
    }
    if (!aside.isEmpty()) {
        // "log1.txt" still gets the collected log as it was before the merge, as a file of its own.
        copyFileAtomically(aside, previous);
        removeFile(aside);
    }
    return step == Step::Busy ? Step::Busy : Step::Failed;
}

LogSortRun::Step LogSortRun::copyPiece(const QString& piece, qint64 from, qint64& to, const QString& collected,
                                       LogHistoryAppend& history)
{
    // Without a collected log the station's log becomes it as it is, unsorted.
    QFile in(piece);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(from))
        return Step::Failed;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Step::Failed;
    to = from + bytes.size();
    const FileStamp stamp = statOpenFile(in.handle());
    AtomicFile out(collected);
    if (stamp.exists)
        out.setModificationTime(stamp.mtimeNs);
    if (!out.open() || !out.write(bytes))
        return Step::Failed;
    // A station may have begun the collected log meanwhile: its lines follow the piece's.
    const Replaced replaced = replaceLog(out, collected, 0);
    if (replaced != Replaced::Done)
        return replaced == Replaced::Busy ? Step::Busy : Step::Failed;
    TextLineSplitter split;
    if (from == 0)
        split.start(bytes);
    else
        split.startWithin(bytes);
    QByteArrayView line;
    bool ok = true;
    while (ok && split.next(line))
        ok = history.add(line);
    return ok ? Step::Done : Step::Failed;
}

bool LogSortRun::mergeLogFiles(const QString& input1, const QString& input2, const QString& output,
                               const QString& shownInput2)
{
    MergeInput2 in2{input2, 0};
    return mergeFiles(input1, in2, output, shownInput2.isEmpty() ? input2 : shownInput2, nullptr,
                      QFileInfo(input1).fileName()) == Step::Done;
}

LogSortRun::Step LogSortRun::mergeFiles(const QString& input1, MergeInput2& input2, const QString& output,
                                        const QString& shownInput2, LogHistoryAppend* history,
                                        const QString& shownInput1)
{
    const QString processing = QStringLiteral("Processing...");
    showNames(shownInput1.isEmpty() ? QLatin1String(kPreviousLogName) : shownInput1, shownInput2,
              QFileInfo(output).fileName());
    showCounts(processing, processing, processing);
    processEvents();

    TextLineReader in1(input1);
    QFile file2(input2.path);
    if (!in1.open() || !file2.open(QIODevice::ReadOnly) || !file2.seek(input2.from))
        return Step::Failed;
    TextLineSplitter in2;
    in2.start(&file2);
    // A collected log that is a symbolic link (to a share, say) stays one: the file it names is replaced.
    const QFileInfo outputInfo(output);
    const QString outputFile = outputInfo.isSymLink() ? outputInfo.canonicalFilePath() : output;
    AtomicFile out(outputFile);
    if (!out.open())
        return Step::Failed;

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
    const auto flush = [&] {
        written = written && out.write(buffer);
        buffer.resize(0);
        return written;
    };
    LogMergeCounts counts;
    bool historyWritten = true;
    const bool ok =
        mergeLines([&](QByteArrayView& line) { return in1.readLineView(line); },
                   [&](QByteArrayView& line) {
                       if (!in2.next(line))
                           return false;
                       // The history takes every line of the station's, in order, as it is read.
                       historyWritten = historyWritten && (!history || history->add(line));
                       return true;
                   },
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
        flush() && historyWritten && !in1.failed() && !in2.failed();
    input2.readTo = file2.pos();
    showNumbers(counts);
    if (!ok) {
        out.cancel();
        return Step::Failed;
    }
    // The merge ran without the lock: what stations appended to the collected log meanwhile follows its lines.
    const Replaced replaced = replaceLog(out, outputFile, in1.bytesRead());
    if (replaced == Replaced::Done)
        return Step::Done;
    out.cancel();
    return replaced == Replaced::Busy ? Step::Busy : Step::Failed;
}

bool writeDoneMarker()
{
    return writeTextLinesAtomically(inCurrentDir(kDoneMarkerName), {QStringLiteral("Done "), QString()});
}
