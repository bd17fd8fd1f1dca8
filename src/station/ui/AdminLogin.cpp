#include "station/ui/AdminLogin.h"

#include "platform/ui/Dialogs.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"
#include "station/AdminSession.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<AdminLogin> g_instance;
} // namespace

AdminLogin::AdminLogin(QObject* parent) : QObject(parent)
{
    setObjectName("AdminLogin");
    PasswordExpirationTimer = new QTimer(this);
    PasswordExpirationTimer->setObjectName("PasswordExpirationTimer");
    connect(PasswordExpirationTimer, &QTimer::timeout, this, &AdminLogin::PasswordExpirationTimer_Timer);
    reset();
    if (!g_instance)
        g_instance = this;
}

AdminLogin::~AdminLogin()
{
    if (g_instance == this)
        g_instance = nullptr;
}

AdminLogin* AdminLogin::instance()
{
    return g_instance;
}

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
    if (!isLoggedIn()) {
        for (;;) {
            const std::optional<QString> typed =
                PassForm::ask("Please enter the Administrator password.", QApplication::activeWindow());
            if (!typed)
                return false;
            if (verifyPassword(program().settings.AdminPassword, *typed)) {
                setAdministratorLoggedIn(true);
                // The log-in is the state above; the typed password is not kept for anyone to read.
                program().EnteredPassword.clear();
                break;
            }
            if (Dialogs::message("The password is incorrect.  Please try again.", Dialogs::Buttons::OkCancel) !=
                Dialogs::Button::Ok)
                return false;
        }
    }
    // Also without a password set: a passed check is a log-in, which the main window's layout relies on.
    setAdministratorLoggedIn(true);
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
    --PasswordMinutesLeft;
    if (PasswordMinutesLeft <= 0) {
        program().EnteredPassword.clear();
        logOut();
        PasswordExpirationTimer->stop();
    }
}
