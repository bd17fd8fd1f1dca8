/*
 * Converts between an employee record and the texts of the user information editor's boxes.
 * fieldsOfRecord splits a record into box texts, and fieldsStorable checks typed boxes and names
 * the first one the records file cannot keep. storeFields writes accepted boxes into a record,
 * filling empty ones with stored values or defaults, while fieldsDiffer and namesDiffer compare
 * boxes against a record. Each of these paths trims the boxes through boxText first, so a check, a
 * store and a comparison all see the text that a later read of the file would give back. Dates are
 * read by dateOfBox, and the scroll helpers keep positions within kScrollLimit.
 */
#include "admin/UserFields.h"

#include "admin/ChangeAllLimits.h"
#include "admin/LeaveStatus.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NumberText.h"
#include "records/RecordRules.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kScrollLimit = 32767;

// The file keeps a field without its outer blanks, so a box is taken as the reader will give it back.
QString boxText(const QString& text)
{
    return text.trimmed();
}

bool fitsFile(const QString& text)
{
    // A text is kept only if it comes back unchanged from an encode and decode through
    // Windows-1252. A character outside that code page would come back as something else, so it is
    // refused rather than stored altered.
    return !breaksRecordField(text) && cp1252::decode(cp1252::encode(text)) == text;
}

float limitOfBox(const QString& text)
{
    const QString t = boxText(text);
    // Examples: "0" and "-3" give -1. "1e40" is a finite double but no finite float, and "1e-50"
    // rounds to a float 0, so both also give -1. "12.5" gives 12.5.
    if (!numtext::isNumber(t))
        return -1;
    const double value = numtext::leadingNumber(t);
    const float single = static_cast<float>(value);
    // A number beyond single precision or too small to be told from 0 is no usable limit.
    if (!(value > 0) || !std::isfinite(single) || !(single > 0))
        return -1;
    return single;
}

QString firstCharacter(const QString& text)
{
    const QString t = boxText(text);
    // The certification type keeps only its first character, so "Basic" is checked and stored as
    // "B".
    return t.isEmpty() ? QString() : t.left(1);
}

// The ID the boxes give, as stored: a group box with text puts it in front; an empty one keeps the empty group
// of a stored ID such as "-4711", which the boxes cannot show.
QString composedID(const QString& group, const QString& id, const QString& storedID)
{
    // Example: group "12" and ID "4711" give "12-4711". An empty group gives "-4711" when the
    // stored ID was "-4711", and "4711" when it was "4711".
    if (!group.isEmpty())
        return group + u'-' + id;
    return storedID.startsWith(u'-') ? u'-' + id : id;
}

// Month, day and year as typed, separated as the records file's dates may be; a month or day that does not exist
// is no date here (the log reader carries it into the next month, which would store "14.3.26" as a day of 2027).
QDate calendarDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}) *[/.\\\\-] *(\\d{1,2}) *[/.\\\\-] *(\\d{1,4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QString yearText = m.captured(3);
    const bool shortYear = yearText.size() <= 2;
    // A year of one or two digits goes through windowedYear, and the flag tells FixCenturyOfDate
    // which form was typed.
    const int year = shortYear ? windowedYear(yearText.toInt()) : yearText.toInt();
    // QDate gives an invalid date for a month or day that does not exist, so "2/30/26" is no date
    // here.
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    return FixCenturyOfDate(date, shortYear);
}

// Pairs a date box with the name that its refusal message shows.
struct DateBox {
    const QString* text;
    const char* name;
};

} // namespace

UserFields fieldsOfRecord(const EmployeeRecord& r, qint32 index)
{
    UserFields f;
    f.LastName = r.LastName;
    f.FirstName = r.FirstName;
    // The ID is split at its first hyphen only: "12-47-11" shows Group "12" and ID "47-11", and
    // "-4711" shows an empty Group and "4711".
    const qsizetype dash = r.EmployeeID.indexOf(u'-');
    if (dash < 0) {
        f.ID = r.EmployeeID;
    } else {
        f.Group = r.EmployeeID.left(dash);
        f.ID = r.EmployeeID.mid(dash + 1);
    }
    f.Badge = r.BadgeNumber;
    f.WristLo = limitBoxText(r.WristMin);
    f.WristHi = limitBoxText(r.WristMax);
    f.FootLo = limitBoxText(r.FootMin);
    f.FootHi = limitBoxText(r.FootMax);
    // A check box is ticked only when the stored flag is exactly -1.
    f.WristCheck = r.WristEnable == -1;
    f.FootCheck = r.FootEnable == -1;
    f.Status = r.LeaveStatus;
    f.StatusStartDate = FormatShortDate(r.StatusStartDate);
    f.StatusStopDate = FormatShortDate(r.StatusStopDate);
    f.CertificationType = r.CertificationType;
    f.CertificationDate = FormatShortDate(r.CertificationExpiration);
    // Line counts from 1; qint64 keeps index + 1 from overflowing.
    f.Line = QString::number(qint64(index) + 1);
    return f;
}

qint32 lineIndex(QStringView line, qint32 nameCount)
{
    if (nameCount <= 0)
        return 0;
    // Worked through with 10 records: "3" gives 2, "99" gives 9, and "", "0" and "-5" give 0. The
    // index stays a double until it is limited, so a huge number cannot overflow qint32, and a NaN
    // fails index > 0 and gives 0.
    const double index = typedLineNumber(line) - 1;
    if (!(index > 0))
        return 0;
    if (index >= nameCount - 1)
        return nameCount - 1;
    return static_cast<qint32>(index);
}

QDate dateOfBox(QStringView text)
{
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return {};
    // The box shows the locale's short form with a four-digit year; the same form with two digits is read too.
    const QLocale locale;
    // Matches only a run of exactly two y's, so a format that already holds yyyy is left as it is.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString fourDigits = locale.dateFormat(QLocale::ShortFormat);
    // Example: the short form "M/d/yy" becomes "M/d/yyyy", which reads "3/14/2026"; the two-digit
    // try after it reads "3/14/26".
    fourDigits.replace(twoDigitYear, QStringLiteral("yyyy"));
    QDate date = locale.toDate(t, fourDigits);
    if (date.isValid())
        return date;
    QString twoDigits = fourDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    date = locale.toDate(t, twoDigits);
    if (date.isValid())
        return FixCenturyOfDate(date, true);
    // Last, the records file's forms, such as "3-14-2026", are tried through calendarDate.
    return calendarDate(t);
}

bool fieldsStorable(const UserFields& f, const QByteArray& workingAttendance, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const struct {
        QString text;
        const char* name;
    } texts[] = {
        {boxText(f.LastName), "Last Name"}, {boxText(f.FirstName), "First Name"},
        {boxText(f.Group), "Grp"},          {boxText(f.ID), "ID"},
        {boxText(f.Badge), "Badge"},        {firstCharacter(f.CertificationType), "Type"},
    };
    // Boxes are checked in the order listed and the first that fails is named. Type is checked
    // only in the one character that will be stored.
    for (const auto& box : texts) {
        if (!fitsFile(box.text))
            return refuse(QStringLiteral("The ") + QLatin1String(box.name) +
                          QStringLiteral(" box may not hold a comma, a control character or a character that "
                                         "Names.txt can not keep."));
    }
    if (readsAsComment(boxText(f.LastName)))
        return refuse(QStringLiteral("The Last Name may not begin with /, #, ; or '."));
    if (boxText(f.Group).contains(u'-'))
        return refuse(QStringLiteral("The Grp box may not hold a hyphen (-): the work group ends at the first one."));
    if (boxText(f.ID).contains(u':'))
        return refuse(QStringLiteral("The ID box may not hold a colon (:)."));
    if (boxText(f.Badge).contains(u':'))
        return refuse(QStringLiteral("The Badge box may not hold a colon (:)."));
    // leaveStorable writes its own reason into error.
    if (!leaveStorable(f.Status, workingAttendance, error))
        return false;
    const DateBox dates[] = {{&f.StatusStartDate, "Leave date from:"},
                             {&f.StatusStopDate, "through date:"},
                             {&f.CertificationDate, "Expiration Date"}};
    for (const DateBox& box : dates) {
        // An empty date box passes, because storeFields puts today in its place. The refusal shows
        // today's date in the short form as the form to type.
        if (!boxText(*box.text).isEmpty() && !dateOfBox(*box.text).isValid())
            return refuse(QStringLiteral("The ") + QLatin1String(box.name) +
                          QStringLiteral(" box does not hold a date.  Use ") + FormatShortDate(Clock::today()) +
                          QStringLiteral("  format."));
    }
    return true;
}

void storeFields(const UserFields& f, const QByteArray& workingAttendance, EmployeeRecord& r, const QDate& today)
{
    const QString last = boxText(f.LastName);
    const QString first = boxText(f.FirstName);
    // An empty name box keeps the stored name, and a record with no stored name gets "X" or "Y",
    // so FullName is never just ", ". For example, an empty first-name box on a new record gives a
    // FullName ending in ", Y".
    if (!last.isEmpty())
        r.LastName = last;
    else if (r.LastName.isEmpty())
        r.LastName = QStringLiteral("X");
    if (!first.isEmpty())
        r.FirstName = first;
    else if (r.FirstName.isEmpty())
        r.FirstName = QStringLiteral("Y");
    r.FullName = r.LastName + QStringLiteral(", ") + r.FirstName;

    // A cleared ID box keeps the stored ID without its group, so that the group is not put in front twice.
    QString id = boxText(f.ID);
    if (id.isEmpty())
        id = badgeFromID(r.EmployeeID).trimmed();
    // With nothing stored either, the ID becomes "Z", so it is never empty.
    if (id.isEmpty())
        id = QStringLiteral("Z");
    const QString badge = boxText(f.Badge);
    // An empty Badge box takes the ID without its group: ID "4711" in group "12" gives the badge
    // "4711".
    r.BadgeNumber = badge.isEmpty() ? id : badge;
    r.EmployeeID = composedID(boxText(f.Group), id, r.EmployeeID);

    // A limit box that holds no positive number is stored as -1.
    r.WristMin = limitOfBox(f.WristLo);
    r.FootMin = limitOfBox(f.FootLo);
    r.WristMax = limitOfBox(f.WristHi);
    r.FootMax = limitOfBox(f.FootHi);
    r.WristEnable = f.WristCheck ? -1 : 0;
    r.FootEnable = f.FootCheck ? -1 : 0;

    const QString status = boxText(f.Status);
    r.LeaveStatus = status.isEmpty() ? QStringLiteral("A") : status;
    const QDate start = dateOfBox(f.StatusStartDate);
    const QDate stop = dateOfBox(f.StatusStopDate);
    r.StatusStartDate = start.isValid() ? start : today;
    r.StatusStopDate = stop.isValid() ? stop : today;
    r.Attendance = workingAttendance;

    const QString type = firstCharacter(f.CertificationType);
    r.CertificationType = type.isEmpty() ? QStringLiteral("1") : type;
    const QDate expiration = dateOfBox(f.CertificationDate);
    if (expiration.isValid()) {
        // A new expiration date starts the certification warnings afresh.
        if (expiration != r.CertificationExpiration)
            r.CertificationWarning = 0;
        r.CertificationExpiration = expiration;
    } else {
        // A box with no readable expiration date stores today.
        r.CertificationExpiration = today;
    }
    r.UpdateFlag = true;
}

bool fieldsDiffer(const UserFields& f, const QByteArray& workingAttendance, const EmployeeRecord& r)
{
    // The texts are compared trimmed, as storeFields would store them.
    if (boxText(f.LastName) != r.LastName || boxText(f.FirstName) != r.FirstName || boxText(f.Badge) != r.BadgeNumber ||
        boxText(f.Status) != r.LeaveStatus)
        return true;
    // The ID is composed as storeFields would compose it, so an empty group and ID "4711" against
    // a stored "-4711" is no change.
    if (composedID(boxText(f.Group), boxText(f.ID), r.EmployeeID) != r.EmployeeID)
        return true;
    const struct {
        const QString* box;
        float stored;
    } limits[] = {{&f.WristLo, r.WristMin}, {&f.WristHi, r.WristMax}, {&f.FootLo, r.FootMin}, {&f.FootHi, r.FootMax}};
    for (const auto& limit : limits) {
        // Limits are compared as they would be stored. A box with no positive number matches any
        // stored limit of 0 or less, so "" against -1 is no change. "5" matches 5.0f, but ""
        // against 3 is a change.
        const double typed = numtext::leadingNumber(*limit.box);
        if (typed > 0 ? static_cast<float>(typed) != limit.stored : limit.stored > 0)
            return true;
    }
    if ((f.WristCheck ? -1 : 0) != r.WristEnable || (f.FootCheck ? -1 : 0) != r.FootEnable)
        return true;
    return workingAttendance != r.Attendance || firstCharacter(f.CertificationType) != r.CertificationType;
}

bool namesDiffer(const UserFields& f, const EmployeeRecord& r)
{
    return boxText(f.FirstName) != r.FirstName || boxText(f.LastName) != r.LastName;
}

double typedLineNumber(QStringView line)
{
    return numtext::roundHalfEven(numtext::leadingNumber(line));
}

int scrollMaximum(qint32 nameCount)
{
    // Example: 0 or 1 record gives 0, and 40000 records give 32767.
    return std::clamp(nameCount - 1, 0, kScrollLimit);
}

int scrollPosition(qint32 editIndex)
{
    // An index past 32767 puts the bar at its end.
    return std::clamp(editIndex, 0, kScrollLimit);
}
