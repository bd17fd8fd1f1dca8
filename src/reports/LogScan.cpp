#include "reports/LogScan.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"

#include <algorithm>
#include <cstring>

QByteArrayView LogLineCut::field(int k) const
{
    return trimBlanks(raw[k]);
}

LogLineCut cutLogLine(QByteArrayView line, int fields)
{
    LogLineCut cut;
    fields = std::clamp(fields, 1, LogLineCut::kMaxFields);
    const char* p = line.data();
    const char* const end = p + line.size();
    while (cut.count < fields) {
        const char* comma = p < end ? static_cast<const char*>(std::memchr(p, ',', size_t(end - p))) : nullptr;
        if (!comma) {
            cut.raw[cut.count++] = QByteArrayView(p, end - p);
            return cut;
        }
        cut.raw[cut.count++] = QByteArrayView(p, comma - p);
        p = comma + 1;
    }
    cut.closed = true;
    cut.rest = QByteArrayView(p, end - p);
    return cut;
}

bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record)
{
    const LogLineCut cut = cutLogLine(line, 4);
    if (!cut.closed)
        return false;
    record.LastName = cut.field(0);
    if (record.LastName.isEmpty() || record.LastName == "*")
        return false;
    record.FirstName = cut.field(1);
    record.EmployeeID = cut.field(2);
    record.DateText = cut.field(3);
    record.Rest = cut.rest;
    return true;
}

bool splitLogFieldTail(LogFieldBytes& record)
{
    const LogLineCut cut = cutLogLine(record.Rest, 4);
    // A record has six fields at least, eight unless it is a communication failure.
    if (cut.count < 2)
        return false;
    const QByteArrayView wrist = cut.field(1);
    const bool comFail = wrist == "ComFail";
    if (!comFail && cut.count < 4)
        return false;
    record.TimeText = cut.field(0);
    record.WristCode = wrist;
    record.ComFail = comFail;
    record.LeftCode = comFail ? QByteArrayView() : cut.field(2);
    record.RightCode = comFail ? QByteArrayView() : cut.field(3);
    return true;
}

QDate LogDateCache::dateOf(QByteArrayView text)
{
    if (m_filled && text == QByteArrayView(m_text))
        return m_date;
    m_text = text.toByteArray();
    m_date = ParseLogDate(cp1252::decode(m_text));
    m_filled = true;
    return m_date;
}
