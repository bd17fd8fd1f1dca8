#include "records/LogFile.h"

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <optional>

namespace {

constexpr int kOpenAttempts = 11;
constexpr int kNameWidth = 20;
constexpr int kIdWidth = 19;
constexpr float kNotUsedDashAbove = 99.98f;

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString logPath()
{
    return resolveFileNoCase(program().settings.LogPath);
}

enum class Spool { Empty, Waiting, Unreadable };

/** The bytes of `path` from `offset` on, read through the file layer; a missing file reads as none. */
bool readFileFrom(const QString& path, qint64 offset, QByteArray& bytes)
{
    bytes.clear();
    ReadOnlyFile file(path);
    if (!file.open())
        return errno == ENOENT;
    return readFrom(file.fd(), offset, bytes);
}

/** The lines of bytes that a writer finished: a last piece without its line end was cut by a kill and is dropped. */
QStringList finishedLines(const QByteArray& bytes)
{
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    return splitTextLines(bytes.first(end));
}

QString spoolPath()
{
    return resolveFileNoCase(logSpoolPath());
}

QString spoolMarkPath()
{
    return resolveFileNoCase(QFileInfo(logSpoolPath()).dir().filePath(QLatin1String(kLogSpoolMarkFileName)));
}

/**
 * Noted before the spool's lines are appended: the log, its size before the append and how many bytes of the
 * spool go in. A kill during the append or before the spool is emptied is then recognised at the next start.
 */
struct SpoolMark {
    QString log;
    qint64 offset = 0;
    qint64 count = 0;
};

bool writeSpoolMark(const SpoolMark& mark)
{
    return writeTextLinesAtomically(spoolMarkPath(),
                                    {QString::number(mark.offset), QString::number(mark.count), mark.log});
}

std::optional<SpoolMark> readSpoolMark()
{
    QByteArray bytes;
    if (!readFileFrom(spoolMarkPath(), 0, bytes))
        return std::nullopt;
    const QStringList lines = splitTextLines(bytes);
    if (lines.size() < 3)
        return std::nullopt;
    SpoolMark mark;
    bool offsetOk = false;
    bool countOk = false;
    mark.offset = lines[0].toLongLong(&offsetOk);
    mark.count = lines[1].toLongLong(&countOk);
    mark.log = lines[2];
    if (!offsetOk || !countOk || mark.offset < 0 || mark.count <= 0)
        return std::nullopt;
    return mark;
}

/** What an append of spooled lines that was cut off had put into the log. */
struct Landed {
    qsizetype lines = 0; // the first lines, found whole and in order
    qsizetype cut = 0;   // bytes of the next one that end the log: the line the kill cut
};

/**
 * Looks for `spooled` (each line with its line end) in `log` from `offset` on. Other stations' lines may stand
 * before, between and after them; none of theirs equals one of ours, which carry this station's person and time.
 * A piece of one of ours that another append has since closed with a line end stays a piece: it is not counted.
 * False when the log cannot be read.
 */
bool landedInLog(const QString& log, qint64 offset, const QList<QByteArray>& spooled, Landed& landed)
{
    landed = {};
    if (offset >= statFile(log).size)
        return true; // not the file the lines went to, or nothing of them got in
    QByteArray tail;
    if (!readFileFrom(log, offset, tail))
        return false;
    qsizetype at = 0;
    while (at < tail.size() && landed.lines < spooled.size()) {
        const qsizetype end = tail.indexOf('\n', at);
        const QByteArrayView piece = QByteArrayView(tail).sliced(at, (end < 0 ? tail.size() : end + 1) - at);
        const QByteArray& wanted = spooled[landed.lines];
        if (piece == wanted)
            ++landed.lines;
        else if (end < 0 && wanted.startsWith(piece))
            landed.cut = piece.size();
        if (end < 0)
            break;
        at = end + 1;
    }
    return true;
}

/** Appends `bytes` to the end of `path` as they are: the first of them complete a line the log ends with. */
bool appendCompletingLine(const QString& path, QByteArrayView bytes)
{
    // The bytes are in the log even where the share cannot sync them.
    qint64 written = 0;
    appendBytesAsTheyAre(path, bytes, &written);
    return written == bytes.size();
}

/**
 * Empties the spool whose lock `spool` holds. The file stays in its folder, so that the next test's line needs only
 * its own sync before the tester is answered, not the folder's too.
 */
bool clearSpool(const FileLock& spool)
{
    FileSystem& fs = fileSystem();
    if (spool.held() && fs.ftruncate(spool.fd(), 0) == 0) {
        fs.fsync(spool.fd());
        return true;
    }
    const QString path = spoolPath();
    if (removeFile(path))
        return true;
    // A spool that cannot be removed is emptied, so that its lines are not appended twice.
    return writeFileAtomically(path, QByteArray());
}

/**
 * After an append of the spool that did not finish (a kill, a cut-short write): appends what the log lacks of
 * the lines it was appending, after what it already holds of them, and drops those lines from `lines` (the
 * spool). A line the kill cut at the end of the log is completed. False when that could not be settled: the
 * mark then stays, so the lines are not appended twice.
 */
bool settleSpoolMark(const FileLock& spool, QStringList& lines)
{
    const QString markPath = spoolMarkPath();
    const std::optional<SpoolMark> mark = readSpoolMark();
    if (!mark) {
        if (QFileInfo::exists(markPath))
            removeFile(markPath);
        return true;
    }
    // The lines that made the bytes of the mark; lines spooled later follow them.
    QList<QByteArray> spooled;
    qint64 bytes = 0;
    while (spooled.size() < lines.size() && bytes < mark->count) {
        spooled.append(cp1252::encode(lines[spooled.size()]) + "\r\n");
        bytes += spooled.last().size();
    }
    if (bytes != mark->count) { // not the spool the mark was made for: it was emptied after the append
        removeFile(markPath);
        return true;
    }
    Landed landed;
    if (!landedInLog(mark->log, mark->offset, spooled, landed))
        return false;
    if (landed.lines == 0 && landed.cut == 0) { // nothing of them reached the log: they go in as usual
        removeFile(markPath);
        return true;
    }
    if (landed.lines < spooled.size()) {
        QByteArray missing;
        for (qsizetype i = landed.lines; i < spooled.size(); ++i)
            missing += spooled[i];
        const bool appended = landed.cut > 0 ? appendCompletingLine(mark->log, missing.sliced(landed.cut))
                                             : tryAppendToFile(mark->log, missing);
        if (!appended)
            return false;
    }
    const QStringList rest = lines.sliced(spooled.size());
    if (!(rest.isEmpty() ? clearSpool(spool) : writeTextLinesAtomically(spoolPath(), rest)))
        return false;
    lines = rest;
    removeFile(markPath);
    return true;
}

Spool readSpool(const FileLock& spool, QStringList& lines)
{
    QByteArray bytes;
    if (!readFileFrom(spoolPath(), 0, bytes))
        return Spool::Unreadable;
    lines = finishedLines(bytes);
    lines.removeAll(QString());
    if (!settleSpoolMark(spool, lines))
        return Spool::Unreadable;
    return lines.isEmpty() ? Spool::Empty : Spool::Waiting;
}

/**
 * The log's lines that wait: those that neither the log nor the spool could take (both folders full), oldest first,
 * which go ahead of the next line, at the clock's ticks and at the end; and what keeps two writes of them apart.
 */
struct WaitingLogLines {
    QStringList inMemory;
    // One append or retry at a time: the waits between attempts process events, among them the clock's ticks.
    bool writing = false;
    int appendHolds = 0; // LogAppendHold: a log sort replaces the log
    int retryPauses = 0; // LogRetryPause: a judgement runs
};

WaitingLogLines& waiting()
{
    static WaitingLogLines lines;
    return lines;
}

void dropFirst(QStringList& lines, qsizetype n)
{
    lines.remove(0, std::min(n, lines.size()));
}

/**
 * Appends `bytes` to the spool that `spool` holds. Where a kill cut the spool's last append, the cut piece goes first:
 * the append would close it with a line end, and the replay would take it for a line whose test was answered.
 */
bool appendToSpool(const FileLock& spool, QByteArrayView bytes, FolderSync folder = FolderSync::WhenEmpty)
{
    if (endsInsideLine(spool.fd())) {
        QByteArray held;
        if (!readFrom(spool.fd(), 0, held) || fileSystem().ftruncate(spool.fd(), held.lastIndexOf('\n') + 1) != 0)
            return false;
    }
    return appendToLockedFile(spool, bytes, nullptr, folder);
}

/**
 * The spool's lock is held from its reading to its emptying, so that a line another station of the same program
 * folder spools meanwhile waits for the new spool; the log's lock from the mark to the append, so that the mark
 * names the size of the file the lines go into.
 *
 * One attempt, with no events processed: the spool's lines and then the lines in memory go into the log in one
 * write, and the spool is emptied. With lines waiting in the spool the lines in memory join them there first, so
 * that a kill in the append finds them. True when nothing is left waiting.
 */
bool flushOnce()
{
    QStringList& inMemory = waiting().inMemory;
    FileLock spoolLock;
    const FileLock::Outcome spoolHeld = spoolLock.tryTake(spoolPath());
    if (spoolHeld == FileLock::Outcome::Busy)
        return false;
    QStringList pending;
    if (readSpool(spoolLock, pending) == Spool::Unreadable)
        return false;
    if (!pending.isEmpty() && spoolHeld != FileLock::Outcome::Held)
        return false;
    if (!pending.isEmpty() && !inMemory.isEmpty() && appendToSpool(spoolLock, encodeTextLines(inMemory))) {
        pending += inMemory;
        inMemory.clear();
    }
    const qsizetype fromMemory = inMemory.size();
    const QStringList all = pending + inMemory;
    if (all.isEmpty())
        return true;
    FileLock logLock;
    if (logLock.tryTake(logPath(), true) != FileLock::Outcome::Held)
        return false;
    if (!pending.isEmpty())
        writeSpoolMark({logLock.path(), logLock.size(), encodeTextLines(pending).size()});
    if (!appendToLockedFile(logLock, encodeTextLines(all)))
        return false;
    logLock.release();
    dropFirst(inMemory, fromMemory);
    if (!pending.isEmpty() && clearSpool(spoolLock))
        removeFile(spoolMarkPath());
    return true;
}

/** The lines in memory into the spool; `patient`: waiting for its lock as appends do, else one try. */
bool spoolMemory(bool patient)
{
    QStringList& inMemory = waiting().inMemory;
    if (inMemory.isEmpty())
        return true;
    const qsizetype count = inMemory.size();
    FileLock spool;
    const FileLock::Outcome held = patient ? spool.take(spoolPath(), true) : spool.tryTake(spoolPath(), true);
    if (held != FileLock::Outcome::Held || !appendToSpool(spool, encodeTextLines(inMemory)))
        return false;
    dropFirst(inMemory, count);
    return true;
}

enum class Written { Logged, Spooled, Kept };

/**
 * Writes what waits (the spool, the lines in memory) into the log; where the log does not take them, the lines in
 * memory go to the spool. `patient`: the log's attempts, with events processed between them; else one try.
 */
Written writeWaiting(bool patient)
{
    const bool logged = patient ? retryWithEvents(kOpenAttempts, flushOnce) : flushOnce();
    if (logged)
        return Written::Logged;
    return spoolMemory(patient) ? Written::Spooled : Written::Kept;
}

bool spoolWaits()
{
    return statFile(spoolPath()).size > 0;
}

} // namespace

QString logOpenErrorText()
{
    return QStringLiteral(" Error opening Log file.  It may be in use. Please try again.");
}

QString FormatReading(float x)
{
    if (x < 0)
        return QStringLiteral("-1.00");
    if (!(x > 0) || !std::isfinite(x))
        return QStringLiteral("0.00");
    return numtext::fixedHalfAway(x, 2, 2);
}

QString formatLogRecord(const QString& fullName, const QString& employeeID, const QDateTime& at,
                        const TestReading& reading)
{
    const QDate d = at.date();
    const QTime t = at.time();
    QString line;
    line.reserve(96);
    line += fullName.leftJustified(kNameWidth, u' ');
    line += QStringLiteral(", ");
    line += employeeID.leftJustified(kIdWidth, u' ');
    line += QStringLiteral(", ");
    line += twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u'-' + QString::number(d.year()).rightJustified(4, u'0');
    line += QStringLiteral(", ");
    line += twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
    line += QStringLiteral(", ");
    if (reading.ReadingError != 0) {
        line += QStringLiteral("ComFail,  *,  *,  *,  *,  *,  *");
        return line;
    }
    line += reading.WristVerdict + QStringLiteral(", ") + reading.LeftVerdict + QStringLiteral(", ") +
            reading.RightVerdict + QStringLiteral(", ");
    const bool wristDash = reading.WristVerdict == QLatin1String("W- ") && reading.WristReading > kNotUsedDashAbove;
    const bool leftDash = reading.LeftVerdict == QLatin1String("L- ") && reading.LeftReading > kNotUsedDashAbove;
    const bool rightDash = reading.RightVerdict == QLatin1String("R- ") && reading.RightReading > kNotUsedDashAbove;
    line += (wristDash ? QStringLiteral("-") : FormatReading(reading.WristReading)) + QStringLiteral(", ");
    line += (leftDash ? QStringLiteral("-") : FormatReading(reading.LeftReading)) + QStringLiteral(", ");
    line += rightDash ? QStringLiteral("- ") : FormatReading(reading.RightReading);
    return line;
}

QString logSpoolPath()
{
    const QString dir = program().settings.ProgramDir;
    return QDir(dir.isEmpty() ? QDir::currentPath() : dir).filePath(QLatin1String(kLogSpoolFileName));
}

LogRecord keepLogRecord(const EmployeeRecord& person, const TestReading& reading, const QDateTime& at)
{
    LogRecord record{formatLogRecord(person.FullName, person.EmployeeID, at, reading), LogLineKept::Memory};
    QStringList& inMemory = waiting().inMemory;
    // Behind whatever already waits in memory, so that the order is kept.
    inMemory.append(record.line);
    // The spool stays in its folder once made (it is emptied, not removed), so that this sync is the file's alone.
    const FolderSync folder = statFile(spoolPath()).exists ? FolderSync::AlreadyNamed : FolderSync::WhenEmpty;
    FileLock spool;
    if (spool.tryTake(spoolPath(), true) == FileLock::Outcome::Held &&
        appendToSpool(spool, encodeTextLines(inMemory), folder)) {
        inMemory.clear();
        record.kept = LogLineKept::Spool;
    }
    return record;
}

LogWrite WriteLogRecord()
{
    WaitingLogLines& lines = waiting();
    // A line judged while another write runs goes in with that write or at the next tick.
    if (lines.writing)
        return LogWrite::Waiting;
    LogWrite outcome = LogWrite::Logged;
    {
        const QScopedValueRollback writing(lines.writing, true);
        if (LogAppendHold::active())
            outcome = spoolMemory(true) ? LogWrite::Waiting : LogWrite::InMemory;
        else if (const Written written = writeWaiting(true); written != Written::Logged)
            outcome = written == Written::Spooled ? LogWrite::Spooled : LogWrite::InMemory;
    }
    // The write is over while the box is up: the clock's ticks meanwhile retry what waits in memory.
    if (outcome == LogWrite::InMemory)
        messages().warningBox(logOpenErrorText());
    return outcome;
}

bool appendLogSpool()
{
    WaitingLogLines& lines = waiting();
    if (lines.writing)
        return false;
    const QScopedValueRollback writing(lines.writing, true);
    return writeWaiting(true) == Written::Logged;
}

void retryWaitingLogLines()
{
    WaitingLogLines& lines = waiting();
    if (lines.writing || LogRetryPause::active())
        return;
    const bool held = LogAppendHold::active();
    if (lines.inMemory.isEmpty() && (held || !spoolWaits()))
        return;
    const QScopedValueRollback writing(lines.writing, true);
    if (held)
        spoolMemory(false);
    else
        writeWaiting(false);
}

LogAppendHold::LogAppendHold()
{
    ++waiting().appendHolds;
}

LogAppendHold::~LogAppendHold()
{
    if (--waiting().appendHolds == 0)
        appendLogSpool();
}

bool LogAppendHold::active()
{
    return waiting().appendHolds > 0;
}

LogRetryPause::LogRetryPause()
{
    ++waiting().retryPauses;
}

LogRetryPause::~LogRetryPause()
{
    --waiting().retryPauses;
}

bool LogRetryPause::active()
{
    return waiting().retryPauses > 0;
}
