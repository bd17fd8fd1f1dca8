/*
 * Paints each strap (wrist, left heel, right heel) in a good, low and high state into 120-pixel
 * pictures. The three pictures of a strap are stacked in one grid cell, and a half-second timer
 * blinks them. Odd phases show every good picture; even phases swap in the low or high picture
 * named by the verdict codes given to setVerdicts. placeClearOf picks a screen position beside the
 * test window that covers as little as possible of given rectangles. showClearOf applies that
 * position, then shows the dialog without activating it.
 */
#include "station/ui/CartoonForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Half a blink: a full good-then-fault cycle takes two ticks, 1000 ms.
constexpr int kBlinkMs = 500;
// Width and height of every picture, and the axis that the left heel is mirrored about.
constexpr int kSide = 120;

const QColor kGood(20, 160, 40);
const QColor kLow(30, 80, 220);
const QColor kHigh(220, 30, 30);

void drawWristStrap(QPainter& p)
{
    // A wrist in its band, with the coiled cord running to the snap.
    p.setPen(QPen(QColor(150, 100, 70), 2));
    p.setBrush(QColor(240, 200, 165));
    p.drawRoundedRect(QRectF(10, 34, 70, 30), 14, 14);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(70, 70, 90));
    p.drawRect(QRectF(40, 30, 14, 38));
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(QPointF(47, 49), 5, 5);
    p.setBrush(Qt::NoBrush);
    QPainterPath cord;
    cord.moveTo(52, 49);
    for (int i = 0; i < 6; ++i)
        cord.cubicTo(58 + i * 7, 36, 62 + i * 7, 62, 66 + i * 7, 49);
    p.drawPath(cord);
}

void drawHeelStrap(QPainter& p, bool left)
{
    // A shoe seen from the side, with the conductive tab running from under the heel up over the ankle.
    p.save();
    // The left heel is the right heel's drawing mirrored: shift by the width, then flip x, so a
    // point drawn at x=14 lands at x=106.
    if (left) {
        p.translate(kSide, 0);
        p.scale(-1, 1);
    }
    QPainterPath shoe;
    shoe.moveTo(14, 70);
    shoe.lineTo(14, 40);
    shoe.quadTo(14, 30, 26, 30);
    shoe.lineTo(40, 30);
    shoe.quadTo(52, 48, 80, 52);
    shoe.quadTo(102, 56, 104, 70);
    shoe.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(110, 80, 50));
    p.drawPath(shoe);
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(12, 70, 94, 6));
    p.setBrush(QColor(70, 70, 90));
    p.drawRect(QRectF(10, 28, 10, 50));
    // Restores the unmirrored transform so that the badge drawn next is not flipped for the left
    // heel.
    p.restore();
}

void drawMark(QPainter& p, CartoonForm::State state)
{
    // The badge is centred under the strap: x from 34 to 86 in the 120-wide picture, its marks
    // drawn within it.
    const QRectF badge(34, 80, 52, 34);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (state) {
    case CartoonForm::State::Good:
        p.setPen(Qt::NoPen);
        p.setBrush(kGood);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(46, 97), QPointF(56, 106), QPointF(74, 88)}));
        break;
    case CartoonForm::State::Low:
        p.setPen(Qt::NoPen);
        p.setBrush(kLow);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(pen);
        p.drawLine(QPointF(60, 86), QPointF(60, 108));
        p.drawPolyline(QPolygonF({QPointF(50, 98), QPointF(60, 108), QPointF(70, 98)}));
        break;
    case CartoonForm::State::High:
        p.setPen(Qt::NoPen);
        p.setBrush(kHigh);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(pen);
        p.drawLine(QPointF(60, 86), QPointF(60, 108));
        p.drawPolyline(QPolygonF({QPointF(50, 96), QPointF(60, 86), QPointF(70, 96)}));
        break;
    }
}

QLabel* pictureLabel(QWidget* parent, const char* name, const QPixmap& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

bool isLow(const QString& verdict)
{
    // Only a three-character code ending in lower-case "lo" counts as low, e.g. "Llo"; an empty
    // code or any other length leaves the strap on its good picture.
    return verdict.size() == 3 && verdict.endsWith(QLatin1String("lo"));
}

bool isHigh(const QString& verdict)
{
    return verdict.size() == 3 && verdict.endsWith(QLatin1String("hi"));
}

void showFault(const QString& verdict, QLabel* ok, QLabel* low, QLabel* high)
{
    // A verdict that is neither low nor high changes nothing, so that strap shows its good picture
    // in both phases.
    if (isLow(verdict)) {
        ok->hide();
        low->show();
    } else if (isHigh(verdict)) {
        ok->hide();
        high->show();
    }
}

} // namespace

QPixmap CartoonForm::strapPicture(Strap strap, State state)
{
    // Each call paints a fresh picture on white; the constructor calls it nine times, once per
    // strap and state.
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (strap == Strap::Wrist)
        drawWristStrap(p);
    else
        drawHeelStrap(p, strap == Strap::LeftHeel);
    drawMark(p, state);
    return picture;
}

CartoonForm::CartoonForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CartoonForm"));
    setWindowTitle(QStringLiteral("Results"));
    // Non-modal and shown without activation, so the keyboard stays with the window that was
    // active when the pictures appeared.
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    using S = State;
    ImageWOK = pictureLabel(this, "ImageWOK", strapPicture(Strap::Wrist, S::Good));
    ImageWLO = pictureLabel(this, "ImageWLO", strapPicture(Strap::Wrist, S::Low));
    ImageWHI = pictureLabel(this, "ImageWHI", strapPicture(Strap::Wrist, S::High));
    ImageLOK = pictureLabel(this, "ImageLOK", strapPicture(Strap::LeftHeel, S::Good));
    ImageLLO = pictureLabel(this, "ImageLLO", strapPicture(Strap::LeftHeel, S::Low));
    ImageLHI = pictureLabel(this, "ImageLHI", strapPicture(Strap::LeftHeel, S::High));
    ImageROK = pictureLabel(this, "ImageROK", strapPicture(Strap::RightHeel, S::Good));
    ImageRLO = pictureLabel(this, "ImageRLO", strapPicture(Strap::RightHeel, S::Low));
    ImageRHI = pictureLabel(this, "ImageRHI", strapPicture(Strap::RightHeel, S::High));

    // The three states of a strap share one place, so that a blink swaps the pictures in place.
    auto* layout = new QGridLayout(this);
    // Each row holds one strap's three pictures, all placed in the same cell (row 0, column c);
    // only their visibility decides which one is seen.
    QLabel* const columns[3][3] = {
        {ImageWOK, ImageWLO, ImageWHI}, {ImageLOK, ImageLLO, ImageLHI}, {ImageROK, ImageRLO, ImageRHI}};
    for (int c = 0; c < 3; ++c)
        for (QLabel* label : columns[c])
            layout->addWidget(label, 0, c);
    // Only the good pictures start visible, matching what an odd phase shows.
    for (QLabel* fault : {ImageWLO, ImageWHI, ImageLLO, ImageLHI, ImageRLO, ImageRHI})
        fault->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBlinkMs);
    connect(Timer1, &QTimer::timeout, this, &CartoonForm::Timer1_Timer);
    // Phase 1 is odd, so the first tick shows the good pictures and the first fault appears on the
    // second tick, 1000 ms after construction; before setVerdicts the empty codes blink nothing.
    m_phase = 1;
    Timer1->start();
}

void CartoonForm::setVerdicts(const QString& wrist, const QString& left, const QString& right)
{
    // Only stored: the next even tick reads them, so new verdicts show within one blink.
    m_wrist = wrist;
    m_left = left;
    m_right = right;
}

void CartoonForm::Timer1_Timer()
{
    // Odd phase: every fault picture is hidden, and the good ones return, including any that the
    // previous even phase hid.
    if (m_phase % 2 != 0) {
        for (QLabel* ok : {ImageWOK, ImageLOK, ImageROK})
            ok->show();
        for (QLabel* fault : {ImageWLO, ImageWHI, ImageLLO, ImageLHI, ImageRLO, ImageRHI})
            fault->hide();
    } else {
        showFault(m_wrist, ImageWOK, ImageWLO, ImageWHI);
        showFault(m_left, ImageLOK, ImageLLO, ImageLHI);
        showFault(m_right, ImageROK, ImageRLO, ImageRHI);
    }
    // Only the parity counts; toggling keeps it from ever running out.
    m_phase = m_phase % 2 == 0 ? 1 : 2;
}

// The empty override keeps QDialog from closing the pictures on Esc.
void CartoonForm::reject()
{
    // Esc belongs to the test window's Cancel button.
}

QPoint CartoonForm::placeClearOf(const QRect& screen, const QRect& window, const QSize& size,
                                 const QList<QRect>& keepClear)
{
    constexpr int kGap = 8;
    const auto inside = [&](QPoint p) {
        // Clamps the top-left corner so the whole size fits on the screen. std::max keeps the
        // upper bound no lower than the lower one when the size exceeds the screen, so the corner
        // then sits at the screen's left or top edge. Example: a screen from x 0 to 1919 and a
        // width of 400 clamp x into 0..1520.
        p.setX(std::clamp(p.x(), screen.left(), std::max(screen.left(), screen.right() - size.width() + 1)));
        p.setY(std::clamp(p.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
        return p;
    };
    const auto covered = [&](QPoint p) {
        const QRect r(p, size);
        // Sums the overlap with each rectangle, so a part shared by two keepClear rectangles
        // counts twice; qint64 keeps width times height from overflowing int.
        qint64 area = 0;
        for (const QRect& k : keepClear) {
            const QRect both = r.intersected(k);
            area += qint64(both.width()) * both.height();
        }
        return area;
    };
    // The first four candidates touch the window's right, left, bottom and top with an 8-pixel
    // gap; QRect's right() and bottom() are one less than the edge, hence the +1. The last four
    // are screen corners, e.g. the top right corner puts x at right - width + 1.
    const QPoint candidates[] = {
        {window.right() + 1 + kGap, window.top()},
        {window.left() - kGap - size.width(), window.top()},
        {window.left(), window.bottom() + 1 + kGap},
        {window.left(), window.top() - kGap - size.height()},
        screen.topRight() - QPoint(size.width() - 1, 0),
        screen.bottomRight() - QPoint(size.width() - 1, size.height() - 1),
        screen.bottomLeft() - QPoint(0, size.height() - 1),
        screen.topLeft(),
    };
    // Beside the window first, covering nothing of it; then anywhere on the screen clear of what must stay
    // visible; then where it covers least.
    for (int i = 0; i < 4; ++i) {
        const QPoint c = candidates[i];
        // A side position is taken only if clamping leaves it unchanged, meaning it already lies
        // fully on screen, and it overlaps neither the window nor any keepClear rectangle.
        if (inside(c) == c && !QRect(c, size).intersects(window) && covered(c) == 0)
            return c;
    }
    // Every candidate is now clamped onto the screen, sides included. The first with no coverage
    // wins; otherwise the least-covering one does. Because the comparison is strict, ties go to
    // the earlier candidate.
    QPoint best = inside(candidates[0]);
    qint64 least = covered(best);
    for (const QPoint& c : candidates) {
        const QPoint p = inside(c);
        const qint64 area = covered(p);
        if (area == 0)
            return p;
        if (area < least) {
            least = area;
            best = p;
        }
    }
    return best;
}

void CartoonForm::showClearOf(const QList<QRect>& keepClear)
{
    // The dialog is sized first so that frameGeometry().size() holds the laid-out pictures before
    // placement.
    adjustSize();
    // Without a parent there is no window to sit beside: the dialog is shown where it already is.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (window && screen) {
        // With a window manager the frame counts, once it is known.
        move(placeClearOf(screen->availableGeometry(), window->frameGeometry(), frameGeometry().size(), keepClear));
    }
    // raise puts the pictures in front; the attribute set in the constructor keeps show from
    // activating them.
    show();
    raise();
}
