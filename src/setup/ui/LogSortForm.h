#pragma once

#include "setup/LogSort.h"

#include <QDialog>
#include <QString>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

/**
 * The log sort's progress window: the names of the logs being combined and the lines counted. Half a second
 * after it opens its timer runs the whole sort once, and the window closes itself when the run is done.
 */
class LogSortForm : public QDialog {
    Q_OBJECT
public:
    explicit LogSortForm(QWidget* parent = nullptr);

    QLabel* Label7;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* DuplicateLab;
    QPushButton* Command1;
    QTimer* Timer1;

    /** The whole run; called from the timer. */
    void Runit();

    void Timer1_Timer();
    void Command1_Click();

    /** True while a run is under way, so that a second start (the scheduler's) does not nest in it. */
    static bool running();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LogSortRun m_run;
};

/** Opens the log sort window modally with its timer on; returns when the window has closed. */
void ShowLogSortWindow(QWidget* parent = nullptr);
