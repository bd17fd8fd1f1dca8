#include "reports/ReportCommon.h"

#include "reports/LogScan.h"

#include "platform/BusyPointer.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "records/ReportParameters.h"
#include "records/Settings.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kNameRoom = 34; // the cell's 39 characters less its four fixed blanks and the comma
constexpr qsizetype kIdRoom = 17;
constexpr qsizetype kFirstNameRoom = 9;
// Small enough to stay in the processor's cache between its writes; large enough that writes are few.
constexpr qsizetype kWriteChunk = qsizetype(256) << 10;

} // namespace

namespace {

/** How much of each part the name cell keeps. */
struct NameCellCut {
    qsizetype last, first, id;
};

NameCellCut cutNameCell(qsizetype last, qsizetype first, qsizetype id)
{
    if (last + first + id > kNameRoom) {
        id = std::min(id, kIdRoom);
        if (last + first + id > kNameRoom) {
            if (first > kFirstNameRoom && last <= kFirstNameRoom) {
                first = kNameRoom - last - id;
            } else if (first > kFirstNameRoom) {
                first = kFirstNameRoom;
                last = std::min(last, kNameRoom - kFirstNameRoom - id);
            } else {
                last = kNameRoom - first - id;
            }
        }
    }
    return {last, first, id};
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char* putAscii(char* out, QStringView text)
{
    for (const QChar c : text)
        *out++ = static_cast<char>(c.unicode());
    return out;
}

} // namespace

QString FormatNameCell(QStringView last, QStringView first, QStringView id)
{
    const NameCellCut cut = cutNameCell(last.size(), first.size(), id.size());
    last = last.first(cut.last);
    first = first.first(cut.first);
    id = id.first(cut.id);
    QString cell;
    cell.reserve(39);
    cell += u' ';
    cell += last;
    cell += QStringLiteral(", ");
    cell += first;
    cell += QString(kNameRoom + 1 - first.size() - last.size() - id.size(), u' ');
    cell += id;
    cell += u' ';
    return cell;
}

void appendNameCell(QByteArray& row, QStringView last, QStringView first, QStringView id)
{
    if (!isAscii(last) || !isAscii(first) || !isAscii(id)) {
        appendCp1252(row, FormatNameCell(last, first, id));
        return;
    }
    // ASCII is its own Windows-1252 form, one byte a character: the cell is written in place.
    const NameCellCut cut = cutNameCell(last.size(), first.size(), id.size());
    const qsizetype start = row.size();
    row.resize(start + kNameRoom + 5);
    char* out = row.data() + start;
    *out++ = ' ';
    out = putAscii(out, last.first(cut.last));
    *out++ = ',';
    *out++ = ' ';
    out = putAscii(out, first.first(cut.first));
    const qsizetype blanks = kNameRoom + 1 - cut.first - cut.last - cut.id;
    std::memset(out, ' ', size_t(blanks));
    out = putAscii(out + blanks, id.first(cut.id));
    *out = ' ';
}

void appendCount(QByteArray& row, qint64 count, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    const qsizetype length = end - digits;
    if (length < width)
        row.append(width - length, ' ');
    row.append(digits, length);
    row += ' ';
}

QString FormatEmployeeNameCell(qint32 i)
{
    const EmployeeTable& table = program().table;
    if (i < 0 || i >= table.NameCount || static_cast<size_t>(i) >= table.records.size())
        return FormatNameCell({}, {}, {});
    const EmployeeRecord& r = table[i];
    return FormatNameCell(r.LastName, r.FirstName, r.EmployeeID);
}

qint16 FindInList(QStringView list, QStringView text)
{
    const QStringView wanted = trimBlanks(text);
    QStringView remaining = list;
    int position = 0;
    while (!remaining.isEmpty()) {
        ++position;
        remaining = trimBlanks(remaining);
        qsizetype sep = remaining.indexOf(u';');
        if (sep < 0)
            sep = remaining.indexOf(u',');
        QStringView item;
        if (sep <= 0) {
            item = remaining;
            remaining = {};
        } else {
            item = remaining.first(sep);
            remaining = remaining.sliced(sep + 1);
        }
        if (trimBlanks(item) == wanted)
            return static_cast<qint16>(std::min(position, int(std::numeric_limits<qint16>::max())));
    }
    return 0;
}

QStringView workGroupOf(QStringView employeeID)
{
    const qsizetype dash = employeeID.indexOf(u'-');
    return dash <= 0 ? QStringView() : employeeID.first(dash);
}

bool passesWorkGroupTest(QStringView filter, QStringView group)
{
    return filter.isEmpty() || FindInList(filter, group) >= 1;
}

bool isListedEntry(qint32 i, const ReportParameters& report, const Settings& settings)
{
    if (report.SelectedEmployeeIndex >= 0 && i != report.SelectedEmployeeIndex)
        return false;
    const EmployeeTable& table = program().table;
    if (i < 0 || i >= table.NameCount || static_cast<size_t>(i) >= table.records.size())
        return false;
    const QStringView group = workGroupOf(table[i].EmployeeID);
    if (report.WorkGroupFilter.isEmpty())
        return group != QStringView(settings.IgnoreWorkGroup);
    return FindInList(report.WorkGroupFilter, group) >= 1;
}

QChar ResultCode(QStringView verdictCode)
{
    const QStringView code = trimBlanks(verdictCode);
    if (code == u"Wok" || code == u"Lok" || code == u"Rok")
        return u'g';
    if (code == u"Whi" || code == u"Lhi" || code == u"Rhi")
        return u'H';
    if (code == u"Wlo" || code == u"Llo" || code == u"Rlo")
        return u'L';
    if (code == u"ComFail")
        return u'*';
    return {};
}

QString reportStamp(const QDateTime& at)
{
    return FormatShortDate(at.date()) + u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
}

QString formatLongDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString formatCount(qint64 count, int width)
{
    return QString::number(count).rightJustified(width, u' ') + u' ';
}

QString formatRowNumber(qint64 number)
{
    return numtext::basicInt(number);
}

LogLineReader::LogLineReader(const QString& logPath) : m_path(logPath) {}

LogOpen LogLineReader::open()
{
    const QString path = resolveFileNoCase(m_path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return LogOpen::Missing;
    // A directory opens on some systems; it is no log either way.
    if (info.isDir())
        return LogOpen::Failed;
    m_resolvedPath = path;
    m_bytesFailed = false;
    m_reader = std::make_unique<TextLineReader>(path);
    return m_reader->open() ? LogOpen::Opened : LogOpen::Failed;
}

bool LogLineReader::readLine(QString& line)
{
    return m_reader && m_reader->readLine(line);
}

bool LogLineReader::failed() const
{
    return m_bytesFailed || (m_reader && m_reader->failed());
}

void LogLineReader::close()
{
    if (m_reader)
        m_reader->close();
}

bool parseLogFields(QStringView line, LogFieldRecord& record)
{
    // One set of field rules for every report: those of the byte reader the writers use.
    const QByteArray bytes = cp1252::encode(line.toString());
    LogFieldBytes f;
    if (!splitLogFieldBytes(bytes, f))
        return false;
    const QDate date = ParseLogDate(QString::fromLatin1(f.DateText));
    if (!date.isValid())
        return false;
    const auto text = [](QByteArrayView v) { return cp1252::decode(v.toByteArray()); };
    record.LastName = text(f.LastName);
    record.FirstName = text(f.FirstName);
    record.EmployeeID = text(f.EmployeeID);
    record.DateText = text(f.DateText);
    record.TimeText = text(f.TimeText);
    record.Date = date;
    record.WristCode = text(f.WristCode);
    record.ComFail = f.ComFail;
    record.LeftCode = text(f.LeftCode);
    record.RightCode = text(f.RightCode);
    return true;
}

bool LogFieldReader::next(LogFieldRecord& record)
{
    while (m_lines.readLine(m_line)) {
        if (parseLogFields(m_line, record))
            return true;
    }
    return false;
}

namespace {

// Eight bytes a step, multiplied and folded: short keys, no seed needed for a table that lives for one run.
quint32 nameHash(QByteArrayView key)
{
    constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;
    quint64 h = quint64(key.size()) * kMul;
    const char* p = key.data();
    qsizetype n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w = 0;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    quint64 w = 0;
    std::memcpy(&w, p, size_t(n));
    h = (h ^ w) * kMul;
    return quint32(h ^ (h >> 32));
}

// foldCp1252 as a table at hand, for the bytes of every name of the log.
struct FoldTable {
    FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            bytes[c] = foldCp1252(static_cast<char>(c));
    }
    char bytes[256];
};

const char* foldTable()
{
    static const FoldTable table;
    return table.bytes;
}

char fold(const char* table, char c)
{
    return table[static_cast<unsigned char>(c)];
}

// The folded Windows-1252 bytes of `text` written at `out`, one byte a character. Most names are ASCII, whose bytes
// are their Latin-1 ones: those are folded without a copy.
void foldInto(char* out, const QString& text)
{
    const char* table = foldTable();
    char* p = out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray bytes = cp1252::encode(text);
            for (const char b : bytes)
                *out++ = fold(table, b);
            return;
        }
        *p++ = fold(table, static_cast<char>(c.unicode()));
    }
}

// The folded "last, first" of a log line written at `out`, which has room for it.
char* foldName(char* out, QByteArrayView lastName, QByteArrayView firstName)
{
    const char* table = foldTable();
    for (char c : lastName)
        *out++ = fold(table, c);
    *out++ = ',';
    *out++ = ' ';
    for (char c : firstName)
        *out++ = fold(table, c);
    return out;
}

void prefetch(const void* p)
{
    __builtin_prefetch(p, 0, 3);
}

} // namespace

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

LargeBlock::LargeBlock(std::size_t bytes)
{
    // Whole huge pages, so that the kernel can back all of it with them.
    m_size = bytes < kHugePage ? std::max<std::size_t>(bytes, 64) : (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t align = m_size < kHugePage ? 64 : kHugePage;
    m_data = std::unique_ptr<char[], Free>(static_cast<char*>(::operator new[](m_size, std::align_val_t(align))),
                                           Free{align});
}

void LargeBlockFree::operator()(char* p) const
{
    ::operator delete[](p, std::align_val_t(align));
}

EmployeeNameIndex::EmployeeNameIndex(const EmployeeTable& table, qint32 employeesPerThread)
{
    const auto count = static_cast<qint32>(std::min<qint64>(table.NameCount, qint64(table.records.size())));
    quint32 capacity = 16;
    while (capacity < quint32(count) * 2)
        capacity *= 2;
    m_slots = LargeBlock(capacity * sizeof(Slot));
    // All bits set is an empty slot: its entry is -1.
    std::memset(m_slots.data(), 0xFF, capacity * sizeof(Slot));
    m_mask = capacity - 1;
    // Each employee's folded name has its own place in the pool (a name's Windows-1252 bytes are its UTF-16 units),
    // so that pieces of the table are folded and hashed on their own threads; a name met again is left unused.
    std::vector<qint32> entries(static_cast<size_t>(count));
    std::size_t poolBytes = 0;
    for (qint32 i = 0; i < count; ++i) {
        entries[size_t(i)] = qint32(poolBytes);
        poolBytes += sizeof(Header) + std::size_t(table[i].FullName.size());
    }
    m_pool = LargeBlock(poolBytes);
    m_poolSize = qsizetype(poolBytes);
    std::vector<quint32> hashes(static_cast<size_t>(count));
    const auto foldPiece = [&](qint32 from, qint32 to) {
        constexpr qint32 kAhead = 32; // the texts of later names lie elsewhere on the heap: fetched while these fold
        for (qint32 i = from; i < to; ++i) {
            if (i + kAhead < to)
                prefetch(table[i + kAhead].FullName.constData());
            const QString& name = table[i].FullName;
            char* at = m_pool.data() + entries[size_t(i)];
            char* key = at + sizeof(Header);
            foldInto(key, name);
            const Header h{i, qint32(name.size()), 0};
            std::memcpy(at, &h, sizeof h);
            hashes[size_t(i)] = nameHash(QByteArrayView(key, name.size()));
        }
    };
    const auto processors = qint32(std::clamp(int(std::thread::hardware_concurrency()), 1, 4));
    const qint32 piece =
        employeesPerThread > 0 ? employeesPerThread : std::max<qint32>(16384, (count + processors - 1) / processors);
    std::vector<std::future<void>> others;
    for (qint64 from = piece; from < count; from += piece)
        others.push_back(std::async(std::launch::async | std::launch::deferred, foldPiece, qint32(from),
                                    qint32(std::min<qint64>(count, from + piece))));
    foldPiece(0, std::min(count, piece));
    for (std::future<void>& other : others)
        other.get();
    // The slots are taken in the table's order, so that the first employee of a name is the one it finds.
    constexpr qint32 kAhead = 16;
    for (qint32 i = 0; i < count; ++i) {
        if (i + kAhead < count)
            prefetch(&slotTable()[hashes[size_t(i) + size_t(kAhead)] & m_mask]);
        insert(entries[size_t(i)], hashes[size_t(i)], table);
    }
}

void EmployeeNameIndex::insert(qint32 entry, quint32 hash, const EmployeeTable& table)
{
    const Header mine = header(entry);
    const QByteArrayView key(m_pool.data() + entry + sizeof(Header), mine.length);
    const qint32 found = findName(key, hash);
    if (found < 0) {
        quint32 slot = hash & m_mask;
        while (slotTable()[slot].entry >= 0)
            slot = (slot + 1) & m_mask;
        slotTable()[slot] = {hash, entry};
        return;
    }
    Header h = header(found);
    if (!h.shared) {
        h.shared = 1;
        std::memcpy(m_pool.data() + found, &h, sizeof h);
        m_byNameAndId.insert(key.toByteArray() + '\x1f' + cp1252::encode(table[h.first].EmployeeID), h.first);
    }
    // The earliest employee with the same name and ID is the one kept.
    const QByteArray withId = key.toByteArray() + '\x1f' + cp1252::encode(table[mine.first].EmployeeID);
    if (!m_byNameAndId.contains(withId))
        m_byNameAndId.insert(withId, mine.first);
}

EmployeeNameIndex::Header EmployeeNameIndex::header(qint32 entry) const
{
    Header h;
    std::memcpy(&h, m_pool.data() + entry, sizeof h);
    return h;
}

bool EmployeeNameIndex::sameName(qint32 entry, QByteArrayView folded) const
{
    const char* at = m_pool.data() + entry;
    qint32 length = 0;
    std::memcpy(&length, at + offsetof(Header, length), sizeof length);
    return length == folded.size() && std::memcmp(at + sizeof(Header), folded.data(), size_t(length)) == 0;
}

qint32 EmployeeNameIndex::findNameFrom(QByteArrayView folded, quint32 hash, quint32 slot) const
{
    for (;; slot = (slot + 1) & m_mask) {
        const Slot& s = slotTable()[slot];
        if (s.entry < 0)
            return -1;
        if (s.hash == hash && sameName(s.entry, folded))
            return s.entry;
    }
}

qint32 EmployeeNameIndex::findName(QByteArrayView folded, quint32 hash) const
{
    return findNameFrom(folded, hash, hash & m_mask);
}

qint32 EmployeeNameIndex::byId(qint32 entry, QByteArrayView folded, QByteArrayView employeeID) const
{
    const Header name = header(entry);
    if (!name.shared)
        return name.first;
    // Scratch of the calling thread: several threads look up in one index at once.
    thread_local QByteArray idKey;
    idKey.resize(0);
    idKey.append(folded.data(), folded.size());
    idKey += '\x1f';
    idKey.append(employeeID.data(), employeeID.size());
    return m_byNameAndId.value(idKey, name.first);
}

qint32 EmployeeNameIndex::lookUp(QByteArrayView folded, QByteArrayView employeeID) const
{
    const qint32 found = findName(folded, nameHash(folded));
    return found < 0 ? -1 : byId(found, folded, employeeID);
}

qint32 EmployeeNameIndex::find(QStringView fullName, QStringView employeeID) const
{
    QByteArray key = cp1252::encode(fullName.toString());
    for (char& c : key)
        c = foldCp1252(c);
    return lookUp(key, cp1252::encode(employeeID.toString()));
}

qint32 EmployeeNameIndex::find(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID) const
{
    thread_local QByteArray key;
    key.resize(lastName.size() + 2 + firstName.size());
    foldName(key.data(), lastName, firstName);
    return lookUp(key, employeeID);
}

EmployeeNameIndex::Batch::Batch()
{
    m_bytes.reserve(kSize * 64);
}

void EmployeeNameIndex::Batch::clear()
{
    m_count = 0;
    m_bytes.clear();
}

bool EmployeeNameIndex::Batch::add(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID)
{
    if (full())
        return false;
    Item& item = m_items[m_count];
    item.key = qint32(m_bytes.size());
    item.keyLength = qint32(lastName.size() + 2 + firstName.size());
    item.idLength = qint32(employeeID.size());
    m_bytes.resize(m_bytes.size() + size_t(item.keyLength) + size_t(item.idLength));
    char* out = foldName(m_bytes.data() + item.key, lastName, firstName);
    std::memcpy(out, employeeID.data(), size_t(employeeID.size()));
    // A log often holds one employee's lines together: the line before answers for a repeat.
    QByteArrayView before;
    qint32 beforeKeyLength = -1;
    if (m_count > 0) {
        const Item& previous = m_items[m_count - 1];
        before = QByteArrayView(m_bytes.data() + previous.key, previous.keyLength + previous.idLength);
        beforeKeyLength = previous.keyLength;
    } else if (m_lastKeyLength >= 0) {
        before = QByteArrayView(m_last.data(), qsizetype(m_last.size()));
        beforeKeyLength = m_lastKeyLength;
    }
    const QByteArrayView mine(m_bytes.data() + item.key, item.keyLength + item.idLength);
    item.repeat = beforeKeyLength == item.keyLength && before == mine;
    if (!item.repeat)
        item.hash = nameHash(key(item));
    ++m_count;
    return true;
}

void EmployeeNameIndex::resolve(Batch& batch) const
{
    const int n = batch.m_count;
    // Each step fetches what the next one reads, for the whole batch, before that step begins.
    for (int k = 0; k < n; ++k) {
        Batch::Item& item = batch.m_items[k];
        if (item.repeat)
            continue;
        item.slot = item.hash & m_mask;
        prefetch(&slotTable()[item.slot]);
    }
    for (int k = 0; k < n; ++k) {
        Batch::Item& item = batch.m_items[k];
        if (item.repeat)
            continue;
        item.entry = -1;
        for (quint32 slot = item.slot;; slot = (slot + 1) & m_mask) {
            const Slot& s = slotTable()[slot];
            if (s.entry < 0)
                break;
            if (s.hash == item.hash) {
                item.slot = slot;
                item.entry = s.entry;
                const char* at = m_pool.data() + s.entry;
                prefetch(at);
                prefetch(at + sizeof(Header) + item.keyLength - 1);
                break;
            }
        }
    }
    qint32 previous = batch.m_lastResult;
    for (int k = 0; k < n; ++k) {
        Batch::Item& item = batch.m_items[k];
        if (item.repeat) {
            item.result = previous;
            continue;
        }
        const QByteArrayView key = batch.key(item);
        qint32 entry = item.entry;
        // Another name of the same hash: the probe goes on past it.
        if (entry >= 0 && !sameName(entry, key))
            entry = findNameFrom(key, item.hash, (item.slot + 1) & m_mask);
        item.result = entry < 0 ? -1 : byId(entry, key, batch.id(item));
        previous = item.result;
    }
    if (n > 0) {
        const Batch::Item& last = batch.m_items[n - 1];
        batch.m_last.assign(batch.m_bytes.data() + last.key, size_t(last.keyLength) + size_t(last.idLength));
        batch.m_lastKeyLength = last.keyLength;
        batch.m_lastResult = previous;
    }
}

ReportFilePair::ReportFilePair(const QString& textPath, const QString& csvPath)
    : m_text(resolveFileNoCase(textPath)), m_csv(resolveFileNoCase(csvPath))
{
    // Shared folders where no new file may be created still get the report, in place.
    m_text.setDirectWriteFallback(true);
    m_csv.setDirectWriteFallback(true);
}

ReportFilePair::~ReportFilePair()
{
    // Never committed: the old files stay as they were.
    if (m_text.isOpen())
        m_text.cancelWriting();
    if (m_csv.isOpen())
        m_csv.cancelWriting();
}

bool ReportFilePair::openText()
{
    return m_text.open(QIODevice::WriteOnly);
}

bool ReportFilePair::openCsv()
{
    return m_csv.open(QIODevice::WriteOnly);
}

bool ReportFilePair::writeLine(QSaveFile& file, QStringView line, QByteArray& pending)
{
    if (!file.isOpen())
        return false;
    // Lines are gathered into large writes.
    appendReportLine(pending, line);
    return pending.size() < kWriteChunk || flush(file, pending);
}

bool ReportFilePair::writeBytes(QSaveFile& file, QByteArrayView lines, QByteArray& pending)
{
    if (!file.isOpen())
        return false;
    if (pending.size() + lines.size() < kWriteChunk) {
        pending += lines;
        return true;
    }
    // A large piece goes out as it is, after what was gathered before it.
    return flush(file, pending) && (lines.isEmpty() || file.write(lines.data(), lines.size()) == lines.size());
}

void ReportFilePair::writeTextBytes(QByteArrayView lines)
{
    if (m_ok && !writeBytes(m_text, lines, m_textBytes))
        m_ok = false;
}

void ReportFilePair::writeCsvBytes(QByteArrayView lines)
{
    if (m_ok && !writeBytes(m_csv, lines, m_csvBytes))
        m_ok = false;
}

void appendReportLine(QByteArray& out, QStringView line)
{
    // appendCp1252 gives the bytes the whole line's encoding would.
    appendCp1252(out, line);
    out += "\r\n";
}

bool ReportFilePair::flush(QSaveFile& file, QByteArray& pending)
{
    const bool written = pending.isEmpty() || file.write(pending) == pending.size();
    pending.resize(0); // keeps its room for the next chunk
    return written;
}

void ReportFilePair::writeText(QStringView line)
{
    if (m_ok && !writeLine(m_text, line, m_textBytes))
        m_ok = false;
}

void ReportFilePair::writeCsv(QStringView line)
{
    if (m_ok && !writeLine(m_csv, line, m_csvBytes))
        m_ok = false;
}

bool ReportFilePair::commit()
{
    if (m_ok && m_text.isOpen() && !flush(m_text, m_textBytes))
        m_ok = false;
    if (m_ok && m_csv.isOpen() && !flush(m_csv, m_csvBytes))
        m_ok = false;
    // Either file failed: both stay as they were.
    bool done = m_ok;
    if (m_text.isOpen()) {
        if (m_ok)
            done = m_text.commit() && done;
        else
            m_text.cancelWriting();
    }
    if (m_csv.isOpen()) {
        if (m_ok)
            done = m_csv.commit() && done;
        else
            m_csv.cancelWriting();
    }
    return done;
}

ReportFile::ReportFile(const QString& path) : m_file(resolveFileNoCase(path))
{
    // Shared folders where no new file may be created still get the report, in place.
    m_file.setDirectWriteFallback(true);
}

ReportFile::~ReportFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool ReportFile::open()
{
    m_pending.clear();
    m_pending.reserve(kWriteChunk + 4096);
    m_ok = m_file.open(QIODevice::WriteOnly);
    return m_ok;
}

void ReportFile::line(QStringView text)
{
    appendCp1252(m_pending, text);
    endLine();
}

void appendCp1252(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(start);
            out += cp1252::encode(text.toString());
            return;
        }
        *p++ = static_cast<char>(c.unicode());
    }
}

void ReportFile::endLine()
{
    m_pending += "\r\n";
    if (m_pending.size() >= kWriteChunk)
        flush();
}

void ReportFile::lines(QByteArrayView encoded)
{
    flush();
    if (m_ok && !encoded.isEmpty() && m_file.write(encoded.data(), encoded.size()) != encoded.size())
        m_ok = false;
}

void ReportFile::flush()
{
    if (m_ok && !m_pending.isEmpty() && m_file.write(m_pending) != m_pending.size())
        m_ok = false;
    m_pending.resize(0); // keeps its room, so the next chunk is not grown again
}

bool ReportFile::commit()
{
    flush();
    if (!m_file.isOpen())
        return false;
    if (!m_ok) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}

QString dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter())
            return QString(c);
    return QStringLiteral("/");
}

QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

int reportYearOf(int month, const QDate& today, bool* laterMonth)
{
    const bool later = month > today.month();
    if (laterMonth)
        *laterMonth = later;
    return later ? today.year() - 1 : today.year();
}

const QString kPreviousYearMessage =
    QStringLiteral("The month specified is greater than this month, so will use the previous year data.");

bool findSelectedEmployeeAgain(ReportParameters& report)
{
    if (report.SelectedEmployeeIndex < 0)
        return true;
    const EmployeeTable& table = program().table;
    const qint32 i = report.SelectedEmployeeIndex;
    const bool valid = i < table.NameCount && static_cast<size_t>(i) < table.records.size();
    // A caller that named the employee by index alone keeps that index.
    if (report.SelectedEmployeeName.trimmed().isEmpty() && report.SelectedEmployeeID.isEmpty())
        return valid;
    // Without an ID (a caller that knows the name only) the name alone identifies.
    const auto same = [&report](const EmployeeRecord& r) {
        return r.FullName == report.SelectedEmployeeName &&
               (report.SelectedEmployeeID.isEmpty() || r.EmployeeID == report.SelectedEmployeeID);
    };
    if (valid && same(table[i]))
        return true;
    report.SelectedEmployeeIndex = -1;
    for (qint32 k = 0; k < table.NameCount && static_cast<size_t>(k) < table.records.size(); ++k) {
        if (same(table[k])) {
            report.SelectedEmployeeIndex = k;
            return true;
        }
    }
    return false;
}

bool reportFailure(BusyPointer& busy, const QString& message)
{
    busy.restore();
    messages().warningBox(message);
    return false;
}

void appendCsvRowStart(QByteArray& row, qint64 number, const EmployeeRecord& r)
{
    // formatRowNumber's form: one leading blank before a number that is not negative.
    char digits[32];
    char* end = digits;
    if (number >= 0)
        *end++ = ' ';
    end = std::to_chars(end, digits + sizeof digits - 2, number).ptr;
    *end++ = ',';
    *end++ = ' ';
    row.append(digits, end - digits);
    appendCp1252(row, r.FullName);
    row.append(", ", 2);
    appendCp1252(row, r.EmployeeID);
    row.append(", ", 2);
}
