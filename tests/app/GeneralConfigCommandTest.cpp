#include "app/Wiring.h"

#include "admin/ui/ModForm.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "setup/ui/Configform.h"
#include "station/ui/NameForm.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Answers the configuration window once it is up: types a company name and presses OK or Cancel.
void answerConfiguration(const QString& company, bool ok, bool* came)
{
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<Configform*>(QApplication::activeModalWidget());
        *came = form != nullptr;
        if (!form)
            return;
        form->CompanyNameTextBox->setText(company);
        form->WelcomeText->setText(company + " welcome");
        (ok ? form->OKBut : form->CancelBut)->click();
    });
}

} // namespace

TEST(GeneralConfigCommandTest, SettingsAreSavedAndTheScreenLaidOutAfterOkAndCancel)
{
    ScratchDir dir;
    FakeMessages shown;
    Dialogs::setNextAnswers({});
    Settings defaults = defaultSettings();
    defaults.CompanyName = "Before";
    defaults.EmployeeSelectionType = 1; // the typed-entry screen, which shows the welcome message
    dir.write("KESTROVA.INI", encodeTextLines(settingsFileLines(defaults)));
    LoadSettings();
    NameForm form;
    wireProgram(form);
    QAction* entry = form.menuEntry("mnuConfig");
    ASSERT_NE(entry, nullptr);

    // Cancel stores nothing, yet the file is written again (its first line is rewritten from the settings held).
    dir.write("KESTROVA.INI", encodeTextLines(settingsFileLines(defaults)).replace("Before", "Edited"));
    bool came = false;
    answerConfiguration("Cancelled", false, &came);
    entry->trigger();
    EXPECT_TRUE(came);
    EXPECT_TRUE(dir.read("KESTROVA.INI").contains("Before, Company Name"));

    answerConfiguration("Acme, West", true, &came);
    entry->trigger();
    EXPECT_TRUE(came);
    EXPECT_EQ(program().settings.CompanyName, "Acme  West");
    EXPECT_TRUE(dir.read("KESTROVA.INI").contains("Acme  West, Company Name"));
    EXPECT_EQ(form.WelcomeLabel->text(), "Acme  West welcome");
    Dialogs::clearAnswers();
}

TEST(UserEditorCommandTest, TheEditorOpensWithoutBlockingAndOnceOnly)
{
    ScratchDir dir;
    FakeMessages shown;
    NameForm form;
    wireProgram(form);
    QAction* entry = form.menuEntry("mnuName");
    ASSERT_NE(entry, nullptr);
    entry->trigger(); // returns: nothing waits on the window
    ModForm* editor = ModForm::instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    EXPECT_NE(editor->findChild<QPushButton*>("SickBut"), nullptr); // the leave panel is in it
    entry->trigger();
    EXPECT_EQ(ModForm::instance(), editor);
    delete editor;
}
