#include "records/DateText.h"

#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "records/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Beyond these no date between the years 1 and 9999 can result; they also keep the integer arithmetic safe.
constexpr double kMaxPart = 1e8;

qsizetype findSeparator(QStringView text, bool dashOnly)
{
    if (dashOnly)
        return text.indexOf(u'-');
    for (const char16_t sep : {u'/', u'-', u'.', u'\\'}) {
        const qsizetype at = text.indexOf(QChar(sep));
        if (at >= 0)
            return at;
    }
    return -1;
}

bool partValue(QStringView text, qint64& value)
{
    const double number = numtext::roundHalfEven(numtext::leadingNumber(text));
    if (!(std::fabs(number) <= kMaxPart))
        return false;
    value = static_cast<qint64>(number);
    return true;
}

// Digits written before any point or exponent of the year's leading number.
int yearDigits(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
        ++i;
        ++digits;
    }
    return digits;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QDate attempt(QStringView text, bool dashOnly, bool* shortYear)
{
    const qsizetype first = findSeparator(text, dashOnly);
    if (first <= 0)
        return {};
    const QStringView monthText = trimBlanks(text.first(first));
    const QStringView rest = text.sliced(first + 1);
    const qsizetype second = findSeparator(rest, dashOnly);
    if (second <= 0 || monthText.isEmpty())
        return {};
    const QStringView dayText = trimBlanks(rest.first(second));
    const QStringView yearText = trimBlanks(rest.sliced(second + 1));
    if (dayText.isEmpty() || yearText.isEmpty())
        return {};
    qint64 month = 0, day = 0, year = 0;
    if (!partValue(monthText, month) || !partValue(dayText, day) || !partValue(yearText, year))
        return {};
    const bool written2 = yearDigits(yearText) <= 2;
    if (written2)
        year = windowedYear(static_cast<int>(year));
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    if (year < 1 || year > 9999)
        return {};
    const QDate date = QDate(static_cast<int>(year), static_cast<int>(month), 1).addDays(day - 1);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    if (shortYear)
        *shortYear = written2;
    return date;
}

} // namespace

QDate ParseLogDate(QStringView text, bool* shortYear)
{
    if (shortYear)
        *shortYear = false;
    const QDate date = attempt(text, false, shortYear);
    if (date.isValid())
        return date;
    return attempt(text, true, shortYear);
}

bool IsDateText(QStringView text, QDate* date)
{
    const QDate parsed = ParseLogDate(text);
    if (date)
        *date = parsed;
    return parsed.isValid();
}

int windowedYear(int twoDigitYear)
{
    int year = twoDigitYear < 1900 ? twoDigitYear + 1900 : twoDigitYear;
    if (year < Clock::today().year() - 30)
        year += 100;
    return year;
}

QString FormatDateMDY(const QDate& date)
{
    // A date never set writes as the zero date, so that the line keeps its later fields when read back.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    return QStringLiteral("%1/%2/%3")
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(d.year(), 4, 10, QChar(u'0'));
}

QDate parseLocaleDate(QStringView text)
{
    // The program's own MM/DD/YYYY form is accepted in every locale, so a file written here reads anywhere; the
    // locale's short form covers files edited by hand the way the user writes dates.
    const QString t = text.toString();
    QDate date = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    if (date.isValid())
        return date;
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    date = locale.toDate(t, format);
    if (!date.isValid())
        return {};
    if (format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy")))
        date = QDate(windowedYear(date.year() % 100), date.month(), date.day());
    return date;
}

QString FormatShortDate(const QDate& date)
{
    // The default locale is the system's; tests pin it.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

QDate FixCenturyOfDate(const QDate& date, bool shortYear)
{
    if (!shortYear || !date.isValid() || date.year() >= Clock::today().year() - 30)
        return date;
    return date.addYears(100);
}
