/*
 * Runs one combine of the names files in a dialog and shows its progress. The constructor builds
 * the labels and starts a 50 ms single-shot Timer1. Timer1's tick waits for any other window's
 * combine to end, then runs CombineStationNames with callbacks that write into the labels. Timer2
 * closes the window 2 seconds after the run. done and closeEvent hold back any close asked for
 * during the run, and m_ran lets combineFinished be emitted at most once.
 */
#include "admin/ui/NamesExchangeForm.h"

#include "admin/NamesExchange.h"
#include "platform/ui/Controls.h"
#include "records/NamesFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// This is the least gap between two forced repaints: with a progress line every 10 ms, only about
// every tenth line lets the window repaint.
constexpr int kRepaintMs = 100;

} // namespace

NamesForm::NamesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NamesForm"));
    setWindowTitle(QStringLiteral("Combine Name Information"));

    Label7 = makeLabel(this, "Label7", QStringLiteral("Combining names files."));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Input file"));
    FileLabel = makeLabel(this, "FileLabel");
    Label9 = makeLabel(this, "Label9", QStringLiteral("File Name"));
    Label10 = makeLabel(this, "Label10", QStringLiteral("Lines Processed"));
    LinesLabel = makeLabel(this, "LinesLabel");
    Label4 = makeLabel(this, "Label4", QStringLiteral("Output file"));
    OutFileLabel = makeLabel(this, "OutFileLabel");
    OutLinesLabel = makeLabel(this, "OutLinesLabel");
    StatusLabel = makeLabel(this, "StatusLabel");
    OkBut = new QPushButton(QStringLiteral("OK"), this);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    OkBut->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label9, 0, 1);
    grid->addWidget(Label10, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(FileLabel, 1, 1);
    grid->addWidget(LinesLabel, 1, 2);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(OutFileLabel, 2, 1);
    grid->addWidget(OutLinesLabel, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label7);
    layout->addLayout(grid);
    layout->addWidget(StatusLabel);
    layout->addWidget(OkBut, 0, Qt::AlignHCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &NamesForm::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2000);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &NamesForm::Timer2_Timer);
    connect(OkBut, &QPushButton::clicked, this, &NamesForm::OkBut_Click);

    Timer1->start();
}

void NamesForm::keepShowing()
{
    // An invalid timer means nothing has been shown yet, so the first call processes events at
    // once.
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kRepaintMs)
        return;
    m_sincePaint.restart();
    // User input stays queued, so clicks and keys act only after CombineStationNames returns,
    // while repaints still go through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void NamesForm::Timer1_Timer()
{
    Timer1->stop();
    // Another window's combine may still be running inside one of its messages: wait for it.
    if (namesCombineRunning()) {
        // Polls again every 50 ms until the other combine has ended, and nothing is marked as
        // running meanwhile.
        Timer1->start();
        return;
    }
    m_running = true;
    StatusLabel->clear();
    CombineProgress progress;
    progress.status = [this](const QString& text) {
        StatusLabel->setText(text);
        keepShowing();
    };
    progress.inputFile = [this](const QString& text) { FileLabel->setText(text); };
    progress.linesRead = [this](const QString& text) {
        LinesLabel->setText(text);
        keepShowing();
    };
    progress.outputFile = [this](const QString& text) { OutFileLabel->setText(text); };
    progress.recordsWritten = [this](qsizetype count) { OutLinesLabel->setText(QString::number(count)); };
    const bool written = CombineStationNames(progress);
    m_running = false;
    m_ran = true;
    StatusLabel->setText(QStringLiteral("Done."));
    emit combineFinished(written);
    // A close asked for during the run is carried out now; otherwise the window stays up for
    // Timer2's 2 seconds with "Done." showing.
    if (m_closeRequested)
        QDialog::done(QDialog::Accepted);
    else
        Timer2->start();
}

void NamesForm::Timer2_Timer()
{
    Timer2->stop();
    done(QDialog::Accepted);
}

void NamesForm::OkBut_Click()
{
    done(QDialog::Accepted);
}

void NamesForm::done(int result)
{
    // A close asked for while the run is in progress is only noted, and Timer1_Timer carries it
    // out once the run returns.
    if (m_running) {
        m_closeRequested = true;
        return;
    }
    Timer1->stop();
    Timer2->stop();
    // If the window is closed before Timer1 ran, the combine never starts, and listeners still get
    // their one combineFinished, with false.
    if (!m_ran) {
        m_ran = true;
        emit combineFinished(false);
    }
    QDialog::done(result);
}

void NamesForm::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void runNamesCombine(QWidget* parent)
{
    {
        // The block destroys the window before the employee records file is read again.
        NamesForm form(parent);
        form.exec();
    }
    ReadNamesFile();
}

NamesForm* startNamesCombine(QWidget* parent)
{
    auto* form = new NamesForm(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}
