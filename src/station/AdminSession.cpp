/*
 * Reads and sets program().AdminLoggedIn; an empty administrator password counts as logged in.
 */
#include "station/AdminSession.h"

#include "records/Program.h"

bool administratorLoggedIn()
{
    return program().settings.AdminPassword.isEmpty() || program().AdminLoggedIn;
}

void setAdministratorLoggedIn(bool loggedIn)
{
    program().AdminLoggedIn = loggedIn;
}
