/*
 * Shows a modal message window with a countdown driven by a 250 ms timer, so 4 ticks make one
 * second. Callers pass the wanted tick count and the beep request through program().MessageTicks
 * and MessageBeep. The window reads MessageTicks on its next tick and then sets it to -1. A
 * file-wide pointer records the shown window, so a new timed message reuses that window instead of
 * stacking another on top.
 */
#include "records/ui/ErrMsgFrm.h"

#include "platform/ui/Beep.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// QPointer clears itself when the window is deleted, so a stale window is never returned.
QPointer<ErrMsgFrm> g_open;

// Returns a replaceable beep. While it is empty, beepOnce falls back to the system beep.
std::function<void()>& beepFunction()
{
    static std::function<void()> beep;
    return beep;
}

void beepOnce()
{
    if (beepFunction())
        beepFunction()();
    else
        systemBeep();
}

void setColours(QWidget* w, const QColor& background, const QColor& text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

ErrMsgFrm::ErrMsgFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ErrMsgFrm");
    setWindowTitle("Error");
    // 6090 by 3750 twips at 15 twips to the pixel.
    resize(406, 250);

    LabelText = new QLabel(this);
    LabelText->setObjectName("LabelText");
    LabelText->setTextFormat(Qt::PlainText);
    LabelText->setWordWrap(true);
    LabelText->setAlignment(Qt::AlignCenter);
    QFont f = LabelText->font();
    f.setPointSize(12);
    f.setBold(true);
    LabelText->setFont(f);

    OkBut = new QPushButton("OK", this);
    OkBut->setObjectName("OkBut");
    OkBut->setDefault(true);
    connect(OkBut, &QPushButton::clicked, this, &ErrMsgFrm::OkBut_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBut);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelText, 1);
    layout->addLayout(buttons);

    setColours(this, Qt::red, Qt::white);
    setColours(LabelText, Qt::red, Qt::white);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, &ErrMsgFrm::Timer1_Timer);

    // The constructor resets the shared counters to zero. Callers must therefore set MessageTicks
    // and MessageBeep after constructing the window, or their values are lost. The defaults give
    // 12 ticks (3 s) and up to 8 beeps.
    program().MessageTicks = 0;
    program().MessageBeep = -1;
    TicksLeft = 12;
    BeepsLeft = 8;
    Timer1->setInterval(250);
    Timer1->start();

    if (program().settings.BarCodeFlag != 0) {
        // Nobody is expected to press OK at a badge station: the window must not be closable there.
        OkBut->hide();
        OkBut->setEnabled(false);
        // Leaving out WindowCloseButtonHint removes the close box from the title bar.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
}

ErrMsgFrm::~ErrMsgFrm()
{
    if (g_open == this)
        g_open = nullptr;
}

// Each tick pulls the window back to the front while it is shown.
void ErrMsgFrm::Timer1_Timer()
{
    if (m_unloaded)
        return;
    if (isVisible()) {
        raise();
        activateWindow();
    }
    Program& p = program();
    // A positive MessageTicks is a new request: it restarts the countdown and is marked as taken
    // with -1. For example, 192 means 48 seconds.
    if (p.MessageTicks > 0) {
        TicksLeft = p.MessageTicks;
        p.MessageTicks = -1;
    }
    // BeepsLeft falls on every tick, beeping or not. Beeps therefore happen only in the first 8
    // ticks after construction, even if a later request extends the countdown.
    if (TicksLeft > 0) {
        if (p.MessageBeep != 0 && BeepsLeft > 0)
            beepOnce();
        --TicksLeft;
        --BeepsLeft;
        return;
    }
    // When the countdown ends, a non-badge station with no request taken (MessageTicks still 0)
    // keeps the window open until OK is pressed. In every other case the window closes itself.
    if (p.settings.BarCodeFlag == 0 && p.MessageTicks == 0)
        return;
    Timer1->stop();
    p.MessageTicks = -1;
    unload();
}

void ErrMsgFrm::OkBut_Click()
{
    Timer1->stop();
    unload();
}

// Setting m_unloaded first stops any pending tick and the close guard from acting on a window that
// is already closing.
void ErrMsgFrm::unload()
{
    m_unloaded = true;
    Timer1->stop();
    if (g_open == this)
        g_open = nullptr;
    done(QDialog::Accepted);
}

void ErrMsgFrm::reject()
{
    // Esc or the close box: only where OK could have closed the window.
    if (OkBut->isHidden())
        return;
    OkBut_Click();
}

void ErrMsgFrm::closeEvent(QCloseEvent* event)
{
    // With OK hidden, the window cannot be closed by the user. Only unload() can close it.
    if (OkBut->isHidden() && !m_unloaded) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// A window becomes the one that later messages reuse only once it is actually shown.
void ErrMsgFrm::showEvent(QShowEvent* event)
{
    if (!m_unloaded)
        g_open = this;
    QDialog::showEvent(event);
}

ErrMsgFrm* ErrMsgFrm::openWindow()
{
    return (g_open && g_open->isVisible() && !g_open->m_unloaded) ? g_open.data() : nullptr;
}

void ErrMsgFrm::unloadOpenWindow()
{
    if (ErrMsgFrm* w = openWindow())
        w->unload();
}

void ErrMsgFrm::useNeutralColours()
{
    setWindowTitle(QString());
    const QColor menuBar = QApplication::palette("QMenuBar").color(QPalette::Window);
    setColours(this, menuBar, Qt::black);
    setColours(LabelText, menuBar, Qt::black);
}

void ErrMsgFrm::showTimed(const QString& text, double seconds)
{
    LabelText->setText(text);
    useNeutralColours();
    // The seconds are rounded to ticks and clamped before conversion, so that a huge value still
    // fits in an int. For example, 2.625 s × 4 = 10.5, which rounds half-even to 10 ticks.
    program().MessageTicks = int(std::clamp(numtext::roundHalfEven(4.0 * seconds), -1e9, 1e9));
    // Timed messages are silent, and they use the neutral colours rather than the red alert ones.
    program().MessageBeep = 0;
}

void ErrMsgFrm::ShowTimedMessage(const QString& text, double seconds)
{
    if (ErrMsgFrm* open = openWindow()) {
        open->showTimed(text, seconds);
        return;
    }
    // exec() blocks until the window closes. The QPointer becomes null if the window is deleted
    // meanwhile, and deleting null does nothing.
    QPointer<ErrMsgFrm> w = new ErrMsgFrm;
    w->showTimed(text, seconds);
    w->exec();
    delete w;
}

// Returns at once. A new window deletes itself after it finishes.
void ErrMsgFrm::showTimedMessageWithoutWaiting(const QString& text, double seconds)
{
    ErrMsgFrm* w = openWindow();
    if (!w) {
        // A child of the modal window that is up, if any, so that its OK is not blocked by it.
        w = new ErrMsgFrm(QApplication::activeModalWidget());
        connect(w, &QDialog::finished, w, &QObject::deleteLater);
        w->show();
    }
    w->showTimed(text, seconds);
}

void ErrMsgFrm::showAlert(const QString& text, const QString& caption, int ticks, bool beep)
{
    // An alert first closes any shown window, and then appears in red with its own caption.
    unloadOpenWindow();
    QPointer<ErrMsgFrm> w = new ErrMsgFrm;
    w->LabelText->setText(text);
    w->setWindowTitle(caption);
    // Set after construction, since the constructor zeroes these values. With ticks 0, a non-badge
    // station waits for OK, while a badge station closes after the default 3 seconds.
    program().MessageTicks = ticks;
    program().MessageBeep = beep ? -1 : 0;
    w->exec();
    delete w;
}

void ErrMsgFrm::setBeepFunction(std::function<void()> beep)
{
    beepFunction() = std::move(beep);
}
