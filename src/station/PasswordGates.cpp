/*
 * Puts the station's password checks to a StationQuestions object, so windows or scripted tests
 * can answer them. The checks are the administrator check, the leave-window employee password, a
 * person's own test password, and the change of that password. Each check compares typed text with
 * a stored hash through verifyPassword and returns whether the guarded step may go on. The change
 * hashes the new text and writes it into the records file through editPerson before updating the
 * caller's record. Cancel on any question returns at once.
 */
#include "station/PasswordGates.h"

#include "records/Passwords.h"
#include "records/Program.h"
#include "records/RecordsEdit.h"
#include "station/AdminSession.h"
#include "station/StationQuestions.h"

#include <optional>

namespace {

// Wrong answers askTestPassword allows before it gives up. The first prompt differs from the ones
// that follow.
constexpr int kTestPasswordTries = 3;

const QString kIncorrectPassword = QStringLiteral("The password is incorrect.  Please try again.");

/** The new test password, asked until two entries agree; nothing for Cancel or a closed window. */
std::optional<QString> askNewTestPassword(StationQuestions& questions, const std::function<bool()>& closed)
{
    // Checked before each round and again after the first entry, so a window closed while the
    // question was open ends the loop without a second question. Two entries that differ start a
    // new round without any warning.
    while (!closed()) {
        const std::optional<QString> first =
            questions.password(QStringLiteral("Enter the new Employee test password."), QString());
        if (!first || closed())
            return std::nullopt;
        // A refused text gets a warning and the round starts again from the first entry;
        // checkNewPassword decides what is refused.
        if (const NewPasswordProblem problem = checkNewPassword(*first); problem != NewPasswordProblem::None) {
            questions.warning(newPasswordRefusalText(problem));
            continue;
        }
        const std::optional<QString> second =
            questions.password(QStringLiteral("Confirm the new Employee test password."), QString());
        if (!second)
            return std::nullopt;
        if (*first == *second)
            return first;
    }
    return std::nullopt;
}

} // namespace

bool askAdministratorPassword(StationQuestions& questions)
{
    // When already logged in, no question is asked and the log-in is simply set again.
    if (!administratorLoggedIn()) {
        for (;;) {
            const std::optional<QString> typed =
                questions.password(QStringLiteral("Please enter the Administrator password."), QString());
            if (!typed)
                return false;
            if (verifyPassword(program().settings.AdminPassword, *typed))
                break;
            if (!questions.okCancel(kIncorrectPassword))
                return false;
        }
    }
    // Also without a password set: a passed check is a log-in, which the main window's layout relies on.
    setAdministratorLoggedIn(true);
    return true;
}

bool askEmployeePassword(StationQuestions& questions)
{
    Program& p = program();
    if (p.settings.VacationPassword.isEmpty())
        return true;
    // The log-in state is read before any question and set back afterwards when it was on,
    // whatever the questions did to it meanwhile.
    const bool adminLoggedIn = p.AdminLoggedIn;
    bool granted = false;
    for (;;) {
        const std::optional<QString> typed =
            questions.password(QStringLiteral("Please enter employee password."), QString());
        if (!typed)
            break;
        if (verifyPassword(p.settings.VacationPassword, *typed)) {
            granted = true;
            break;
        }
        if (!questions.okCancel(kIncorrectPassword))
            break;
    }
    if (adminLoggedIn)
        p.AdminLoggedIn = true;
    return granted;
}

bool askTestPassword(StationQuestions& questions, const EmployeeRecord& person)
{
    // A person without a stored password, or a station whose TestPasswordFlag is 0, passes without
    // a question.
    if (person.UserPassword.isEmpty() || program().settings.TestPasswordFlag == 0)
        return true;
    for (int attempt = 0; attempt < kTestPasswordTries; ++attempt) {
        const QString prompt = attempt == 0
                                   ? QStringLiteral("Please enter your employee password.")
                                   : QStringLiteral("Sorry, that is not the correct password. Please try again.");
        const std::optional<QString> typed = questions.password(prompt, QString());
        if (!typed)
            return false;
        if (verifyPassword(person.UserPassword, *typed))
            return true;
    }
    return false;
}

bool changeTestPassword(StationQuestions& questions, EmployeeRecord& person, const std::function<bool()>& closed)
{
    const std::optional<QString> chosen = askNewTestPassword(questions, closed);
    // A window closed meanwhile (a badge read, a retest timing out) drops the change.
    if (!chosen || closed())
        return false;
    const std::optional<QString> hashed = hashPassword(*chosen);
    if (!hashed)
        return false;
    const QString stored = *hashed;
    // Another station's change is read first, so that this write keeps it; a file that cannot be read is left alone.
    const EditResult edit = editPerson(PersonIdentity::of(person), [&stored](EmployeeRecord& r) {
        r.UserPassword = stored;
        r.UpdateFlag = true;
        return QString();
    });
    // Only a stored record or a failed write go on; any other outcome leaves `person` untouched.
    // After a failed write `person` still takes the new hash, but the result is false.
    if (edit.outcome != EditOutcome::Stored && edit.outcome != EditOutcome::WriteFailed)
        return false;
    person.UserPassword = stored;
    return edit.outcome == EditOutcome::Stored;
}
