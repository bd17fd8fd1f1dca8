/*
 * Checks that wiring the main window gives every leaf menu entry a command, and that wired windows
 * hang off the main window while it lives. The second test builds the main window in an inner
 * scope, so its last part runs after that window is destroyed and checks what happens once it is
 * gone.
 */
#include "app/Wiring.h"

#include "platform/SerialPort.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"
#include "reports/ui/DispForm.h"
#include "setup/ui/AutoFrm.h"
#include "station/ui/NameForm.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <set>

namespace {

// Entries whose commands are still to be built; this list must end empty.
const std::set<QString> kWaiting = {};

} // namespace

TEST(WiringTest, EveryMenuEntryHasItsCommandOrIsNamedAsWaiting)
{
    ScratchDir dir;
    FakeMessages shown;
    NameForm form;
    wireProgram(form);

    std::set<QString> seen;
    for (QMenu* menu : form.menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            // Separators carry no command, and an action with a submenu only opens it, so neither
            // is counted.
            if (action->isSeparator() || action->menu())
                continue;
            const QString name = action->objectName();
            seen.insert(name);
            if (kWaiting.count(name))
                EXPECT_FALSE(form.hasMenuCommand(name)) << qPrintable(name) << " is connected: take it off the list";
            else
                EXPECT_TRUE(form.hasMenuCommand(name)) << qPrintable(name) << " has no command";
        }
    }
    // The count ties the test to the menu as built, so adding or dropping an entry must be noticed
    // here.
    EXPECT_EQ(seen.size(), 35u);
    // Each waiting name must still be a real entry, so a renamed or removed entry cannot linger on
    // the list.
    for (const QString& name : kWaiting)
        EXPECT_TRUE(seen.count(name)) << qPrintable(name) << " is no menu entry";
}

TEST(WiringTest, ViewersOpenOverTheMainWindowAndTheSchedulerUsesItsAdministratorCheck)
{
    ScratchDir dir;
    FakeMessages shown;
    program().settings.AdminPassword = hashPassword("Boss7").value();
    {
        NameForm form;
        wireProgram(form);
        // The viewer is loaded after wireProgram, so it takes the wired main window as its parent.
        const QPointer<DispForm> viewer = DispForm::load();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->parentWidget(), &form);

        // The main window's own check asks, and remembers it is asking after a Cancel; Pause then does nothing.
        AutoFrm scheduler;
        scheduler.Timer1->start();
        ModalDriver driver;
        // The queued answer presses Cancel on the password form; pending() falling to zero shows
        // that the form did appear.
        driver.on<PassForm>([](PassForm* w) { w->PassCancelBut->click(); });
        scheduler.PauseBut_Click();
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_TRUE(form.AskingAdminPassword);
        // A cancelled check leaves the timer running, so Pause had no effect.
        EXPECT_TRUE(scheduler.Timer1->isActive());
        scheduler.Timer1->stop();
    }
    // With the main window gone the check refuses without asking.
    AutoFrm scheduler;
    scheduler.Timer1->start();
    ModalDriver driver(300);
    scheduler.PauseBut_Click();
    EXPECT_TRUE(scheduler.Timer1->isActive());
    scheduler.Timer1->stop();
    // With no main window the viewer has no parent, so the test deletes the open window itself.
    EXPECT_EQ(DispForm::load()->parentWidget(), nullptr);
    delete DispForm::openWindow();
}
