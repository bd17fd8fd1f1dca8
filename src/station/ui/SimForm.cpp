/*
 * Provides a modeless, frameless dialog that stands in for the tester: the operator enters three
 * readings, picks a rocker position and may request a communication failure, and Simulate turns
 * these into a tester line that the owning test window judges. At most one simulator exists at a
 * time, held in g_open. install() hands showSimulator and unloadSimulator to RS232Form as hooks,
 * so test windows create, reuse and unload it through them. A click first writes the built texts
 * back and copies the built limits into program(), and only then calls judgeReading. Esc asks the
 * test window to close, and close events are ignored.
 */
#include "station/ui/SimForm.h"

#include "records/Program.h"
#include "station/SimulatorLine.h"
#include "station/ui/RS232Form.h"
#include "station/ui/WindowCaption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The one simulator now loaded; a QPointer, so it reads null once the form is destroyed by any
// path.
QPointer<SimForm> g_open;

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// g_open is cleared before the form is hidden, so a showSimulator that follows builds a new form
// instead of reusing one waiting for deletion; with no form it does nothing.
void unloadSimulator()
{
    SimForm* form = g_open.data();
    g_open = nullptr;
    if (!form)
        return;
    form->hide();
    // Deferred: the simulator is unloaded by the judgement that its own button started.
    form->deleteLater();
}

// A simulator owned by another test window is unloaded first, which leaves g_open null; for
// example, if it is open for window A and called for B, A's form goes and a fresh one is built for
// B, while a second call for A only shows and raises the existing one.
void showSimulator(RS232Form& testWindow)
{
    if (g_open && g_open->parent() != &testWindow)
        unloadSimulator();
    if (!g_open)
        g_open = new SimForm(testWindow);
    g_open->show();
    g_open->raise();
}

} // namespace

// The test window is the parent, so the dialog closes with it; m_testWindow lets the click and Esc
// handlers find out whether that window still exists.
SimForm::SimForm(RS232Form& testWindow) : QDialog(&testWindow, withoutControlBox(Qt::Dialog)), m_testWindow(&testWindow)
{
    setObjectName(QStringLiteral("SimForm"));
    setWindowTitle(QStringLiteral("Simulate Test Button Press"));
    setModal(false);

    WristLabel = named(new QLabel(QStringLiteral("Wrist :"), this), "WristLabel");
    WristText = named(new QLineEdit(QStringLiteral("5.67"), this), "WristText");
    LeftLabel = named(new QLabel(QStringLiteral("Left:"), this), "LeftLabel");
    LeftText = named(new QLineEdit(QStringLiteral("30.12"), this), "LeftText");
    RightLabel = named(new QLabel(QStringLiteral("Right:"), this), "RightLabel");
    RightText = named(new QLineEdit(QStringLiteral("50.45"), this), "RightText");
    ComFailCheck = named(new QCheckBox(QStringLiteral("Com failure"), this), "ComFailCheck");
    WristOption = named(new QRadioButton(QStringLiteral("Wrist"), this), "WristOption");
    MidOption = named(new QRadioButton(QStringLiteral("Middle"), this), "MidOption");
    FootOption = named(new QRadioButton(QStringLiteral("Feet"), this), "FootOption");
    SimulateBut = named(new QPushButton(QStringLiteral("Simulate"), this), "SimulateBut");

    // A tester's rocker switch rests on the wrist side.
    WristOption->setChecked(true);
    // The group keeps exactly one of the three rocker options checked.
    auto* rocker = new QButtonGroup(this);
    rocker->addButton(WristOption);
    rocker->addButton(MidOption);
    rocker->addButton(FootOption);

    // Makes Enter press Simulate.
    SimulateBut->setDefault(true);
    SimulateBut->setAutoDefault(true);
    connect(SimulateBut, &QPushButton::clicked, this, &SimForm::SimulateBut_Click);

    auto* readings = new QGridLayout;
    readings->addWidget(WristLabel, 0, 0);
    readings->addWidget(WristText, 0, 1);
    readings->addWidget(LeftLabel, 1, 0);
    readings->addWidget(LeftText, 1, 1);
    readings->addWidget(RightLabel, 2, 0);
    readings->addWidget(RightText, 2, 1);

    auto* options = new QHBoxLayout;
    options->addWidget(WristOption);
    options->addWidget(MidOption);
    options->addWidget(FootOption);

    auto* layout = new QVBoxLayout(this);
    // The window is frameless, so the strip draws the caption that a title bar would show.
    layout->addWidget(addCaptionStrip(*this));
    layout->addLayout(readings);
    layout->addLayout(options);
    layout->addWidget(ComFailCheck);
    layout->addWidget(SimulateBut);

    SimulateBut->setFocus();
    // Called last, so adjustSize measures the finished layout.
    placeBottomLeft();
}

// QPointer clears only once QObject's destructor runs; clearing here makes openWindow return null
// already during teardown, and the check leaves a newer simulator registered.
SimForm::~SimForm()
{
    if (g_open == this)
        g_open = nullptr;
}

void SimForm::install()
{
    RS232Form::setSimulatorHooks(showSimulator, unloadSimulator);
}

SimForm* SimForm::openWindow()
{
    return g_open.data();
}

// Puts the window flush with the bottom-left of the primary screen's available area; QRect::bottom
// is inclusive, so for an area 0..1079 and a height of 200, y = 1079 + 1 - 200 = 880 and the last
// row is 1079. With no screen the position is left alone.
void SimForm::placeBottomLeft()
{
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    move(area.left(), area.bottom() + 1 - frame.height());
}

void SimForm::SimulateBut_Click()
{
    // A local copy keeps the guard independent of this form's members, since the judgement unloads
    // the form.
    const QPointer<RS232Form> testWindow = m_testWindow;
    // Nothing happens once the test window is gone or unloaded, or while a judgement is running,
    // so repeated clicks cannot judge twice.
    if (!testWindow || testWindow->isUnloaded() || program().Judging)
        return;

    SimulatorControls controls;
    controls.WristText = WristText->text();
    controls.LeftText = LeftText->text();
    controls.RightText = RightText->text();
    controls.ComFailCheck = ComFailCheck->isChecked();
    // Middle and Feet are tested in turn; anything else, including no option checked, counts as
    // Wrist.
    controls.position = MidOption->isChecked()    ? SimulatorControls::Rocker::Middle
                        : FootOption->isChecked() ? SimulatorControls::Rocker::Feet
                                                  : SimulatorControls::Rocker::Wrist;
    const SimulatedReading simulated = buildSimulatorLine(controls, testWindow->person());

    // The fields show the texts as the simulated reading formatted them.
    WristText->setText(simulated.WristText);
    LeftText->setText(simulated.LeftText);
    RightText->setText(simulated.RightText);

    // The limits carried by the simulated line are in place in program() before judgeReading runs.
    Program& p = program();
    p.WristLoLimit = simulated.WristLoLimit;
    p.WristHiLimit = simulated.WristHiLimit;
    p.FootLoLimit = simulated.FootLoLimit;
    p.FootHiLimit = simulated.FootHiLimit;

    // The judgement unloads this window; nothing of it is touched afterwards.
    testWindow->judgeReading(simulated.TesterBuffer);
}

// With its test window still present the simulator goes along with that window; on its own it is
// unloaded directly.
void SimForm::reject()
{
    // Esc ends the test; judging the readings as they stand would log a test nobody asked for.
    if (RS232Form* testWindow = m_testWindow.data())
        testWindow->requestClose();
    else
        unloadSimulator();
}

void SimForm::closeEvent(QCloseEvent* event)
{
    // There is no close box: the simulator goes only with its test window or a judgement.
    event->ignore();
}
