/*
 * Splits a log record in two steps: splitLogFieldHead cuts the names, ID and date and keeps the
 * rest in Rest, which splitLogFieldTail then cuts into time and codes, so the head must come
 * first. logFieldDate parses a date field after trimming and decoding it.
 */
#include "reports/LogScan.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"

#include <algorithm>
#include <cstring>

bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record)
{
    const LogLineCut cut = cutLogLine(line, 4);
    // Fewer than four commas leaves no field after the date.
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
    // A "ComFail" wrist field carries no left or right code, so two fields suffice.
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

QDate logFieldDate(QByteArrayView field)
{
    return ParseLogDate(cp1252::decode(trimBlanks(field).toByteArray()));
}
