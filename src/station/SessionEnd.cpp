/*
 * Turns SIGTERM and SIGHUP into the requested() Qt signal through a nonblocking pipe. The handler
 * writes one byte, and a QSocketNotifier on the read end calls readPipe from the event loop.
 */
#include "station/SessionEnd.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    // errno is restored because the handler may interrupt code that reads it.
    errno = saved;
}

} // namespace

SessionEnd& SessionEnd::install()
{
    static SessionEnd* const watcher = new SessionEnd;
    return *watcher;
}

SessionEnd::SessionEnd()
{
    // Without the pipe, neither notifier nor handler is installed, so both signals keep their
    // default action.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

void SessionEnd::readPipe()
{
    char bytes[16];
    // Drains every waiting byte, so signals that arrive before the read raise requested() once.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit requested();
}
