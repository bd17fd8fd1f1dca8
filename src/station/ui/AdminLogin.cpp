/*
 * Wraps the administrator session in a log-in that lapses after a set number of minutes.
 * CheckPassWord asks through the station question windows. When the settings give a positive
 * PasswordExpireMinutes, a successful check reloads the count and restarts the one-minute ticks.
 * Each tick lowers the count, and at zero it logs out and stops the timer. reset stops the timer
 * and reloads the count from the settings.
 */
#include "station/ui/AdminLogin.h"

#include "records/Program.h"
#include "station/AdminSession.h"
#include "station/PasswordGates.h"
#include "station/ui/StationQuestionWindows.h"

#include <QTimer>

AdminLogin::AdminLogin(QObject* parent) : QObject(parent)
{
    setObjectName("AdminLogin");
    PasswordExpirationTimer = new QTimer(this);
    PasswordExpirationTimer->setObjectName("PasswordExpirationTimer");
    connect(PasswordExpirationTimer, &QTimer::timeout, this, &AdminLogin::PasswordExpirationTimer_Timer);
    reset();
}

AdminLogin::~AdminLogin() = default;

void AdminLogin::reset()
{
    PasswordExpirationTimer->stop();
    PasswordMinutesLeft = program().settings.PasswordExpireMinutes;
}

bool AdminLogin::isLoggedIn()
{
    return administratorLoggedIn();
}

void AdminLogin::logOut()
{
    setAdministratorLoggedIn(false);
}

bool AdminLogin::CheckPassWord()
{
    WindowStationQuestions questions(WindowStationQuestions::Parent::ActiveWindow);
    if (!askAdministratorPassword(questions))
        return false;
    // A setting of zero or less leaves the timer exactly as it was, whether running or stopped.
    const int minutes = program().settings.PasswordExpireMinutes;
    if (minutes > 0) {
        PasswordExpirationTimer->stop();
        PasswordExpirationTimer->setInterval(60000);
        PasswordMinutesLeft = minutes;
        PasswordExpirationTimer->start();
    }
    return true;
}

void AdminLogin::PasswordExpirationTimer_Timer()
{
    // With 3 minutes set, the third tick brings the count to 0, ends the log-in and stops the
    // ticks.
    --PasswordMinutesLeft;
    if (PasswordMinutesLeft <= 0) {
        logOut();
        PasswordExpirationTimer->stop();
    }
}
