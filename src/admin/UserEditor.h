#pragma once

#include "records/EmployeeTable.h"
#include "records/RecordsEdit.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <functional>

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
 * Why the boxes cannot be stored, naming the box; empty when they can. Refused: a text that would split or
 * end its line in the records file, a last name that would read as a comment, ":" in the ID or badge, "-" in
 * the work group, and a date box holding something that is no date (an empty one stands for today).
 */
QString storeRefusal(const UserFields& fields, const QByteArray& workingAttendance);

/**
 * Stores the boxes into `r` and marks it changed: names and ID as typed, an empty box keeping the stored value
 * (a cleared ID keeps the stored ID's part after its first "-"); limits that are no positive number become -1;
 * empty dates become `today`. Only for boxes that storeRefusal accepts.
 */
void storeFields(const UserFields& fields, const QByteArray& workingAttendance, EmployeeRecord& r, const QDate& today);

/** True when the boxes hold a change that record `r` has not (the leave and certification dates not compared). */
bool fieldsDiffer(const UserFields& fields, const QByteArray& workingAttendance, const EmployeeRecord& r);

/** The highest position of the editor's scroll bar for `nameCount` records (lines 1 to 32768 at most). */
int scrollMaximum(qint32 nameCount);
/** The scroll bar's position for the record at `editIndex`. */
int scrollPosition(qint32 editIndex);

/** The question before a record is stored under another name. */
QString modifyQuestion(const EmployeeRecord& stored);
/** The question before a record is deleted. */
QString deleteQuestion(const EmployeeRecord& stored);
extern const char* const kApplyModificationsQuestion;
extern const char* const kClearLeaveQuestion;

/**
 * The state and commands of the user information editor, apart from its window. Every command that changes
 * the table reads the records file again, changes the table, writes the whole file and reads it again, holding
 * off the one-second reload throughout; it writes nothing when its read failed. The record shown is carried by
 * its full name and ID, so a re-read that moved it is followed.
 */
class UserEditor {
public:
    /** Asks a Yes/No question; true for any answer but No. */
    using Ask = std::function<bool(const QString& question)>;
    /**
     * Unchanged covers a No and the refusals of Append, Insert and Delete; Refused: Modify could not store the
     * boxes (refused, file unreadable or not written), so the window must stay on them; Closed: the editor must
     * close now (No to the rename question).
     */
    enum class Outcome { Unchanged, Changed, Refused, Closed };

    explicit UserEditor(Ask ask);

    qint32 EditIndex = 0;
    QByteArray WorkingAttendance;

    /** Opens at CurrentPerson (0 when none), reading the file again when the table holds records. */
    UserFields Load();
    /** The boxes of record EditIndex; WorkingAttendance takes its letters. */
    UserFields ShowRecord();
    /**
     * Asks whether to apply what the boxes hold and the record shown does not, and runs Modify on a yes. The
     * caller goes on (closes, moves) only when this is not Refused or Closed.
     */
    Outcome ConfirmUnsavedChanges(UserFields& fields);
    /** Stores the boxes at the line typed in the Line box. */
    Outcome Modify(UserFields& fields);
    /** Stores the boxes as a new last record. */
    Outcome Append(UserFields& fields);
    /** Stores the boxes as a new record at the line typed, moving that line and the ones after it up. */
    Outcome Insert(UserFields& fields);
    /** Deletes record EditIndex after asking; `fields` then show the record that took its place. */
    Outcome Delete(UserFields& fields);
    /** The scroll bar moved to `index`: unsaved changes are offered first, then that record is shown. */
    Outcome moveTo(qint32 index, UserFields& fields);

    /**
     * Finds the record shown again after a re-read of the table; a Line box still on its old line follows it.
     * False when it is gone, or when no valid record was shown.
     */
    bool findShownAgain(UserFields& fields);

private:
    /** Who was shown, kept across a change so that a failed write can go back to them. */
    struct Shown {
        QString name;
        QString id;
        bool valid = false;
    };
    void rememberShown();
    Shown shownNow() const;
    void storeNew(UserFields& fields);
    Outcome add(UserFields& fields, bool atLine);
    void followShown(UserFields& fields, const EditResult& edit, const Shown& previous);

    Ask m_ask;
    QString m_shownName;
    QString m_shownID;
    bool m_shownValid = false;
};
