#include "reports/LogScan.h"

#include "platform/Blanks.h"
#include "records/DateText.h"

#include <cstring>

QByteArrayView trimBlankBytes(QByteArrayView text)
{
    return trimBlanks(text);
}

namespace {

/** The commas of [p, end), up to `max` of them, into `commas`; their count. */
int findCommas(const char* p, const char* const end, const char** commas, int max)
{
    int found = 0;
    while (found < max && p < end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        if (!comma)
            break;
        commas[found++] = comma;
        p = comma + 1;
    }
    return found;
}

} // namespace

bool findFourCommas(QByteArrayView line, const char* commas[4])
{
    return findCommas(line.data(), line.data() + line.size(), commas, 4) == 4;
}

namespace {

/** [from, to) without the blanks at both ends. */
inline QByteArrayView blankTrimmed(const char* from, const char* to)
{
    while (from < to && *from == ' ')
        ++from;
    while (to > from && to[-1] == ' ')
        --to;
    return QByteArrayView(from, to - from);
}

/** Up to `max` fields of `text`, blanks dropped; the count found, and in `rest` what follows the last comma read. */
int splitFields(QByteArrayView text, QByteArrayView* fields, int max, QByteArrayView* rest, bool* moreAfter)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* commas[8];
    const int found = findCommas(p, end, commas, max);
    for (int k = 0; k < found; ++k) {
        fields[k] = blankTrimmed(p, commas[k]);
        p = commas[k] + 1;
    }
    *moreAfter = found == max;
    if (found < max) {
        fields[found] = blankTrimmed(p, end);
        return found + 1;
    }
    if (rest)
        *rest = QByteArrayView(p, end - p);
    return found;
}

} // namespace

bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record)
{
    if (line.isEmpty())
        return false;
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(line, fields, 4, &record.Rest, &more);
    if (fields[0].isEmpty() || fields[0] == "*" || count < 4 || !more)
        return false;
    record.LastName = fields[0];
    record.FirstName = fields[1];
    record.EmployeeID = fields[2];
    record.DateText = fields[3];
    return true;
}

bool splitLogFieldTail(LogFieldBytes& record)
{
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(record.Rest, fields, 4, nullptr, &more);
    // A record has six fields at least, eight unless it is a communication failure.
    if (count < 2)
        return false;
    const bool comFail = fields[1] == "ComFail";
    if (!comFail && count < 4)
        return false;
    record.TimeText = fields[0];
    record.WristCode = fields[1];
    record.ComFail = comFail;
    record.LeftCode = comFail ? QByteArrayView() : fields[2];
    record.RightCode = comFail ? QByteArrayView() : fields[3];
    return true;
}

bool splitLogFieldBytes(QByteArrayView line, LogFieldBytes& record)
{
    return splitLogFieldHead(line, record) && splitLogFieldTail(record);
}

char strapLetter(QByteArrayView code, char strap)
{
    if (code.size() != 3 || code[0] != strap)
        return 0;
    if (code[1] == 'o' && code[2] == 'k')
        return 'g';
    if (code[1] == 'h' && code[2] == 'i')
        return 'H';
    if (code[1] == 'l' && code[2] == 'o')
        return 'L';
    return 0;
}

QDate LogDateCache::dateOf(QByteArrayView text)
{
    if (m_filled && text == QByteArrayView(m_text))
        return m_date;
    m_text = text.toByteArray();
    // Only digits and separators make a date, and those are the same in Windows-1252 and Latin-1.
    m_date = ParseLogDate(QString::fromLatin1(text));
    m_filled = true;
    return m_date;
}
