#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

/**
 * What a report run is about: set by the report prompts, the employee picker or the scheduler right before
 * they call a writer, read by the writers. Dates are whole days; a null date or a month of 0 means the prompt
 * was cancelled. The fields keep their values between runs.
 */
struct ReportParameters {
    QDate ReportDate;
    QDate ReportStartDate;
    QDate ReportStopDate;
    qint16 ReportMonth = 0;           // 1 to 12
    QString WorkGroupFilter;          // empty for all groups
    QString SelectedEmployeeName;     // a FullName; empty for all employees
    QString SelectedEmployeeID;       // with the name, who the chosen employee is after the table is read again
    qint32 SelectedEmployeeIndex = 0; // -1 for all employees; every caller sets it before a run
    QTime ExceptStartTime{0, 0, 0};
    QTime ExceptStopTime{0, 0, 0};
};
