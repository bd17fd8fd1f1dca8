/*
 * Backs the leave window: its status buttons, the marking of a date range into the per-day
 * attendance letters, the printable yearly summary, and storing the window's boxes into an
 * employee record. LeaveEditor ties these to the records file. Load reads the file and finds the
 * employee by full name and ID; OK checks the boxes with leaveStorable, then has editPerson reread
 * the file, apply StoreLeaveStatus to the record and write it. After each read the employee is
 * looked up again, because a read can move its table index.
 */
#include "admin/LeaveStatus.h"

#include "admin/RecordsInStep.h"
#include "admin/UserFields.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NamesFile.h"
#include "records/RecordRules.h"
#include "records/RecordsEdit.h"

#include <algorithm>
#include <utility>

// Each entry holds the letter the button writes, its caption with & before the shortcut letter,
// and its object name.
const LeaveStatusButton kLeaveStatusButtons[13] = {
    {'A', "&A OK", "AOKBut"},           {'S', "&Sick", "SickBut"},          {'V', "&Vacation", "VacationBut"},
    {'P', "&Personal", "PersonalBut"},  {'T', "&Training", "TrainingBut"},  {'D', "&Disabled", "DisabledBut"},
    {'4', "&4 hours", "HalfDayBut"},    {'h', "&Holiday", "HolidayBut"},    {'M', "Misc Abs", "MiscBut"},
    {'N', "&No report", "NoReasonBut"}, {'U', "Unplanned", "UnplannedBut"}, {'n', "not tested", "NotTestedBut"},
    {'X', "e&Xpired", "Command1"},
};

namespace {

// The message for a date box that holds no date, showing today's date in the short format as the
// form to use.
QString illegalDateText(const char* which, const QDate& today)
{
    return QStringLiteral("The ") + QLatin1String(which) + QStringLiteral(" date is illegal.  Use ") +
           FormatShortDate(today) + QStringLiteral("  format.");
}

} // namespace

bool UpdateAttendance(QByteArray& attendance, const QString& status, const QString& startText, const QString& stopText,
                      const QDate& today, QString* error)
{
    // Both dates are checked before anything is written, so a bad box leaves the letters
    // unchanged.
    const auto refused = [&](const char* box) {
        if (error)
            *error = illegalDateText(box, today);
        return false;
    };
    const QDate start = dateOfBox(startText);
    if (!start.isValid())
        return refused("Start");
    QDate stop = dateOfBox(stopText);
    if (!stop.isValid())
        return refused("Stop");
    // A stop before the start is clamped to it, so the start day alone is marked.
    if (stop < start)
        stop = start;
    const QString letter = status.trimmed().left(1);
    // An empty status returns true without touching the letters, though the dates were still
    // checked.
    if (letter.isEmpty())
        return true;
    // Shorter letter strings are padded with 'A' up to kAttendanceLength; longer ones keep their
    // length.
    attendance.resize(std::max<qsizetype>(attendance.size(), kAttendanceLength), 'A');
    const int first = start.dayOfYear();
    // A range over New Year would otherwise mark nothing: it runs to the end of the start's year instead.
    const int last = stop.dayOfYear() < first ? start.daysInYear() : stop.dayOfYear();
    // The status is encoded in Windows-1252 and its first byte used, so one byte stands for each
    // day.
    const char c = cp1252::encode(letter).at(0);
    // Day d of the year is byte d - 1. Example: 1 to 3 February are days 32 to 34 and fill bytes
    // 31 to 33; a start on day 360 with a stop on day 5 of the next year gives last = daysInYear
    // and marks bytes 359 to the year's end.
    for (int d = first; d <= last; ++d)
        attendance[d - 1] = c;
    return true;
}

QString YearlySummaryText(const EmployeeRecord& r, const QByteArray& attendance, int year)
{
    const QString eol = QStringLiteral("\r\n");
    // The year is zero-padded to four digits.
    QString text = QString(28, u' ') + QStringLiteral("Leave Status in ") +
                   QString::number(year).rightJustified(4, u'0') + QStringLiteral(" for ") + r.FirstName + u' ' +
                   r.LastName + QStringLiteral(" ID# ") + r.EmployeeID + eol;
    text += eol;
    text += QString(42, u' ') + QStringLiteral("Day of Month") + eol;
    text += QStringLiteral("Mo");
    // The header row gives each day a three-character column, a blank and two digits.
    for (int d = 1; d <= 31; ++d)
        text += u' ' + QString::number(d).rightJustified(2, u'0');
    text += eol + QString(96, u'-') + eol;
    const QString letters = cp1252::decode(attendance);
    // `day` runs through the whole year, so February's first letter is byte 31; month lengths come
    // from `year`, so a leap year's February takes 29 letters.
    int day = 0;
    for (int month = 1; month <= 12; ++month) {
        // A row starts with the two-digit month and two blanks, then each letter followed by two
        // blanks, which puts the letter at the position of the last digit of its day column.
        text += QString::number(month).rightJustified(2, u'0') + QStringLiteral("  ");
        const int days = QDate(year, month, 1).daysInMonth();
        for (int d = 0; d < days; ++d, ++day)
            text += (day < letters.size() ? letters.at(day) : QChar(u' ')) + QStringLiteral("  ");
        text += eol;
    }
    return text;
}

bool leaveStorable(const QString& status, const QByteArray& attendance, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString t = status.trimmed();
    // A character that does not survive the round trip through Windows-1252 comes back changed,
    // and is refused.
    if (breaksRecordField(t) || cp1252::decode(cp1252::encode(t)) != t)
        return refuse(QStringLiteral("The Status = box may not hold a comma, a control character or a character "
                                     "that Names.txt can not keep."));
    // The letters are raw bytes: a comma would split the record line, and bytes below 32 include
    // CR and LF, which would end it.
    for (const char c : attendance) {
        if (c == ',' || static_cast<unsigned char>(c) < 32)
            return refuse(QStringLiteral("The yearly leave letters may not hold a comma or a control character."));
    }
    return true;
}

void StoreLeaveStatus(EmployeeRecord& r, const QString& status, const QString& startText, const QString& stopText,
                      const QByteArray& attendance, const QDate& today)
{
    const QString s = status.trimmed();
    r.LeaveStatus = s.isEmpty() ? QStringLiteral("A") : s;
    const QDate start = dateOfBox(startText);
    const QDate stop = dateOfBox(stopText);
    // The leave window stores a box that holds no date as today, where the editor refuses it.
    r.StatusStartDate = start.isValid() ? start : today;
    r.StatusStopDate = stop.isValid() ? stop : today;
    r.Attendance = attendance;
    r.UpdateFlag = true;
}

// ---- the leave window's records cycle ---------------------------------------------------------------------------

LeaveEditor::LeaveEditor(EmployeeTable& table, const EmployeeRecord& person)
    : m_table(table), m_fullName(person.FullName), m_id(person.EmployeeID)
{
}

bool LeaveEditor::findAgain()
{
    // Found by full name and ID rather than position, since each read of the records file can
    // reorder or shrink the table.
    EditIndex = m_table.find(m_fullName, m_id);
    // CurrentPerson moves back only when the employee is found; otherwise it stays where the read
    // left it.
    if (EditIndex >= 0)
        m_table.CurrentPerson = EditIndex;
    return EditIndex >= 0;
}

const EmployeeRecord& LeaveEditor::record() const
{
    // With no match EditIndex is -1 and entry 0 is returned, so callers use this only after a Load
    // that succeeded.
    return m_table[std::max<qint32>(EditIndex, 0)];
}

bool LeaveEditor::Load()
{
    // Held for the whole load, so the read is one records operation.
    RecordsBusy busy;
    EnsureNameCapacity();
    // An empty table is not read into; the employee is then looked for in the table as it stands.
    if (m_table.NameCount > 0)
        ReadNamesFile();
    if (!findAgain())
        return false;
    // Edits made before OK change only this copy, not the record.
    WorkingAttendance = record().Attendance;
    return true;
}

LeaveEditor::Result LeaveEditor::OK(const QString& status, const QString& startText, const QString& stopText)
{
    // Checked before editPerson, so refused boxes leave the file neither read nor written.
    if (QString refusal; !leaveStorable(status, WorkingAttendance, &refusal))
        return {Outcome::Refused, std::move(refusal)};
    // The store is applied to the record as it stands after editPerson's read, and today's date is
    // taken at that moment.
    const EditResult edit = editPerson(
        {m_fullName, m_id},
        [&](EmployeeRecord& r) {
            StoreLeaveStatus(r, status, startText, stopText, WorkingAttendance, Clock::today());
            return QString();
        },
        NamesReread::Always);
    if (edit.outcome == EditOutcome::ReadFailed)
        return {Outcome::Refused, namesNotReadText()};
    // Looked up again after the final read whatever the outcome, so EditIndex and CurrentPerson
    // follow the employee's new position.
    findAgain();
    if (edit.outcome == EditOutcome::Gone)
        return {Outcome::Gone, m_fullName + QStringLiteral(" is no longer in Names.txt; another station or window has "
                                                           "changed the file.  Nothing was changed.")};
    // A failed write was reported by the write; the boxes stay for another try.
    return {edit.stored() ? Outcome::Stored : Outcome::Refused, {}};
}
