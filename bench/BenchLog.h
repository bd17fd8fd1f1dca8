#pragma once

// The log the daily and individual report benchmarks read: records in the log writer's own layout, spread evenly
// over `days` days from `first`, for 5,000 employees in two work groups, one in fifty a communication failure.
#include "records/LogFile.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>

namespace benchlog {

/** The passing reading every benchmark log is made of. */
inline TestReading passingReading()
{
    TestReading pass;
    pass.WristVerdict = "Wok";
    pass.LeftVerdict = "Lok";
    pass.RightVerdict = "Rhi";
    pass.WristReading = 5.67f;
    pass.LeftReading = 30.12f;
    pass.RightReading = 100.0f;
    return pass;
}

/** A communication failure, as the benchmark logs hold one now and then. */
inline TestReading failedReading()
{
    TestReading fail;
    fail.ReadingError = -1;
    return fail;
}

inline QByteArray makeLog(int lines, int days, const QDate& first)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 105);
    const TestReading pass = passingReading();
    const TestReading fail = failedReading();
    const int perDay = std::max(1, lines / days);
    for (int i = 0; i < lines; ++i) {
        // Each day's records from 06:00 over eleven hours.
        const QDateTime at(first.addDays(i / perDay), QTime(6, 0).addSecs(qint64(i % perDay) * 40000 / perDay));
        const QString group = i % 3 == 0 ? QStringLiteral("M1-") : QStringLiteral("M2-");
        const QString line = formatLogRecord(QStringLiteral("Lastname%1, First%2").arg(i % 5000).arg(i % 97),
                                             group + QString::number(100000 + i % 5000), at, i % 50 == 0 ? fail : pass);
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace benchlog
