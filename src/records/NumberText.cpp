/*
 * Converts between numbers and the text forms the records use. leadingNumber scans a prefix by
 * hand into a plain ASCII buffer, rewriting a D exponent as 'e' and dropping a '+', and hands it
 * to std::from_chars; isNumber then checks that nothing follows that number. On output,
 * plainSingle and basicSingle reshape printf's %.7G text. fixedHalfAway rounds the digits of
 * std::to_chars's shortest text as a string, so rounding follows the decimal digits shown rather
 * than the binary value.
 */
#include "records/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace numtext {

double leadingNumber(QStringView text)
{
    return leadingNumber(text, nullptr);
}

double leadingNumber(QStringView text, bool* found)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only blanks and tabs are skipped; any other white space ends the scan with no number.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string digits;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            digits += '-';
        ++i;
    }
    bool any = false;
    // Only ASCII digits are taken, so any other Unicode digit ends the number.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        digits += char(text[i].unicode());
        ++i;
        any = true;
    }
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            digits += char(text[i].unicode());
            ++i;
            any = true;
        }
    }
    // An exponent counts only after at least one mantissa digit and only when digits follow it.
    // "5e" reads as 5, while " -1.5D3x" builds "-1.5e3" and gives -1500.
    if (any && i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exp += char(text[j].unicode());
            ++j;
        }
        bool expDigits = false;
        // The cap lets at most seven exponent digits through (six after a sign); any further
        // digits are left unread.
        while (j < n && text[j].unicode() < 128 && text[j].isDigit() && exp.size() < 8) {
            exp += char(text[j].unicode());
            ++j;
            expDigits = true;
        }
        if (expDigits)
            digits += exp;
    }
    if (found)
        *found = any;
    if (!any)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large keeps its sign and reads as infinite, so range checks refuse it; too small is zero.
        const auto e = digits.find('e');
        // A minus after the 'e' marks a value too small to represent, so only a result without one
        // becomes infinite.
        const bool hugeExponent = e != std::string::npos && digits.find('-', e) == std::string::npos;
        value = hugeExponent ? (digits[0] == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
    }
    return value;
}

bool isNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool found = false;
    leadingNumber(t, &found);
    if (!found)
        return false;
    // The number must take the whole text.
    qsizetype i = 0;
    // The leadingNumber call has already vouched for the shape; this scan only finds where the
    // number ends. "1.5e" fails because its exponent has no digits, and "1.2.3" fails the point
    // count.
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == u'.'))
        ++i;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < t.size() && t[i].isDigit())
            ++i;
        if (i == start)
            return false;
    }
    return i == t.size() && t.count(u'.') <= 1;
}

double roundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, which rounds halves to even
    // under the default mode.
    return std::nearbyint(value);
}

QString plainSingle(float value)
{
    // This also catches -0.0f, which compares equal to zero, so it prints "0" rather than "-0".
    if (value == 0.0f)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string s(buf);
    std::string mantissa = s;
    std::string exponent;
    if (const auto e = s.find('E'); e != std::string::npos) {
        mantissa = s.substr(0, e);
        exponent = s.substr(e);
        // E+07, E-05: at least two exponent digits, as written.
    }
    // Trailing zeros are trimmed only when a point is present, so "10" is not cut to "1".
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    // No zero before the point of a value below 1.
    if (mantissa.rfind("0.", 0) == 0)
        mantissa.erase(0, 1);
    else if (mantissa.rfind("-0.", 0) == 0)
        mantissa.erase(1, 1);
    return QString::fromLatin1((mantissa + exponent).c_str());
}

QString basicSingle(float value)
{
    const QString text = plainSingle(value);
    return text.startsWith(u'-') ? text : u' ' + text;
}

QString basicInt(qint64 value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

QString fixedHalfAway(float value, int decimals, int minWholeDigits)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    std::string whole = s;
    std::string frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        whole = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    // Example: 5.675f has the shortest text "5.675". With two decimals the third fraction digit is
    // '5', so "567" is carried to "568", giving "5.68".
    const bool roundUp = static_cast<int>(frac.size()) > decimals && frac[static_cast<size_t>(decimals)] >= '5';
    frac.resize(static_cast<size_t>(decimals), '0');
    std::string digits = whole + frac;
    if (roundUp) {
        // The carry runs right to left through the whole and fraction digits together. All nines,
        // as in 9.996 to two places, become "1000" and then "10.00".
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(0, "1");
    }
    whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    frac = digits.substr(digits.size() - static_cast<size_t>(decimals));
    // Leading zeros are stripped down to one digit before padding, so 5.675 with minWholeDigits 3
    // becomes "005.68".
    while (whole.size() > 1 && whole[0] == '0')
        whole.erase(0, 1);
    while (static_cast<int>(whole.size()) < minWholeDigits)
        whole.insert(0, "0");
    std::string out = whole;
    if (decimals > 0)
        out += "." + frac;
    // A value that rounds to all zeros loses its minus, so -0.001 to two places prints "0.00".
    const bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !allZero)
        out.insert(0, "-");
    return QString::fromLatin1(out.c_str());
}

} // namespace numtext
