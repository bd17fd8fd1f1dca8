/*
 * Moves the unrecognized employee window between its controls and Settings. Four check boxes map
 * to the bits of AddUnknownID. The limit boxes use the two default limit converters, in which -1
 * stands for the tester's DIP-switch limits. Storing refuses a work group that would corrupt the
 * IDs. Other problems are stored with a message.
 */
#include "setup/UnknownIdConfig.h"

#include "records/NumberText.h"
#include "setup/GeneralConfig.h"

#include <cfloat>
#include <cmath>

QString defaultLimitBoxText(float limit)
{
    // Zero and -1 both show as "DipSw", so a stored 0 loads as "DipSw" and is saved back as -1.
    return limit > 0 ? numtext::plainSingle(limit) : QStringLiteral("DipSw");
}

float defaultLimitFromBox(const QString& text)
{
    if (!numtext::isNumber(text))
        return -1.0f;
    const double v = numtext::leadingNumber(text.trimmed());
    // The negated test also turns NaN into -1, along with any value too large for a float.
    if (!(std::fabs(v) <= static_cast<double>(FLT_MAX)))
        return -1.0f;
    return static_cast<float>(v);
}

UnknownIdChoices loadUnknownIdChoices(const Settings& s)
{
    UnknownIdChoices c;
    c.enableUnknown = (s.AddUnknownID & 1) != 0;
    c.askName = (s.AddUnknownID & 2) != 0;
    c.allowNameChange = (s.AddUnknownID & 4) != 0;
    c.allowIdChange = (s.AddUnknownID & 8) != 0;
    c.message = s.UnknownIDMessage;
    c.workGroup = s.DefaultWorkGroup;
    c.wristHi = defaultLimitBoxText(s.DefaultWristMax);
    c.wristLo = defaultLimitBoxText(s.DefaultWristMin);
    c.footHi = defaultLimitBoxText(s.DefaultFootMax);
    c.footLo = defaultLimitBoxText(s.DefaultFootMin);
    c.wristRequired = s.DefaultWristRequired != 0;
    c.footRequired = s.DefaultFootRequired != 0;
    return c;
}

ConfigOutcome storeUnknownIdChoices(const UnknownIdChoices& c, Settings& s)
{
    ConfigOutcome out;
    // The new record's ID is the group, "-" and the badge; its badge is read back after the first "-" and a
    // ":" starts the badge field, so either in the group would give every enrolled person a wrong badge.
    if (c.workGroup.contains(u'-') || c.workGroup.contains(u':')) {
        out.messages << QStringLiteral("Sorry, \"-\" and \":\" are not allowed in the work group prefix.");
        return out;
    }

    qint16 bits = 0;
    if (c.enableUnknown)
        bits |= 1;
    if (c.askName)
        bits |= 2;
    if (c.allowNameChange)
        bits |= 4;
    if (c.allowIdChange)
        bits |= 8;
    // Checking Ask name alone gives bits 2. That produces this message, and the next step then
    // stores 3.
    if (!c.enableUnknown && bits != 0)
        out.messages << QStringLiteral(" You must have AllowUnrecognizedIDs checked if any others are checked.");
    if (bits > 1)
        bits |= 1;
    s.AddUnknownID = bits;

    bool hadComma = false;
    // settingsText reports through hadComma whether the text held a comma. The same flag is reused
    // for the message box that follows.
    s.DefaultWorkGroup = settingsText(c.workGroup, &hadComma);
    if (hadComma)
        out.messages << QStringLiteral("Sorry, commas are not allowed in the work group prefix.");
    s.UnknownIDMessage = settingsText(c.message, &hadComma);
    if (hadComma)
        out.messages << QStringLiteral("Sorry, commas are not allowed in the unknown id message.");

    // Any limit box that is not a readable number is stored as -1, so the tester's own limits
    // apply.
    s.DefaultWristMax = defaultLimitFromBox(c.wristHi);
    s.DefaultWristMin = defaultLimitFromBox(c.wristLo);
    s.DefaultFootMax = defaultLimitFromBox(c.footHi);
    s.DefaultFootMin = defaultLimitFromBox(c.footLo);
    s.DefaultWristRequired = c.wristRequired ? kTrue : kFalse;
    s.DefaultFootRequired = c.footRequired ? kTrue : kFalse;
    out.stored = true;
    return out;
}
