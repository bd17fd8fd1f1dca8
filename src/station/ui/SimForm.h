#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RS232Form;

/**
 * The tester simulator: stands in for the tester when the station simulates. The operator types three
 * readings, sets the tester's rocker switch and may ask for a communication failure; Simulate builds the
 * line a tester would send for the employee of the test window and judges it as a received line. Esc ends
 * the test without judging.
 *
 * Modeless. It is unloaded at each judgement and loaded anew when the station re-arms, so every showing
 * starts from the design values.
 */
class SimForm : public QDialog {
    Q_OBJECT
public:
    explicit SimForm(RS232Form& testWindow);
    ~SimForm() override;

    /** Lets test windows show and unload the simulator; called once at start-up. */
    static void install();
    /** The simulator now loaded, or null. */
    static SimForm* openWindow();

    QLabel* WristLabel;
    QLineEdit* WristText;
    QLabel* LeftLabel;
    QLineEdit* LeftText;
    QLabel* RightLabel;
    QLineEdit* RightText;
    QCheckBox* ComFailCheck;
    QRadioButton* WristOption;
    QRadioButton* MidOption;
    QRadioButton* FootOption;
    QPushButton* SimulateBut;

    /** Builds the tester line from the controls and judges it for the test window's employee. */
    void SimulateBut_Click();

protected:
    /** Esc: the test window is unloaded, which ends the test; nothing is judged. */
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeBottomLeft();

    QPointer<RS232Form> m_testWindow;
};
