/*
 * Shows a progress window for the log sort and runs the sort from a timer once the window is on
 * screen. The constructor wires the LogSortRun's view callbacks to the name and count labels.
 * ShowLogSortWindow starts the timer and enters exec, and Timer1_Timer calls Runit once, which
 * accepts the window when the blocking run returns. A file-wide flag marks a run in progress;
 * while it is set, no new window opens and this one refuses to be rejected or closed. Pressing OK
 * before the timer fires gives up the run.
 */
#include "setup/ui/LogSortForm.h"

#include "platform/ui/Controls.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives the window time to appear before the run, which blocks until it is done, takes over.
constexpr int kStartDelayMs = 500;

// Shared by every LogSortForm rather than kept per window, so ShowLogSortWindow can refuse a
// second window while any run is going.
bool g_running = false;

// A boxed label on a coloured ground, for the names and counts the run fills in.
QLabel* boxedLabel(QWidget* parent, const char* name, const char* background)
{
    QLabel* l = makeLabel(parent, name);
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(120);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: black; }").arg(QLatin1String(background)));
    return l;
}

} // namespace

LogSortForm::LogSortForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogSortForm"));
    setWindowTitle(QStringLiteral("Log Sort"));

    const char* const paleCyan = "#C0FFFF";
    const char* const paleYellow = "#FFFFC0";
    Label7 = makeLabel(this, "Label7", QStringLiteral("Combining two log files."));
    Label9 = makeLabel(this, "Label9", QStringLiteral("File Name"));
    Label10 = makeLabel(this, "Label10", QStringLiteral("Lines Processed"));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Input file 1"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("Input File 2"));
    Label3 = makeLabel(this, "Label3", QStringLiteral("Output file"));
    Label4 = boxedLabel(this, "Label4", paleCyan);
    Label5 = boxedLabel(this, "Label5", paleCyan);
    Label6 = boxedLabel(this, "Label6", paleCyan);
    Label4->setMinimumWidth(320);
    Label11 = boxedLabel(this, "Label11", paleYellow);
    Label12 = boxedLabel(this, "Label12", paleYellow);
    Label13 = boxedLabel(this, "Label13", paleYellow);
    DuplicateLab = makeLabel(this, "DuplicateLab", QStringLiteral("*** Duplicate lines were removed ***"));
    DuplicateLab->setVisible(false);

    Command1 = makeButton(this, "Command1", QStringLiteral("OK"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &LogSortForm::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &LogSortForm::Timer1_Timer);

    auto* grid = new QGridLayout;
    grid->addWidget(Label9, 0, 1);
    grid->addWidget(Label10, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Label4, 1, 1);
    grid->addWidget(Label11, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(Label12, 2, 2);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Label6, 3, 1);
    grid->addWidget(Label13, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label7);
    layout->addLayout(grid);
    layout->addWidget(DuplicateLab, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    LogSortView view;
    // The callbacks capture this, so they are valid only while this window lives; m_run is a
    // member and is destroyed with it.
    view.showNames = [this](const QString& input1, const QString& input2, const QString& output) {
        Label4->setText(input1);
        Label5->setText(input2);
        Label6->setText(output);
    };
    view.showCounts = [this](const QString& c1, const QString& c2, const QString& n) {
        Label11->setText(c1);
        Label12->setText(c2);
        Label13->setText(n);
    };
    view.showDuplicates = [this] { DuplicateLab->setVisible(true); };
    m_run = LogSortRun(std::move(view));
}

void LogSortForm::Runit()
{
    if (g_running)
        return;
    g_running = true;
    // Disabled so that OK cannot write the done marker while a run is in progress.
    Command1->setEnabled(false);
    setCursor(Qt::WaitCursor);
    m_run.run();
    unsetCursor();
    // Cleared before accept so that reject and closeEvent no longer see a run and let the window
    // go.
    g_running = false;
    accept();
}

void LogSortForm::Timer1_Timer()
{
    // Stopped first, so the 500 ms timer acts only once.
    Timer1->stop();
    Runit();
}

void LogSortForm::Command1_Click()
{
    // Pressed before the run starts: the run is given up and only the marker is written.
    Timer1->stop();
    writeDoneMarker();
    accept();
}

bool LogSortForm::running()
{
    return g_running;
}

void LogSortForm::reject()
{
    // The run has no way to stop half-way; the window closes when it is done.
    if (!g_running)
        QDialog::reject();
}

void LogSortForm::keyPressEvent(QKeyEvent* event)
{
    // Esc has no button to press here.
    if (event->key() == Qt::Key_Escape) {
        // Not passing Esc to QDialog keeps it from calling reject, so Esc closes the window
        // neither before nor during the run; Enter still reaches OK.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LogSortForm::closeEvent(QCloseEvent* event)
{
    // During a run the close box is refused; only Runit's accept ends the window then.
    if (g_running) {
        event->ignore();
        return;
    }
    // Stopping the timer keeps a window closed before its first tick from ever starting the run.
    Timer1->stop();
    QDialog::closeEvent(event);
}

void ShowLogSortWindow(QWidget* parent)
{
    if (LogSortForm::running())
        return;
    // The QPointer turns null if the parent is deleted during exec, so the delete below then does
    // nothing instead of freeing the window twice.
    QPointer<LogSortForm> w = new LogSortForm(parent);
    // Started before exec so that the first tick arrives inside the modal loop.
    w->Timer1->start();
    w->exec();
    delete w;
}
