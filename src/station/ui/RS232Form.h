#pragma once

#include "records/EmployeeTable.h"
#include "station/JudgeReading.h"
#include "station/TesterLink.h"
#include "station/ui/CartoonForm.h"
#include "station/ui/PressForm.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

/**
 * The test results window: the employee's name, limits and required straps, the instruction or verdict, the
 * characters received and the result of each strap. It keeps its own copy of the employee it opened for, so
 * that a re-read of the records file during the test changes neither the judgement nor the log line; its
 * buttons find the employee again by name and ID.
 *
 * Modeless; the main window is disabled while it is open. It closes by Cancel (Enter, Esc), by its leave
 * timer, by the simulator or by a badge read; a close asked for while a reading is judged happens when the
 * judgement has logged its line.
 */
class RS232Form : public QDialog, public JudgeHooks, public TesterLinkWindow {
    Q_OBJECT
public:
    explicit RS232Form(const EmployeeRecord& person, QWidget* parent = nullptr);
    ~RS232Form() override;

    /** The test window now open, or null. */
    static RS232Form* openWindow();

    QGroupBox* Frame103;
    QLabel* Label104;
    QLabel* NameLabel;
    QLabel* Label105;
    QLabel* DateLabel;
    QLabel* Label106;
    QLabel* TimeLabel;
    QLabel* Label107;
    QLabel* WristUsedLabel;
    QLabel* Label108;
    QLabel* FootUsedLabel;
    QLabel* Label109;
    QLabel* WristLoLabel;
    QLabel* Label111;
    QLabel* WristHiLabel;
    QLabel* Label110;
    QLabel* FootLoLabel;
    QLabel* Label112;
    QLabel* FootHiLabel;
    QGroupBox* Frame120;
    QLabel* InsTitleLabel;
    QLabel* InsLabel;
    QLabel* Label121;
    QLabel* RSinLabel;
    QGroupBox* Frame140;
    QLabel* Label141;
    QLabel* WristResultLabel;
    QLabel* Label142;
    QLabel* LeftResultLabel;
    QLabel* Label143;
    QLabel* RightResultLabel;
    QLabel* OtherStrapLabel;
    QPushButton* CancelButton;
    QPushButton* VacationBut;
    QPushButton* PasswordBut;
    QTimer* Timer1;
    QTimer* LeaveFormTimer;

    /** The load: texts, the site's start-up batch files, the employee's limits and straps, the tester link. */
    void Form_Load();
    void CancelButton_Click();
    /** The employee's own test password: asked twice, stored hashed, the records file written and read. */
    void PasswordBut_Click();
    /** The employee's own leave time, behind the leave password. */
    void VacationBut_Click();
    void LeaveFormTimer_Timer();

    /** Unloads the window now, or, while a reading is judged, once the judgement has ended. */
    void requestClose();
    bool isUnloaded() const { return m_unloaded; }
    /** The employee of this test, as copied when it started. */
    const EmployeeRecord& person() const { return m_person; }
    PressForm* pressForm() const { return m_press; }
    CartoonForm* cartoonForm() const { return m_cartoon; }
    /** The interval the leave timer was last started with; 0 when it was left stopped. */
    int leaveIntervalMs() const { return m_leaveMs; }

    /** Shows the tester simulator for this window, and unloads it; set by the simulator. */
    static void setSimulatorHooks(std::function<void(RS232Form&)> show, std::function<void()> unload);
    /** Shows the leave window modally for the employee; set by the leave window. */
    static void setLeaveWindowHook(std::function<void(const EmployeeRecord& person, QWidget* parent)> show);
    /** Handles a key pressed on CancelButton (unknown badge enrolment); true when it took the key. */
    static void setCancelKeyDownHook(std::function<bool(RS232Form&, QKeyEvent*)> keyDown);
    /**
     * Tells the main window that a test window opened for `person` (it is disabled meanwhile) and that the
     * window closed (it takes the keyboard back); set by the main window.
     */
    static void setMainWindowHooks(std::function<void(const EmployeeRecord& person)> opened,
                                   std::function<void()> closed);

    // What a judgement drives.
    void unloadTestWindows() override;
    void showReceived(const QString& text) override;
    void readingJudged() override;
    void showResultLabels(const Judgement& judgement) override;
    void stopPressAnimation() override;
    void startPressAnimation() override;
    void SendResultCodeToTester(const TesterReply& reply) override;
    void showResultPictures(const TestReading& reading) override;
    void showPassMessage(const QString& title, const QString& text) override;
    /** The fault in red in the Action frame, and the alarm. */
    void ShowTestProblem(const QString& text, const QString& title) override;
    void PrintPassLabel(const EmployeeRecord& person) override;
    void restartLeaveTimer(int ms) override;
    void ResetTesterInput() override;
    void showPressPrompt() override;
    void focusCancelButton() override;
    void showSimulator() override;
    void closeTestWindow() override;
    void showLogBusyMessage(const QString& text) override;

    // What the tester link and the simulator drive.
    void judgeReading(const QString& line) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ModalScope;
    void buildControls();
    void loadTexts();
    void showLimitsAndStraps();
    void runStartUpBatchFiles();
    void unload();
    void resumeLeaveTimer();
    void placeResultPictures();
    void setInstruction(const QString& title, const QString& text, const QColor& background);

    EmployeeRecord m_person;
    // The last judged reading: a communication failure keeps its verdicts.
    TestReading m_reading;
    QPointer<PressForm> m_press;
    QPointer<CartoonForm> m_cartoon;
    int m_leaveMs = 0;
    int m_modalDepth = 0;
    bool m_unloaded = false;
};

/** Nine system beeps in a row: a test fault. */
void SoundAlarm();

/**
 * Asks for the leave password when one is set; true when the leave window may open. A wrong answer offers
 * to try again. The administrator log-in survives the question.
 */
bool CheckVacationPassword();

/** The limit texts of the test window: a low limit cut to hundredths, a high limit as held; "DipSw" for none. */
QString lowLimitText(float limit);
QString highLimitText(float limit);
