#pragma once

#include "platform/ui/Dialogs.h"
#include "setup/ConfigOutcome.h"

#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QPushButton;

/**
 * The last row of a configuration window: `left` (made before, when given) at its left, then a new OK button, the
 * default button, named `okName`, and a new Cancel button, which takes no Enter. The window connects them.
 */
QHBoxLayout* makeOkCancelRow(QWidget* window, QPushButton*& ok, QPushButton*& cancel, const char* okName = "OKBut",
                             QWidget* left = nullptr);

/**
 * The end of a configuration window's OK: the outcome's boxes in order (a refusal's with `refusalIcon`), then the
 * window accepted when the choices were stored. A refusal keeps the window open so that the box can be corrected;
 * the settings are unchanged.
 */
void closeWhenStored(QDialog& window, const ConfigOutcome& outcome, Dialogs::Icon refusalIcon = Dialogs::Icon::None);

/** Opens a fresh `Window` modally; true when it was closed with OK. */
template <class Window> bool showFreshModal(QWidget* parent)
{
    QPointer<Window> window = new Window(parent);
    const bool ok = window->exec() == QDialog::Accepted;
    // The parent may have gone while the window was open, taking the window with it.
    delete window.data();
    return ok;
}
