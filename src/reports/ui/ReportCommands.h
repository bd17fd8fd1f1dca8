#pragma once

#include <QString>

#include <functional>

class QWidget;

/**
 * The report commands of the main window's Reports menu and the prompts they ask with. Each command runs once its
 * menu entry's administrator check passed: it reads the records file again if it changed, asks its prompts, runs
 * its writer and shows (or prints) the report. Cancel in a prompt, an emptied answer, or a writer's failure ends
 * the command; nothing is shown then.
 */

// The prompts: each leaves its answer in the report parameters.
/** The employee picker: SelectedEmployeeName and SelectedEmployeeIndex ("" means Cancel, " " all employees). */
void GetIndividualName(QWidget* parent);
/** ReportDate; null when cancelled or not a date. */
void GetReportDate();
/** ReportStartDate; null when cancelled or not a date. */
void GetReportStartDate();
/** ReportStopDate; null when cancelled or not a date. */
void GetReportStopDate();
/** ReportMonth; 0 when cancelled, not a number, or not a month from 1 to 12 (the last is said in a box). */
void GetReportMonth();
/** WorkGroupFilter exactly as typed; "" when cancelled or emptied. */
void GetWorkGroup();

// The commands, in the order of the menu.
void mnuPrintReport_Click(QWidget* parent);
void mnuDisplayReport_Click(QWidget* parent);
void mnuViewLog_Click(QWidget* parent);
void mnuDaily_Click(QWidget* parent);
void mnuIndividualLog_Click(QWidget* parent);
void mnuExceptions_Click(QWidget* parent);
void mnuExceptions2_Click(QWidget* parent);
void mnuCertification_Click(QWidget* parent);
void mnuAttendance_Click(QWidget* parent);
void mnuVacation_Click(QWidget* parent);

/**
 * The printing steps of "Print Monthly" once the report is written: the printer dialog, then the report file
 * printed once per copy, each copy its own job. Cancel or a failing dialog is said in a box.
 */
void printMonthlyReportCopies(QWidget* parent);

/** The column header of the log reports and the whole log, each line ended by CR LF. */
QString logColumnHeader();
/** A viewer caption: the title, the company name, " as of ", today's short date and the time of day. */
QString datedCaption(const QString& title);
