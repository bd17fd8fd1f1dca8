#include "setup/LogSort.h"

#include "admin/StationList.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Messages.h"
#include "setup/LogHistoryAppend.h"
#include "setup/LogMergeLines.h"
#include "setup/LogPieces.h"
#include "setup/LogSortFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

using namespace logsort;

namespace {

constexpr qint64 kShowEveryMs = 100;
constexpr int kStationMessageSeconds = 1;
constexpr int kStopMessageSeconds = 3;

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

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
            MergeStationLog(root + QStringLiteral("Log.txt"), root + QStringLiteral("LogHist.txt"), QString());
        }
        return;
    }
    QStringList stations;
    if (!readStationList(stations, listPath)) {
        messages().showTimedMessage(QStringLiteral(" Error opening ") + listPath, kStopMessageSeconds);
        return;
    }
    for (const QString& folder : stations)
        MergeStationLog(folder + QStringLiteral("/Log.txt"), folder + QStringLiteral("/LogHist.txt"), folder);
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

void LogSortRun::MergeStationLog(const QString& stationLog, const QString& history, const QString& folder)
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
    LogHistoryAppend historyAppend;
    if (!historyAppend.open(history, historyHas))
        return Step::Failed;
    if (!QFileInfo::exists(collected)) {
        const Step step = copyPiece(piece, from, to, collected, historyAppend);
        if (step == Step::Done) {
            backupOnFirstMerge();
            if (historyAppend.finish())
                return Step::Done;
        }
        historyAppend.takeBack();
        // Undone, so that merging this station again later writes its lines once.
        if (step == Step::Done)
            removeFile(collected);
        return step == Step::Busy ? Step::Busy : Step::Failed;
    }

    // The collected log as it was before the merge, as a second name of its file under a temporary name: it
    // becomes "log1.txt" only once the merge has replaced the collected log, so that no stop leaves "log1.txt" a
    // name of the file that is appended to. Empty where "log1.txt" was made as a copy.
    const QString previous = inCurrentDir(kPreviousLogName);
    TemporaryHold asideHold;
    const FileId collectedId = fileIdOf(collected);
    const QString aside = linkAside(collected, previous, asideHold);
    if (aside.isEmpty() && !copyFileAtomically(collected, previous)) {
        historyAppend.takeBack();
        return Step::Failed;
    }
    MergeInput2 input2{piece, from};
    const FileId merged = aside.isEmpty() ? collectedId : fileIdOf(aside);
    const Step step =
        MergeLogFiles(aside.isEmpty() ? previous : aside, input2, collected, stationLog, &historyAppend, {}, &merged);
    to = input2.readTo;
    bool asideNamed = aside.isEmpty();
    if (step == Step::Done) {
        asideNamed = asideNamed || renameFile(aside, previous);
        backupOnFirstMerge();
        if (asideNamed && historyAppend.finish())
            return Step::Done;
    }
    historyAppend.takeBack();
    // Undone, so that merging this station again later writes its lines once.
    if (step == Step::Done)
        copyFileAtomically(asideNamed ? previous : aside, collected);
    if (!asideNamed) {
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
    ReadOnlyFile in(piece);
    QByteArray bytes;
    if (!in.open() || !readFrom(in.fd(), from, bytes))
        return Step::Failed;
    to = from + bytes.size();
    const FileStamp stamp = statOpenFile(in.fd());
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

LogSortRun::Step LogSortRun::MergeLogFiles(const QString& input1, MergeInput2& input2, const QString& output,
                                           const QString& shownInput2, LogHistoryAppend* history,
                                           const QString& shownInput1, const FileId* merged)
{
    const QString processing = QStringLiteral("Processing...");
    showNames(shownInput1.isEmpty() ? QLatin1String(kPreviousLogName) : shownInput1, shownInput2,
              QFileInfo(output).fileName());
    showCounts(processing, processing, processing);
    processEvents();

    TextLineReader in1(input1);
    ReadOnlyFile file2(input2.path);
    if (!in1.open() || !file2.open() || !file2.seek(input2.from))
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
    BufferedWriter written([&out](QByteArrayView bytes) { return out.write(bytes); });
    written.start();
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
                   [&](QByteArrayView line) { return written.addLine(line); }, counts,
                   [&](const LogMergeCounts& c) {
                       if (sinceShown.elapsed() >= kShowEveryMs || (c.duplicatesDropped && !duplicatesShown))
                           showNumbers(c);
                   }) &&
        written.flush() && historyWritten && !in1.failed() && !in2.failed();
    input2.readTo = file2.pos();
    showNumbers(counts);
    if (!ok) {
        out.cancel();
        return Step::Failed;
    }
    if (!merged)
        return out.commit() ? Step::Done : Step::Failed;
    // The merge ran without the lock: what stations appended to the collected log meanwhile follows its lines.
    const Replaced replaced = replaceLog(out, outputFile, in1.bytesRead(), *merged);
    if (replaced == Replaced::Done)
        return Step::Done;
    out.cancel();
    return replaced == Replaced::Busy ? Step::Busy : Step::Failed;
}

bool writeDoneMarker()
{
    return writeTextLinesAtomically(inCurrentDir(kDoneMarkerName), {QStringLiteral("Done "), QString()});
}
