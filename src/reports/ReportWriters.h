#pragma once

#include "reports/LogReports.h"

// The report writers: each reads the report parameters, writes its text and comma-separated files and hands them
// back; with none, the run failed (and its failure has been shown already) or was cancelled, and the caller stops.

/** ATTEND.TXT and ATTEND.CSV for the chosen employee and year. */
ReportOutcome MakeAttendanceReport();
/** CERTIF.TXT and CERTIF.CSV. */
ReportOutcome MakeCertificationReport();
/** REPORT.TXT and REPORT.CSV for the report month. */
ReportOutcome MakeMonthlyReport();
/** VACATION.TXT and VACATION.CSV for the report month. */
ReportOutcome MakeVacationReport();
/** EXCEPT.TXT and EXCEPT.CSV for the report date. */
ReportOutcome MakeExceptionReport();
/** EXCEPT.TXT and EXCEPT.CSV of those not tested twice on the report date. */
ReportOutcome MakeTwiceTestedExceptionReport();
