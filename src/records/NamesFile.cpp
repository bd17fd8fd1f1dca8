#include "records/NamesFile.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Messages.h"
#include "records/NameListModel.h"
#include "records/Program.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kAttempts = 11;
constexpr int kRetryWaitMs = 100;

const QString& openErrorTail()
{
    static const QString tail = QStringLiteral(
        ".  Either include the file, check the set directories window, or manually enter names in the Setup User "
        "information window.");
    return tail;
}

const QString& readErrorText()
{
    static const QString text = QStringLiteral(
        "Error reading 2 Names.txt . Make sure there are no extra carrage returns at the end of the file, and that "
        "there are less than the maximim number of names.");
    return text;
}

FileStamp countedStat(const QString& path)
{
    ++namesFileActivity().statCalls;
    return statFile(path);
}

QString stampText(const FileStamp& stamp)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(stamp.mtimeNs / 1000000);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) +
           QStringLiteral("%1").arg(stamp.mtimeNs % 1000000000, 9, 10, QChar(u'0')) + u' ' +
           QString::number(stamp.size);
}

QString resolvedNamesPath()
{
    Program& p = program();
    const QString path = resolveFileNoCase(p.settings.NamesPath);
    p.NamesResolvedFor = p.settings.NamesPath;
    p.NamesResolvedPath = path;
    return path;
}

QString programFolder()
{
    const QString dir = program().settings.ProgramDir;
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// A write in place that a kill or a power cut ended half way would be read as a smaller table.
void putBackCutFile(const QString& path)
{
    switch (restoreInterruptedWrite(path, programFolder())) {
    case InterruptedWrite::Restored:
        messages().showTimedMessage(QStringLiteral("Names.txt was left cut short by a write that did not finish.  "
                                                   "The records it held before that write have been put back."),
                                    5);
        break;
    case InterruptedWrite::RestoreFailed:
        messages().showTimedMessage(QStringLiteral("Names.txt may have been left cut short by a write that did not "
                                                   "finish, and could not be put back from its copy in ") +
                                        programFolder(),
                                    5);
        break;
    case InterruptedWrite::None:
    case InterruptedWrite::Completed:
    case InterruptedWrite::Superseded:
        break;
    }
}

// An empty table must not leave the names of an earlier read in the list.
void emptyListWhenNoRecords()
{
    if (program().table.NameCount == 0)
        NameListModel::instance().refill();
}

bool readNames(bool fromReload)
{
    RecordsBusy busy;
    Program& p = program();
    EnsureNameCapacity();
    ++namesFileActivity().reads;
    const QString path = resolvedNamesPath();
    putBackCutFile(path);
    ReadOnlyFile file(path);
    const bool opened = retryWithEvents(
        kAttempts, [&file] { return file.open(); }, kRetryWaitMs);
    if (!opened) {
        if (p.table.NameCount <= 0 && p.NamesOpenErrorShown == 0) {
            p.NamesOpenErrorShown = -1;
            messages().showTimedMessage(QStringLiteral("Error opening ") + p.settings.NamesPath + openErrorTail(), 5);
        }
        emptyListWhenNoRecords();
        return false;
    }
    // The stamp of what was opened: a newer version that replaces it meanwhile is read at the next check.
    const FileStamp stamp = statOpenFile(file.fd());
    // Parsed into the spare slots, so a failed read leaves the table as it was. A table without records has
    // nothing to keep: the read goes straight into its slots, and the spare is not filled before it is needed.
    const bool intoTable = p.table.NameCount <= 0;
    const NamesParse parsed =
        intoTable
            ? parseNamesInto(p.table.records, &file, Clock::today(), qsizetype(p.table.NameCapacity) + 1, nullptr, 0)
            : parseNamesInto(p.table.spare, &file, Clock::today(), qsizetype(p.table.NameCapacity) + 1,
                             &p.table.records, p.table.NameCount);
    file.close();
    if (parsed.error != NamesReadError::None) {
        // Shown once per version of the file when the one-second check finds it; every time it is asked for.
        if (!fromReload || !(stamp == p.NamesReadErrorStamp))
            messages().showTimedMessage(readErrorText(), 4);
        p.NamesReadErrorStamp = stamp;
        emptyListWhenNoRecords();
        return false;
    }
    // The table read before becomes the spare; its texts are given up one by one as the next read overwrites them.
    if (!intoTable)
        std::swap(p.table.records, p.table.spare);
    p.table.NameCount = static_cast<qint32>(parsed.count);
    p.table.CurrentPerson = p.table.NameCount - 1;
    FillNameList();
    p.NamesFileStamp = stamp;
    p.NamesFileTime = stampText(stamp);
    p.NamesReadErrorStamp = {};
    return true;
}

// Opens the file for a whole rewrite in up to 11 attempts, streams the records through one reused buffer and
// replaces the old file only when everything was written; `stamp` gets the new file's stamp before the rename.
bool writeNamesTo(const QString& path, const EmployeeTable& table, qint32 count, FileStamp& stamp)
{
    AtomicFile file(path);
    // Shared folders where no new file may be created get the write in place; its old bytes are kept meanwhile.
    file.setKeepFolder(programFolder());
    if (!retryWithEvents(
            kAttempts, [&file] { return file.open(); }, kRetryWaitMs))
        return false;
    BufferedWriter out([&file](QByteArrayView bytes) { return file.write(bytes); });
    out.start();
    QByteArray& buffer = out.buffer();
    appendNamesHeader(buffer);
    NameRecordWriter writer;
    for (qint32 i = 0; i < count && out.ok(); ++i) {
        writer.append(buffer, table[i]);
        buffer += "\r\n";
        out.flushIfFull();
    }
    if (!out.flush()) {
        file.cancel();
        return false;
    }
    return file.commit(&stamp);
}

} // namespace

NamesFileActivity& namesFileActivity()
{
    static NamesFileActivity activity;
    return activity;
}

RecordsBusy::RecordsBusy()
{
    ++program().RecordsBusyDepth;
}

RecordsBusy::~RecordsBusy()
{
    if (program().RecordsBusyDepth > 0)
        --program().RecordsBusyDepth;
}

bool recordsBusy()
{
    return program().RecordsBusyDepth > 0;
}

void EnsureNameCapacity()
{
    EmployeeTable& table = program().table;
    if (table.NameCapacity >= kNameCapacity)
        return;
    table.NameCapacity = kNameCapacity;
    // Room only: the slots are made as a read or an edit fills them, and memory never touched costs nothing.
    table.records.reserve(static_cast<size_t>(kNameCapacity) + 1);
    table.spare.reserve(static_cast<size_t>(kNameCapacity) + 1);
}

QString FormatNameRecord(qint32 index)
{
    const EmployeeTable& table = program().table;
    if (index < 0 || (index > table.NameCapacity && static_cast<size_t>(index) >= table.records.size()))
        return {};
    return FormatNameRecord(table[index]);
}
bool ReadNamesFile()
{
    return readNames(false);
}

bool WriteNamesFile()
{
    RecordsBusy busy;
    Program& p = program();
    const qint32 count = std::clamp<qint32>(p.table.NameCount, 0, static_cast<qint32>(p.table.records.size()));
    ++namesFileActivity().writes;
    FileStamp stamp;
    if (!writeNamesTo(resolvedNamesPath(), p.table, count, stamp)) {
        messages().showTimedMessage(QStringLiteral("Error writing Names.txt"), 2);
        return false;
    }
    // The table is what the file now holds. The stamp was taken before the rename, so a version written by
    // another station right after it can never be mistaken for this one.
    if (stamp.exists) {
        p.NamesFileStamp = stamp;
        p.NamesFileTime = stampText(stamp);
    }
    FillNameList();
    return true;
}

void ReloadNamesFileIfChanged()
{
    if (recordsBusy())
        return;
    Program& p = program();
    // One status call in the usual case: the resolved name is looked up again only when it has gone.
    FileStamp stamp;
    if (p.NamesResolvedFor == p.settings.NamesPath && !p.NamesResolvedPath.isEmpty())
        stamp = countedStat(p.NamesResolvedPath);
    if (!stamp.exists) {
        const QString previous = p.NamesResolvedFor == p.settings.NamesPath ? p.NamesResolvedPath : QString();
        const QString path = resolvedNamesPath();
        if (path == previous && !previous.isEmpty())
            return;
        stamp = countedStat(path);
        if (!stamp.exists)
            return;
    }
    if (stamp == p.NamesFileStamp || stamp == p.NamesReadErrorStamp)
        return;
    readNames(true);
}

void RecoverFilesAtStartUp()
{
    const Settings& s = program().settings;
    const QString programDir = programFolder();
    QStringList programFiles = {QStringLiteral("KESTROVA.INI"),   QStringLiteral("NAMES.TXT"),
                                QStringLiteral("GENREPORTS.TXT"), QStringLiteral("LOG.TXT"),
                                QStringLiteral("Namebak1.txt"),   QStringLiteral("Namebak2.txt"),
                                QLatin1String(kLogSpoolFileName), QLatin1String(kLogSpoolMarkFileName)};
    // The log sort's backups, made under temporary names beside them.
    programFiles << QStringLiteral("log1.txt") << QStringLiteral("logbak1.txt") << QStringLiteral("logbak2.txt");
    const auto alsoIn = [&programFiles, &programDir](const QString& path) {
        if (path.isEmpty())
            return;
        const QFileInfo info(path);
        programFiles << info.fileName() << info.fileName() + QStringLiteral(".kept");
        if (QDir(info.absolutePath()) != QDir(programDir))
            removeLeftoverTemporaries(info.absolutePath(), {info.fileName()});
    };
    alsoIn(s.SettingsPath);
    alsoIn(s.NamesPath);
    alsoIn(s.LogPath);
    alsoIn(s.ScheduleFilePath);
    removeLeftoverTemporaries(programDir, programFiles);
    appendLogSpool();
}

void FillNameList()
{
    NameListModel& list = NameListModel::instance();
    list.refill();
    EmployeeTable& table = program().table;
    table.CurrentPerson = 0;
    if (table.NameCount > 0)
        emit list.selectFirstEntryRequested();
}
