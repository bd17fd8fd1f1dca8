#pragma once

#include <QObject>

class QTimer;

/**
 * The administrator log-in of the main window: the check that guards the menu commands and the timer that
 * ends a log-in after the set minutes. The log-in itself is station/AdminSession.h; with no administrator
 * password set every check passes without asking.
 */
class AdminLogin : public QObject {
    Q_OBJECT
public:
    explicit AdminLogin(QObject* parent = nullptr);
    ~AdminLogin() override;

    /** Off until a successful check with a time limit; ticks every 60 s. */
    QTimer* PasswordExpirationTimer;
    /** Minutes left of the log-in while the timer runs. */
    int PasswordMinutesLeft = 0;

    /**
     * Asks for the administrator password unless no password is set or the administrator is logged in;
     * true when the caller may go on. A right password logs in; each successful check restarts the time limit.
     */
    bool CheckPassWord();
    /** One minute of the log-in has passed; the timer calls it, tests may call it directly. */
    void PasswordExpirationTimer_Timer();

    /** Start-up state: the full count ready, the timer off. */
    void reset();
    /** Ends the log-in (the lock command, a new load of the settings). */
    static void logOut();
    /** True when a guarded command may run without asking. */
    static bool isLoggedIn();
};
