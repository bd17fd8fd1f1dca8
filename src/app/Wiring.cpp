/*
 * Puts the program together. installProgramServices sets up the message windows, busy pointer,
 * simulator, year prompt, keyboard and session end. wireProgram then binds the main window's menu
 * entries to their commands and gives other windows their hooks and owner. main calls the two in
 * that order, before Form_Load, so every entry has its command when the start-up runs.
 */
#include "app/Wiring.h"

#include "admin/ui/CertExForm.h"
#include "admin/ui/LeavePanel.h"
#include "admin/ui/LimitsForm.h"
#include "admin/ui/ModForm.h"
#include "admin/ui/PasswordCommands.h"
#include "admin/ui/SickForm.h"
#include "platform/ui/BusyPointerUi.h"
#include "records/Messages.h"
#include "records/ui/SortNamesFile.h"
#include "records/ui/WindowMessages.h"
#include "reports/ui/DispForm.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/YearEntryPrompt.h"
#include "setup/ui/AutoFrm.h"
#include "setup/ui/DirForm.h"
#include "setup/ui/MenuCommands.h"
#include "station/SessionEnd.h"
#include "station/ui/NameForm.h"
#include "station/ui/RS232Form.h"
#include "station/ui/SimForm.h"
#include "station/ui/TitleForm.h"
#include "station/ui/WindowKeyboard.h"

#include <QPointer>

void installProgramServices()
{
    // It is static, so the messages object outlives every window, and main passes nullptr to
    // setMessages before returning.
    static WindowMessages windowMessages;
    setMessages(&windowMessages);
    installBusyPointer();
    SimForm::install();
    installAttendanceYearPrompt();
    installWindowKeyboard();
    SessionEnd::install();
}

void wireProgram(NameForm& form)
{
    QWidget* const parent = &form;
    // endSession runs whenever the object returned by SessionEnd::install emits requested, and
    // installProgramServices has called install already.
    QObject::connect(&SessionEnd::install(), &SessionEnd::requested, &form, &NameForm::endSession);
    // Entry names are Latin-1 text handed to setMenuCommand with their command. The helper holds
    // form by reference and is used only while wireProgram runs.
    const auto on = [&form](const char* entry, std::function<void()> command) {
        form.setMenuCommand(QString::fromLatin1(entry), std::move(command));
    };

    // Leave time: the editor's panel and the test window's leave window.
    ModForm::setLeavePanelBuilder(buildEditorLeavePanel);
    // The test window opens the leave dialog through this hook, which runs it modally to
    // completion for the given person over the given owner.
    RS232Form::setLeaveWindowHook(
        [](const EmployeeRecord& person, QWidget* owner) { SickForm::showFor(person, owner); });

    // Reports; every viewer opens over the main window.
    DispForm::setOwnerWindow(parent);
    on("mnuPrintReport", [parent] { mnuPrintReport_Click(parent); });
    on("mnuDisplayReport", [parent] { mnuDisplayReport_Click(parent); });
    on("mnuViewLog", [parent] { mnuViewLog_Click(parent); });
    on("mnuDaily", [parent] { mnuDaily_Click(parent); });
    on("mnuIndividualLog", [parent] { mnuIndividualLog_Click(parent); });
    on("mnuExceptions", [parent] { mnuExceptions_Click(parent); });
    on("mnuExceptions2", [parent] { mnuExceptions2_Click(parent); });
    on("mnuCertification", [parent] { mnuCertification_Click(parent); });
    on("mnuAttendance", [parent] { mnuAttendance_Click(parent); });
    on("mnuVacation", [parent] { mnuVacation_Click(parent); });
    on("mnuRunLogSort", [parent] { mnuRunLogSort_Click(parent); });
    // The scheduler and mailer, from the menu and, when it was running when last left, at start-up.
    on("mnuAutoGen", [parent] { AutoFrm::showWindow(parent); });
    // The scheduler's administrator check goes through a QPointer, so it answers false instead of
    // touching a destroyed main window.
    AutoFrm::setAdminCheck([main = QPointer<NameForm>(&form)] { return main && main->CheckPassWord(); });
    // The start-up opens the same scheduler window the menu entry shows.
    form.setAutoStartEmail([parent] { AutoFrm::showWindow(parent); });

    // Setup: employee records.
    // The editor does not block the main window, nor the report viewer its yearly summary opens.
    on("mnuName", [parent] { openUserEditor(parent); });
    on("mnuSortNamesFile", [] { SortNamesFile(); });
    on("mnuGetNames", [parent] { mnuGetNames_Click(parent); });
    on("mnuSendNames", [] { mnuSendNames_Click(); });
    on("mnuChangeAllLimits", [parent] { runChangeAllLimits(parent); });
    on("mnuResetLog", [parent] { runResetLog(parent); });
    on("mnuResetSickTime", [parent] { runResetSickTime(parent); });

    // Setup: passwords.
    on("mnuChangeEmployeePassword", [parent] { runChangeEmployeePassword(parent); });
    on("mnuChangePassWord", [parent] { runChangeAdminPassword(parent); });
    on("mnuUsePassWord", [parent] { runUseAdminPassword(parent); });

    // Setup: configuration; the settings are saved and the station laid out again after OK and Cancel alike.
    on("mnuConfig", [&form] { mnuConfig_Click(form); });
    on("mnuSelConfig", [&form] { mnuSelConfig_Click(form); });
    on("mnuUnknownID", [&form] { mnuUnknownID_Click(form); });
    on("mnuCertExp", [parent] { runCertificationSettings(parent); });
    on("mnuDirectories", [parent] { DirForm::showModal(parent); });

    // Help.
    on("mnuSimpleHelp", [parent] { mnuSimpleHelp_Click(parent); });
    on("mnuUserManual", [] { mnuUserManual_Click(); });
    on("mnuNetworkHelp", [] { mnuNetworkHelp_Click(); });
    on("mnuCheckUpdates", [] { mnuCheckUpdates_Click(); });
    on("mnuNewProducts", [] { mnuNewProducts_Click(); });
    on("mnuAbout", [parent] { showTitleWindow(parent); });
}
