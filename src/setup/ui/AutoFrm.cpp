/*
 * Shows the schedule file as fixed-column text in an edit box and, once started, runs a one-second
 * timer whose tick walks every entry, stamps each due one, runs its report or task, mails the
 * result and writes the schedule back to disk. One window at a time is held in g_open; showWindow
 * creates and loads it, and only Cancel can close it, by setting m_closing before close(). Start,
 * Pause / Edit, Cancel and the tick share SchedulerStopped, m_ticking and m_cancelPending, because
 * the tick pumps events between entries and so lets clicks run inside it. A Cancel that arrives
 * mid-tick therefore waits for endTick.
 */
#include "setup/ui/AutoFrm.h"

#include "admin/NamesExchange.h"
#include "admin/ui/NamesExchangeForm.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "reports/ReportWriters.h"
#include "reports/ui/DispForm.h"
#include "setup/SchedulerMail.h"
#include "setup/TaskFiles.h"
#include "setup/ui/LogSortForm.h"
#include "station/PasswordGates.h"
#include "station/ui/StationQuestionWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

// Guarded pointer to the single open window; QPointer turns null when that window is destroyed, so
// showWindow then builds a new one.
QPointer<AutoFrm> g_open;

// A function-local static exists from its first use, whatever the order of static initialization;
// setAdminCheck assigns it and adminCheck reads it.
std::function<bool()>& adminCheckHook()
{
    static std::function<bool()> check;
    return check;
}

// The hook wins when set; otherwise the administrator password is asked with the active window as
// parent. Pause and Cancel go on only on true.
bool adminCheck()
{
    if (adminCheckHook())
        return adminCheckHook()();
    WindowStationQuestions questions(WindowStationQuestions::Parent::ActiveWindow);
    return askAdministratorPassword(questions);
}

/**
 * The window's own caption. A window manager gives every framed window a close button (openbox keeps it
 * whatever the window asks), so the window goes without a frame and shows its caption here, whole; dragging
 * it moves the window.
 */
class CaptionBar final : public QLabel {
public:
    // Plain text, so the caption is shown literally; the minimum width keeps the whole caption
    // visible however narrow the window gets.
    explicit CaptionBar(const QString& caption, QWidget* parent) : QLabel(caption, parent)
    {
        setObjectName(QStringLiteral("CaptionBar"));
        setTextFormat(Qt::PlainText);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Highlight);
        setForegroundRole(QPalette::HighlightedText);
        setContentsMargins(6, 3, 6, 3);
        setMinimumWidth(sizeHint().width());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The window system takes over the drag of the frameless window; without a native handle
        // the press does nothing but still reaches QLabel.
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        QLabel::mousePressEvent(event);
    }
};

/** The column headings, each over the column of the written form where its field begins. */
class ColumnHeadings final : public QWidget {
public:
    // Each label takes the box's fixed-pitch font, so its width matches the written text. The pair
    // keeps the 1-based column where the field begins.
    ColumnHeadings(QPlainTextEdit* box, QWidget* parent) : QWidget(parent), m_box(box)
    {
        setObjectName(QStringLiteral("ColumnHeadings"));
        // Example: Report starts at column 22, so its label sits 21 character widths right of
        // where a line's first character is drawn.
        const std::pair<const char*, int> headings[] = {
            {"Days", 1}, {"Time", 16}, {"Report", 22}, {"WorkGroup", 34}, {"Email Address", 43}, {"Last Executed", 57}};
        for (const auto& [text, column] : headings) {
            QLabel* label = plainLabel(this, text);
            label->setFont(box->font());
            label->setContentsMargins(0, 0, 0, 0);
            label->adjustSize();
            m_labels.emplace_back(label, column);
        }
        // One line in one shared font, so the first label's height serves for all.
        setMinimumHeight(m_labels.front().first->height());
        // Horizontal scrolling moves the labels, and the filter on the box catches the box's own
        // moves and resizes.
        connect(box->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        place();
    }

private:
    // Puts each label at the first character's x plus (column − 1) space widths, from the
    // viewport's left edge mapped into this widget. Example: with a document margin of 4, no
    // scroll and column 16, x is 4 plus the width of 15 spaces; scrolling right by v pixels shifts
    // every label v pixels left.
    void place()
    {
        // Where the box draws the first character of a line, and the fixed pitch of its font.
        const QFontMetricsF metrics(m_box->font());
        const qreal first = m_box->document()->documentMargin() - m_box->horizontalScrollBar()->value();
        // Both points go through window coordinates because the viewport and this widget have
        // different parents.
        const QPoint origin = mapFrom(window(), m_box->viewport()->mapTo(window(), QPoint(0, 0)));
        for (const auto& [label, column] : m_labels) {
            const qreal x = first + metrics.horizontalAdvance(QString(column - 1, u' '));
            label->move(origin.x() + qRound(x), 0);
        }
    }

    QPlainTextEdit* m_box;
    std::vector<std::pair<QLabel*, int>> m_labels;
};

} // namespace

AutoFrm* AutoFrm::showWindow(QWidget* parent)
{
    // Form_Load runs after the first show, so its messages and any auto-start happen with the
    // window already on screen; an open window is only shown, raised and activated.
    if (!g_open) {
        g_open = new AutoFrm(parent);
        g_open->show();
        g_open->Form_Load();
    }
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
}

AutoFrm* AutoFrm::openWindow()
{
    return g_open;
}

void AutoFrm::setAdminCheck(std::function<bool()> check)
{
    adminCheckHook() = std::move(check);
}

AutoFrm::AutoFrm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AutoFrm"));
    setWindowTitle(QStringLiteral("Automatically generate and email reports"));

    GenEdit = new QPlainTextEdit(this);
    GenEdit->setObjectName(QStringLiteral("GenEdit"));
    // No wrap plus the fixed-pitch font keeps each field in its column, which ColumnHeadings
    // depends on.
    GenEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    GenEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GenEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A Tab in a line would split no field and halt the scheduler; Tab leaves the box as in every window.
    GenEdit->setTabChangesFocus(true);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9.75);
    GenEdit->setFont(font);

    StartBut = makeButton(this, "StartBut", QStringLiteral("Start"));
    PauseBut = makeButton(this, "PauseBut", QStringLiteral("Pause / Edit"));
    SaveBut = makeButton(this, "SaveBut", QStringLiteral("Save"));
    UndoBut = makeButton(this, "UndoBut", QStringLiteral("Undo"));
    CancelBut = makeButton(this, "CancelBut", QStringLiteral("Cancel"));
    HelpBut = makeButton(this, "HelpBut", QStringLiteral("Help"));
    AttachBodyCheck = makeCheckBox(this, "AttachBodyCheck", QStringLiteral("Include message"));
    AttachCsvFileCheck = makeCheckBox(this, "AttachCsvFileCheck", QStringLiteral("Attach .csv file"));
    AttachTxtFileCheck = makeCheckBox(this, "AttachTxtFileCheck", QStringLiteral("Attach .txt file"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One-second period; Timer1_Timer stops the timer for the length of each pass and restarts it
    // at the end.
    Timer1->setInterval(1000);

    auto* caption = new CaptionBar(windowTitle(), this);
    auto* headings = new ColumnHeadings(GenEdit, this);

    auto* checks = new QHBoxLayout;
    checks->addWidget(AttachBodyCheck);
    checks->addWidget(AttachCsvFileCheck);
    checks->addWidget(AttachTxtFileCheck);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StartBut, PauseBut, SaveBut, UndoBut, CancelBut, HelpBut})
        buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(caption);
    auto* layout = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    outer->addLayout(layout, 1);
    layout->addWidget(headings);
    layout->addWidget(GenEdit, 1);
    layout->addLayout(checks);
    layout->addLayout(buttons);
    resize(820, 480);

    connect(GenEdit, &QPlainTextEdit::textChanged, this, &AutoFrm::GenEdit_Change);
    connect(StartBut, &QPushButton::clicked, this, &AutoFrm::StartBut_Click);
    connect(PauseBut, &QPushButton::clicked, this, &AutoFrm::PauseBut_Click);
    connect(SaveBut, &QPushButton::clicked, this, &AutoFrm::SaveBut_Click);
    connect(UndoBut, &QPushButton::clicked, this, &AutoFrm::UndoBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &AutoFrm::CancelBut_Click);
    connect(HelpBut, &QPushButton::clicked, this, &AutoFrm::HelpBut_Click);
    // The bits 1, 2 and 4 are the same ones Form_Load tests in EmailAttachFlags.
    connect(AttachBodyCheck, &QCheckBox::clicked, this, [this] { AttachCheck_Click(AttachBodyCheck, 1); });
    connect(AttachCsvFileCheck, &QCheckBox::clicked, this, [this] { AttachCheck_Click(AttachCsvFileCheck, 2); });
    connect(AttachTxtFileCheck, &QCheckBox::clicked, this, [this] { AttachCheck_Click(AttachTxtFileCheck, 4); });
    connect(Timer1, &QTimer::timeout, this, &AutoFrm::Timer1_Timer);
}

AutoFrm::~AutoFrm() = default;

// Shows the attach flags, clears undo and loads and shows the schedule in the editable state. A
// nonzero AutoStartEmail, such as the −1 Start saves, starts the scheduler at once.
void AutoFrm::Form_Load()
{
    Program& p = program();
    AttachBodyCheck->setChecked(p.settings.EmailAttachFlags & 1);
    AttachCsvFileCheck->setChecked(p.settings.EmailAttachFlags & 2);
    AttachTxtFileCheck->setChecked(p.settings.EmailAttachFlags & 4);
    p.report.ExceptStartTime = QTime(0, 0, 0);
    m_undo.clear();
    ReadAutoFile();
    DisplayVars();
    PauseBut->setEnabled(false);
    SaveBut->setEnabled(false);
    UndoBut->setEnabled(false);
    // Reset here because DisplayVars' setPlainText raised textChanged, which set it.
    m_changed = false;
    if (p.settings.AutoStartEmail != 0)
        StartBut_Click();
}

void AutoFrm::ReadAutoFile()
{
    // Replaces the in-memory entries with the file's; a read flagged as stopping the scheduler
    // sets SchedulerStopped, and any error text is shown.
    ScheduleRead read = readScheduleFile(program().settings.ScheduleFilePath);
    m_schedule = std::move(read.entries);
    if (read.stopsScheduler)
        SchedulerStopped = true;
    if (!read.error.isEmpty())
        Dialogs::message(read.error);
}

void AutoFrm::DisplayVars()
{
    // The box keeps LF line ends. setPlainText raises textChanged, so GenEdit_Change marks the
    // schedule changed and stores the text for undo.
    QString text = writtenSchedule(m_schedule);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    GenEdit->setPlainText(text);
}

// Writes the box text, split at LF, to the existing file matched regardless of case. On failure
// the message shows and m_changed and Save keep their state.
void AutoFrm::SaveAutoGenFile()
{
    QString text = GenEdit->toPlainText();
    // Without this, a CR would stay at the end of each line after the split at LF.
    text.remove(u'\r');
    // Only blanks: the box's last line end stays, so the file ends with an empty line, which reading drops.
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    const QString path = program().settings.ScheduleFilePath;
    if (!writeTextLinesAtomically(resolveFileNoCase(path), text.split(u'\n'))) {
        Dialogs::message(QStringLiteral(" Error saving ") + path);
        return;
    }
    m_changed = false;
    SaveBut->setEnabled(false);
}

void AutoFrm::AskSaveSchedule()
{
    if (Dialogs::message(QStringLiteral("Save schedule changes?"), Dialogs::Buttons::YesNo, Dialogs::Icon::Question) ==
        Dialogs::Button::Yes)
        SaveAutoGenFile();
}

void AutoFrm::SendEmailTo(const QString& Eadr, const QString& FName, const QString& FcsvName)
{
    const Program& p = program();
    // An empty string means the mail went; any failure text stops the scheduler, so a running pass
    // ends at its next entry, and is shown.
    const QString failure = mailReport(Eadr, FName, FcsvName, p.settings.EmailAttachFlags, p.settings.ProgramDir);
    if (failure.isEmpty())
        return;
    SchedulerStopped = true;
    Dialogs::message(failure);
}

void AutoFrm::SendEmailMsgTo(const QString& Eadr, const QString& Msg)
{
    const QString failure = mailNotice(Eadr, Msg, program().settings.ProgramDir);
    if (failure.isEmpty())
        return;
    SchedulerStopped = true;
    Dialogs::message(failure);
}

// Save and Undo come on only while paused, that is while Pause is disabled. Every change, the
// tick's own DisplayVars included, stores the whole text in the undo ring.
void AutoFrm::GenEdit_Change()
{
    m_changed = true;
    if (!PauseBut->isEnabled()) {
        SaveBut->setEnabled(true);
        UndoBut->setEnabled(true);
    }
    m_undo.store(GenEdit->toPlainText());
}

// Offers to save edits, locks the editor, then reloads the file so the passes run what is on disk.
// The −1 saved in AutoStartEmail makes the next load start by itself.
void AutoFrm::StartBut_Click()
{
    if (m_changed)
        AskSaveSchedule();
    StartBut->setEnabled(false);
    SaveBut->setEnabled(false);
    UndoBut->setEnabled(false);
    GenEdit->setEnabled(false);
    PauseBut->setEnabled(true);
    SchedulerStopped = false;
    program().settings.AutoStartEmail = -1;
    SaveSettings();
    ReadAutoFile();
    DisplayVars();
    setCursor(Qt::WaitCursor);
    // A running pass restarts the timer itself when it ends, so it is not started here too.
    if (!m_ticking)
        Timer1->start();
}

// After the admin check, stops the timer, sets SchedulerStopped so a running pass stops at its
// next entry, and saves AutoStartEmail as 0.
void AutoFrm::PauseBut_Click()
{
    if (!adminCheck())
        return;
    Timer1->stop();
    PauseBut->setEnabled(false);
    if (m_changed)
        SaveBut->setEnabled(true);
    GenEdit->setEnabled(true);
    if (m_undo.canUndo())
        UndoBut->setEnabled(true);
    SchedulerStopped = true;
    program().settings.AutoStartEmail = 0;
    SaveSettings();
    unsetCursor();
    StartBut->setEnabled(true);
}

void AutoFrm::UndoBut_Click()
{
    if (m_undo.canUndo()) {
        if (const std::optional<QString> text = m_undo.beginUndo()) {
            // setPlainText raises textChanged, so GenEdit_Change stores the restored text between
            // beginUndo and finishUndo.
            GenEdit->setPlainText(*text);
            m_undo.finishUndo();
        }
    }
    if (!m_undo.canUndo())
        UndoBut->setEnabled(false);
}

// After the admin check, stops the scheduler and saves the settings at once. During a pass this
// click arrives through the pass's processEvents, so the close must wait until endTick.
void AutoFrm::CancelBut_Click()
{
    if (!adminCheck())
        return;
    SchedulerStopped = true;
    program().settings.AutoStartEmail = 0;
    StartBut->setEnabled(true);
    Timer1->stop();
    SaveSettings();
    if (m_ticking) {
        // The entry under way finishes with its mail and its stamp first; the tick then ends the Cancel.
        m_cancelPending = true;
        return;
    }
    finishCancel();
}

void AutoFrm::finishCancel()
{
    m_cancelPending = false;
    if (m_changed)
        AskSaveSchedule();
    ReadAutoFile();
    DisplayVars();
    unsetCursor();
    // Only this flag lets closeEvent accept. g_open is cleared at once, so showWindow builds a new
    // window even before deleteLater destroys this one.
    m_closing = true;
    close();
    if (g_open == this)
        g_open = nullptr;
    deleteLater();
}

void AutoFrm::HelpBut_Click()
{
    const Program& p = program();
    QStringList lines;
    // The help file is matched regardless of case; its lines are joined and shown in a DispForm.
    if (!readTextLines(resolveFileNoCase(p.settings.AutoGenHelpPath), lines)) {
        Dialogs::message(QStringLiteral(" Error opening ") + p.settings.AutoGenHelpPath, Dialogs::Buttons::Ok,
                         Dialogs::Icon::Warning);
        return;
    }
    DispForm::showText(QStringLiteral("Help"), lines.join(u'\n'), QStringLiteral("Help.bat"), 1, false);
}

// Sets or clears one bit and saves. Example: flags 5 with the .csv box checked become 7;
// unchecking the message box then gives 6.
void AutoFrm::AttachCheck_Click(QCheckBox* check, int bit)
{
    qint16& flags = program().settings.EmailAttachFlags;
    flags = check->isChecked() ? qint16(flags | bit) : qint16(flags & ~bit);
    SaveSettings();
}

// One pass over the schedule. The timer is off for the pass and m_ticking blocks reentry, since
// processEvents before each entry lets timer events and clicks run inside it. Each entry is tested
// against the one time noted at the start, while its stamp and report date use the time it
// actually runs.
void AutoFrm::Timer1_Timer()
{
    if (m_ticking)
        return; // a Start during a running tick: that tick goes on and switches the timer on when it ends
    Timer1->stop();
    m_ticking = true;
    const QDateTime noted = Clock::now();
    for (size_t i = 0; i < m_schedule.size(); ++i) {
        QCoreApplication::processEvents();
        // A stop from Pause, Cancel or a mail failure ends the pass without restarting the timer.
        if (SchedulerStopped) {
            Timer1->stop();
            StartBut->setEnabled(true);
            unsetCursor();
            endTick();
            return;
        }
        setCursor(Qt::WaitCursor);
        if (!isEntryDue(m_schedule[i], noted))
            continue;
        const QDateTime now = Clock::now();
        // The stamp reaches the box and the file only after the action, through DisplayVars and
        // SaveAutoGenFile.
        m_schedule[i].LastRunDate = now.date();
        m_schedule[i].LastRunTime = now.time().toString(QStringLiteral("HH:mm:ss"));
        setScheduledReportParameters(program().report, m_schedule[i], now.date());
        // An unknown code ends the pass with the timer off; that entry's stamp is never saved.
        if (!runAction(i)) {
            Dialogs::message(QStringLiteral("No such case of report"));
            StartBut->setEnabled(true);
            unsetCursor();
            endTick();
            return;
        }
        DisplayVars();
        SaveAutoGenFile();
    }
    // Restarts only when nothing stopped the scheduler during the pass.
    if (!SchedulerStopped)
        Timer1->start();
    endTick();
}

// Runs a Cancel that arrived during the pass, now that the pass is over.
void AutoFrm::endTick()
{
    m_ticking = false;
    if (m_cancelPending)
        finishCancel();
}

bool AutoFrm::runAction(size_t index)
{
    // Codes 1 to 5 and 18 make a report and mail it or a failure notice. Codes 6, 8 and 9 to 13
    // run a task and mail a notice, and 7 mails when the combine finishes.
    const ScheduleEntry entry = m_schedule[index];
    ReportParameters& report = program().report;
    const QString& to = entry.EmailAddress;
    switch (entry.ReportCode) {
    case 1:
        // Exception reports cover up to the moment they run.
        report.ExceptStopTime = Clock::now().time();
        mailReportOrFailure(MakeExceptionReport(), to, entry.ReportCode);
        return true;
    case 2:
        mailReportOrFailure(MakeCertificationReport(), to, entry.ReportCode);
        return true;
    case 3:
        mailReportOrFailure(MakeDailyLogReport(), to, entry.ReportCode);
        return true;
    case 4:
        mailReportOrFailure(MakeMonthlyReport(), to, entry.ReportCode);
        return true;
    case 5:
        mailReportOrFailure(MakeVacationReport(), to, entry.ReportCode);
        return true;
    case 6:
        ShowLogSortWindow(this);
        SendEmailMsgTo(to, scheduledTaskNotice(6));
        return true;
    case 7: {
        // The combine runs on the window's own timer; its notice goes once it has finished.
        NamesForm* combine = startNamesCombine(parentWidget() ? parentWidget() : this);
        QPointer<AutoFrm> self(this);
        // If this window has been destroyed by then, the notice is still mailed directly, without
        // stopping the scheduler or showing a failure.
        const auto notify = [self, to] {
            if (self)
                self->SendEmailMsgTo(to, scheduledTaskNotice(7));
            else
                mailNotice(to, scheduledTaskNotice(7), program().settings.ProgramDir);
        };
        if (combine)
            // Queued, and not tied to the combine window, which closes itself soon after.
            connect(combine, &NamesForm::combineFinished, qApp, notify, Qt::QueuedConnection);
        else
            notify();
        return true;
    }
    case 8:
        SendNamesToStations();
        SendEmailMsgTo(to, scheduledTaskNotice(8));
        return true;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        // Codes 9 to 13 index this table from 0: code 11 runs RunM3Task. Its result goes into the
        // notice.
        static constexpr bool (*kTasks[])(const QString&) = {RunM1Task, RunM2Task, RunM3Task, RunM4Task, RunM5Task};
        const bool found = kTasks[entry.ReportCode - 9](program().settings.ProgramDir);
        SendEmailMsgTo(to, scheduledTaskNotice(entry.ReportCode, found));
        return true;
    }
    case 18:
        report.ExceptStopTime = Clock::now().time();
        mailReportOrFailure(MakeTwiceTestedExceptionReport(), to, entry.ReportCode);
        return true;
    default:
        return false;
    }
}

void AutoFrm::mailReportOrFailure(const ReportOutcome& report, const QString& addresses, int code)
{
    // A written report mails its text and csv files under EmailAttachFlags; otherwise a notice
    // names the report, trimmed of blanks.
    if (report.written()) {
        SendEmailTo(addresses, report.textFile(), report.csvFile());
        return;
    }
    // A report that could not be made is never mailed from an older file.
    SendEmailMsgTo(addresses,
                   trimBlanks(scheduleReportName(code)).toString() + QStringLiteral(" report could not be made"));
}

void AutoFrm::closeEvent(QCloseEvent* event)
{
    // Only finishCancel sets m_closing, so every other close is refused. An accepted close stops
    // the timer and sets AutoStartEmail to 0.
    if (!m_closing) {
        event->ignore(); // left with Cancel only
        return;
    }
    Timer1->stop();
    program().settings.AutoStartEmail = 0;
    unsetCursor();
    QWidget::closeEvent(event);
}

void AutoFrm::keyPressEvent(QKeyEvent* event)
{
    // Escape is marked ignored and is not handed to QWidget's handler; every other key is.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}
