#pragma once

#include <QString>
#include <QtGlobal>

class RS232Form;

/** How the calling path matches badges, so that enrolment looks the cleaned code up by the same rule. */
enum class BadgeMatch {
    Text,   // the badge text, without regard to case (typed entry, the general RS-232 reader)
    Number, // the badge as a number (the HID, Casi and RW-400 readers; the code is its decimal text)
};

/**
 * Offers to add an unknown badge to the records file, as AddUnknownID allows: asks whether to add it and,
 * with that bit, the person's name; a name already in use may take the new badge instead. `text` is cleaned
 * in place (outer blanks, a reader's start byte and one trailing control character). A cleaned code that now
 * matches a record identifies that person without a question. Returns the index, valid after the records file
 * was written and read again, of the record that carries the badge; -1 when nothing was added or changed.
 */
qint32 AddUnknownBadge(QString& text, BadgeMatch match = BadgeMatch::Text);

/**
 * A key pressed on the test window's Cancel button: with the rename bit of AddUnknownID, offers to rename the
 * tested person's record (found by name and ID) as a new person, then closes the window whatever the answers.
 * Returns false, leaving the key to the button, without that bit.
 */
bool CancelButton_KeyDown(RS232Form& window);

/** Makes every test window offer the rename from its Cancel button. */
void installTestWindowRename();
