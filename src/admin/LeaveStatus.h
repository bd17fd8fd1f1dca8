#pragma once

#include "records/EmployeeTable.h"

#include <QByteArray>
#include <QDate>
#include <QString>

/** One of the status buttons of the leave panel: the letter it puts into the status box. */
struct LeaveStatusButton {
    char letter;
    const char* caption;
    const char* name;
};
/** The thirteen status buttons, in the panel's order. */
extern const LeaveStatusButton kLeaveStatusButtons[13];

/**
 * Update of the leave panel: writes the first letter of `status` into `attendance` for every day of the year
 * from the start box's date to the stop box's (a stop before the start marks the start day alone). A range
 * whose stop lies in a later year with a lower day number marks the start's day to the end of the year. The
 * years are otherwise not used: the letters stand for the current year. An empty status changes nothing.
 * False, with the message to show in `error`, when a box holds no date: nothing is changed then.
 */
bool UpdateAttendance(QByteArray& attendance, const QString& status, const QString& startText, const QString& stopText,
                      const QDate& today, QString* error = nullptr);

/**
 * The yearly summary of `year`: the names and ID of `record`, then one line per month with the letters of
 * `attendance`, each under the last digit of its day number. Every line ends with CR LF.
 */
QString YearlySummaryText(const EmployeeRecord& record, const QByteArray& attendance, int year);

/**
 * Whether the leave window can store its status and letters; not when either would split or end the line in the
 * records file, and `error` then gets why.
 */
bool leaveStorable(const QString& status, const QByteArray& attendance, QString* error = nullptr);

/**
 * Stores the leave window's boxes into `r` and marks it changed: the status (trimmed, "A" when empty), each date
 * box as its date or `today` when it holds no date, and the letters.
 */
void StoreLeaveStatus(EmployeeRecord& r, const QString& status, const QString& startText, const QString& stopText,
                      const QByteArray& attendance, const QDate& today);

/**
 * The leave window's own records cycle, for the employee under test, who is carried by identity: the table
 * index is found again after every read, and CurrentPerson is put back on that employee after each read (a read
 * sets it to the first entry), so the test window's employee never moves.
 */
class LeaveEditor {
public:
    /** Edits the leave of `person` in `table`, the table the records file is read into. */
    LeaveEditor(EmployeeTable& table, const EmployeeRecord& person);

    qint32 EditIndex = -1;
    QByteArray WorkingAttendance;

    /**
     * Reads the records file again when the table holds records and finds the employee; false when the employee
     * is not in the table (the window then does not open). The status and dates shown are the record's.
     */
    bool Load();
    /** The employee's full name, as the test window knows it. */
    const QString& fullName() const { return m_fullName; }
    /** The record whose leave is edited (valid after a Load that succeeded). */
    const EmployeeRecord& record() const;

    enum class Outcome { Stored, Refused, Gone };
    /** How OK ended, and what to tell (empty where the records code told it already). */
    struct Result {
        Outcome outcome = Outcome::Refused;
        QString message;
    };
    /**
     * OK: reads the file, finds the employee, stores the boxes into the record, writes the file and reads it again.
     * Refused (nothing written, the window stays) when the boxes cannot be stored or the read failed; Gone when
     * the employee has left the file.
     */
    Result OK(const QString& status, const QString& startText, const QString& stopText);

private:
    bool findAgain();

    EmployeeTable& m_table;
    QString m_fullName;
    QString m_id;
};
