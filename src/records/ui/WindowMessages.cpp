/*
 * Passes the records layer's messages on to the timed message window and to a standard warning
 * box.
 */
#include "records/ui/WindowMessages.h"

#include "platform/ui/Dialogs.h"
#include "records/ui/ErrMsgFrm.h"

void WindowMessages::showTimedMessage(const QString& text, int seconds)
{
    ErrMsgFrm::ShowTimedMessage(text, seconds);
}

void WindowMessages::warningBox(const QString& text)
{
    Dialogs::message(text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}
