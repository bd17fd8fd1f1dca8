/*
 * Moves the employee selection window and the reader window between their controls and Settings.
 * The load functions turn stored values into control states: signed counts become an option plus
 * an unsigned box. The store functions do the reverse. storeReaderChoices checks every box before
 * it writes any field, so a refusal returns with stored false and leaves the settings unchanged.
 */
#include "setup/SelectionConfig.h"

#include "records/NumberText.h"
#include "records/SettingsFile.h"

#include <cmath>
#include <optional>

const char* const kSamePortMessage = "The proximity reader com port must be different than the combo meter com port.";

namespace {

qint16 flag(bool checked)
{
    // True is kept as kTrue rather than 1, because the station compares flags against that value.
    return checked ? kTrue : kFalse;
}

/** The count of a count box: its leading number without sign, rounded; nothing when it cannot be held. */
std::optional<qint16> countOf(const QString& text)
{
    const double n = numtext::roundHalfEven(std::fabs(numtext::leadingNumber(text)));
    // A "-7" box counts as 7, and "2.5" rounds to 2. The negated comparison also rejects NaN, so a
    // NaN gives nothing.
    if (!(n <= 32767.0))
        return std::nullopt;
    return static_cast<qint16>(n);
}

/** A whole number in the 16-bit range, blanks around it allowed; nothing for any other text. */
std::optional<qint16> wholeNumberOf(const QString& text)
{
    if (!numtext::isNumber(text))
        return std::nullopt;
    const double v = numtext::leadingNumber(text.trimmed());
    // "3" and " 3 " pass. "3.5" and "40000" give nothing, because a cast of them would not keep
    // the value.
    if (!(v >= -32768.0 && v <= 32767.0) || v != std::floor(v))
        return std::nullopt;
    return static_cast<qint16>(v);
}

} // namespace

SelectionChoices loadSelectionChoices(Settings& s)
{
    SelectionChoices c;
    // This writes back into the settings passed in, so a bad device code is already 0 before the
    // window shows.
    if (s.BarCodeFlag < 0 || s.BarCodeFlag > 5)
        s.BarCodeFlag = 0;
    c.reader = s.BarCodeFlag;
    c.identify = (s.EmployeeSelectionType >= 0 && s.EmployeeSelectionType <= 4) ? s.EmployeeSelectionType : -1;
    c.noNumbers = s.NoNumbersFlag != 0;
    c.noMonitor = s.NoMonitorFlag != 0;
    c.simulate = s.Simulation != 0;
    c.selfChange = s.EmployeeSelfChangeFlag != 0;
    c.showNonRequiredStrap = s.ShowNonRequiredStrapResults != 0;
    c.showLastPerson = s.ShowLastPerson != 0;
    c.testPassword = s.TestPasswordFlag != 0;
    return c;
}

ConfigOutcome storeSelectionChoices(const SelectionChoices& c, Settings& s)
{
    s.NoMonitorFlag = flag(c.noMonitor);
    s.Simulation = flag(c.simulate);
    s.BarCodeFlag = static_cast<qint16>((c.reader >= 0 && c.reader <= 5) ? c.reader : 0);
    s.ShowNonRequiredStrapResults = flag(c.showNonRequiredStrap);
    s.ShowLastPerson = flag(c.showLastPerson);
    s.EmployeeSelfChangeFlag = flag(c.selfChange);
    s.NoNumbersFlag = flag(c.noNumbers);
    s.TestPasswordFlag = flag(c.testPassword);
    // An identify value of -1 (nothing selected) and a value of 4 are both stored as 4.
    s.EmployeeSelectionType = static_cast<qint16>((c.identify >= 0 && c.identify <= 3) ? c.identify : 4);
    qint16 type = s.EmployeeSelectionType;
    // A local copy is passed, so whatever the call does to its argument never reaches
    // s.EmployeeSelectionType.
    ApplyEmployeeSelectionType(type);
    return {true, {}};
}

ReaderChoices loadReaderChoices(const Settings& s)
{
    ReaderChoices c;
    c.useCountText = QString::number(std::abs(int(s.BarcodeUseCount)));
    c.skipCountText = QString::number(std::abs(int(s.BarcodeSkipCount)));
    // Any nonzero skip count means Middle; otherwise the sign of the use count picks the option.
    // For example, UseCount 4 with SkipCount -2 loads as Middle, skip Last, with boxes "4" and
    // "2".
    if (s.BarcodeSkipCount != 0)
        c.use = UseChoice::Middle;
    else if (s.BarcodeUseCount > 0)
        c.use = UseChoice::Last;
    else if (s.BarcodeUseCount < 0)
        c.use = UseChoice::First;
    else
        c.use = UseChoice::All;
    c.skip = s.BarcodeSkipCount > 0 ? SkipChoice::First : s.BarcodeSkipCount < 0 ? SkipChoice::Last : SkipChoice::None;
    c.portText = QString::number(s.ProximityComport);
    c.skipBitsText = QString::number(std::abs(int(s.SkipProxBits)));
    c.useMiddleBitsText = QString::number(std::abs(int(s.UseProxMiddleBits)));
    return c;
}

ConfigOutcome storeReaderChoices(const ReaderChoices& c, Settings& s)
{
    ConfigOutcome out;
    // Everything is checked before anything is stored, so a refused OK leaves every setting as it was.
    const std::optional<qint16> n = c.use == UseChoice::All ? qint16(0) : countOf(c.useCountText);
    if (!n) {
        out.messages << QStringLiteral("The number of characters to use must be a number from 0 to 32767.");
        return out;
    }
    // The skip box matters only for Middle; every other option stores a skip count of 0.
    const std::optional<qint16> k = c.use == UseChoice::Middle ? countOf(c.skipCountText) : qint16(0);
    if (!k) {
        out.messages << QStringLiteral("The number of characters to skip must be a number from 0 to 32767.");
        return out;
    }
    const std::optional<qint16> port = wholeNumberOf(c.portText);
    const std::optional<qint16> skipBits = wholeNumberOf(c.skipBitsText);
    const std::optional<qint16> middleBits = wholeNumberOf(c.useMiddleBitsText);
    // The refusals are checked in this order: port, then middle bits, then first bits. Only the
    // first one found is shown.
    if (!port) {
        out.messages << QStringLiteral("The comm port must be a whole number.");
        return out;
    }
    if (!middleBits) {
        out.messages << QStringLiteral("The number of middle bits to use must be a whole number.");
        return out;
    }
    if (!skipBits) {
        out.messages << QStringLiteral("The number of first bits to skip must be a whole number.");
        return out;
    }

    switch (c.use) {
    case UseChoice::All:
        s.BarcodeUseCount = 0;
        s.BarcodeSkipCount = 0;
        break;
    case UseChoice::First:
        // A count is at most 32767 here, so its negation always fits in a qint16.
        s.BarcodeUseCount = static_cast<qint16>(-*n);
        s.BarcodeSkipCount = 0;
        break;
    case UseChoice::Last:
        s.BarcodeUseCount = *n;
        s.BarcodeSkipCount = 0;
        break;
    case UseChoice::Middle:
        s.BarcodeUseCount = *n;
        s.BarcodeSkipCount = *k;
        break;
    }
    // The skip count is nonzero only for Middle, so Last changes nothing for the other options.
    // Middle with use "4", skip "2" and Last stores 4 and -2.
    if (c.skip == SkipChoice::Last)
        s.BarcodeSkipCount = static_cast<qint16>(-s.BarcodeSkipCount);
    s.ProximityComport = *port;
    s.SkipProxBits = *skipBits;
    s.UseProxMiddleBits = *middleBits;
    out.stored = true;
    // A port equal to the tester's is still stored. The outcome carries the warning while stored
    // stays true.
    if (s.ProximityComport == s.ComboComport)
        out.messages << QString::fromLatin1(kSamePortMessage);
    return out;
}
