#pragma once

#include "setup/Scheduler.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
struct ReportOutcome;

/**
 * "Automatically generate and email reports": the schedule file in an edit box and, while running, a tick each
 * second that runs every due entry once a day and mails its report or notice. It does not block the main window,
 * has no close box and is left with Cancel.
 */
class AutoFrm : public QWidget {
    Q_OBJECT
public:
    /** The open window raised, or a new one loaded and shown (it starts itself when AutoStartEmail is on). */
    static AutoFrm* showWindow(QWidget* parent);
    /** The window now open, or null. */
    static AutoFrm* openWindow();
    /**
     * The administrator check before Pause and Cancel: the main window's, set where the program is wired.
     * Unset, the administrator password is asked as the main window would, without its time limit.
     */
    static void setAdminCheck(std::function<bool()> check);

    explicit AutoFrm(QWidget* parent = nullptr);
    ~AutoFrm() override;

    void Form_Load();
    void ReadAutoFile();
    void DisplayVars();
    void SaveAutoGenFile();
    void AskSaveSchedule();
    void SendEmailTo(const QString& Eadr, const QString& FName, const QString& FcsvName);
    void SendEmailMsgTo(const QString& Eadr, const QString& Msg);

    void GenEdit_Change();
    void StartBut_Click();
    void PauseBut_Click();
    void SaveBut_Click() { SaveAutoGenFile(); }
    void UndoBut_Click();
    void CancelBut_Click();
    void HelpBut_Click();
    void AttachCheck_Click(QCheckBox* check, int bit);
    void Timer1_Timer();

    QPlainTextEdit* GenEdit = nullptr;
    QPushButton* StartBut = nullptr;
    QPushButton* PauseBut = nullptr;
    QPushButton* SaveBut = nullptr;
    QPushButton* UndoBut = nullptr;
    QPushButton* CancelBut = nullptr;
    QPushButton* HelpBut = nullptr;
    QCheckBox* AttachBodyCheck = nullptr;
    QCheckBox* AttachCsvFileCheck = nullptr;
    QCheckBox* AttachTxtFileCheck = nullptr;
    QTimer* Timer1 = nullptr;

    /** True after Pause / Edit, Cancel, a schedule error or a mail error; the running tick stops at the next entry. */
    bool SchedulerStopped = true;

    const std::vector<ScheduleEntry>& schedule() const { return m_schedule; }
    bool changed() const { return m_changed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /** Runs the action of entry `index`; false for a code without one. */
    bool runAction(size_t index);
    void mailReportOrFailure(const ReportOutcome& report, const QString& addresses, int code);
    void endTick();
    void finishCancel();

    std::vector<ScheduleEntry> m_schedule;
    UndoRing m_undo;
    bool m_changed = false;
    bool m_ticking = false;
    bool m_cancelPending = false;
    bool m_closing = false;
};
