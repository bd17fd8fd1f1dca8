#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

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

    /** The verdict codes ("Wok", "Llo", "Rhi", ...) whose faults blink. */
    void setVerdicts(const QString& wrist, const QString& left, const QString& right);
    /** One 500-ms blink; tests may call it directly. */
    void Timer1_Timer();
    int blinkPhase() const { return m_phase; }

    enum class Strap { Wrist, LeftHeel, RightHeel };
    enum class State { Good, Low, High };
    static QPixmap strapPicture(Strap strap, State state);

    /**
     * Where a window of `size` goes on `screen` so that it covers none of `keepClear`: beside `window` (right,
     * left, below, above) where there is room, else in a corner of the screen, else where it covers least.
     */
    static QPoint placeClearOf(const QRect& screen, const QRect& window, const QSize& size,
                               const QList<QRect>& keepClear);
    /** Shows the pictures beside the test window, clear of `keepClear` (rectangles in screen coordinates). */
    void showClearOf(const QList<QRect>& keepClear);

protected:
    void reject() override;

private:
    int m_phase = 1;
    QString m_wrist, m_left, m_right;
};
