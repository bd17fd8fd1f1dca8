#pragma once

#include <QString>
#include <QtGlobal>

/** The reading being judged at the test station. */
struct TestReading {
    QString ReadingLine;         // the received text
    float WristReading = 0;      // megohms
    float LeftReading = 0;
    float RightReading = 0;
    int NumberScale = 100;       // 100 or 1000
    float AppliedWristMin = 0, AppliedWristMax = 0, AppliedFootMin = 0, AppliedFootMax = 0;
    bool WristMeasured = false, LeftMeasured = false, RightMeasured = false;
    bool CommunicationFailure = false;
    qint16 TestState = 0;        // 0 pass, 1/2/3 low, 5/6/7 high, 16 communication failure
    qint16 FailFlags = 0;        // 1, 2, 4 low; 8, 16, 32 high; 128 failure
    QString WristVerdict, LeftVerdict, RightVerdict;
};
