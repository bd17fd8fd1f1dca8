#pragma once

#include <QDialog>
#include <QPixmap>
#include <QtGlobal>

#include <array>

class QLabel;
class QTimer;

/**
 * The "Press Button" prompt: what to do at the tester, with a picture of the tester's button being pressed
 * that runs down, rests, and runs back. Tester characters are taken while it is loaded (TestActive).
 */
class PressForm : public QDialog {
    Q_OBJECT
public:
    /** Loads the prompt for an employee with these required straps (-1 required, 0 not). */
    PressForm(qint16 wristEnable, qint16 footEnable, QWidget* parent = nullptr);
    /** Unloading stops the animation and ends the taking of tester characters. */
    ~PressForm() override;

    QLabel* Label166;
    QLabel* Label167;
    QLabel* Label168;
    QLabel* Label169;
    std::array<QLabel*, 5> Image1{};
    QLabel* MainImage;
    QTimer* Timer1;

    /** One 100-ms step of the animation; the timer calls it, tests may call it directly. */
    void Timer1_Timer();

    int step() const { return m_step; }
    int direction() const { return m_direction; }
    /** The picture MainImage shows (0 to 4). */
    int shownPicture() const { return m_shown; }

    /** Stage `k` (0: finger above the button, 4: the button held down). */
    static QPixmap buttonPicture(int k);

protected:
    void reject() override;

private:
    int m_step = 0;
    int m_direction = 1;
    int m_shown = 0;
};
