#pragma once

#include "records/EmployeeTable.h"
#include "records/Settings.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

class StationQuestions;

/** The AddUnknownID bits. */
namespace unknownid {
constexpr qint16 kAdd = 1;
constexpr qint16 kAskName = 2;
constexpr qint16 kRenameFromTestWindow = 4;
constexpr qint16 kMoveBadgeToNamed = 8;
} // namespace unknownid

/** How the calling path matches badges, so that enrolment looks the cleaned code up by the same rule. */
enum class BadgeMatch {
    Text,   // the badge text, without regard to case (typed entry, the general RS-232 reader)
    Number, // the badge as a number (the HID, Casi and RW-400 readers; the code is its decimal text)
};

/**
 * An unknown code made ready to store: blanks trimmed at both ends, then the leading characters below code 32
 * removed (a reader's start byte; one character always stays), then one trailing such character.
 */
QString cleanUnknownCode(const QString& text);

/** A typed name divided at its last blank: the first name before it, the last name after it. */
struct SplitName {
    QString trimmed; // the answer without its outer blanks
    QString last;
    QString first;
    QString fullName() const { return last + QStringLiteral(", ") + first; }
};

/** Divides `answer` as enrolment and the rename do; an answer without a blank is all last name. */
SplitName splitName(const QString& answer);

/** The first valid record whose FullName equals `fullName` exactly, case included; -1 for none. */
qint32 findExactFullName(const EmployeeTable& table, const QString& fullName);

/**
 * A record for an enrolled badge: the name given, ID DefaultWorkGroup + "-" + code, the default limits and
 * straps, leave status "A" from `today`, a cleared attendance, certification type "1" expiring `today`, no
 * password, no warning, marked as changed at this station.
 */
EmployeeRecord enrolledRecord(const QString& last, const QString& first, const QString& code, const Settings& s,
                              const QDate& today);

/**
 * Makes `record` a new person under the name given, as the rename does: name, limits and straps from the
 * defaults, leave, attendance and certification started afresh; ID, badge, warning and password stay.
 */
void resetAsNewPerson(EmployeeRecord& record, const QString& last, const QString& first, const Settings& s,
                      const QDate& today);

/** The enrolment question: "The badge number <code> was not found." CR LF "Add it to the list?". */
QString addBadgeQuestion(const QString& code);
/** The name prompt of enrolment and the rename. */
QString newNamePrompt();
extern const char* const kNewNameTitle;
extern const char* const kNoNameEntered;
extern const char* const kChangeNameQuestion;
QString noFirstNameText(const QString& trimmedAnswer);
QString noLastNameText(const QString& lastName);
QString nameInUseText(const QString& fullName);
QString moveBadgeQuestion(const QString& fullName, const QString& code);

/**
 * Offers to add an unknown badge to the records file, as AddUnknownID allows: asks whether to add it and,
 * with that bit, the person's name; a name already in use may take the new badge instead. `text` is cleaned
 * in place (outer blanks, a reader's start byte and one trailing control character). A cleaned code that now
 * matches a record identifies that person without a question. Returns the index, valid after the records file
 * was written and read again, of the record that carries the badge; -1 when nothing was added or changed.
 */
qint32 AddUnknownBadge(StationQuestions& questions, QString& text, BadgeMatch match);

/**
 * The rename offered from the test window's Cancel button: asks whether to change the name and the new name,
 * and makes the tested `person`'s record (found by name and ID) a new person under it. A refused name is told
 * in a timed message; nothing is changed then.
 */
void renameTestedPerson(StationQuestions& questions, const EmployeeRecord& person);
