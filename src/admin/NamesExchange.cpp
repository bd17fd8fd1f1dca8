#include "admin/NamesExchange.h"

#include "admin/StationList.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NamesSort.h"
#include "records/NumberText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

const QString kServerFile = QStringLiteral("Names.txt");
const QString kBackup1 = QStringLiteral("Namebak1.txt");
const QString kBackup2 = QStringLiteral("Namebak2.txt");
constexpr qsizetype kNamePartWidth = 21;
constexpr int kFlagComma = 14; // the update flag is the field after the 14th comma of the rest

bool g_combineRunning = false;

QString listMissingText()
{
    return QStringLiteral("Could not find the file list file ") + QString::fromLatin1(kStationListFile);
}

void say(const std::function<void(const QString&)>& hook, const QString& text)
{
    if (hook)
        hook(text);
}

/** Index of the first comma of `bytes` at or after `from`, -1 when there is none. */
qsizetype commaAt(QByteArrayView bytes, qsizetype from)
{
    if (from >= bytes.size())
        return -1;
    const void* at = std::memchr(bytes.data() + from, ',', size_t(bytes.size() - from));
    return at ? static_cast<const char*>(at) - bytes.data() : -1;
}

/** The fields of a station file's line (see parseStationNamesLine), taken from the line's bytes. */
struct StationFields {
    QString last;
    QString first;
    QString id;
    bool updated = false;
    QByteArrayView rest;
    qsizetype flagComma = -1; // >= 0: the flag behind this comma of the rest is written back as 0
    qsizetype resumeAt = -1;  // where the rest goes on behind the flag
};

/**
 * A station line's fields without decoding the whole line: Windows-1252 gives every character one byte and its
 * commas, blanks and digits are the ASCII ones, so the fields lie where the bytes say.
 */
bool stationFields(QByteArrayView line, StationFields& out)
{
    const qsizetype lastEnd = commaAt(line, 0);
    if (lastEnd < 1)
        return false;
    const qsizetype firstEnd = commaAt(line, lastEnd + 1);
    const qsizetype idEnd = firstEnd < 0 ? -1 : commaAt(line, firstEnd + 1);
    if (idEnd < 0)
        return false;
    // The first character that is not a space lies before the first comma, so this much tells a comment.
    const QString head = cp1252::decode(QByteArray::fromRawData(line.data(), idEnd));
    if (isNamesCommentLine(head))
        return false;
    const QStringView text(head);
    const QStringView last = trimBlanks(text.left(lastEnd));
    const QStringView first = trimBlanks(text.mid(lastEnd + 1, firstEnd - lastEnd - 1));
    const QStringView id = trimBlanks(text.mid(firstEnd + 1, idEnd - firstEnd - 1));
    if (last.isEmpty() || first.isEmpty() || id.isEmpty())
        return false;
    out.last = last.toString();
    out.first = first.toString();
    out.id = id.toString();
    out.rest = line.sliced(idEnd + 1);
    out.updated = false;
    out.flagComma = -1;
    out.resumeAt = -1;
    qsizetype flagComma = -1;
    for (int k = 0; k < kFlagComma; ++k) {
        flagComma = commaAt(out.rest, flagComma + 1);
        if (flagComma < 0)
            return true;
    }
    const qsizetype nextComma = commaAt(out.rest, flagComma + 1);
    const QByteArrayView flagBytes =
        nextComma < 0 ? out.rest.sliced(flagComma + 1) : out.rest.sliced(flagComma + 1, nextComma - flagComma - 1);
    const QString flagText = cp1252::decode(QByteArray::fromRawData(flagBytes.data(), flagBytes.size()));
    const QStringView flag = trimBlanks(flagText);
    if (numtext::isNumber(flag)) {
        out.updated = numtext::leadingNumber(flag) != 0.0;
        out.flagComma = flagComma;
        out.resumeAt = nextComma;
    }
    return true;
}

/**
 * The rest of a line as kept: without its leading blanks and, with `flagComma` >= 0, its update flag written as
 * " 0" behind that comma and the bytes from `resumeAt` on (nothing when `resumeAt` < 0) behind it. The blanks all
 * lie before the flag's comma, so dropping them first gives what dropping them last would. `scratch` is memory
 * used again from line to line.
 */
QString keptRestOfBytes(QByteArrayView rest, QByteArray& scratch, qsizetype flagComma = -1, qsizetype resumeAt = -1)
{
    qsizetype blanks = 0;
    while (blanks < rest.size() && rest[blanks] == ' ')
        ++blanks;
    scratch.clear();
    if (flagComma < 0) {
        scratch.append(rest.sliced(blanks));
    } else {
        scratch.append(rest.sliced(blanks, flagComma + 1 - blanks));
        scratch.append(" 0");
        if (resumeAt >= 0)
            scratch.append(rest.sliced(resumeAt));
    }
    return cp1252::decode(scratch);
}

QString decodeBytes(QByteArrayView bytes)
{
    return cp1252::decode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

QByteArrayView trimBlankBytes(QByteArrayView bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && bytes[from] == ' ')
        ++from;
    while (to > from && bytes[to - 1] == ' ')
        --to;
    return bytes.sliced(from, to - from);
}

/** A server file's line as a record (see parseServerNamesLine), decoding only the fields it keeps. */
std::optional<CombinedRecord> serverRecordOf(QByteArrayView line, qsizetype index, QByteArray& scratch)
{
    const qsizetype lastEnd = commaAt(line, 0);
    if (lastEnd < 1)
        return std::nullopt;
    // The first character that is not a space lies before the first comma, so this much tells a comment.
    const QString lastText = decodeBytes(line.first(lastEnd));
    if (isNamesCommentLine(lastText))
        return std::nullopt;
    const QStringView last = trimBlanks(lastText);
    if (last.isEmpty())
        return std::nullopt;
    CombinedRecord record;
    record.LastName = last.toString();
    record.FirstName = QStringLiteral("zzz");
    record.EmployeeID = QLatin1Char(' ') + QString::number(index);

    qsizetype pos = lastEnd + 1;
    QString* fields[] = {&record.FirstName, &record.EmployeeID};
    for (QString* field : fields) {
        const qsizetype end = commaAt(line, pos);
        const QByteArrayView value = trimBlankBytes(end < 0 ? line.sliced(pos) : line.sliced(pos, end - pos));
        if (end < 0) {
            if (!value.isEmpty())
                *field = decodeBytes(value);
            return record;
        }
        if (value.isEmpty())
            return record;
        *field = decodeBytes(value);
        pos = end + 1;
    }

    const QByteArrayView rest = line.sliced(pos);
    qsizetype flagComma = -1;
    for (int k = 0; k < kFlagComma && (k == 0 || flagComma >= 0); ++k)
        flagComma = commaAt(rest, flagComma + 1);
    if (flagComma >= 0 && flagComma + 2 < rest.size() && rest[flagComma + 2] >= '0' && rest[flagComma + 2] <= '9')
        record.RestOfLine = keptRestOfBytes(rest, scratch, flagComma, flagComma + 3);
    else
        record.RestOfLine = keptRestOfBytes(rest, scratch);
    return record;
}

/** Hands the count of lines read to its hook a few times a second, and the last count at the end. */
class LinesReadShown {
public:
    explicit LinesReadShown(const std::function<void(const QString&)>& hook) : m_hook(hook) { m_shown.start(); }
    void add()
    {
        ++m_lines;
        if (m_hook && m_shown.elapsed() >= kEveryMs) {
            m_hook(QString::number(m_lines));
            m_shown.restart();
        }
    }
    void finish() const
    {
        if (m_hook && m_lines > 0)
            m_hook(QString::number(m_lines));
    }

private:
    static constexpr qint64 kEveryMs = 100;
    const std::function<void(const QString&)>& m_hook;
    QElapsedTimer m_shown;
    qsizetype m_lines = 0;
};

struct CombineRunning {
    CombineRunning() { g_combineRunning = true; }
    ~CombineRunning() { g_combineRunning = false; }
};

} // namespace

bool isNamesCommentLine(QStringView line)
{
    for (const QChar c : line) {
        if (c.isSpace())
            continue;
        return c == u'/' || c == u'#' || c == u';' || c == u'\'';
    }
    return false;
}

// The files are read as bytes; a line given as text is read as the same bytes, so that one statement of each
// line's rules serves both.
std::optional<CombinedRecord> parseServerNamesLine(const QString& line, qsizetype index)
{
    QByteArray scratch;
    return serverRecordOf(cp1252::encode(line), index, scratch);
}

std::optional<StationRecord> parseStationNamesLine(const QString& line)
{
    const QByteArray bytes = cp1252::encode(line);
    StationFields fields;
    if (!stationFields(bytes, fields))
        return std::nullopt;
    QByteArray scratch;
    StationRecord station;
    station.record.LastName = fields.last;
    station.record.FirstName = fields.first;
    station.record.EmployeeID = fields.id;
    station.record.RestOfLine = keptRestOfBytes(fields.rest, scratch, fields.flagComma, fields.resumeAt);
    station.updated = fields.updated;
    return station;
}

void appendCombinedRecord(QByteArray& out, const CombinedRecord& record)
{
    // One character is one byte, so the name part's width counts bytes.
    const qsizetype lineStart = out.size();
    cp1252::encodeAppend(record.LastName, out);
    out += ", ";
    cp1252::encodeAppend(record.FirstName, out);
    out += ", ";
    if (out.size() - lineStart < kNamePartWidth)
        out.append(kNamePartWidth - (out.size() - lineStart), ' ');
    cp1252::encodeAppend(record.EmployeeID, out);
    out += ", ";
    cp1252::encodeAppend(record.RestOfLine, out);
}

QString FormatCombinedRecord(const CombinedRecord& record)
{
    QByteArray line;
    appendCombinedRecord(line, record);
    return cp1252::decode(line);
}

void CombinedTable::clear()
{
    m_records.clear();
    m_byName.clear();
    m_byId.clear();
    m_indexed = false;
}

bool CombinedTable::append(CombinedRecord record)
{
    if (size() >= m_capacity)
        return false;
    m_records.push_back(std::move(record));
    if (m_indexed)
        indexAdd(size() - 1);
    return true;
}

void CombinedTable::Indices::add(qsizetype i)
{
    if (many.empty()) {
        if (one < 0) {
            one = i;
            return;
        }
        many = one < i ? std::vector<qsizetype>{one, i} : std::vector<qsizetype>{i, one};
        one = -1;
        return;
    }
    many.insert(std::lower_bound(many.begin(), many.end(), i), i);
}

bool CombinedTable::Indices::remove(qsizetype i)
{
    if (many.empty()) {
        if (one == i)
            one = -1;
        return one >= 0;
    }
    const auto pos = std::lower_bound(many.begin(), many.end(), i);
    if (pos != many.end() && *pos == i)
        many.erase(pos);
    if (many.size() == 1) {
        one = many.front();
        many.clear();
    }
    return !many.empty() || one >= 0;
}

namespace {
template <typename Map, typename Key> void eraseFrom(Map& map, const Key& key, qsizetype i)
{
    const auto it = map.find(key);
    if (it != map.end() && !it.value().remove(i))
        map.erase(it);
}

template <typename Map, typename Key> qsizetype firstOf(const Map& map, const Key& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? -1 : it.value().front();
}
} // namespace

void CombinedTable::buildIndex()
{
    m_byName.clear();
    m_byId.clear();
    m_byName.reserve(size());
    m_byId.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        indexAdd(i);
    m_indexed = true;
}

void CombinedTable::indexAdd(qsizetype i)
{
    const CombinedRecord& r = m_records[size_t(i)];
    m_byName[NameKey(r.LastName, r.FirstName)].add(i);
    m_byId[IdKey(r.EmployeeID)].add(i);
}

template <typename MakeRest>
MergeOutcome CombinedTable::mergeFields(const QString& last, const QString& first, const QString& id, bool updated,
                                        MakeRest&& makeRest)
{
    if (!m_indexed)
        buildIndex();
    const qsizetype byName = firstOf(m_byName, NameKey(last, first));
    // A record found by its names and not changed stays as it is, whichever match came first.
    if (byName >= 0 && !updated)
        return MergeOutcome::Unchanged;
    const qsizetype byId = firstOf(m_byId, IdKey(id));
    if (byName < 0 && byId < 0)
        return append(CombinedRecord{last, first, id, makeRest()}) ? MergeOutcome::Appended : MergeOutcome::TableFull;
    const bool namesMatch = byName >= 0 && (byId < 0 || byName <= byId);
    if (!updated)
        return MergeOutcome::Unchanged;
    const qsizetype at = namesMatch ? byName : byId;
    CombinedRecord& to = m_records[size_t(at)];
    // Only the key that changes moves in its index; the record keeps its place in the other.
    if (namesMatch) {
        if (to.EmployeeID != id) {
            eraseFrom(m_byId, IdKey(to.EmployeeID), at);
            to.EmployeeID = id;
            m_byId[IdKey(to.EmployeeID)].add(at);
        }
    } else if (to.LastName != last || to.FirstName != first) {
        eraseFrom(m_byName, NameKey(to.LastName, to.FirstName), at);
        to.LastName = last;
        to.FirstName = first;
        m_byName[NameKey(to.LastName, to.FirstName)].add(at);
    }
    to.RestOfLine = makeRest();
    return namesMatch ? MergeOutcome::Replaced : MergeOutcome::Renamed;
}

MergeOutcome CombinedTable::merge(const StationRecord& station)
{
    const CombinedRecord& from = station.record;
    return mergeFields(from.LastName, from.FirstName, from.EmployeeID, station.updated,
                       [&from] { return from.RestOfLine; });
}

template <typename Map> qsizetype CombinedTable::removeDuplicates(const Map& index, const DuplicateHook& onRemoved)
{
    const qsizetype n = size();
    // The index holds every key's records in table order: all but the first of each go.
    std::vector<const std::vector<qsizetype>*> groups;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (!it.value().many.empty())
            groups.push_back(&it.value().many);
    }
    if (groups.empty())
        return 0;
    std::sort(groups.begin(), groups.end(),
              [](const std::vector<qsizetype>* a, const std::vector<qsizetype>* b) { return a->front() < b->front(); });
    std::vector<bool> gone(size_t(n), false);
    qsizetype removed = 0;
    for (const std::vector<qsizetype>* group : groups) {
        const CombinedRecord& kept = m_records[size_t(group->front())];
        for (size_t k = 1; k < group->size(); ++k) {
            const qsizetype j = (*group)[k];
            if (onRemoved)
                onRemoved(kept, m_records[size_t(j)]);
            gone[size_t(j)] = true;
            ++removed;
        }
    }
    std::vector<CombinedRecord> kept;
    kept.reserve(size_t(n - removed));
    for (qsizetype i = 0; i < n; ++i) {
        if (!gone[size_t(i)])
            kept.push_back(std::move(m_records[size_t(i)]));
    }
    m_records = std::move(kept);
    m_indexed = false;
    m_byName.clear();
    m_byId.clear();
    return removed;
}

qsizetype CombinedTable::removeDuplicateNames(const DuplicateHook& onRemoved)
{
    if (size() < 2)
        return 0;
    if (!m_indexed)
        buildIndex();
    return removeDuplicates(m_byName, onRemoved);
}

qsizetype CombinedTable::removeDuplicateIDs(const DuplicateHook& onRemoved)
{
    if (size() < 2)
        return 0;
    if (!m_indexed)
        buildIndex();
    return removeDuplicates(m_byId, onRemoved);
}

std::vector<qsizetype> CombinedTable::sortedOrder() const
{
    // Every name upper-cased once (as sortKeyText does), all in one buffer, rather than one string each.
    struct Key {
        qsizetype lastAt;
        qsizetype lastSize;
        qsizetype firstAt;
        qsizetype firstSize;
    };
    std::vector<Key> keys;
    keys.reserve(m_records.size());
    qsizetype total = 0;
    for (const CombinedRecord& r : m_records)
        total += r.LastName.size() + r.FirstName.size();
    std::vector<char16_t> folded;
    folded.reserve(size_t(total));
    const auto fold = [&folded](const QString& text) {
        for (const QChar c : text)
            folded.push_back(char16_t(QChar::toUpper(c.unicode())));
    };
    for (const CombinedRecord& r : m_records) {
        const auto lastAt = qsizetype(folded.size());
        fold(r.LastName);
        const auto firstAt = qsizetype(folded.size());
        fold(r.FirstName);
        keys.push_back({lastAt, r.LastName.size(), firstAt, r.FirstName.size()});
    }
    const char16_t* text = folded.data();
    std::vector<qsizetype> order(m_records.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keys, text](qsizetype a, qsizetype b) {
        const Key& ka = keys[size_t(a)];
        const Key& kb = keys[size_t(b)];
        const int last = QStringView(text + ka.lastAt, ka.lastSize).compare(QStringView(text + kb.lastAt, kb.lastSize));
        if (last != 0)
            return last < 0;
        return QStringView(text + ka.firstAt, ka.firstSize).compare(QStringView(text + kb.firstAt, kb.firstSize)) < 0;
    });
    return order;
}

bool CombinedTable::writeSortedFile(const QString& path) const
{
    AtomicFile file(path);
    if (!file.open())
        return false;
    BufferedWriter out([&file](QByteArrayView bytes) { return file.write(bytes); });
    out.start();
    QByteArray& buffer = out.buffer();
    appendNamesHeader(buffer);
    for (const qsizetype i : sortedOrder()) {
        appendCombinedRecord(buffer, m_records[size_t(i)]);
        buffer += "\r\n";
        if (!out.flushIfFull())
            return false;
    }
    return out.flush() && file.commit();
}

bool ReadServerNamesFile(NamesCombine& combine)
{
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
        auto record = serverRecordOf(line, combine.table.size(), scratch);
        if (record && !combine.table.append(std::move(*record)))
            full = true;
        return !full;
    });
    if (!full && (!read || !anyLine)) {
        combine.table.clear();
        messages().showTimedMessage(QStringLiteral("Error reading server file ") + kServerFile, 3);
        return false;
    }
    file.close();
    if (full) {
        messages().showTimedMessage(QStringLiteral("Error 2 reading server file ") + kServerFile +
                                        QStringLiteral(" . Make sure there are no extra carrage returns at the end "
                                                       "of the file, and that there are less than the maximim "
                                                       "number of names."),
                                    3);
        return false;
    }
    say(combine.progress.linesRead, QString::number(combine.table.size()));
    combine.ServerFileTime = stamp;
    return true;
}

void RemoveDuplicateNames(NamesCombine& combine)
{
    if (combine.table.size() < 2)
        return;
    say(combine.progress.status, QStringLiteral("Removing duplicate names."));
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
    StationFields fields;
    QByteArray scratch;
    forEachTextLine(nullptr, bytes, [&](QByteArrayView line) {
        shown.add();
        if (stationFields(line, fields)) {
            const auto rest = [&fields, &scratch] {
                return keptRestOfBytes(fields.rest, scratch, fields.flagComma, fields.resumeAt);
            };
            full = combine.table.mergeFields(fields.last, fields.first, fields.id, fields.updated, rest) ==
                   MergeOutcome::TableFull;
        }
        return !full;
    });
    shown.finish();
    if (full)
        messages().showTimedMessage(QStringLiteral("Error reading test station file ") + path, 3);
}

bool WriteSortedCombinedNamesFile(NamesCombine& combine)
{
    say(combine.progress.outputFile, kServerFile);
    if (!combine.table.writeSortedFile(resolveFileNoCase(kServerFile))) {
        messages().showTimedMessage(QStringLiteral("Error writing Names.txt"), 3);
        return false;
    }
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
    if (QFileInfo(backup1).isFile() && !copyOrSay(backup1, kBackup1, kBackup2))
        return false;
    if (QFileInfo(names).isFile() && !copyOrSay(names, kServerFile, kBackup1))
        return false;
    return true;
}

bool namesCombineRunning()
{
    return g_combineRunning;
}

bool CombineStationNames(const CombineProgress& progress)
{
    if (g_combineRunning)
        return false;
    const CombineRunning running;
    // The combine is one records operation: the station's one-second reload waits for it.
    const RecordsBusy busy;
    NamesCombine combine;
    combine.progress = progress;
    const auto status = [&progress](const QString& text) { say(progress.status, text); };

    status(QStringLiteral("Reading Server Names.txt file."));
    if (!ReadServerNamesFile(combine))
        return false;
    status(QStringLiteral("Removing duplicate Names."));
    RemoveDuplicateNames(combine);
    status(QStringLiteral("Removing duplicate IDs."));
    RemoveDuplicateIDs(combine);

    if (!MakeNamesBackups())
        return false;

    QStringList stations;
    if (!readStationList(stations)) {
        messages().showTimedMessage(listMissingText(), 3);
    } else {
        for (const QString& directory : stations) {
            status(QStringLiteral("Checking ") + directory);
            if (!stationReachable(directory)) {
                messages().showTimedMessage(
                    directory + QStringLiteral(" can not be accessed for names.  Please check the network connections"),
                    3);
                continue;
            }
            const QString path = stationFilePath(directory, kServerFile);
            // A station file that is still the version sent from here has nothing new.
            if (combine.ServerFileTime.exists && statFile(path) != combine.ServerFileTime)
                MergeStationNamesFile(combine, path);
        }
    }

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
        if (!sourceFile.isEmpty() && QFileInfo(target).canonicalFilePath() == sourceFile)
            continue;
        if (!copyFileAtomically(source, target)) {
            messages().showTimedMessage(QStringLiteral("Could not copy ") + kServerFile + QStringLiteral(" to ") +
                                            target +
                                            QStringLiteral(".  Make sure the test station names.txt file is not "
                                                           "open or write protected."),
                                        3);
        }
    }
}
