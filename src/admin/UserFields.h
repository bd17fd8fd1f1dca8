#pragma once

#include "records/EmployeeTable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

/**
 * The boxes of the user information editor: their texts as typed, how a record fills them, the checks they must
 * pass before they are stored, and how they are stored into a record. The editing session is in UserEditor.h.
 */

/** The texts of the user information editor's boxes, as typed. */
struct UserFields {
    QString LastName;
    QString FirstName;
    QString Group;
    QString ID;
    QString Badge;
    QString Line;
    QString WristLo;
    QString WristHi;
    QString FootLo;
    QString FootHi;
    bool WristCheck = false;
    bool FootCheck = false;
    QString Status;
    QString StatusStartDate;
    QString StatusStopDate;
    QString CertificationType;
    QString CertificationDate;
};

/** The boxes that show record `r` at table index `index`. */
UserFields fieldsOfRecord(const EmployeeRecord& r, qint32 index);

/**
 * The table index a Line box names: its leading number (0 when none), rounded, minus 1, limited to
 * 0 .. nameCount - 1 however large; 0 for an empty table.
 */
qint32 lineIndex(QStringView line, qint32 nameCount);

/**
 * The date in a date box: the locale's short form (the form the box shows), then the records file's date forms.
 * A year typed with one or two digits gets the century rule. Month and day must make a calendar date as typed
 * (never carried into the next month or year). Null when the text is no date.
 */
QDate dateOfBox(QStringView text);

/**
 * Whether the boxes can be stored; when not, `error` gets why, naming the box. Refused: a text that would split
 * or end its line in the records file, a last name that would read as a comment, ":" in the ID or badge, "-" in
 * the work group, a status or leave letters the leave window refuses (leaveStorable), and a date box holding
 * something that is no date (an empty one stands for today).
 */
bool fieldsStorable(const UserFields& fields, const QByteArray& workingAttendance, QString* error = nullptr);

/**
 * Stores the boxes into `r` and marks it changed: names and ID as typed, an empty box keeping the stored value
 * (a cleared ID keeps the stored ID's part after its first "-"); limits that are no positive number become -1;
 * empty dates become `today`. Only for boxes that fieldsStorable accepts.
 */
void storeFields(const UserFields& fields, const QByteArray& workingAttendance, EmployeeRecord& r, const QDate& today);

/** True when the boxes hold a change that record `r` has not (the leave and certification dates not compared). */
bool fieldsDiffer(const UserFields& fields, const QByteArray& workingAttendance, const EmployeeRecord& r);

/** True when the name boxes, as they would be stored, give another name than record `r` holds. */
bool namesDiffer(const UserFields& fields, const EmployeeRecord& r);

/** The line number a Line box holds: its leading number (0 when none), rounded. */
double typedLineNumber(QStringView line);

/** The highest position of the editor's scroll bar for `nameCount` records (lines 1 to 32768 at most). */
int scrollMaximum(qint32 nameCount);
/** The scroll bar's position for the record at `editIndex`. */
int scrollPosition(qint32 editIndex);
