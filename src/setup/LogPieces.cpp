#include "setup/LogPieces.h"

#include "platform/TextFile.h"
#include "setup/LogSortFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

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

namespace logsort {

qint64 historyHoldsStartOf(const QString& history, const QString& piece)
{
    QByteArray pieceBytes;
    ReadOnlyFile historyFile(history);
    if (!readWholeFile(piece, pieceBytes) || !historyFile.open())
        return 0;
    const QByteArray lines = historyLines(pieceBytes);
    const qint64 size = historyFile.size();
    // One byte more than the piece's lines, where the history holds it, to see where its last line before them ends.
    const qint64 take = std::min(size, qint64(lines.size()) + 1);
    QByteArray tail;
    if (take == 0 || !readFrom(historyFile.fd(), size - take, tail, take))
        return 0;
    for (qsizetype p = take > qint64(lines.size()) ? 1 : 0; p < tail.size(); ++p) {
        if (p > 0 && tail[p - 1] != '\n')
            continue;
        const QByteArrayView rest = QByteArrayView(tail).sliced(p);
        if (rest == QByteArrayView(lines).first(rest.size()))
            return rest.size();
    }
    return 0;
}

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

bool restoreStationLog(const QString& stationLog, const QString& takenFrom, const QString& piece, qint64 from)
{
    const QString found = resolveFileNoCase(stationLog);
    const QString log = QFileInfo::exists(found) ? found : takenFrom;
    QByteArray bytes;
    {
        ReadOnlyFile earlier(piece);
        if (!earlier.open() || !readFrom(earlier.fd(), from, bytes))
            return false;
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    // The station's log is replaced under its lock, so that no line its station appends meanwhile is lost.
    FileLock lock;
    if (lock.take(log, true) != FileLock::Outcome::Held)
        return false;
    if (!readFrom(lock.fd(), 0, bytes))
        return false;
    return writeFileAtomically(log, bytes) && removeFile(piece);
}

Replaced replaceLog(AtomicFile& out, const QString& log, qint64 readTo, const FileId& merged)
{
    FileLock lock;
    const FileLock::Outcome outcome = lock.take(log, true);
    if (outcome == FileLock::Outcome::Busy)
        return Replaced::Busy;
    if (outcome != FileLock::Outcome::Held)
        return Replaced::Failed;
    // Another step (a reset at a station whose log this is) replaced the log the merge read: its lines are not
    // beyond `readTo` of this one, so nothing is replaced and the piece waits for the next run.
    if (merged.valid && fileIdOf(lock.fd()) != merged)
        return Replaced::Busy;
    QByteArray growth;
    for (qint64 at = readTo;; at += growth.size()) {
        growth.resize(0);
        if (!readFrom(lock.fd(), at, growth, BufferedWriter::kChunk))
            return Replaced::Failed;
        if (growth.isEmpty())
            break;
        if (!out.write(growth))
            return Replaced::Failed;
    }
    return out.commit() ? Replaced::Done : Replaced::Failed;
}

} // namespace logsort
