#pragma once

#include "records/EmployeeTable.h"
#include "records/ReportParameters.h"
#include "records/Settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

/**
 * Everything one run of a report writer reads: the settings and the report parameters copied as they stood when the
 * run began, the live employee table (which the run holds still, so it stays as it was then), and the run's time.
 * The writers' cores read nothing else, so that they run without windows and without the program's state.
 */
struct ReportRequest {
    const EmployeeTable* table = nullptr;
    Settings settings;
    ReportParameters report;
    QDateTime now;
    int year = 0; // the attendance report's year, as answered
};

/**
 * What a run made: the files it wrote, the text file first and then the comma-separated one; none when it failed
 * (`failure` then holds its message) or was cancelled.
 */
struct ReportOutcome {
    QStringList files;
    QString failure;
    bool written() const { return !files.isEmpty(); }
    QString textFile() const { return files.value(0); }
    QString csvFile() const { return files.value(1); }
};

/** The request of a run from the program's table, settings and report parameters now, at `now`. */
ReportRequest currentReportRequest(const QDateTime& now);

/** The core of each writer: the files of its report for `request`, or the failure and its message. */
ReportOutcome writeMonthlyReport(const ReportRequest& request);
/** The exceptions report, or with `twiceTested` the not-tested-twice one; both write the same pair of files. */
ReportOutcome writeExceptionReports(const ReportRequest& request, bool twiceTested);
ReportOutcome writeCertificationReport(const ReportRequest& request);
ReportOutcome writeVacationReport(const ReportRequest& request);
ReportOutcome writeAttendanceReport(const ReportRequest& request);
ReportOutcome writeDailyLogReport(const ReportRequest& request);
ReportOutcome writeIndividualLogReport(const ReportRequest& request);
