#pragma once

#include <QString>

/**
 * How the records layer speaks to the user. The station's windows provide the real one; tests use a fake
 * that records what was said.
 */
class Messages {
public:
    virtual ~Messages() = default;
    /** The timed message window (closes itself after `seconds`). */
    virtual void showTimedMessage(const QString& text, int seconds = 2) = 0;
    /** A standard warning box with an OK button. */
    virtual void warningBox(const QString& text) = 0;
};

/** The program's message sink; a quiet one until the windows install theirs. */
Messages& messages();
void setMessages(Messages* sink);
