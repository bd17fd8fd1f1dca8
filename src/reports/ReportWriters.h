#pragma once

#include "reports/LogReports.h"

// The report writers: each reads the report parameters, writes its text and comma-separated files and
// returns whether they were written; a failure has been shown already and the caller stops.

/** ATTEND.TXT and ATTEND.CSV for the chosen employee and year. */
bool MakeAttendanceReport();
/** CERTIF.TXT and CERTIF.CSV. */
bool MakeCertificationReport();
/** REPORT.TXT and REPORT.CSV for the report month. */
bool MakeMonthlyReport();
/** VACATION.TXT and VACATION.CSV for the report month. */
bool MakeVacationReport();
/** EXCEPT.TXT and EXCEPT.CSV for the report date. */
bool MakeExceptionReport();
/** EXCEPT.TXT and EXCEPT.CSV of those not tested twice on the report date. */
bool MakeTwiceTestedExceptionReport();
