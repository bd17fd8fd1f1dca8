/*
 * Binds badge enrolment and the record rename to the station's question windows. It also installs
 * a hook on every test window's Cancel key: the hook stops the window's leave timer, asks the
 * rename questions and then closes the window.
 */
#include "station/ui/EnrolmentWindows.h"

#include "records/Program.h"
#include "station/ui/RS232Form.h"
#include "station/ui/StationQuestionWindows.h"

#include <QPointer>
#include <QTimer>

qint32 AddUnknownBadge(QString& text, BadgeMatch match)
{
    WindowStationQuestions questions;
    return AddUnknownBadge(questions, text, match);
}

bool CancelButton_KeyDown(RS232Form& window)
{
    if (!(program().settings.AddUnknownID & unknownid::kRenameFromTestWindow))
        return false;
    // The QPointer turns null if the window is destroyed during the questions, and requestClose is
    // then skipped.
    QPointer<RS232Form> w(&window);
    // The window must not close under the questions; it closes when they are done.
    window.LeaveFormTimer->stop();
    const EmployeeRecord person = window.person();
    WindowStationQuestions questions;
    renameTestedPerson(questions, person);
    if (w)
        w->requestClose();
    return true;
}

void installTestWindowRename()
{
    RS232Form::setCancelKeyDownHook([](RS232Form& window, QKeyEvent*) { return CancelButton_KeyDown(window); });
}
