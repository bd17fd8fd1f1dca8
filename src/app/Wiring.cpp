#include "app/Wiring.h"

#include "admin/ui/ModForm.h"
#include "admin/ui/PasswordsAndResets.h"
#include "platform/ui/BusyPointerUi.h"
#include "records/Messages.h"
#include "records/ui/SortNamesFile.h"
#include "records/ui/WindowMessages.h"
#include "station/SessionEnd.h"
#include "station/ui/ModalKeyboard.h"
#include "station/ui/NameForm.h"
#include "station/ui/SimForm.h"

void installProgramServices()
{
    static WindowMessages windowMessages;
    setMessages(&windowMessages);
    installBusyPointer();
    SimForm::install();
    installModalKeyboard();
    SessionEnd::install();
}

void wireProgram(NameForm& form)
{
    QWidget* const parent = &form;
    QObject::connect(&SessionEnd::install(), &SessionEnd::requested, &form, &NameForm::endSession);
    const auto on = [&form](const char* entry, std::function<void()> command) {
        form.setMenuCommand(QString::fromLatin1(entry), std::move(command));
    };

    // Setup: employee records.
    on("mnuName", [parent] { showUserEditor(parent); });
    on("mnuSortNamesFile", [] { SortNamesFile(); });

    // Setup: passwords.
    on("mnuChangeEmployeePassword", [parent] { runChangeEmployeePassword(parent); });
    on("mnuChangePassWord", [parent] { runChangeAdminPassword(parent); });
    on("mnuUsePassWord", [parent] { runUseAdminPassword(parent); });
}
