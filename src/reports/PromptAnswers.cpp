/*
 * Reads a typed date in the current locale's short or long form, and a typed month number.
 * readPromptDate drops any time of day. Text holding letters goes to longForm, which finds the
 * month by name; text of digits and separators goes to shortForm. Both learn the order of day,
 * month and year by scanning the locale's format string with formatOrder. A year of one or two
 * digits is placed by windowedYear and flagged, and promptDateAnswer hands that flag to
 * FixCenturyOfDate. readMonthAnswer rounds the leading number and clamps it into qint64.
 */
#include "reports/PromptAnswers.h"

#include "records/DateText.h"
#include "records/NumberText.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

/** Where day, month and year stand in a date format (0, 1, 2), and the words it writes as they are. */
struct FormatOrder {
    int day = -1;
    int month = -1;
    int year = -1;
    QStringList words;
};

FormatOrder formatOrder(const QString& format)
{
    FormatOrder order;
    int next = 0;
    // Each run of one repeated character is one field, and quoted text is a literal whose words
    // are kept so that longForm can skip them. Example: "dddd, MMMM d, yyyy" gives month 0, day 1,
    // year 2, because the four-letter "dddd" is passed over.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            for (const QString& word : literal.split(u' ', Qt::SkipEmptyParts))
                order.words << word;
            // An unclosed quote takes the rest of the format as literal and ends the scan.
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        // "ddd" and "dddd" are the day's name, which says nothing about the date.
        if (c == u'd' && run <= 2 && order.day < 0)
            order.day = next++;
        else if (c == u'M' && order.month < 0)
            order.month = next++;
        else if (c == u'y' && order.year < 0)
            order.year = next++;
        i += run;
    }
    return order;
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

/** The year of a typed year text; 0 for a length the prompts do not take. */
int typedYear(QStringView text, bool& shortYear)
{
    // shortYear is set even for the lengths refused here. Example: "99" goes through windowedYear,
    // "1999" stays 1999, and "199" gives 0, which the callers' year < 1 check refuses.
    shortYear = text.size() <= 2;
    if (text.size() == 3 || text.size() > 4)
        return 0;
    const int value = text.toInt();
    return shortYear ? windowedYear(value) : value;
}

QString withoutTimeOfDay(QStringView answer)
{
    // Removes everything from a run of blanks, commas or 'T' that is followed by h:m digits, so
    // "12/10/1999 14:30" keeps "12/10/1999".
    static const QRegularExpression time(QStringLiteral("[\\s,T]+\\d{1,2}:\\d.*$"));
    QString text = answer.trimmed().toString();
    text.remove(time);
    return text.trimmed();
}

/** Whether `word` is `name` of the locale, a final "." of an abbreviation dropped, case aside. */
bool isNamed(const QString& word, QString name)
{
    // The long-form split treats '.' as a separator, so a typed word never ends in one; the locale
    // name's abbreviation dot is dropped to match.
    if (name.endsWith(u'.'))
        name.chop(1);
    return !name.isEmpty() && QString::compare(word, name, Qt::CaseInsensitive) == 0;
}

int monthByName(const QString& word, const QLocale& locale)
{
    for (int m = 1; m <= 12; ++m) {
        // Both the genitive and the standalone names, long and short, are tried for locales whose
        // forms differ.
        for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            if (isNamed(word, locale.monthName(m, form)) || isNamed(word, locale.standaloneMonthName(m, form)))
                return m;
        }
    }
    return 0;
}

bool isDayName(const QString& word, const QLocale& locale)
{
    for (int d = 1; d <= 7; ++d) {
        for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            if (isNamed(word, locale.dayName(d, form)))
                return true;
        }
    }
    return false;
}

PromptDate shortForm(const QStringList& parts, const QLocale& locale)
{
    // With KeepEmptyParts, a leading or trailing separator leaves an empty part, which allDigits
    // then refuses.
    if (parts.size() != 3)
        return {};
    const FormatOrder order = formatOrder(locale.dateFormat(QLocale::ShortFormat));
    if (order.day < 0 || order.month < 0 || order.year < 0)
        return {};
    for (const QString& part : parts) {
        if (!allDigits(part))
            return {};
    }
    const QString& day = parts[order.day];
    const QString& month = parts[order.month];
    // Refuses a day or month of three or more digits, so "001" is not read as 1.
    if (day.size() > 2 || month.size() > 2)
        return {};
    PromptDate read;
    const int year = typedYear(parts[order.year], read.shortYear);
    read.date = QDate(year, month.toInt(), day.toInt());
    // QDate refuses impossible days such as 31 April; year < 1 catches the 0 that typedYear gives
    // for a year of 3 or more than 4 digits.
    if (!read.date.isValid() || year < 1)
        return {};
    return read;
}

PromptDate longForm(const QStringList& parts, const QLocale& locale)
{
    const FormatOrder order = formatOrder(locale.dateFormat(QLocale::LongFormat));
    int month = 0;
    QStringList numbers;
    for (const QString& part : parts) {
        if (allDigits(part)) {
            numbers << part;
            continue;
        }
        // Only the first month name counts. A later word naming a month falls through and refuses
        // the answer unless it is a day name or a word of the format.
        if (const int m = monthByName(part, locale); m > 0 && month == 0) {
            month = m;
            continue;
        }
        if (isDayName(part, locale) || order.words.contains(part, Qt::CaseInsensitive))
            continue;
        return {};
    }
    if (month == 0 || numbers.size() != 2)
        return {};
    // Day before year unless the locale's long form writes the year first.
    const bool yearFirst = order.year >= 0 && order.day >= 0 && order.year < order.day;
    const QString& day = numbers[yearFirst ? 1 : 0];
    if (day.size() > 2)
        return {};
    PromptDate read;
    const int year = typedYear(numbers[yearFirst ? 0 : 1], read.shortYear);
    read.date = QDate(year, month, day.toInt());
    if (!read.date.isValid() || year < 1)
        return {};
    return read;
}

} // namespace

PromptDate readPromptDate(QStringView answer, const QLocale& locale)
{
    const QString text = withoutTimeOfDay(answer);
    if (text.isEmpty())
        return {};
    // Any character other than digits, blanks and / . , - marks the long form.
    static const QRegularExpression letters(QStringLiteral("[^\\d\\s/.,\\-]"));
    if (text.contains(letters)) {
        static const QRegularExpression longSeparators(QStringLiteral("[\\s,./\\-]+"));
        return longForm(text.split(longSeparators, Qt::SkipEmptyParts), locale);
    }
    static const QRegularExpression shortSeparators(QStringLiteral("[\\s/.\\-]+"));
    // A comma is no short-form separator, so an all-digit answer holding one is no date.
    if (text.contains(u','))
        return {};
    return shortForm(text.split(shortSeparators, Qt::KeepEmptyParts), locale);
}

QDate promptDateAnswer(QStringView answer, const QLocale& locale)
{
    const PromptDate read = readPromptDate(answer, locale);
    return FixCenturyOfDate(read.date, read.shortYear);
}

qint64 readMonthAnswer(QStringView answer)
{
    // NaN gives the maximum. Values beyond ±9e18 clamp too, since converting a double outside
    // qint64's range to it is undefined.
    const double value = numtext::roundHalfEven(numtext::leadingNumber(answer));
    if (!std::isfinite(value))
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (value >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}
