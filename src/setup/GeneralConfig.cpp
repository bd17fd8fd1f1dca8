/*
 * Converts between the general configuration window's text boxes and the settings.
 * loadGeneralChoices shows numbers as plain digits. storeGeneralChoices reads each numeric box
 * through numberOfBox and rounds the whole-number ones. It refuses the first out-of-range value,
 * or a comma in the viewer path, with one message and stores nothing. Otherwise it writes every
 * setting, cleaning texts through settingsText and adding a message for each text whose commas
 * became blanks. An empty or unreadable box leaves the port and font size unchanged but sets the
 * tag type, password time and retest time to 0.
 */
#include "setup/GeneralConfig.h"

#include "records/NumberText.h"

#include <QLocale>

#include <algorithm>

#include <cfloat>
#include <cmath>

namespace {

// The message for a text box whose commas were replaced or refused.
QString sorry(const char* what)
{
    return QStringLiteral("Sorry, commas are not allowed in the ") + QLatin1String(what) + u'.';
}

QString outOfRange(const char* box, const char* range)
{
    return QStringLiteral("The ") + QLatin1String(box) + QStringLiteral(" box must hold a number ") +
           QLatin1String(range) + u'.';
}

/** A box's number made a whole number, halves to even; nothing when it is no number. */
std::optional<double> wholeOfBox(const QString& text)
{
    const std::optional<double> v = numberOfBox(text);
    if (!v)
        return std::nullopt;
    // Example: "2.5" becomes 2 and "3.5" becomes 4.
    return numtext::roundHalfEven(*v);
}

// The range of a qint16, checked before the casts below so that no value wraps.
bool inInt16(double v)
{
    return v >= -32768.0 && v <= 32767.0;
}

} // namespace

GeneralChoices loadGeneralChoices(const Settings& s)
{
    GeneralChoices c;
    c.companyName = s.CompanyName;
    c.comPort = QString::number(s.ComboComport);
    c.printerFontSize = numtext::plainSingle(s.PrinterFontSize);
    c.printerFontName = s.PrinterFontName;
    c.ignoreWorkGroup = s.IgnoreWorkGroup;
    c.tagType = QString::number(s.TagType);
    c.passwordExpiration = QString::number(s.PasswordExpireMinutes);
    c.altViewer = s.AlternateViewerPath;
    c.retestTime = QString::number(s.SecondsToRetest);
    c.welcome = s.WelcomeMessage;
    c.scanBadge = s.ScanBadgeMessage;
    c.allowOfflineTesting = s.AllowOfflineTesting != 0;
    c.showFailedExceptions = s.showFailedExceptions();
    return c;
}

std::optional<double> numberOfBox(const QString& text)
{
    const QString t = text.trimmed();
    // The plain form with "." is tried first. Otherwise the locale's decimal sign is used, so
    // "7,5" reads as 7.5 where the comma is the decimal sign.
    if (numtext::isNumber(t))
        return numtext::leadingNumber(t);
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    // Infinity or NaN spellings that the locale accepts are refused.
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

QString settingsText(const QString& text, bool* hadComma)
{
    QString out = text;
    *hadComma = false;
    // Other control characters also become blanks, but only a comma sets hadComma and so gives a
    // message.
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

ConfigOutcome storeGeneralChoices(const GeneralChoices& c, Settings& s)
{
    ConfigOutcome out;
    const std::optional<double> port = wholeOfBox(c.comPort);
    const std::optional<double> fontSize = numberOfBox(c.printerFontSize);
    const std::optional<double> tag = wholeOfBox(c.tagType);
    const std::optional<double> expiration = wholeOfBox(c.passwordExpiration);
    const std::optional<double> retest = wholeOfBox(c.retestTime);

    // Refused before anything is stored, so that a refused OK leaves every setting as it was.
    if (port && !inInt16(*port))
        out.messages << outOfRange("Comm Port:", "from -32768 to 32767");
    else if (fontSize && !(*fontSize > 0 && *fontSize <= double(FLT_MAX)))
        out.messages << outOfRange("Printer Font Size:", "greater than 0");
    else if (tag && !(*tag >= 0 && *tag <= 2))
        out.messages << outOfRange("Print a tag of type:", "from 0 to 2");
    else if (expiration && !inInt16(*expiration))
        out.messages << outOfRange("Password expire time:", "from -32768 to 32767");
    else if (c.altViewer.contains(u','))
        // Replacing the comma would name another program.
        out.messages << sorry("alternate viewer program path");
    // Only the first failing check gives a message, in the order port, font size, tag, password
    // time, viewer path. The retest time is never refused; it is clamped below.
    if (!out.messages.isEmpty())
        return out;

    bool comma = false;
    s.CompanyName = settingsText(c.companyName, &comma);
    if (comma)
        out.messages << sorry("company name");

    if (port)
        s.ComboComport = static_cast<qint16>(*port);
    if (fontSize)
        s.PrinterFontSize = static_cast<float>(*fontSize);
    // An empty font label keeps the stored font name.
    if (!c.printerFontName.isEmpty()) {
        s.PrinterFontName = settingsText(c.printerFontName, &comma);
        if (comma)
            out.messages << sorry("printer font name");
    }
    s.IgnoreWorkGroup = settingsText(c.ignoreWorkGroup, &comma);
    if (comma)
        out.messages << sorry("ignore workgroup");
    s.TagType = tag ? static_cast<qint16>(*tag) : qint16(0);
    s.PasswordExpireMinutes = expiration ? static_cast<qint16>(*expiration) : qint16(0);
    // Example: a typed 45 stores 30, and -3 stores 0.
    s.SecondsToRetest = retest ? static_cast<qint16>(std::clamp(*retest, 0.0, 30.0)) : qint16(0);
    s.AlternateViewerPath = settingsText(c.altViewer, &comma); // its commas were refused above
    s.WelcomeMessage = settingsText(c.welcome, &comma);
    if (comma)
        out.messages << sorry("welcome message");
    s.ScanBadgeMessage = settingsText(c.scanBadge, &comma);
    if (comma)
        out.messages << sorry("scan badge message");

    s.AllowOfflineTesting = c.allowOfflineTesting ? kTrue : kFalse;
    s.ShowFailedExceptions = c.showFailedExceptions ? QStringLiteral("1") : QStringLiteral("0");
    out.stored = true;
    return out;
}
