#pragma once

#include "records/EmployeeTable.h"
#include "records/Passwords.h"
#include "records/Settings.h"
#include "station/AdminSession.h"

#include <QString>

#include <optional>

/**
 * The questions the password and reset commands put to the administrator. The windows layer answers them with
 * the password window and the standard boxes; tests script them.
 */
class AdminPrompts {
public:
    virtual ~AdminPrompts() = default;
    /** The password window with `prompt` as its label: the text typed, or nothing for Cancel. */
    virtual std::optional<QString> password(const QString& prompt) = 0;
    /** A message box with an OK button. */
    virtual void message(const QString& text) = 0;
    /** A message box with Yes and No buttons; true for Yes. */
    virtual bool yesNo(const QString& text) = 0;
    /** An input box: the answer, or nothing for Cancel. */
    virtual std::optional<QString> input(const QString& prompt, const QString& caption, const QString& defaultText) = 0;
};

/** Shown when a new password cannot be hashed (no random salt): the old one stays. */
QString passwordNotStoredText();

/**
 * Changes the password employees type before changing their own leave. The present administrator password is
 * asked unless the administrator is logged in (or none is set); a wrong one ends the command logged out. The
 * new password is asked twice until both entries agree or a prompt is cancelled. Ends logged in once the present
 * password was accepted or not asked; a new password is stored hashed into `settings` and the settings file
 * written from them.
 */
void ChangeEmployeePassword(AdminPrompts& prompts, Settings& settings);

/**
 * Changes the administrator password, asking the old one unless logged in. A completed change stores the new
 * password hashed into `settings`, writes the settings file from them and keeps the administrator logged in; a
 * cancelled prompt ends the log-in, so the next guarded command asks again. An empty new password removes the
 * password.
 */
void ChangeAdminPassword(AdminPrompts& prompts, Settings& settings);

/** Ends the administrator log-in; says so when `settings` hold no password that could be asked. */
void UseAdminPassword(AdminPrompts& prompts, const Settings& settings);

/**
 * Where a backup name typed for the log lies: upper case as the command takes it, in the current directory
 * when it has no folder, its folders and name matched to the disk without regard to case.
 */
QString logBackupPath(const QString& answer);

/** Why a backup target is refused; None when it may be used. */
enum class BackupTargetProblem { None, Empty, IsTheLog, ProgramFile, Directory };

/**
 * Checks a backup target (as logBackupPath gives it) against the log of `settings` by canonical path, so that no
 * spelling, "..", or link can name the log itself, and refuses the program's own files that `settings` name.
 */
BackupTargetProblem checkLogBackupTarget(const QString& target, const Settings& settings);

/**
 * Copies the log that `settings` name to a backup named by the administrator and, after a Yes, deletes it.
 * Nothing is deleted unless the copy succeeded; an existing backup is replaced only after a question. Run after
 * the administrator check.
 */
void ResetLogFile(AdminPrompts& prompts, const Settings& settings);

/**
 * Keeps attendance letters 1 to `dayOfYear` of every record and makes the rest of the year "A"; every record is
 * marked updated, changed or not.
 */
void resetAttendanceAfter(EmployeeTable& table, int dayOfYear);

/**
 * After two questions, clears every employee's leave for the rest of the year in the table as it stands, writes
 * the records file and reads it again; nothing when the table does not hold the file and reading it fails. Run
 * after the administrator check. Returns whether the file was written.
 */
bool ResetVacationSickTime(AdminPrompts& prompts);
