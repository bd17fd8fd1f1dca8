/*
 * Starts an employee's test: it checks the index, copies the record, asks for the test password
 * and closes any running test window, then sets TestActive and builds, loads and shows a new
 * RS232Form with its press prompt. Each failed step returns null.
 */
#include "station/ui/TestSequence.h"

#include "records/Program.h"
#include "station/PasswordGates.h"
#include "station/TesterLink.h"
#include "station/ui/RS232Form.h"
#include "station/ui/StationQuestionWindows.h"

RS232Form* StartEmployeeTest(qint32 personIndex)
{
    Program& p = program();
    // An index that is negative or not below NameCount starts nothing and asks nothing.
    if (personIndex < 0 || personIndex >= p.table.NameCount)
        return nullptr;
    const EmployeeRecord person = p.table[personIndex];
    WindowStationQuestions questions;
    if (!askTestPassword(questions, person))
        return nullptr;

    // A fresh window for every test; one still judging keeps its log line and this start gives way.
    if (RS232Form* running = RS232Form::openWindow()) {
        running->requestClose();
        // The running window can refuse to close; if it is still open afterwards, this start
        // returns null.
        if (RS232Form::openWindow())
            return nullptr;
    }

    p.TestActive = 1;
    auto* form = new RS232Form(person);
    form->Form_Load();
    // Form_Load can unload the form; it is then neither shown nor returned.
    if (form->isUnloaded())
        return nullptr;
    form->show();
    form->ResetTesterInput();
    form->showPressPrompt();
    form->ResetTesterInput();
    form->focusCancelButton();
    // The simulator comes last, so it is raised above the test window that was just shown.
    if (p.settings.Simulation == -1)
        form->showSimulator();
    return form;
}

RS232Form* StartEmployeeTest()
{
    // The same index range check applies to CurrentPerson.
    return StartEmployeeTest(program().table.CurrentPerson);
}
