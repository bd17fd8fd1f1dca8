#include "records/Messages.h"

namespace {
class QuietMessages final : public Messages {
public:
    void showTimedMessage(const QString&, int) override {}
    void warningBox(const QString&) override {}
};

QuietMessages g_quiet;
Messages* g_sink = &g_quiet;
} // namespace

Messages& messages()
{
    return *g_sink;
}

void setMessages(Messages* sink)
{
    g_sink = sink ? sink : &g_quiet;
}
