#pragma once

#include "records/EmployeeTable.h"

#include <QByteArray>
#include <QString>

class ModForm;
class QGridLayout;
class QLineEdit;
class QWidget;

/**
 * The thirteen status buttons of the leave panel, made in `owner` and laid into `grid`: each puts its letter into
 * the status box and today's date into both date boxes (the letters are not touched).
 */
void addLeaveStatusButtons(QWidget* owner, QGridLayout* grid, QLineEdit* status, QLineEdit* start, QLineEdit* stop);

/** Update: the letters of `attendance` change over the boxes' range, or the box about the date that is none shows. */
void runLeaveUpdate(QByteArray& attendance, const QLineEdit* status, const QLineEdit* start, const QLineEdit* stop);

/**
 * Shows `text` in the report viewer modally, for a window that is modal itself. A viewer left open without
 * blocking becomes this one, so that no second viewer opens over it.
 */
void showInViewerModally(const QString& caption, const QString& text, const QString& batch, int fontStep);

/** The yearly summary of `record` with the letters being edited, in the viewer captioned "Leave Status". */
void showYearlySummary(const EmployeeRecord& record, const QByteArray& attendance, bool modal);

/** The leave panel of the user information editor: its status buttons, Update and Yearly summary. */
void buildEditorLeavePanel(ModForm& form);
