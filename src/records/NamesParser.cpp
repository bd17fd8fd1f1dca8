#include "records/NamesParser.h"

#include "platform/TextFile.h"
#include "records/RecordFields.h"
#include "records/RecordRules.h"

#include <QHash>
#include <QIODevice>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>

namespace {

using namespace recordfields;

// Shared by every record that has no absences, so a large table holds one copy of it.
const QByteArray& clearedAttendance()
{
    static const QByteArray cleared(kAttendanceLength, 'A');
    return cleared;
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

/**
 * Fills the slots of `into` from index 0, overwriting what they hold (and growing the vector only when it has
 * no slot left); the first `count()` slots are the records read.
 */
class NamesParser {
public:
    NamesParser(std::vector<EmployeeRecord>& into, const QDate& today, qsizetype capacity)
        : m_slots(into), m_default(readerDefaultRecord(0, today)), m_capacity(capacity)
    {
        // The same letters as the table's one cleared copy, so that every record without absences holds that copy.
        if (m_default.Attendance == clearedAttendance())
            m_default.Attendance = clearedAttendance();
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
        const QByteArrayView line = trimField(raw);
        if (!line.isEmpty() && isCommentMark(static_cast<unsigned char>(line[0])))
            return true;
        const qsizetype comma = nextComma(line, 0);
        if (comma <= 0 || trimField(line.first(comma)).isEmpty()) {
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
        m_stored = 0;
        setOwn(r.LastName, m_old ? &m_old->LastName : nullptr, trimField(line.first(comma)));
        // Another person at this place (a record inserted or removed before it): comparing the rest would only
        // cost memory reads.
        if (m_old && !r.LastName.isSharedWith(m_old->LastName))
            m_old = nullptr;
        if (!readFields(r, line, comma + 1))
            return false;
        setTextDefaults(r);
        setIdAndBadge(r, index);
        if (m_old && r.FirstName.isSharedWith(m_old->FirstName))
            r.FullName = m_old->FullName;
        else
            setFullName(r);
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
            setOwn(r.EmployeeID, m_old ? &m_old->EmployeeID : nullptr, m_id.first(colon));
            setOwn(r.BadgeNumber, m_old ? &m_old->BadgeNumber : nullptr, m_id.sliced(colon + 1));
            return;
        }
        setOwn(r.EmployeeID, m_old ? &m_old->EmployeeID : nullptr, m_id);
        const qsizetype dash = m_id.indexOf('-');
        if (dash < 0)
            assign(r.BadgeNumber, r.EmployeeID);
        else
            setOwn(r.BadgeNumber, m_old ? &m_old->BadgeNumber : nullptr, m_id.sliced(dash + 1));
    }

    // `to` becomes the text of `b`, a text of its record alone: the previous record's own copy when it reads the
    // same, else `b` written into the memory `to` holds when nothing else holds it and it is large enough (a
    // re-read reuses what the slot's earlier texts took rather than giving it up and asking anew), else a new text.
    static void setOwn(QString& to, const QString* old, QByteArrayView b)
    {
        if (old && readsAs(*old, b)) {
            assign(to, *old);
            return;
        }
        // The slot's own text from an earlier read may read the same already: nothing to write.
        if (!b.isEmpty() && readsAs(to, b))
            return;
        if (!b.isEmpty() && to.isDetached() && to.capacity() >= b.size() && isAscii(b)) {
            to.resize(b.size());
            char16_t* out = reinterpret_cast<char16_t*>(to.data());
            for (qsizetype i = 0; i < b.size(); ++i)
                out[i] = static_cast<unsigned char>(b[i]);
            return;
        }
        to = fieldText(b);
    }

    // LastName + ", " + FirstName, in the memory the slot's full name holds where it can.
    static void setFullName(EmployeeRecord& r)
    {
        const qsizetype size = r.LastName.size() + 2 + r.FirstName.size();
        const QStringView full(r.FullName);
        if (full.size() == size && full.startsWith(r.LastName) && full.endsWith(r.FirstName) &&
            full[r.LastName.size()] == u',' && full[r.LastName.size() + 1] == u' ')
            return;
        if (!r.FullName.isDetached() || r.FullName.capacity() < size) {
            r.FullName = r.LastName % QLatin1StringView(", ") % r.FirstName;
            return;
        }
        r.FullName.resize(size);
        QChar* out = r.FullName.data();
        out = std::copy(r.LastName.cbegin(), r.LastName.cend(), out);
        *out++ = u',';
        *out++ = u' ';
        std::copy(r.FirstName.cbegin(), r.FirstName.cend(), out);
    }

    // `to` becomes a shared text: the previous record's own copy when it reads the same, else the slot's own text
    // from an earlier read when that reads the same, else the record read just before when it repeats that one
    // (statuses, types and passwords run in long rows), else a shared or a new one.
    template <typename Slot> void setShared(QString& to, Slot&& slot, int which, QByteArrayView b)
    {
        if (m_old && readsAs(slot(*m_old, which), b)) {
            assign(to, slot(*m_old, which));
            return;
        }
        if (!b.isEmpty() && readsAs(to, b))
            return;
        if (m_count > 1) {
            const QString& before = slot(m_slots[static_cast<size_t>(m_count - 2)], which);
            if (readsAs(before, b)) {
                assign(to, before);
                return;
            }
        }
        assign(to, shared(b));
    }

    bool fail(NamesReadError error)
    {
        m_error = error;
        return false;
    }

    // The defaults of the values that are not texts. The texts get theirs after the line (setTextDefaults), so
    // that a field read does not first take a default and then drop it. Both come from the one default record.
    void setDefaults(EmployeeRecord& r) const
    {
        const EmployeeRecord& d = m_default;
        r.WristMin = d.WristMin;
        r.WristMax = d.WristMax;
        r.FootMin = d.FootMin;
        r.FootMax = d.FootMax;
        r.WristEnable = d.WristEnable;
        r.FootEnable = d.FootEnable;
        r.StatusStartDate = d.StatusStartDate;
        r.StatusStopDate = d.StatusStopDate;
        r.CertificationExpiration = d.CertificationExpiration;
        r.CertificationWarning = d.CertificationWarning;
        r.UpdateFlag = d.UpdateFlag;
    }

    // The default texts are the default record's own, shared by every record that takes them.
    void setTextDefaults(EmployeeRecord& r) const
    {
        const EmployeeRecord& d = m_default;
        if (!(m_stored & kFirstNameStored))
            assign(r.FirstName, d.FirstName);
        if (!(m_stored & kStatusStored))
            assign(r.LeaveStatus, d.LeaveStatus);
        if (!(m_stored & kTypeStored))
            assign(r.CertificationType, d.CertificationType);
        if (!(m_stored & kAttendanceStored))
            assign(r.Attendance, d.Attendance);
        if (!(m_stored & kPasswordStored))
            assign(r.UserPassword, d.UserPassword);
    }

    static void assign(QString& to, const QString& value)
    {
        if (!to.isSharedWith(value))
            to = value;
    }
    static void assign(QByteArray& to, const QByteArray& value)
    {
        if (!to.isSharedWith(value))
            to = value;
    }

    // Takes the fields one at a time; the first that fails its test ends the line and the rest keep their
    // defaults. False only for the read error.
    bool readFields(EmployeeRecord& r, QByteArrayView line, qsizetype at)
    {
        QByteArrayView rest = line.sliced(at);
        for (const Field& rule : kFields) {
            const qsizetype next = nextComma(line, at);
            const qsizetype comma = next < 0 ? -1 : next - at;
            const bool last = comma <= 0;
            QByteArrayView field;
            if (last) {
                field = trimField(rest);
                rest = {};
            } else {
                field = trimField(rest.first(comma));
                rest = rest.sliced(comma + 1);
                at = next + 1;
            }
            bool stored = false;
            if (!store(r, rule, field, last, rest, stored))
                return false;
            if (!stored || last || rule.kind == Kind::Update)
                return true;
        }
        return true;
    }

    bool store(EmployeeRecord& r, const Field& rule, QByteArrayView field, bool last, QByteArrayView rest, bool& stored)
    {
        if (!passes(rule.kind, field, last, rest.isEmpty()))
            return true;
        switch (rule.kind) {
        case Kind::Text:
            // The ID is unique to each record and split when the line is done; the other texts are shared where
            // they repeat.
            if (rule.slot == 1) {
                m_id = field;
            } else {
                setShared(
                    textSlot(r, rule.slot), [](auto& record, int which) -> auto& { return textSlot(record, which); },
                    rule.slot, field);
                m_stored |= kTextStored[rule.slot];
            }
            break;
        case Kind::Limit:
            if (!toSingle(number(rule.slot, field), limitSlot(r, rule.slot)))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case Kind::Enable:
            if (!toInt16(number(4 + rule.slot, field), rule.slot == 0 ? r.WristEnable : r.FootEnable))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case Kind::Date: {
            const QDate value = date(rule.slot, field, last);
            if (!value.isValid())
                return true;
            dateSlot(r, rule.slot) = value;
            break;
        }
        case Kind::Attendance:
            if (m_old && QByteArrayView(m_old->Attendance) == field)
                assign(r.Attendance, m_old->Attendance);
            else if (QByteArrayView(r.Attendance) != field)
                setAttendance(r.Attendance, field);
            m_stored |= kAttendanceStored;
            break;
        case Kind::Warning:
            if (!toInt16(number(6, field), r.CertificationWarning))
                return fail(NamesReadError::NumberTooLarge);
            break;
        case Kind::Password:
            setShared(
                r.UserPassword, [](auto& record, int) -> auto& { return record.UserPassword; }, 0, field);
            m_stored |= kPasswordStored;
            break;
        case Kind::Update:
            r.UpdateFlag = number(7, field) != 0;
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
        QString text = fieldText(b);
        if (m_texts.size() < kSharedBound)
            m_texts.insert(b.toByteArray(), text);
        return text;
    }

    void setAttendance(QByteArray& to, QByteArrayView b)
    {
        if (b == QByteArrayView(clearedAttendance())) {
            assign(to, clearedAttendance());
            return;
        }
        if (!m_attendanceLookups.worthIt()) {
            // Letters of this record alone: into the memory the slot's letters hold where nothing else holds it.
            if (to.isDetached() && to.capacity() >= b.size()) {
                to.resize(b.size());
                std::memcpy(to.data(), b.data(), size_t(b.size()));
            } else {
                to = b.toByteArray();
            }
            return;
        }
        const QByteArray key = QByteArray::fromRawData(b.data(), b.size());
        const auto found = m_attendance.constFind(key);
        m_attendanceLookups.count(found != m_attendance.constEnd());
        if (found != m_attendance.constEnd()) {
            assign(to, *found);
            return;
        }
        QByteArray bytes = b.toByteArray();
        if (m_attendance.size() < kSharedBound)
            m_attendance.insert(bytes, bytes);
        to = bytes;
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

    // The numbers of a column mostly repeat the record before: the last short text of each is kept with its value.
    double number(int column, QByteArrayView b)
    {
        NumberMemo& memo = m_numbers[column];
        if (memo.size == b.size() && std::equal(b.begin(), b.end(), memo.text))
            return memo.value;
        const double value = leadingNumberOf(b);
        if (b.size() <= qsizetype(sizeof memo.text)) {
            std::memcpy(memo.text, b.data(), size_t(b.size()));
            memo.size = b.size();
            memo.value = value;
        }
        return value;
    }

    // Dates repeat even more; the last text of each date column is remembered with its value.
    QDate date(int slot, QByteArrayView b, bool last)
    {
        DateMemo& memo = m_dates[last ? 3 : slot];
        if (memo.valid && b == QByteArrayView(memo.text))
            return memo.value;
        const QDate value = dateOfField(b, last);
        memo.text = b.toByteArray();
        memo.value = value;
        memo.valid = true;
        return value;
    }

    static constexpr qsizetype kSharedBound = 4096;
    static constexpr unsigned kFirstNameStored = 1;
    static constexpr unsigned kStatusStored = 2;
    static constexpr unsigned kTypeStored = 4;
    static constexpr unsigned kAttendanceStored = 8;
    static constexpr unsigned kPasswordStored = 16;
    static constexpr unsigned kTextStored[] = {kFirstNameStored, 0, kStatusStored, kTypeStored};
    struct DateMemo {
        QByteArray text;
        QDate value;
        bool valid = false;
    };

    struct NumberMemo {
        char text[16] = {};
        qsizetype size = -1;
        double value = 0;
    };

    std::vector<EmployeeRecord>& m_slots;
    EmployeeRecord m_default; // what a line that holds a last name alone reads as
    qsizetype m_capacity;
    qsizetype m_count = 0;
    const std::vector<EmployeeRecord>* m_previous = nullptr;
    qsizetype m_previousCount = 0;
    const EmployeeRecord* m_old = nullptr; // the previous record at the index being read
    QByteArrayView m_id;                   // the ID field of the line being read
    unsigned m_stored = 0;                 // which texts the line being read gave
    NamesReadError m_error = NamesReadError::None;
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, QByteArray> m_attendance;
    LookupTrial m_attendanceLookups;
    DateMemo m_dates[4];
    NumberMemo m_numbers[8];
};

} // namespace

NamesParse parseNamesInto(std::vector<EmployeeRecord>& into, QIODevice* device, const QDate& today, qsizetype capacity,
                          const std::vector<EmployeeRecord>* previous, qsizetype previousCount)
{
    NamesParser parser(into, today, capacity);
    parser.setPrevious(previous, previousCount);
    NamesParse out;
    const bool readOk = forEachTextLine(device, {}, [&parser](QByteArrayView line) { return parser.line(line); });
    parser.finish();
    out.count = parser.count();
    out.error = readOk ? parser.error() : NamesReadError::Unreadable;
    return out;
}
