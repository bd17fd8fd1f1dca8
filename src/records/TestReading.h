#pragma once

#include <QString>
#include <QtGlobal>

/**
 * A judged reading of the tester: what the judgement hands to the reply, the log line and the windows. Flags hold
 * -1 for true and 0 for false. The four applied limits are program-wide (Program::WristLoLimit ... FootHiLimit), as
 * the simulator writes them too.
 */
struct TestReading {
    qint16 ReadingScale100 = -1; // -1: 100-megohm scale, 0: 1000-megohm scale
    float WristReading = 0;      // megohms; over range is held as the full-scale value
    float LeftReading = 0;
    float RightReading = 0;
    qint16 WristMeasured = 0;                        // -1 unless the tester reported the strap as not measured
    qint16 FootMeasured = 0;                         // the left heel's status stands for both heels
    qint16 ReadingError = 0;                         // -1: the line failed its checks (communication failure)
    qint16 TestState = 0;                            // 0 pass, 1/2/3 low, 5/6/7 high, 16 communication failure
    qint16 FailFlags = 0;                            // 1, 2, 4 low; 8, 16, 32 high; 128 communication failure
    QString WristVerdict, LeftVerdict, RightVerdict; // empty until the first valid line
};
