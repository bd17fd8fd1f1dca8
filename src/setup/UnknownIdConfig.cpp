#include "setup/UnknownIdConfig.h"

#include "records/NumberText.h"

#include <cfloat>
#include <cmath>

namespace {

/**
 * A text as the settings file can hold it: a comma would split its line and a line end would end it, so
 * each becomes a blank. Reports whether there was a comma, which the window tells the user about.
 */
QString withoutCommas(const QString& text, bool* hadComma)
{
    QString out = text;
    *hadComma = false;
    for (QChar& c : out) {
        if (c == u',') {
            *hadComma = true;
            c = u' ';
        } else if (c.unicode() < 32 || c.unicode() == 127) {
            c = u' ';
        }
    }
    return out;
}

} // namespace

QString defaultLimitBoxText(float limit)
{
    return limit > 0 ? numtext::plainSingle(limit) : QStringLiteral("DipSw");
}

float defaultLimitFromBox(const QString& text)
{
    if (!numtext::isNumber(text))
        return -1.0f;
    const double v = numtext::leadingNumber(text.trimmed());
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
    if (!c.enableUnknown && bits != 0)
        out.messages << QStringLiteral(" You must have AllowUnrecognizedIDs checked if any others are checked.");
    if (bits > 1)
        bits |= 1;
    s.AddUnknownID = bits;

    bool hadComma = false;
    s.DefaultWorkGroup = withoutCommas(c.workGroup, &hadComma);
    if (hadComma)
        out.messages << QStringLiteral("Sorry, commas are not allowed in the work group prefix.");
    s.UnknownIDMessage = withoutCommas(c.message, &hadComma);
    if (hadComma)
        out.messages << QStringLiteral("Sorry, commas are not allowed in the unknown id message.");

    s.DefaultWristMax = defaultLimitFromBox(c.wristHi);
    s.DefaultWristMin = defaultLimitFromBox(c.wristLo);
    s.DefaultFootMax = defaultLimitFromBox(c.footHi);
    s.DefaultFootMin = defaultLimitFromBox(c.footLo);
    s.DefaultWristRequired = c.wristRequired ? kTrue : kFalse;
    s.DefaultFootRequired = c.footRequired ? kTrue : kFalse;
    out.stored = true;
    return out;
}
