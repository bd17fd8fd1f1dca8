/*
 * Turns employee records into the records file's comma-separated lines, built as single-byte text,
 * and writes the file's two header lines. RecordWriter appends each field straight into a byte
 * buffer. It pads the name and ID parts to fixed columns, writes limits through one LimitTexts
 * cache per column, and writes dates as mm/dd/yyyy. NameRecordWriter keeps one RecordWriter for a
 * whole file, so the caches last across its lines. FormatNameRecord uses a fresh writer for one
 * line and decodes the bytes back to a QString.
 */
#include "records/NameRecordFormat.h"

#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NumberText.h"

#include <cmath>

const char* const kNamesHeaderLine1 =
    "# On the following lines put last name, first name, ID, wrist min, wrist max, foot min, foot max, wrist "
    "enable (-1=enable 0=disable), foot enable, status (Aok Sick Training Vacation), Status start date "
    "(mm/dd/yyyy), Status stop date (mm/dd/yyyy), Certification Type, Certification expiration date "
    "(mm/dd/yyyy), string of 367 attendance chars, certification warning, password, updateflag";
const char* const kNamesHeaderLine2 =
    "# Example:  Pellwick, Arlo, 123-456:78, .075, 10.12, .05, 50.0, -1, 0, V 10/14/1997, 10/20/1997, 1, "
    "10/20/2001, 367AAAA, 0, wisp, 0";

void appendNamesHeader(QByteArray& out)
{
    out += kNamesHeaderLine1;
    out += "\r\n";
    out += kNamesHeaderLine2;
    out += "\r\n";
}

namespace {

// Grows the buffer by the text's length and copies each character below 0x80 as one byte. At the
// first character at or above 0x80 it cuts the buffer back to `start` and appends the whole text
// through cp1252::encode instead.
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

// Appends blanks until the line, counted from `lineStart`, is `width` bytes long; a longer line is
// left as it is. Example: "Lee, Ann, " is 10 bytes and gets 11 blanks to reach 21.
void padTo(QByteArray& out, qsizetype lineStart, qsizetype width)
{
    const qsizetype length = out.size() - lineStart;
    if (length < width)
        out.append(width - length, ' ');
}

// Writes only the last two decimal digits of `value`: 2024 gives "24".
void appendTwoDigits(char* at, int value)
{
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

void appendDate(QByteArray& out, const QDate& date)
{
    // A date never set writes as the zero date, as FormatDateMDY does.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    // Years outside 1 to 9999 do not fit four digits and go through FormatDateMDY. Example:
    // 1997-10-14 is written from 10, 14, 19 and 97 as "10/14/1997".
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
        // A NaN never equals itself, so it is formatted anew each time.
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
    // Indices 0 to 3 hold wrist minimum, wrist maximum, foot minimum and foot maximum.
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
        // The badge follows a colon only when it differs from what badgeFromID gives for the ID.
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
            // Longer letters are cut to kAttendanceLength; shorter ones are filled with 'A' up to
            // it.
            out += r.Attendance.left(kAttendanceLength);
            if (r.Attendance.size() < kAttendanceLength)
                out.append(kAttendanceLength - r.Attendance.size(), 'A');
        }
        out += ", ";
        out += QByteArray::number(r.CertificationWarning);
        out += ", ";
        appendText(out, r.UserPassword);
        // The update flag ends the line, with no comma after it.
        out += r.UpdateFlag ? ", 1" : ", 0";
    }
};

} // namespace

// Derives from RecordWriter so the header can hold the column caches by pointer while their type
// stays in this file.
struct NameRecordWriter::Columns : RecordWriter {};

NameRecordWriter::NameRecordWriter() : m_columns(std::make_unique<Columns>()) {}

NameRecordWriter::~NameRecordWriter() = default;

void NameRecordWriter::append(QByteArray& out, const EmployeeRecord& record)
{
    m_columns->append(out, record);
}

// Values that are neither above zero nor zero, NaN included, write as "-1.000".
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

QString FormatNameRecord(const EmployeeRecord& r)
{
    QByteArray bytes;
    // Reserves the attendance length, the three name and password texts and a fixed allowance, so
    // the line is mostly built without regrowing.
    bytes.reserve(120 + kAttendanceLength + r.LastName.size() + r.FirstName.size() + r.UserPassword.size());
    RecordWriter().append(bytes, r);
    // Decodes the single-byte text that appendText produced back into a QString.
    return cp1252::decode(bytes);
}
