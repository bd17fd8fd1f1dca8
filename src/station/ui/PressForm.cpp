/*
 * Shows the non-modal press-button prompt: bold instruction labels above a picture of a finger
 * pressing the tester's red button. The constructor draws five stages with buttonPicture, sets
 * TestActive for the dialog's lifetime and starts a 100-ms timer. Each tick moves a step counter
 * up and back down, and the counter clamped to 0–4 picks the stage MainImage shows; the destructor
 * stops the timer and clears TestActive.
 */
#include "station/ui/PressForm.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "records/RequiredStraps.h"
#include "records/StringTable.h"
#include "station/ui/WindowCaption.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStepMs = 100;
// With the turn-around in Timer1_Timer the step runs from -1 to kLastStep + 1, so one full cycle
// takes 20 ticks, two seconds.
constexpr int kLastStep = 8;
constexpr int kPictureWidth = 180;
constexpr int kPictureHeight = 140;

// Builds a centred, word-wrapped, bold 12-point label from string table entry `number`.
QLabel* promptLabel(QWidget* parent, const char* name, int number)
{
    QLabel* label = makeLabel(parent, name, stringText(number));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

QPixmap PressForm::buttonPicture(int k)
{
    k = std::clamp(k, 0, 4);
    QPixmap picture(kPictureWidth, kPictureHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // The tester's case with its display window.
    const QRectF body(20, 70, 140, 60);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(body, 8, 8);
    p.setBrush(QColor(40, 70, 40));
    p.drawRect(QRectF(32, 82, 56, 20));

    // The button sinks into the case as it is pressed; held down, the lamp beside it lights.
    const double press = k / 4.0;
    const double buttonTop = 58 + 10 * press;
    p.setBrush(QColor(210, 30, 30));
    p.drawRoundedRect(QRectF(108, buttonTop, 36, 70 - buttonTop + 6), 6, 6);
    p.setBrush(k == 4 ? QColor(40, 220, 40) : QColor(90, 110, 90));
    p.drawEllipse(QPointF(60, 116), 5, 5);

    // A finger coming down from above onto the button.
    const double fingerBottom = 20 + (buttonTop - 20) * press;
    QPainterPath finger;
    finger.moveTo(114, 0);
    finger.lineTo(114, fingerBottom - 8);
    finger.quadTo(114, fingerBottom, 126, fingerBottom);
    finger.quadTo(138, fingerBottom, 138, fingerBottom - 8);
    finger.lineTo(138, 0);
    p.setBrush(QColor(240, 200, 165));
    p.setPen(QPen(QColor(150, 100, 70), 2));
    p.drawPath(finger);
    p.setBrush(QColor(255, 235, 225));
    p.drawRoundedRect(QRectF(118, fingerBottom - 14, 16, 10), 3, 3);

    // Motion lines while the finger travels.
    if (k > 0 && k < 4) {
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.drawLine(QPointF(104, fingerBottom - 24), QPointF(104, fingerBottom - 6));
        p.drawLine(QPointF(148, fingerBottom - 24), QPointF(148, fingerBottom - 6));
    }
    return picture;
}

PressForm::PressForm(qint16 wristEnable, qint16 footEnable, QWidget* parent)
    : QDialog(parent, withoutControlBox(Qt::Dialog))
{
    setObjectName(QStringLiteral("PressForm"));
    // The test window keeps the focus; the prompt only shows what to do.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowTitle(stringText(strings::PressButton));

    Label166 = promptLabel(this, "Label166", strings::PlugInWristStrap);
    Label167 = promptLabel(this, "Label167", strings::StepOnFootPlate);
    Label168 = promptLabel(this, "Label168", strings::SelectRockerSwitch);
    Label169 = promptLabel(this, "Label169", strings::PressAndHoldButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addCaptionStrip(*this));
    layout->addWidget(Label166);
    layout->addWidget(Label167);
    layout->addWidget(Label168);
    layout->addWidget(Label169);
    // The five stage labels stay hidden; they only hold the pixmaps that MainImage copies on each
    // tick.
    for (int k = 0; k < int(Image1.size()); ++k) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image1_%1").arg(k));
        image->setPixmap(buttonPicture(k));
        image->hide();
        Image1[size_t(k)] = image;
    }
    MainImage = new QLabel(this);
    MainImage->setObjectName(QStringLiteral("MainImage"));
    MainImage->setAlignment(Qt::AlignCenter);
    MainImage->setPixmap(Image1[0]->pixmap());
    layout->addWidget(MainImage);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStepMs);
    connect(Timer1, &QTimer::timeout, this, &PressForm::Timer1_Timer);

    // Set to 1 here and back to 0 in the destructor, so it marks exactly the prompt's lifetime.
    program().TestActive = 1;
    m_step = 0;
    m_direction = 1;
    // The rocker switch line is shown only when requiredStraps reports that neither strap is
    // required.
    Label168->setVisible(requiredStraps(wristEnable, footEnable) == RequiredStraps::Neither);
    Timer1->start();

    // Placed at the top-left of the primary screen's usable area, or at 0,0 when there is no
    // screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    else
        move(0, 0);
}

PressForm::~PressForm()
{
    Timer1->stop();
    m_step = 0;
    m_direction = 1;
    program().TestActive = 0;
}

void PressForm::Timer1_Timer()
{
    if (m_direction != 1 && m_direction != -1)
        m_direction = 1;
    // Going up, step 8 becomes 9 and the next tick turns back at 8; going down, 0 becomes -1 and
    // the next tick turns up at 0. Clamping shows stage 4 for steps 4 to 9, on 11 of the 20 ticks.
    if (m_step >= kLastStep + 1) {
        m_step = kLastStep;
        m_direction = -1;
    } else if (m_step < 0) {
        m_step = 0;
        m_direction = 1;
    } else {
        m_step += m_direction;
    }
    m_shown = std::clamp(m_step, 0, 4);
    MainImage->setPixmap(Image1[size_t(m_shown)]->pixmap());
}

// Overriding reject with nothing keeps Esc from closing the dialog.
void PressForm::reject()
{
    // Esc belongs to the test window's Cancel button, not to the prompt.
}
