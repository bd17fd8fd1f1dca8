#include "station/ui/TestSequence.h"

#include "records/Passwords.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"
#include "station/TesterLink.h"
#include "station/ui/RS232Form.h"

#include <QString>

namespace {

constexpr int kPasswordTries = 3;

// True when the employee may go on; the administrator's log-in text survives every answer.
bool askUserPassword(const EmployeeRecord& person)
{
    Program& p = program();
    if (person.UserPassword.isEmpty() || p.settings.TestPasswordFlag == 0)
        return true;
    const QString saved = p.EnteredPassword;
    for (int attempt = 0; attempt < kPasswordTries; ++attempt) {
        const QString prompt = attempt == 0
                                   ? QStringLiteral("Please enter your employee password.")
                                   : QStringLiteral("Sorry, that is not the correct password. Please try again.");
        const std::optional<QString> typed = PassForm::ask(prompt);
        p.EnteredPassword = saved;
        if (!typed)
            return false;
        if (verifyPassword(person.UserPassword, *typed))
            return true;
    }
    return false;
}

} // namespace

RS232Form* StartEmployeeTest(qint32 personIndex)
{
    Program& p = program();
    if (personIndex < 0 || personIndex >= p.table.NameCount)
        return nullptr;
    const EmployeeRecord person = p.table[personIndex];
    if (!askUserPassword(person))
        return nullptr;

    // A fresh window for every test; one still judging keeps its log line and this start gives way.
    if (RS232Form* running = RS232Form::openWindow()) {
        running->requestClose();
        if (RS232Form::openWindow())
            return nullptr;
    }

    p.TestActive = 1;
    auto* form = new RS232Form(person);
    form->Form_Load();
    if (form->isUnloaded())
        return nullptr;
    form->show();
    form->ResetTesterInput();
    form->showPressPrompt();
    form->ResetTesterInput();
    form->focusCancelButton();
    if (p.settings.Simulation == -1)
        form->showSimulator();
    return form;
}

RS232Form* StartEmployeeTest()
{
    return StartEmployeeTest(program().table.CurrentPerson);
}
