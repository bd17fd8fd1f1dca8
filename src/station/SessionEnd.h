#pragma once

#include <QObject>

class QSocketNotifier;

/**
 * SIGTERM and SIGHUP (the session or the system ends) turned into a signal on the window thread: the handler
 * only writes a byte to a pipe, and the event loop reads it, so the program ends through its own code.
 */
class SessionEnd : public QObject {
    Q_OBJECT
public:
    /** Catches the two signals from now on; the watcher lives as long as the program. */
    static SessionEnd& install();

signals:
    /** One of the signals came; raised once per signal. */
    void requested();

private:
    SessionEnd();
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
