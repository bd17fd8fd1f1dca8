#pragma once

#include "records/Messages.h"

/** The records layer's messages shown in the program's windows: the message window and a standard box. */
class WindowMessages final : public Messages {
public:
    void showTimedMessage(const QString& text, int seconds = 2) override;
    void warningBox(const QString& text) override;
};
