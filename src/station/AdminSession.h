#pragma once

/**
 * The administrator's log-in of the whole program, kept in the program state: the one rule every guarded
 * command and every password command goes by.
 */

/** True when a guarded command may run without asking: no administrator password set, or logged in. */
bool administratorLoggedIn();
/** Starts or ends the log-in. */
void setAdministratorLoggedIn(bool loggedIn);
