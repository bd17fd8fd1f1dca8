#pragma once

#include "platform/Blanks.h"
#include "records/EmployeeTable.h"
#include "records/NumberText.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

/**
 * The field rules of a records file line as the reader takes them from the line's bytes: where a field ends, the
 * test it must pass to be stored (the first that fails ends the line, and the later fields keep their defaults),
 * and the value it gives. The reader (NamesParser.h) applies them and shares what repeats.
 */
namespace recordfields {

/** What a field holds, and so the rule it is read by. */
enum class Kind { Text, Limit, Enable, Date, Attendance, Warning, Password, Update };

struct Field {
    Kind kind;
    int slot; // which member, within its kind
};

/** The fields after the last name, in file order. */
inline constexpr Field kFields[] = {
    {Kind::Text, 0},       // FirstName
    {Kind::Text, 1},       // ID field (badge split later)
    {Kind::Limit, 0},      // WristMin
    {Kind::Limit, 1},      // WristMax
    {Kind::Limit, 2},      // FootMin
    {Kind::Limit, 3},      // FootMax
    {Kind::Enable, 0},     // WristEnable
    {Kind::Enable, 1},     // FootEnable
    {Kind::Text, 2},       // LeaveStatus
    {Kind::Date, 0},       // StatusStartDate
    {Kind::Date, 1},       // StatusStopDate
    {Kind::Text, 3},       // CertificationType
    {Kind::Date, 2},       // CertificationExpiration
    {Kind::Attendance, 0}, // Attendance
    {Kind::Warning, 0},    // CertificationWarning
    {Kind::Password, 0},   // UserPassword
    {Kind::Update, 0},     // UpdateFlag; anything after it is ignored
};

/** The first comma of `line` at or after `from`, -1 when there is none. */
inline qsizetype nextComma(QByteArrayView line, qsizetype from)
{
    if (from >= line.size())
        return -1;
    const void* at = std::memchr(line.data() + from, ',', size_t(line.size() - from));
    return at ? static_cast<const char*>(at) - line.data() : -1;
}

/**
 * A field or line without the blanks at its ends. Most fields have the one blank after the comma before them and
 * none after them, which is taken here without a call.
 */
Q_ALWAYS_INLINE QByteArrayView trimField(QByteArrayView b)
{
    if (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    if (b.isEmpty() || (b.front() != ' ' && b.back() != ' '))
        return b;
    return trimBlanks(b);
}

inline bool isAscii(QByteArrayView b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

/** A field's text, decoded from Windows-1252. */
QString fieldText(QByteArrayView b);

bool isNumberText(QByteArrayView b);

/**
 * Whether a field's text passes its test. `last`: no comma follows it in the line; `restEmpty`: nothing follows
 * that comma. Texts and the update flag must not be empty; limits and enables neither, and as the last field of
 * the line they must be numbers; the attendance must hold exactly 372 letters; a warning or a password followed
 * by a comma needs more of the line after it (it may itself be empty), and as the last field it must not be
 * empty. A date passes when its value is a date (dateOfField), a number only when it fits its field.
 */
inline bool passes(Kind kind, QByteArrayView field, bool last, bool restEmpty)
{
    switch (kind) {
    case Kind::Text:
    case Kind::Update:
    case Kind::Date:
        return !field.isEmpty();
    case Kind::Limit:
    case Kind::Enable:
        return !field.isEmpty() && (!last || isNumberText(field));
    case Kind::Attendance:
        return field.size() == kAttendanceLength;
    case Kind::Warning:
    case Kind::Password:
        return last ? !field.isEmpty() : !restEmpty;
    }
    return false;
}

/** The value of a number field: its leading number, 0 when it has none. */
double leadingNumberOf(QByteArrayView b);

/** A value held in a 16-bit field, rounded half to even; false when it does not fit (the read fails). */
inline bool toInt16(double value, qint16& out)
{
    const double rounded = numtext::roundHalfEven(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return false;
    out = static_cast<qint16>(rounded);
    return true;
}

/** A value held in a single-precision field; false when it does not fit (the read fails). */
inline bool toSingle(double value, float& out)
{
    // Values that round to the largest single still fit; beyond that the field overflows.
    constexpr double kLimit = 3.4028235677973362e38;
    if (!(std::fabs(value) <= kLimit))
        return false;
    out = static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
    return true;
}

/**
 * The value of a date field, null when it is none: as IsDateText reads it, or, as the last field of its line,
 * as the user's locale writes dates.
 */
QDate dateOfField(QByteArrayView b, bool last);

} // namespace recordfields
