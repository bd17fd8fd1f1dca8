#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QTimer;

/**
 * The result pictures after a fault: each strap in its good state, and the faulty straps blinking between
 * good and their low or high picture every half second, for as long as the window is open.
 */
class CartoonForm : public QDialog {
    Q_OBJECT
public:
    explicit CartoonForm(QWidget* parent = nullptr);

    QLabel* ImageWOK;
    QLabel* ImageWLO;
    QLabel* ImageWHI;
    QLabel* ImageLOK;
    QLabel* ImageLLO;
    QLabel* ImageLHI;
    QLabel* ImageROK;
    QLabel* ImageRLO;
    QLabel* ImageRHI;
    QTimer* Timer1;

    /** One 500-ms blink, from the verdicts of the program's TestReading; tests may call it directly. */
    void Timer1_Timer();
    int blinkPhase() const { return m_phase; }

    enum class Strap { Wrist, LeftHeel, RightHeel };
    enum class State { Good, Low, High };
    static QPixmap strapPicture(Strap strap, State state);

protected:
    void reject() override;

private:
    int m_phase = 1;
};
