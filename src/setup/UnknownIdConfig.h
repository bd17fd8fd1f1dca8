#pragma once

#include "records/Settings.h"
#include "setup/ConfigOutcome.h"

#include <QString>

/** The controls of the unrecognized employee window, the boxes as typed. */
struct UnknownIdChoices {
    bool enableUnknown = false;   // bit 1 of AddUnknownID
    bool askName = false;         // bit 2
    bool allowNameChange = false; // bit 4
    bool allowIdChange = false;   // bit 8
    QString message;
    QString wristHi;
    QString wristLo;
    QString footHi;
    QString footLo;
    bool wristRequired = false;
    bool footRequired = false;
    QString workGroup;
};

/** A default limit as its box shows it: the number (".75" for 0.75), or "DipSw" when not greater than 0. */
QString defaultLimitBoxText(float limit);

/**
 * A default limit box as it is stored: its number when the text is a number a single can hold, otherwise -1
 * (the tester's DIP-switch limits), so "DipSw" and an empty box give -1.
 */
float defaultLimitFromBox(const QString& text);

/** The controls as the window shows them on loading. */
UnknownIdChoices loadUnknownIdChoices(const Settings& settings);

/**
 * OK of the window. A missing "allow" box is added to the other bits, with its message; commas in the unknown
 * ID message and the work group become blanks, with a message each. A work group holding "-" or ":" would
 * break the ID of every record made from it: it is refused, and then nothing is stored.
 */
ConfigOutcome storeUnknownIdChoices(const UnknownIdChoices& choices, Settings& settings);
