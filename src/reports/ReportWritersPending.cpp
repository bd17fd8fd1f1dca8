#include "reports/ReportWriters.h"

// Writers still to come write nothing and say so to their caller, which then stops.
bool MakeAttendanceReport() { return false; }
bool MakeCertificationReport() { return false; }
bool MakeMonthlyReport() { return false; }
bool MakeVacationReport() { return false; }
bool MakeExceptionReport() { return false; }
bool MakeTwiceTestedExceptionReport() { return false; }
