#include "records/NamesFile.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/HeapPages.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NameListModel.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringBuilder>
#include <QVarLengthArray>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

const char* const kNamesHeaderLine1 =
    "# On the following lines put last name, first name, ID, wrist min, wrist max, foot min, foot max, wrist "
    "enable (-1=enable 0=disable), foot enable, status (Aok Sick Training Vacation), Status start date "
    "(mm/dd/yyyy), Status stop date (mm/dd/yyyy), Certification Type, Certification expiration date "
    "(mm/dd/yyyy), string of 367 attendance chars, certification warning, password, updateflag";
const char* const kNamesHeaderLine2 =
    "# Example:  Pellwick, Arlo, 123-456:78, .075, 10.12, .05, 50.0, -1, 0, V 10/14/1997, 10/20/1997, 1, "
    "10/20/2001, 367AAAA, 0, wisp, 0";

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

// Shared by every record that has no absences, so a large table holds one copy of it.
const QByteArray& clearedAttendance()
{
    static const QByteArray cleared(kAttendanceLength, 'A');
    return cleared;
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

// ---- parsing -------------------------------------------------------------------------------------------------

QByteArrayView trimBlanks(QByteArrayView b)
{
    qsizetype start = 0;
    qsizetype end = b.size();
    while (start < end && b[start] == ' ')
        ++start;
    while (end > start && b[end - 1] == ' ')
        --end;
    return b.sliced(start, end - start);
}

bool isAscii(QByteArrayView b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString decodeText(QByteArrayView b)
{
    return isAscii(b) ? QString::fromLatin1(b) : cp1252::decode(b.toByteArray());
}

// Whether `text` is what the bytes `b` decode to, for the ASCII texts that make up nearly every file.
bool readsAs(const QString& text, QByteArrayView b)
{
    if (text.size() != b.size())
        return false;
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c >= 0x80 || t[i] != c)
            return false;
    }
    return true;
}

// Runs `use` on the field as text without a heap allocation for the usual short ASCII field.
template <typename F> auto withText(QByteArrayView b, F&& use)
{
    if (b.size() <= 64 && isAscii(b)) {
        char16_t buffer[64];
        for (qsizetype i = 0; i < b.size(); ++i)
            buffer[i] = static_cast<unsigned char>(b[i]);
        return use(QStringView(buffer, b.size()));
    }
    const QString text = decodeText(b);
    return use(QStringView(text));
}

// The usual field, [sign]digits[.digits] with at most 15 digits, converted directly: the digits are exact in a
// double and so is the power of ten, so the one division rounds as the full conversion does.
bool plainDecimal(QByteArrayView b, double& value)
{
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
                                         1e14, 1e15};
    qsizetype i = 0;
    const qsizetype n = b.size();
    const bool negative = n > 0 && b[0] == '-';
    if (n > 0 && (b[0] == '-' || b[0] == '+'))
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = b[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    value = static_cast<double>(mantissa) / kPowers[fraction];
    if (negative)
        value = -value;
    return true;
}

double leadingNumberOf(QByteArrayView b)
{
    double value = 0;
    if (plainDecimal(b, value))
        return value;
    return withText(b, [](QStringView t) { return numtext::leadingNumber(t); });
}

bool isNumberText(QByteArrayView b)
{
    return withText(b, [](QStringView t) { return numtext::isNumber(t); });
}

enum class FieldKind { Text, Limit, Enable, Date, Attendance, Warning, Password, Update };

struct FieldSpec {
    FieldKind kind;
    int slot; // which member, within its kind
};

// The fields after the last name, in file order.
constexpr FieldSpec kFields[] = {
    {FieldKind::Text, 0},       // FirstName
    {FieldKind::Text, 1},       // ID field (badge split later)
    {FieldKind::Limit, 0},      // WristMin
    {FieldKind::Limit, 1},      // WristMax
    {FieldKind::Limit, 2},      // FootMin
    {FieldKind::Limit, 3},      // FootMax
    {FieldKind::Enable, 0},     // WristEnable
    {FieldKind::Enable, 1},     // FootEnable
    {FieldKind::Text, 2},       // LeaveStatus
    {FieldKind::Date, 0},       // StatusStartDate
    {FieldKind::Date, 1},       // StatusStopDate
    {FieldKind::Text, 3},       // CertificationType
    {FieldKind::Date, 2},       // CertificationExpiration
    {FieldKind::Attendance, 0}, // Attendance
    {FieldKind::Warning, 0},    // CertificationWarning
    {FieldKind::Password, 0},   // UserPassword
    {FieldKind::Update, 0},     // UpdateFlag; anything after it is ignored
};

template <typename Record> auto& textSlot(Record& r, int slot)
{
    switch (slot) {
    case 0:
        return r.FirstName;
    case 1:
        return r.EmployeeID;
    case 2:
        return r.LeaveStatus;
    default:
        return r.CertificationType;
    }
}

float& limitSlot(EmployeeRecord& r, int slot)
{
    switch (slot) {
    case 0:
        return r.WristMin;
    case 1:
        return r.WristMax;
    case 2:
        return r.FootMin;
    default:
        return r.FootMax;
    }
}

QDate& dateSlot(EmployeeRecord& r, int slot)
{
    switch (slot) {
    case 0:
        return r.StatusStartDate;
    case 1:
        return r.StatusStopDate;
    default:
        return r.CertificationExpiration;
    }
}

// A value held in a 16-bit field; false when it does not fit (the read fails, as it always has).
bool toInt16(double value, qint16& out)
{
    const double rounded = numtext::roundHalfEven(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return false;
    out = static_cast<qint16>(rounded);
    return true;
}

bool toSingle(double value, float& out)
{
    // Values that round to the largest single still fit; beyond that the field overflows.
    constexpr double kLimit = 3.4028235677973362e38;
    if (!(std::fabs(value) <= kLimit))
        return false;
    out = static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
    return true;
}

/**
 * Fills the slots of `into` from index 0, overwriting what they hold (and growing the vector only when it has
 * no slot left); the first `count()` slots are the records read.
 */
class NamesParser {
public:
    NamesParser(std::vector<EmployeeRecord>& into, const QDate& today, qsizetype capacity)
        : m_slots(into), m_today(today), m_capacity(capacity)
    {
    }

    /**
     * The table read before: a record whose texts equal those of the record at the same index there shares
     * them, so re-reading a file that changed in a few records allocates little and holds one copy.
     */
    void setPrevious(const std::vector<EmployeeRecord>* previous, qsizetype count)
    {
        m_previous = previous;
        m_previousCount = previous ? std::min<qsizetype>(count, static_cast<qsizetype>(previous->size())) : 0;
    }

    /** False when the read must end with the read error. */
    bool line(QByteArrayView raw)
    {
        const QByteArrayView line = trimBlanks(raw);
        if (!line.isEmpty()) {
            const char c = line[0];
            if (c == '/' || c == '#' || c == ';' || c == '\'')
                return true;
        }
        const qsizetype comma = line.indexOf(',');
        if (comma <= 0 || trimBlanks(line.first(comma)).isEmpty()) {
            // Nothing to attach it to before the first record; after one it changes nothing.
            if (m_count == 0)
                return fail(NamesReadError::NoRecordBeforeFirst);
            return true;
        }
        if (m_count >= m_capacity)
            return fail(NamesReadError::TooManyRecords);
        if (m_count == static_cast<qsizetype>(m_slots.size()))
            m_slots.emplace_back();
        const qsizetype index = m_count++;
        EmployeeRecord& r = m_slots[static_cast<size_t>(index)];
        m_old = index < m_previousCount ? &(*m_previous)[static_cast<size_t>(index)] : nullptr;
        setDefaults(r);
        m_id = {};
        r.LastName = same(m_old ? &m_old->LastName : nullptr, trimBlanks(line.first(comma)), false);
        // Another person at this place (a record inserted or removed before it): comparing the rest would only
        // cost memory reads.
        if (m_old && !r.LastName.isSharedWith(m_old->LastName))
            m_old = nullptr;
        if (!readFields(r, line.sliced(comma + 1)))
            return false;
        setIdAndBadge(r, index);
        if (m_old && r.FirstName.isSharedWith(m_old->FirstName))
            r.FullName = m_old->FullName;
        else
            r.FullName = r.LastName % QLatin1StringView(", ") % r.FirstName;
        return true;
    }

    bool finish() { return m_error == NamesReadError::None; }

    NamesReadError error() const { return m_error; }
    qsizetype count() const { return m_count; }

private:
    // The ID field holds "<ID>:<badge>"; without a colon the badge is the ID's text after its first "-", or the
    // whole ID. A record without an ID gets " <index>".
    void setIdAndBadge(EmployeeRecord& r, qsizetype index)
    {
        if (m_id.isEmpty()) {
            r.EmployeeID = u' ' + QString::number(index);
            r.BadgeNumber = r.EmployeeID;
            return;
        }
        const qsizetype colon = m_id.indexOf(':');
        if (colon >= 0) {
            r.EmployeeID = same(m_old ? &m_old->EmployeeID : nullptr, m_id.first(colon), false);
            r.BadgeNumber = same(m_old ? &m_old->BadgeNumber : nullptr, m_id.sliced(colon + 1), false);
            return;
        }
        r.EmployeeID = same(m_old ? &m_old->EmployeeID : nullptr, m_id, false);
        const qsizetype dash = m_id.indexOf('-');
        r.BadgeNumber = dash < 0 ? r.EmployeeID
                                 : same(m_old ? &m_old->BadgeNumber : nullptr, m_id.sliced(dash + 1), false);
    }

    // The text of `b`: the previous record's own copy when it reads the same, else a shared or a new one.
    QString same(const QString* old, QByteArrayView b, bool share)
    {
        if (old && readsAs(*old, b))
            return *old;
        return share ? shared(b) : decodeText(b);
    }

    bool fail(NamesReadError error)
    {
        m_error = error;
        return false;
    }

    void setDefaults(EmployeeRecord& r) const
    {
        static const QString zzz = QStringLiteral("zzz");
        static const QString statusE = QStringLiteral("E");
        static const QString type1 = QStringLiteral("1");
        r.FirstName = zzz;
        r.EmployeeID.clear(); // the default " <index>" is given after the fields, only when none was read
        r.WristMin = r.WristMax = r.FootMin = r.FootMax = -1;
        r.WristEnable = -1;
        r.FootEnable = 0;
        r.LeaveStatus = statusE;
        r.StatusStartDate = r.StatusStopDate = r.CertificationExpiration = m_today;
        r.CertificationType = type1;
        r.CertificationWarning = 0;
        r.Attendance = clearedAttendance();
        r.UserPassword.clear();
        r.UpdateFlag = false;
    }

    // Takes the fields one at a time; the first that fails its test ends the line and the rest keep their
    // defaults. False only for the read error.
    bool readFields(EmployeeRecord& r, QByteArrayView rest)
    {
        for (const FieldSpec& rule : kFields) {
            const qsizetype comma = rest.indexOf(',');
            const bool last = comma <= 0;
            QByteArrayView field;
            if (last) {
                field = trimBlanks(rest);
                rest = {};
            } else {
                field = trimBlanks(rest.first(comma));
                rest = rest.sliced(comma + 1);
            }
            bool stored = false;
            if (!store(r, rule, field, last, rest, stored))
                return false;
            if (!stored || last || rule.kind == FieldKind::Update)
                return true;
        }
        return true;
    }

    bool store(EmployeeRecord& r, const FieldSpec& rule, QByteArrayView field, bool last, QByteArrayView rest,
               bool& stored)
    {
        switch (rule.kind) {
        case FieldKind::Text:
            if (field.isEmpty())
                return true;
            // The ID is unique to each record and split when the line is done; the other texts are shared where
            // they repeat.
            if (rule.slot == 1)
                m_id = field;
            else
                textSlot(r, rule.slot) = same(m_old ? &textSlot(*m_old, rule.slot) : nullptr, field, true);
            break;
        case FieldKind::Limit:
            if (field.isEmpty() || (last && !isNumberText(field)))
                return true;
            if (!toSingle(leadingNumberOf(field), limitSlot(r, rule.slot)))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case FieldKind::Enable:
            if (field.isEmpty() || (last && !isNumberText(field)))
                return true;
            if (!toInt16(leadingNumberOf(field), rule.slot == 0 ? r.WristEnable : r.FootEnable))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case FieldKind::Date: {
            const QDate value = date(rule.slot, field, last);
            if (!value.isValid())
                return true;
            dateSlot(r, rule.slot) = value;
            break;
        }
        case FieldKind::Attendance:
            if (field.size() != kAttendanceLength)
                return true;
            r.Attendance = m_old && QByteArrayView(m_old->Attendance) == field ? m_old->Attendance : sharedAttendance(field);
            break;
        case FieldKind::Warning:
            // Followed by a comma, the field counts when more of the line follows; it may itself be empty.
            if (last ? field.isEmpty() : rest.isEmpty())
                return true;
            if (!toInt16(leadingNumberOf(field), r.CertificationWarning))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case FieldKind::Password:
            if (last ? field.isEmpty() : rest.isEmpty())
                return true;
            r.UserPassword = same(m_old ? &m_old->UserPassword : nullptr, field, true);
            break;
        case FieldKind::Update:
            if (field.isEmpty())
                return true;
            r.UpdateFlag = leadingNumberOf(field) != 0;
            break;
        }
        stored = true;
        return true;
    }

    // First names, statuses, types, passwords and attendance strings repeat across a large file: records share
    // one copy of each (up to a bound, so that unique values do not grow the lookup).
    QString shared(QByteArrayView b)
    {
        if (b.isEmpty())
            return QString();
        const QByteArray key = QByteArray::fromRawData(b.data(), b.size());
        const auto found = m_texts.constFind(key);
        if (found != m_texts.constEnd())
            return *found;
        QString text = decodeText(b);
        if (m_texts.size() < kSharedBound)
            m_texts.insert(b.toByteArray(), text);
        return text;
    }

    QByteArray sharedAttendance(QByteArrayView b)
    {
        if (b == QByteArrayView(clearedAttendance()))
            return clearedAttendance();
        if (!m_attendanceLookups.worthIt())
            return b.toByteArray();
        const QByteArray key = QByteArray::fromRawData(b.data(), b.size());
        const auto found = m_attendance.constFind(key);
        m_attendanceLookups.count(found != m_attendance.constEnd());
        if (found != m_attendance.constEnd())
            return *found;
        QByteArray bytes = b.toByteArray();
        if (m_attendance.size() < kSharedBound)
            m_attendance.insert(bytes, bytes);
        return bytes;
    }

    // Letters unique to nearly every record (a file of a late year) make the lookup a cost with no saving: after
    // a fair trial it is given up for the rest of the read.
    struct LookupTrial {
        qint64 lookups = 0;
        qint64 hits = 0;
        void count(bool hit)
        {
            ++lookups;
            hits += hit ? 1 : 0;
        }
        bool worthIt() const { return lookups < 2 * kSharedBound || hits * 8 >= lookups; }
    };

    // Dates repeat even more; the last text of each date column is remembered with its value.
    QDate date(int slot, QByteArrayView b, bool last)
    {
        DateMemo& memo = m_dates[last ? 3 : slot];
        if (memo.valid && b == QByteArrayView(memo.text))
            return memo.value;
        const QDate value = withText(b, [last](QStringView t) { return last ? parseLocaleDate(t) : ParseLogDate(t); });
        memo.text = b.toByteArray();
        memo.value = value;
        memo.valid = true;
        return value;
    }

    static constexpr qsizetype kSharedBound = 4096;
    struct DateMemo {
        QByteArray text;
        QDate value;
        bool valid = false;
    };

    std::vector<EmployeeRecord>& m_slots;
    QDate m_today;
    qsizetype m_capacity;
    qsizetype m_count = 0;
    const std::vector<EmployeeRecord>* m_previous = nullptr;
    qsizetype m_previousCount = 0;
    const EmployeeRecord* m_old = nullptr; // the previous record at the index being read
    QByteArrayView m_id;                   // the ID field of the line being read
    NamesReadError m_error = NamesReadError::None;
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, QByteArray> m_attendance;
    LookupTrial m_attendanceLookups;
    DateMemo m_dates[4];
};

/**
 * Splits a stream into lines the way the text file layer does (CR LF, LF or CR alone; a UTF-8 byte-order
 * mark dropped) and hands each to `onLine`, which returns false to stop. False when the device failed.
 */
template <typename OnLine> bool forEachLine(QIODevice* device, QByteArrayView whole, OnLine&& onLine)
{
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer;
    QByteArrayView data = whole;
    qsizetype pos = 0;
    qsizetype scan = 0;
    bool eof = device == nullptr;
    bool bomChecked = false;
    for (;;) {
        if (!eof) {
            if (pos > 0) {
                buffer.remove(0, pos);
                scan -= pos;
                pos = 0;
            }
            const qsizetype old = buffer.size();
            buffer.resize(old + kChunk);
            const qint64 got = device->read(buffer.data() + old, kChunk);
            if (got < 0)
                return false;
            buffer.resize(old + got);
            eof = got == 0;
            data = buffer;
        }
        if (!bomChecked && (data.size() >= 3 || eof)) {
            bomChecked = true;
            if (data.startsWith("\xEF\xBB\xBF"))
                pos = scan = 3;
        }
        if (!bomChecked)
            continue;
        const char* d = data.data();
        const qsizetype size = data.size();
        for (;;) {
            const void* lf = std::memchr(d + scan, '\n', static_cast<size_t>(size - scan));
            const qsizetype limit = lf ? static_cast<const char*>(lf) - d : size;
            const void* cr = std::memchr(d + scan, '\r', static_cast<size_t>(limit - scan));
            qsizetype end = cr ? static_cast<const char*>(cr) - d : (lf ? limit : -1);
            if (end < 0) {
                scan = size;
                break;
            }
            // A CR that ends the buffer may be the first half of CR LF.
            if (d[end] == '\r' && end + 1 == size && !eof) {
                scan = end;
                break;
            }
            if (!onLine(QByteArrayView(d + pos, end - pos)))
                return true;
            pos = end + 1;
            if (d[end] == '\r' && pos < size && d[pos] == '\n')
                ++pos;
            scan = pos;
        }
        if (eof) {
            if (pos < size)
                onLine(QByteArrayView(d + pos, size - pos));
            return true;
        }
    }
}

QString resolvedNamesPath()
{
    Program& p = program();
    const QString path = resolveFileNoCase(p.settings.NamesPath);
    p.NamesResolvedFor = p.settings.NamesPath;
    p.NamesResolvedPath = path;
    return path;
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
    QFile file(resolvedNamesPath());
    const bool opened = retryWithEvents(
        kAttempts, [&file] { return file.open(QIODevice::ReadOnly); }, kRetryWaitMs);
    if (!opened) {
        if (p.table.NameCount <= 0 && p.NamesOpenErrorShown == 0) {
            p.NamesOpenErrorShown = -1;
            messages().showTimedMessage(QStringLiteral("Error opening ") + p.settings.NamesPath + openErrorTail(), 5);
        }
        emptyListWhenNoRecords();
        return false;
    }
    // The stamp of what was opened: a newer version that replaces it meanwhile is read at the next check.
    const FileStamp stamp = statOpenFile(file.handle());
    // Parsed into the spare slots, so a failed read leaves the table as it was.
    NamesParser parser(p.table.spare, Clock::today(), qsizetype(p.table.NameCapacity) + 1);
    parser.setPrevious(&p.table.records, p.table.NameCount);
    const bool readOk = forEachLine(&file, {}, [&parser](QByteArrayView line) { return parser.line(line); });
    file.close();
    if (!readOk || !parser.finish()) {
        // Shown once per version of the file when the one-second check finds it; every time it is asked for.
        if (!fromReload || !(stamp == p.NamesReadErrorStamp))
            messages().showTimedMessage(readErrorText(), 4);
        p.NamesReadErrorStamp = stamp;
        emptyListWhenNoRecords();
        return false;
    }
    // The table read before becomes the spare; its texts are given up one by one as the next read overwrites them.
    std::swap(p.table.records, p.table.spare);
    p.table.NameCount = static_cast<qint32>(parser.count());
    p.table.CurrentPerson = p.table.NameCount - 1;
    FillNameList();
    p.NamesFileStamp = stamp;
    p.NamesFileTime = stampText(stamp);
    p.NamesReadErrorStamp = {};
    return true;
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
    // The texts of a full table and of the read that replaces it.
    adviseHugePagesForHeap(std::size_t(256) << 20);
    table.records.resize(static_cast<size_t>(kNameCapacity) + 1);
    table.spare.resize(static_cast<size_t>(kNameCapacity) + 1);
}

ParsedNames parseNamesFile(QByteArrayView bytes, const QDate& today, qsizetype capacity)
{
    ParsedNames out;
    NamesParser parser(out.records, today, capacity);
    forEachLine(nullptr, bytes, [&parser](QByteArrayView line) { return parser.line(line); });
    if (!parser.finish())
        out.records.clear();
    out.error = parser.error();
    return out;
}

QString FormatMinLimit(float x)
{
    if (x > 0)
        return numtext::fixedHalfAway(x, 3, 3);
    return x == 0 ? QStringLiteral("0.000") : QStringLiteral("-1.000");
}

QString FormatMaxLimit(float x)
{
    if (x > 0)
        return numtext::fixedHalfAway(x, 2, 3);
    return x == 0 ? QStringLiteral("0.00") : QStringLiteral("-1.00");
}

namespace {

void appendText(QByteArray& out, const QString& text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i].unicode();
        if (c >= 0x80) {
            out.resize(start);
            out += cp1252::encode(text);
            return;
        }
        dst[i] = static_cast<char>(c);
    }
}

void padTo(QByteArray& out, qsizetype lineStart, qsizetype width)
{
    const qsizetype length = out.size() - lineStart;
    if (length < width)
        out.append(width - length, ' ');
}

void appendTwoDigits(char* at, int value)
{
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

void appendDate(QByteArray& out, const QDate& date)
{
    // A date never set writes as the zero date, as FormatDateMDY does.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    if (d.year() < 1 || d.year() > 9999) {
        appendText(out, FormatDateMDY(d));
        return;
    }
    char text[10];
    appendTwoDigits(text, d.month());
    text[2] = '/';
    appendTwoDigits(text + 3, d.day());
    text[5] = '/';
    appendTwoDigits(text + 6, d.year() / 100);
    appendTwoDigits(text + 8, d.year() % 100);
    out.append(text, 10);
}

// Limits of a whole file are mostly the same few values: each column keeps its last text.
class LimitTexts {
public:
    const QByteArray& text(float value, bool minimum)
    {
        if (!m_valid || !(value == m_value) || std::signbit(value) != std::signbit(m_value)) {
            m_text = (minimum ? FormatMinLimit(value) : FormatMaxLimit(value)).toLatin1();
            m_value = value;
            m_valid = true;
        }
        return m_text;
    }

private:
    float m_value = 0;
    bool m_valid = false;
    QByteArray m_text;
};

struct RecordWriter {
    LimitTexts limits[4];

    void append(QByteArray& out, const EmployeeRecord& r)
    {
        const qsizetype lineStart = out.size();
        appendText(out, r.LastName);
        out += ", ";
        appendText(out, r.FirstName);
        out += ", ";
        padTo(out, lineStart, 21);
        appendText(out, r.EmployeeID);
        if (r.BadgeNumber != badgeFromID(r.EmployeeID)) {
            out += ':';
            appendText(out, r.BadgeNumber);
        }
        out += ", ";
        padTo(out, lineStart, 43);
        out += limits[0].text(r.WristMin, true);
        out += ", ";
        out += limits[1].text(r.WristMax, false);
        out += ", ";
        out += limits[2].text(r.FootMin, true);
        out += ", ";
        out += limits[3].text(r.FootMax, false);
        out += ", ";
        // Enables and the warning: a blank before an enable that is not negative, the warning bare.
        out += r.WristEnable < 0 ? "" : " ";
        out += QByteArray::number(r.WristEnable);
        out += r.FootEnable < 0 ? ", " : ",  ";
        out += QByteArray::number(r.FootEnable);
        out += ", ";
        appendText(out, r.LeaveStatus);
        out += ", ";
        appendDate(out, r.StatusStartDate);
        out += ", ";
        appendDate(out, r.StatusStopDate);
        out += ", ";
        appendText(out, r.CertificationType);
        out += ", ";
        appendDate(out, r.CertificationExpiration);
        out += ", ";
        // Always 372 letters, so that the fields after them are read back.
        if (r.Attendance.size() == kAttendanceLength) {
            out += r.Attendance;
        } else {
            out += r.Attendance.left(kAttendanceLength);
            if (r.Attendance.size() < kAttendanceLength)
                out.append(kAttendanceLength - r.Attendance.size(), 'A');
        }
        out += ", ";
        out += QByteArray::number(r.CertificationWarning);
        out += ", ";
        appendText(out, r.UserPassword);
        out += r.UpdateFlag ? ", 1" : ", 0";
    }
};

// Opens the file for a whole rewrite in up to 11 attempts, streams the records through one reused buffer and
// replaces the old file only when everything was written; `stamp` gets the new file's stamp before the rename.
bool writeNamesTo(const QString& path, const EmployeeTable& table, qint32 count, FileStamp& stamp)
{
    QSaveFile file(path);
    // Shared folders where no new file may be created still get the write, in place.
    file.setDirectWriteFallback(true);
    if (!retryWithEvents(
            kAttempts, [&file] { return file.open(QIODevice::WriteOnly); }, kRetryWaitMs))
        return false;
    constexpr qsizetype kFlushAt = 1 << 20;
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    buffer += kNamesHeaderLine1;
    buffer += "\r\n";
    buffer += kNamesHeaderLine2;
    buffer += "\r\n";
    RecordWriter writer;
    bool ok = true;
    for (qint32 i = 0; i < count && ok; ++i) {
        writer.append(buffer, table[i]);
        buffer += "\r\n";
        if (buffer.size() >= kFlushAt) {
            ok = file.write(buffer) == buffer.size();
            buffer.resize(0);
        }
    }
    ok = ok && file.write(buffer) == buffer.size() && file.flush();
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    stamp = statOpenFile(file.handle());
    return file.commit();
}

} // namespace

QString FormatNameRecord(const EmployeeRecord& r)
{
    QByteArray bytes;
    bytes.reserve(120 + kAttendanceLength + r.LastName.size() + r.FirstName.size() + r.UserPassword.size());
    RecordWriter().append(bytes, r);
    return cp1252::decode(bytes);
}

QString FormatNameRecord(qint32 index)
{
    const EmployeeTable& table = program().table;
    if (index < 0 || static_cast<size_t>(index) >= table.records.size())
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

void FillNameList()
{
    NameListModel& list = NameListModel::instance();
    list.refill();
    EmployeeTable& table = program().table;
    table.CurrentPerson = 0;
    if (table.NameCount > 0)
        emit list.selectFirstEntryRequested();
}
