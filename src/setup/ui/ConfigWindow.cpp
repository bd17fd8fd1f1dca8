#include "setup/ui/ConfigWindow.h"

void closeWhenStored(QDialog& window, const ConfigOutcome& outcome, Dialogs::Icon refusalIcon)
{
    for (const QString& text : outcome.messages)
        Dialogs::message(text, Dialogs::Buttons::Ok, outcome.stored ? Dialogs::Icon::None : refusalIcon);
    if (outcome.stored)
        window.accept();
}
