/*
 * Maps three verdict codes to the first matching reply row and derives its DTR-off interval.
 */
#include "station/TesterReply.h"

int dtrOffInterval(int pulseMs)
{
    // A 55 ms pulse gives 41 ms; a 110 ms pulse gives 108 ms.
    return pulseMs <= 64 ? pulseMs - 14 : pulseMs - 2;
}

TesterReply chooseTesterReply(const QString& wristVerdict, const QString& leftVerdict, const QString& rightVerdict)
{
    for (const TesterReplyRow& row : TesterReplyCode) {
        const QLatin1String verdict(row.verdict);
        const bool matches =
            verdict.isEmpty() || rightVerdict == verdict || leftVerdict == verdict || wristVerdict == verdict;
        if (matches)
            return {row.code, row.pulseMs, dtrOffInterval(row.pulseMs)};
    }
    return {};
}
