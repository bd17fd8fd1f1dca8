/*
 * Keeps the program's message sink: a do-nothing sink answers until setMessages installs another,
 * so messages sent before the windows exist are dropped.
 */
#include "records/Messages.h"

#include "platform/Replaceable.h"

namespace {
class QuietMessages final : public Messages {
public:
    void showTimedMessage(const QString&, int) override {}
    void warningBox(const QString&) override {}
};

Replaceable<Messages, QuietMessages> g_sink;
} // namespace

Messages& messages()
{
    return g_sink.current();
}

void setMessages(Messages* sink)
{
    g_sink.replace(sink);
}
