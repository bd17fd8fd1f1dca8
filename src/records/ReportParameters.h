#pragma once

#include <QDate>
#include <QString>
#include <QTime>

/** Set by the report prompts or the scheduler, read by the report writers; a null date means cancelled. */
struct ReportParameters {
    QDate ReportDate;
    QDate ReportStartDate;
    QDate ReportStopDate;
    QDate ReportMonth;
    QString WorkGroupFilter;
    QString SelectedEmployeeName;
    qint32 SelectedEmployeeIndex = -1;
    QTime ExceptStartTime;
    QTime ExceptStopTime;
};
