#include "records/RecordFields.h"

#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NumberText.h"

#include <cstdint>

namespace recordfields {

namespace {

// Runs `use` on the field as text without a heap allocation for the usual short ASCII field.
template <typename F> auto withText(QByteArrayView b, F&& use)
{
    if (b.size() <= 64 && isAscii(b)) {
        char16_t buffer[64];
        for (qsizetype i = 0; i < b.size(); ++i)
            buffer[i] = static_cast<unsigned char>(b[i]);
        return use(QStringView(buffer, b.size()));
    }
    const QString text = fieldText(b);
    return use(QStringView(text));
}

// The usual field, [sign]digits[.digits] with at most 15 digits, converted directly: the digits are exact in a
// double and so is the power of ten, so the one division rounds as the full conversion does.
bool plainDecimal(QByteArrayView b, double& value)
{
    static constexpr double kPowers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const qsizetype n = b.size();
    const bool negative = n > 0 && b[0] == '-';
    if (n > 0 && (b[0] == '-' || b[0] == '+'))
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = b[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    value = static_cast<double>(mantissa) / kPowers[fraction];
    if (negative)
        value = -value;
    return true;
}

} // namespace

QString fieldText(QByteArrayView b)
{
    return isAscii(b) ? QString::fromLatin1(b) : cp1252::decode(b.toByteArray());
}

bool isNumberText(QByteArrayView b)
{
    return withText(b, [](QStringView t) { return numtext::isNumber(t); });
}

double leadingNumberOf(QByteArrayView b)
{
    double value = 0;
    if (plainDecimal(b, value))
        return value;
    return withText(b, [](QStringView t) { return numtext::leadingNumber(t); });
}

QDate dateOfField(QByteArrayView b, bool last)
{
    return withText(b, [last](QStringView t) {
        if (last)
            return parseLocaleDate(t);
        QDate date;
        return IsDateText(t, &date) ? date : QDate();
    });
}

} // namespace recordfields
