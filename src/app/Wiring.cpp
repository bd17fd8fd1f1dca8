#include "app/Wiring.h"

#include "admin/ui/LeavePanel.h"
#include "admin/ui/ModForm.h"
#include "admin/ui/PasswordsAndResets.h"
#include "admin/ui/SickForm.h"
#include "platform/ui/BusyPointerUi.h"
#include "records/Messages.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "records/ui/SortNamesFile.h"
#include "records/ui/WindowMessages.h"
#include "setup/ui/Configform.h"
#include "station/ui/NameForm.h"
#include "station/ui/ProxReader.h"
#include "station/ui/RS232Form.h"
#include "station/ui/SimForm.h"

void installProgramServices()
{
    static WindowMessages windowMessages;
    setMessages(&windowMessages);
    installBusyPointer();
    SimForm::install();
}

void wireProgram(NameForm& form)
{
    QWidget* const parent = &form;
    const auto on = [&form](const char* entry, std::function<void()> command) {
        form.setMenuCommand(QString::fromLatin1(entry), std::move(command));
    };

    // Setup: employee records.
    // The editor does not block the main window, nor the report viewer its yearly summary opens.
    on("mnuName", [parent] { openUserEditor(parent); });
    on("mnuSortNamesFile", [] { SortNamesFile(); });
    ModForm::setLeavePanelBuilder(buildEditorLeavePanel);
    RS232Form::setLeaveWindowHook(
        [](const EmployeeRecord& person, QWidget* owner) { SickForm::showFor(person, owner); });

    // Setup: general configuration; the settings are saved and the station laid out again after OK and Cancel.
    on("mnuConfig", [&form] {
        Configform::showModal(form.Comm1, &form);
        SaveSettings();
        form.LayoutMainScreen();
        const qint16 reader = program().settings.BarCodeFlag;
        if (reader >= 2 && reader <= 5)
            ProxReader::attach(form)->OpenProxPort();
    });

    // Setup: passwords.
    on("mnuChangeEmployeePassword", [parent] { runChangeEmployeePassword(parent); });
    on("mnuChangePassWord", [parent] { runChangeAdminPassword(parent); });
    on("mnuUsePassWord", [parent] { runUseAdminPassword(parent); });
}
