#include "app/Wiring.h"

#include "platform/SerialPort.h"
#include "station/ui/NameForm.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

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
    EXPECT_EQ(seen.size(), 35u);
    for (const QString& name : kWaiting)
        EXPECT_TRUE(seen.count(name)) << qPrintable(name) << " is no menu entry";
}
