/*
 * Runs the names combine and the sending of the names file to the stations. CombineStationNames
 * reads the server's Names.txt into a CombinedTable, removes duplicate names and then duplicate
 * IDs, rotates two backups, merges the Names.txt of each reachable listed station whose stamp
 * differs from the server file's, removes duplicates again and writes the table back sorted.
 * Progress goes to the optional hooks of CombineProgress, and every failure is shown as a timed
 * message. SendNamesToStations copies the server file into each listed station folder other than
 * this one.
 */
#include "admin/NamesExchange.h"

#include "admin/StationList.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NamesFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Each name is passed through resolveFileNoCase before use, so a file whose name differs only in
// case is still found.
constexpr QLatin1StringView kServerFile("Names.txt");
constexpr QLatin1StringView kBackup1("Namebak1.txt");
constexpr QLatin1StringView kBackup2("Namebak2.txt");

QString listMissingText()
{
    return QStringLiteral("Could not find the file list file ") + QString::fromLatin1(kStationListFile);
}

// Every progress hook is optional; an empty one is skipped.
void say(const std::function<void(const QString&)>& hook, const QString& text)
{
    if (hook)
        hook(text);
}

/** Hands the count of lines read to its hook a few times a second, and the last count at the end. */
class LinesReadShown {
public:
    // The hook is held by reference, so it must outlive this object, as combine.progress does in
    // MergeStationNamesFile.
    explicit LinesReadShown(const std::function<void(const QString&)>& hook) : m_hook(hook) { m_shown.start(); }
    void add()
    {
        ++m_lines;
        // Reports come at most once per kEveryMs: reading 50 000 lines in 300 ms gives about three
        // counts, plus the final one from finish.
        if (m_hook && m_shown.elapsed() >= kEveryMs) {
            m_hook(QString::number(m_lines));
            m_shown.restart();
        }
    }
    void finish() const
    {
        // The final count is sent even when the last throttled report was earlier; a file with no
        // lines reports nothing.
        if (m_hook && m_lines > 0)
            m_hook(QString::number(m_lines));
    }

private:
    static constexpr qint64 kEveryMs = 100;
    const std::function<void(const QString&)>& m_hook;
    QElapsedTimer m_shown;
    qsizetype m_lines = 0;
};

/**
 * Held while a combine runs: its messages let other events in, so a second combine must wait for it. The one
 * combine a process may run at a time is the only state the exchange keeps between its calls.
 */
class CombineRunning {
public:
    // The flag is set for this object's lifetime, so every return from CombineStationNames clears
    // it.
    CombineRunning() { underWay() = true; }
    ~CombineRunning() { underWay() = false; }
    CombineRunning(const CombineRunning&) = delete;
    CombineRunning& operator=(const CombineRunning&) = delete;

    /** Whether a combine holds it now. */
    static bool held() { return underWay(); }

private:
    static bool& underWay()
    {
        // One flag shared by every instance, which is what lets held() see a combine started
        // elsewhere.
        static bool running = false;
        return running;
    }
};

/**
 * Replaces the file at `path` whole with the two standard header lines and every record's line in sorted order,
 * CR LF after each, in Windows-1252; false on a failure.
 */
bool writeSortedFile(const CombinedTable& table, const QString& path)
{
    AtomicFile file(path);
    if (!file.open())
        return false;
    // BufferedWriter gathers lines in its buffer and passes them to file.write in blocks.
    BufferedWriter out([&file](QByteArrayView bytes) { return file.write(bytes); });
    out.start();
    QByteArray& buffer = out.buffer();
    appendNamesHeader(buffer);
    for (const qsizetype i : table.sortedOrder()) {
        FormatCombinedRecord(buffer, table.records()[size_t(i)]);
        buffer += "\r\n";
        // Writing out whenever the buffer fills keeps memory bounded for a large table; a failed
        // write returns before commit.
        if (!out.flushIfFull())
            return false;
    }
    // The file is committed only after the last bytes were flushed.
    return out.flush() && file.commit();
}

} // namespace

bool ReadServerNamesFile(NamesCombine& combine)
{
    // Cleared first, so a failed read leaves an empty table and no stamp.
    combine.table.clear();
    combine.ServerFileTime = {};
    ReadOnlyFile file(resolveFileNoCase(kServerFile));
    if (!file.open()) {
        messages().showTimedMessage(QStringLiteral("Error opening server file ") + kServerFile, 3);
        return false;
    }
    say(combine.progress.inputFile, kServerFile);
    // The stamp of the version opened, whatever replaces the file while it is read.
    const FileStamp stamp = statOpenFile(file.fd());
    // A file without a single line has not even its header: that read fails, as the records file's read does.
    bool anyLine = false;
    bool full = false;
    QByteArray scratch;
    const bool read = forEachTextLine(&file, {}, [&](QByteArrayView line) {
        anyLine = true;
        // The table size is the position the record will take, used as its default ID: the fourth
        // record kept gets " 3".
        auto record = parseServerNamesLine(line, combine.table.size(), scratch);
        if (record && !combine.table.append(std::move(*record)))
            full = true;
        // Returning false stops the line walk at the first record that finds no room.
        return !full;
    });
    // A walk stopped by a full table is not judged by its read result; an empty file fails like an
    // unreadable one.
    if (!full && (!read || !anyLine)) {
        combine.table.clear();
        messages().showTimedMessage(QStringLiteral("Error reading server file ") + kServerFile, 3);
        return false;
    }
    file.close();
    // The records that fit stay in the table, but the false return stops the combine before any
    // backup or write.
    if (full) {
        messages().showTimedMessage(QStringLiteral("Error 2 reading server file ") + kServerFile +
                                        QStringLiteral(" . Make sure there are no extra carrage returns at the end "
                                                       "of the file, and that there are less than the maximim "
                                                       "number of names."),
                                    3);
        return false;
    }
    say(combine.progress.linesRead, QString::number(combine.table.size()));
    // The stamp is set only on success; station files with the same stamp count as unchanged
    // copies of this file.
    combine.ServerFileTime = stamp;
    return true;
}

void RemoveDuplicateNames(NamesCombine& combine)
{
    if (combine.table.size() < 2)
        return;
    say(combine.progress.status, QStringLiteral("Removing duplicate names."));
    // Names are compared with case kept; each removed record is shown on its own.
    combine.table.removeDuplicateNames([](const CombinedRecord&, const CombinedRecord& removed) {
        messages().showTimedMessage(QStringLiteral("Removing duplicate name ") + removed.LastName +
                                        QStringLiteral(", ") + removed.FirstName,
                                    2);
    });
    say(combine.progress.status, QString());
}

void RemoveDuplicateIDs(NamesCombine& combine)
{
    if (combine.table.size() < 2)
        return;
    say(combine.progress.status, QStringLiteral("Removing duplicate IDs."));
    combine.table.removeDuplicateIDs([](const CombinedRecord& kept, const CombinedRecord& removed) {
        const QString sep = QStringLiteral(", ");
        messages().showTimedMessage(QStringLiteral("Removing the duplicate ID employee: ") + removed.LastName + sep +
                                        removed.FirstName + sep + removed.EmployeeID +
                                        QStringLiteral("\r\n and leaving \r\n") + kept.LastName + sep + kept.FirstName +
                                        sep + kept.EmployeeID,
                                    2);
    });
    say(combine.progress.status, QString());
}

void MergeStationNamesFile(NamesCombine& combine, const QString& path)
{
    // A station file that cannot be opened or read is reported and skipped; the combine goes on
    // with the next.
    ReadOnlyFile file(path);
    if (!file.open()) {
        messages().showTimedMessage(QStringLiteral("Error opening test station file ") + path, 3);
        return;
    }
    say(combine.progress.inputFile, path);
    say(combine.progress.linesRead, QString());
    // The whole file is read before any of it is merged, so that a file that cannot be read is left out whole; its
    // buffer is used again from file to file.
    combine.readBuffer.resize(0);
    if (!readFrom(file.fd(), 0, combine.readBuffer)) {
        messages().showTimedMessage(QStringLiteral("Error reading test station file ") + path, 3);
        return;
    }
    file.close();
    const QByteArrayView bytes = combine.readBuffer;
    LinesReadShown shown(combine.progress.linesRead);
    bool full = false;
    // fields.rest points into readBuffer, which must stay unchanged until the walk ends.
    StationNamesLine fields;
    QByteArray scratch;
    forEachTextLine(nullptr, bytes, [&](QByteArrayView line) {
        shown.add();
        if (parseStationNamesLine(line, fields)) {
            // Deferring keptRest means the rest is decoded only when merge appends or updates a
            // record.
            const auto rest = [&fields, &scratch] { return fields.keptRest(scratch); };
            // Only TableFull stops the walk; any other outcome, and a line that does not parse,
            // goes on to the next line.
            full = combine.table.merge(fields.LastName, fields.FirstName, fields.EmployeeID, fields.updated, rest) ==
                   MergeOutcome::TableFull;
        }
        return !full;
    });
    shown.finish();
    // Records merged before the table filled stay in it and are written with the rest.
    if (full)
        messages().showTimedMessage(QStringLiteral("Error reading test station file ") + path, 3);
}

bool WriteSortedCombinedNamesFile(NamesCombine& combine)
{
    say(combine.progress.outputFile, kServerFile);
    if (!writeSortedFile(combine.table, resolveFileNoCase(kServerFile))) {
        messages().showTimedMessage(QStringLiteral("Error writing Names.txt"), 3);
        return false;
    }
    // The count handed over is that of the records written, after duplicates went.
    if (combine.progress.recordsWritten)
        combine.progress.recordsWritten(combine.table.size());
    return true;
}

bool MakeNamesBackups()
{
    const QString backup1 = resolveFileNoCase(kBackup1);
    const QString names = resolveFileNoCase(kServerFile);
    const auto copyOrSay = [](const QString& from, const QString& fromName, const QString& toName) {
        if (copyFileAtomically(from, resolveFileNoCase(toName)))
            return true;
        messages().showTimedMessage(QStringLiteral("Could not copy ") + fromName + QStringLiteral(" to ") + toName, 3);
        return false;
    };
    // Namebak1 is copied to Namebak2 before Names.txt overwrites Namebak1, so the older generation
    // survives; a missing source is skipped, and a failed copy stops the combine.
    if (QFileInfo(backup1).isFile() && !copyOrSay(backup1, kBackup1, kBackup2))
        return false;
    if (QFileInfo(names).isFile() && !copyOrSay(names, kServerFile, kBackup1))
        return false;
    return true;
}

bool namesCombineRunning()
{
    return CombineRunning::held();
}

bool CombineStationNames(const CombineProgress& progress)
{
    // A second call while a combine runs returns false at once without touching any file.
    if (CombineRunning::held())
        return false;
    const CombineRunning running;
    // The combine is one records operation: the station's one-second reload waits for it.
    const RecordsBusy busy;
    // All combine state lives in this local and goes when the call ends.
    NamesCombine combine;
    combine.progress = progress;
    const auto status = [&progress](const QString& text) { say(progress.status, text); };

    status(QStringLiteral("Reading Server Names.txt file."));
    // Without a readable server file nothing else runs: no backups, no merge and no write.
    if (!ReadServerNamesFile(combine))
        return false;
    status(QStringLiteral("Removing duplicate Names."));
    // Names go first, so the ID pass only sees records whose names already differ.
    RemoveDuplicateNames(combine);
    status(QStringLiteral("Removing duplicate IDs."));
    RemoveDuplicateIDs(combine);

    // A failed backup stops the combine before any station is merged or Names.txt written.
    if (!MakeNamesBackups())
        return false;

    QStringList stations;
    // A missing station list is reported, but the server records are still cleaned and written
    // back sorted.
    if (!readStationList(stations)) {
        messages().showTimedMessage(listMissingText(), 3);
    } else {
        for (const QString& directory : stations) {
            status(QStringLiteral("Checking ") + directory);
            // An unreachable station is reported and skipped.
            if (!stationReachable(directory)) {
                messages().showTimedMessage(
                    directory + QStringLiteral(" can not be accessed for names.  Please check the network connections"),
                    3);
                continue;
            }
            // When no stamp was recorded for the server file, no station file is merged.
            const QString path = stationFilePath(directory, kServerFile);
            // A station file that is still the version sent from here has nothing new.
            if (combine.ServerFileTime.exists && statFile(path) != combine.ServerFileTime)
                MergeStationNamesFile(combine, path);
        }
    }

    // A merge matches only the first record of a key and can rename or re-ID a record onto a key
    // another already holds, so both passes run again before the write.
    status(QStringLiteral("Removing duplicate names."));
    RemoveDuplicateNames(combine);
    status(QStringLiteral("Removing duplicate IDs."));
    RemoveDuplicateIDs(combine);
    status(QStringLiteral("Writing sorted names file."));
    return WriteSortedCombinedNamesFile(combine);
}

void SendNamesToStations()
{
    QStringList stations;
    if (!readStationList(stations)) {
        messages().showTimedMessage(listMissingText(), 3);
        return;
    }
    const QString source = resolveFileNoCase(kServerFile);
    // Canonical paths resolve links and relative forms, so this folder and the source are
    // recognised however the list names them; a path that does not exist gives an empty canonical
    // path.
    const QString ownFolder = QDir::current().canonicalPath();
    const QString sourceFile = QFileInfo(source).canonicalFilePath();
    for (const QString& directory : stations) {
        // Copying the file over itself would only risk it.
        if (QFileInfo(directory).canonicalFilePath() == ownFolder)
            continue;
        if (!stationReachable(directory)) {
            messages().showTimedMessage(directory + QStringLiteral(" can not be accessed to send names, or their are "
                                                                   "no other files in the directory.  Please check "
                                                                   "the network connections"),
                                        3);
            continue;
        }
        const QString target = stationFilePath(directory, kServerFile);
        // sourceFile is empty when Names.txt is missing; the test is skipped then, since a missing
        // target would otherwise match it.
        if (!sourceFile.isEmpty() && QFileInfo(target).canonicalFilePath() == sourceFile)
            continue;
        // A failed copy is reported and the loop goes on to the next station.
        if (!copyFileAtomically(source, target)) {
            messages().showTimedMessage(QStringLiteral("Could not copy ") + kServerFile + QStringLiteral(" to ") +
                                            target +
                                            QStringLiteral(".  Make sure the test station names.txt file is not "
                                                           "open or write protected."),
                                        3);
        }
    }
}
