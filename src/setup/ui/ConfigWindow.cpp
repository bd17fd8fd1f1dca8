/*
 * Shared pieces of the settings dialogs: the OK/Cancel button row, and closing a dialog only once
 * its values were stored.
 */
#include "setup/ui/ConfigWindow.h"

#include "platform/ui/Controls.h"

#include <QHBoxLayout>
#include <QPushButton>

// OK is the default button, so Enter presses it; Cancel is not auto-default. An optional widget
// sits at the left, before the stretch.
QHBoxLayout* makeOkCancelRow(QWidget* window, QPushButton*& ok, QPushButton*& cancel, const char* okName, QWidget* left)
{
    ok = makeButton(window, okName, "OK");
    ok->setDefault(true);
    cancel = makeButton(window, "CancelBut", "Cancel");
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Every message is shown, with no icon when stored and with refusalIcon otherwise; the dialog is
// accepted only when stored.
void closeWhenStored(QDialog& window, const ConfigOutcome& outcome, Dialogs::Icon refusalIcon)
{
    for (const QString& text : outcome.messages)
        Dialogs::message(text, Dialogs::Buttons::Ok, outcome.stored ? Dialogs::Icon::None : refusalIcon);
    if (outcome.stored)
        window.accept();
}
