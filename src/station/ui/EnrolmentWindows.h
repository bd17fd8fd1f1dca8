#pragma once

#include "station/UnknownBadge.h"

#include <QString>
#include <QtGlobal>

class RS232Form;

/** Enrolment of an unknown badge (see the logic of the same name) with the standard boxes. */
qint32 AddUnknownBadge(QString& text, BadgeMatch match = BadgeMatch::Text);

/**
 * A key pressed on the test window's Cancel button: with the rename bit of AddUnknownID, offers to rename the
 * tested person's record (found by name and ID) as a new person, then closes the window whatever the answers.
 * Returns false, leaving the key to the button, without that bit.
 */
bool CancelButton_KeyDown(RS232Form& window);

/** Makes every test window offer the rename from its Cancel button. */
void installTestWindowRename();
