#pragma once

#include "admin/UserFields.h"
#include "records/EmployeeTable.h"
#include "records/RecordsEdit.h"

#include <QByteArray>
#include <QString>

#include <functional>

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

    /** Edits `table`, the table the records file is read into. */
    UserEditor(EmployeeTable& table, Ask ask);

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

    EmployeeTable& m_table;
    Ask m_ask;
    QString m_shownName;
    QString m_shownID;
    bool m_shownValid = false;
};
