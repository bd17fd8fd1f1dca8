/*
 * Runs the test results dialog, which a judgement and the tester link drive through its JudgeHooks
 * and TesterLinkWindow overrides. Form_Load fills the captions, limits and strap requirements from
 * the employee copy taken at construction. It then either hands the window and its Timer1 to the
 * TesterLink instance, or, when there is none, starts the leave timer. Every close goes through
 * requestClose and unload, which m_unloaded makes run once; deletion waits while ModalScope counts
 * open modal questions. File-level hooks, set through static setters, let the simulator, the leave
 * window, Cancel-key handling and the main window join in, and g_open records the latest window
 * for openWindow.
 */
#include "station/ui/RS232Form.h"

#include "platform/Clock.h"
#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "platform/ui/Beep.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "records/RecordsEdit.h"
#include "records/StringTable.h"
#include "records/ui/ErrMsgFrm.h"
#include "station/PassLabel.h"
#include "station/PasswordGates.h"
#include "station/ui/CartoonForm.h"
#include "station/ui/PressForm.h"
#include "station/ui/StationQuestionWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#ifndef ESD_TIME_SERVER
#define ESD_TIME_SERVER "pool.ntp.org"
#endif

namespace {

// Interval of Timer1, taken from TesterLink so that the window and the link agree on the
// completion delay.
constexpr int kCompletionMs = TesterLink::kCompletionMs;
constexpr int kAlarmBeeps = 9;
// Text length at which setInstruction shrinks InsLabel: a 99-character fault stays at 12 points, a
// 100-character one drops to 10.
constexpr int kLongProblemText = 100;

const QColor kLightYellow(255, 255, 128);
const QColor kPassGreen(0, 255, 0);
const QColor kOtherStrapGreen(0, 128, 0);

// A QPointer clears itself when the window is destroyed; unload also clears it earlier, so
// openWindow never returns a window that has gone.
QPointer<RS232Form> g_open;

// Each hook lives in a function-local static, so it exists before any window does. The static
// setters replace it, and every call site skips a hook that is empty.
std::function<void(RS232Form&)>& simulatorShow()
{
    static std::function<void(RS232Form&)> hook;
    return hook;
}

std::function<void()>& simulatorUnload()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(const EmployeeRecord&, QWidget*)>& leaveWindow()
{
    static std::function<void(const EmployeeRecord&, QWidget*)> hook;
    return hook;
}

std::function<bool(RS232Form&, QKeyEvent*)>& cancelKeyDown()
{
    static std::function<bool(RS232Form&, QKeyEvent*)> hook;
    return hook;
}

std::function<void(const EmployeeRecord&)>& mainWindowOpened()
{
    static std::function<void(const EmployeeRecord&)> hook;
    return hook;
}

std::function<void()>& mainWindowClosed()
{
    static std::function<void()> hook;
    return hook;
}

QFont boldFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Names and tester bytes are outside text: never rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Without autoFillBackground a label does not paint its palette's Window colour, so the colour
// would not show.
void setBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setFontSize(QWidget* widget, double points)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
}

// Joins string-table texts with ", " and ends them with a period. For example, three texts A, B
// and C give "A, B, C.".
QString instructionOf(std::initializer_list<int> strings)
{
    QStringList parts;
    for (int number : strings)
        parts << stringText(number);
    return parts.join(QStringLiteral(", ")) + u'.';
}

// The server name is fixed at build time; anything but a plain host name could reach ntpdate as an option.
bool isHostName(const QString& name)
{
    // Each dot-separated label starts and ends with a letter or digit and may hold hyphens in
    // between; 253 characters is the longest host name DNS allows.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && host.match(name).hasMatch();
}

bool existsInProgramDir(const QString& name)
{
    // Resolves the name against ProgramDir; only a regular file counts, not a directory.
    return QFileInfo(resolveInDir(program().settings.ProgramDir, name)).isFile();
}

} // namespace

// Modal questions run event loops of their own: a close that happens meanwhile must not delete the window
// under the question's feet, so the deletion waits until the outermost question has returned.
class RS232Form::ModalScope {
public:
    // requestClose deletes at once only when m_modalDepth is 0. Otherwise the destructor of the
    // outermost scope does it, so exactly one of the two paths calls deleteLater.
    explicit ModalScope(RS232Form& form) : m_form(form) { ++m_form.m_modalDepth; }
    ~ModalScope()
    {
        if (--m_form.m_modalDepth == 0 && m_form.m_unloaded)
            m_form.deleteLater();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    RS232Form& m_form;
};

QString lowLimitText(float limit)
{
    // The !(limit > 0) form also sends NaN to "DipSw", along with zero and negative limits.
    if (!(limit > 0))
        return QStringLiteral("DipSw");
    // Adding 0.005 before the floor rounds halves up to hundredths: 1.234 becomes 123.9 and then
    // 123, shown as 1.23; 1.236 becomes 124.1 and then 124, shown as 1.24.
    const double cut = std::floor((double(limit) + 0.005) * 100) / 100;
    return numtext::basicSingle(float(cut)) + QStringLiteral(" Meg");
}

QString highLimitText(float limit)
{
    if (!(limit > 0))
        return QStringLiteral("DipSw");
    // Unlike the low limit, the high limit is shown as held, with no rounding.
    return numtext::basicSingle(limit) + QStringLiteral(" Meg");
}

void SoundAlarm()
{
    beepTimes(kAlarmBeeps);
}

bool CheckVacationPassword()
{
    // The questions are asked through windows, which run event loops of their own.
    WindowStationQuestions questions;
    return askEmployeePassword(questions);
}

void RS232Form::setSimulatorHooks(std::function<void(RS232Form&)> show, std::function<void()> unload)
{
    simulatorShow() = std::move(show);
    simulatorUnload() = std::move(unload);
}

void RS232Form::setLeaveWindowHook(std::function<void(const EmployeeRecord&, QWidget*)> show)
{
    leaveWindow() = std::move(show);
}

void RS232Form::setCancelKeyDownHook(std::function<bool(RS232Form&, QKeyEvent*)> keyDown)
{
    cancelKeyDown() = std::move(keyDown);
}

void RS232Form::setMainWindowHooks(std::function<void(const EmployeeRecord&)> opened, std::function<void()> closed)
{
    mainWindowOpened() = std::move(opened);
    mainWindowClosed() = std::move(closed);
}

RS232Form* RS232Form::openWindow()
{
    // Returns null once the window has unloaded, even while the object still waits for
    // deleteLater.
    return g_open && !g_open->m_unloaded ? g_open.data() : nullptr;
}

// The customised hints give a title bar but no close box. The dialog is modeless and registers
// itself as the open window.
RS232Form::RS232Form(const EmployeeRecord& person, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_person(person)
{
    setObjectName(QStringLiteral("RS232Form"));
    setModal(false);
    buildControls();
    g_open = this;
}

RS232Form::~RS232Form()
{
    // Deletion by the parent also runs unload, so the link, timers and child windows are released;
    // after an earlier unload this returns at once.
    unload();
}

void RS232Form::buildControls()
{
    const QFont sansBold = boldFont(QStringLiteral("MS Sans Serif"), 8.25);
    setFont(sansBold);

    Frame103 = new QGroupBox(this);
    Frame103->setObjectName(QStringLiteral("Frame103"));
    Label104 = makeLabel(Frame103, "Label104");
    NameLabel = makeLabel(Frame103, "NameLabel");
    NameLabel->setAlignment(Qt::AlignCenter);
    NameLabel->setFont(boldFont(QStringLiteral("Times New Roman"), 10.5));
    Label105 = makeLabel(Frame103, "Label105");
    DateLabel = makeLabel(Frame103, "DateLabel");
    Label106 = makeLabel(Frame103, "Label106");
    TimeLabel = makeLabel(Frame103, "TimeLabel");
    Label107 = makeLabel(Frame103, "Label107");
    WristUsedLabel = makeLabel(Frame103, "WristUsedLabel");
    Label108 = makeLabel(Frame103, "Label108");
    FootUsedLabel = makeLabel(Frame103, "FootUsedLabel");
    Label109 = makeLabel(Frame103, "Label109");
    WristLoLabel = makeLabel(Frame103, "WristLoLabel");
    Label111 = makeLabel(Frame103, "Label111");
    WristHiLabel = makeLabel(Frame103, "WristHiLabel");
    Label110 = makeLabel(Frame103, "Label110");
    FootLoLabel = makeLabel(Frame103, "FootLoLabel");
    Label112 = makeLabel(Frame103, "Label112");
    FootHiLabel = makeLabel(Frame103, "FootHiLabel");
    // The title and the name span all four columns. Rows 2 to 5 put right-aligned captions beside
    // their values, with wrist in columns 0–1 and foot in 2–3.
    auto* info = new QGridLayout(Frame103);
    info->addWidget(Label104, 0, 0, 1, 4, Qt::AlignCenter);
    info->addWidget(NameLabel, 1, 0, 1, 4);
    const std::pair<QLabel*, QLabel*> rows[][2] = {
        {{Label105, DateLabel}, {Label106, TimeLabel}},
        {{Label107, WristUsedLabel}, {Label108, FootUsedLabel}},
        {{Label109, WristLoLabel}, {Label110, FootLoLabel}},
        {{Label111, WristHiLabel}, {Label112, FootHiLabel}},
    };
    int row = 2;
    for (const auto& pair : rows) {
        info->addWidget(pair[0].first, row, 0, Qt::AlignRight);
        info->addWidget(pair[0].second, row, 1);
        info->addWidget(pair[1].first, row, 2, Qt::AlignRight);
        info->addWidget(pair[1].second, row, 3);
        ++row;
    }

    Frame120 = new QGroupBox(this);
    Frame120->setObjectName(QStringLiteral("Frame120"));
    InsTitleLabel = makeLabel(Frame120, "InsTitleLabel");
    InsTitleLabel->setAlignment(Qt::AlignCenter);
    InsTitleLabel->setFont(boldFont(QStringLiteral("MS Sans Serif"), 18));
    InsTitleLabel->setMinimumHeight(40);
    InsLabel = makeLabel(Frame120, "InsLabel");
    InsLabel->setAlignment(Qt::AlignCenter);
    InsLabel->setWordWrap(true);
    InsLabel->setFont(boldFont(QStringLiteral("MS Sans Serif"), 12));
    InsLabel->setMinimumHeight(80);
    Label121 = makeLabel(Frame120, "Label121");
    RSinLabel = makeLabel(Frame120, "RSinLabel");
    RSinLabel->setFont(boldFont(QStringLiteral("Times New Roman"), 8.25));
    RSinLabel->setWordWrap(true);
    auto* action = new QGridLayout(Frame120);
    action->addWidget(InsTitleLabel, 0, 0, 1, 2);
    action->addWidget(InsLabel, 1, 0, 1, 2);
    action->addWidget(Label121, 2, 0, Qt::AlignTop);
    action->addWidget(RSinLabel, 2, 1);
    action->setColumnStretch(1, 1);

    Frame140 = new QGroupBox(this);
    Frame140->setObjectName(QStringLiteral("Frame140"));
    Label141 = makeLabel(Frame140, "Label141");
    WristResultLabel = makeLabel(Frame140, "WristResultLabel");
    Label142 = makeLabel(Frame140, "Label142");
    LeftResultLabel = makeLabel(Frame140, "LeftResultLabel");
    Label143 = makeLabel(Frame140, "Label143");
    RightResultLabel = makeLabel(Frame140, "RightResultLabel");
    OtherStrapLabel = makeLabel(Frame140, "OtherStrapLabel");
    OtherStrapLabel->setAlignment(Qt::AlignCenter);
    OtherStrapLabel->setFont(boldFont(QStringLiteral("MS Sans Serif"), 12));
    // Green text, hidden until a judgement supplies an other-strap text.
    QPalette green = OtherStrapLabel->palette();
    green.setColor(QPalette::WindowText, kOtherStrapGreen);
    OtherStrapLabel->setPalette(green);
    OtherStrapLabel->hide();
    auto* results = new QGridLayout(Frame140);
    results->addWidget(Label141, 0, 0, Qt::AlignRight);
    results->addWidget(WristResultLabel, 0, 1);
    results->addWidget(Label142, 1, 0, Qt::AlignRight);
    results->addWidget(LeftResultLabel, 1, 1);
    results->addWidget(Label143, 2, 0, Qt::AlignRight);
    results->addWidget(RightResultLabel, 2, 1);
    results->addWidget(OtherStrapLabel, 3, 0, 1, 2);
    results->setColumnStretch(1, 1);

    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // As the default button, Cancel takes Enter. The event filter gives cancelKeyDown the first
    // say over keys pressed on it.
    CancelButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &RS232Form::CancelButton_Click);
    CancelButton->installEventFilter(this);
    VacationBut = new QPushButton(QStringLiteral("Modify &Sick time"), this);
    VacationBut->setObjectName(QStringLiteral("VacationBut"));
    // Without autoDefault the side buttons cannot take Enter away from Cancel when they have the
    // focus.
    VacationBut->setAutoDefault(false);
    connect(VacationBut, &QPushButton::clicked, this, &RS232Form::VacationBut_Click);
    PasswordBut = new QPushButton(QStringLiteral("Modify &Password"), this);
    PasswordBut->setObjectName(QStringLiteral("PasswordBut"));
    PasswordBut->setAutoDefault(false);
    connect(PasswordBut, &QPushButton::clicked, this, &RS232Form::PasswordBut_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(VacationBut);
    buttons->addWidget(PasswordBut);
    buttons->addStretch();
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame103);
    layout->addWidget(Frame120);
    layout->addWidget(Frame140);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    // No slot is connected to Timer1 here; Form_Load hands it to the tester link as its completion
    // timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kCompletionMs);
    LeaveFormTimer = new QTimer(this);
    LeaveFormTimer->setObjectName(QStringLiteral("LeaveFormTimer"));
    connect(LeaveFormTimer, &QTimer::timeout, this, &RS232Form::LeaveFormTimer_Timer);
}

// Captions come from the string table, so they must be loaded before the window shows; the title
// is set here and again in Form_Load.
void RS232Form::loadTexts()
{
    const Settings& s = program().settings;
    setWindowTitle(s.CompanyName + u' ' + stringText(strings::ResultsTitle));
    Frame103->setTitle(stringText(strings::OperatorInformation));
    Label104->setText(stringText(strings::OperatorName));
    Label105->setText(stringText(strings::DateCaption));
    Label106->setText(stringText(strings::TimeCaption));
    Label107->setText(stringText(strings::WristStrapCaption));
    Label108->setText(stringText(strings::FootStrapCaption));
    Label109->setText(stringText(strings::WristLowCaption));
    Label110->setText(stringText(strings::FootLowCaption));
    Label111->setText(stringText(strings::WristHighCaption));
    Label112->setText(stringText(strings::FootHighCaption));
    Frame120->setTitle(stringText(strings::ActionCaption));
    Label121->setText(stringText(strings::ReceivedCaption));
    Frame140->setTitle(stringText(strings::ResultsCaption));
    Label141->setText(stringText(strings::WristCaption));
    Label142->setText(stringText(strings::LeftFootCaption));
    Label143->setText(stringText(strings::RightFootCaption));
}

void RS232Form::runStartUpBatchFiles()
{
    // Failures to start either are of no concern to the test.
    if (existsInProgramDir(QStringLiteral("SYNCH.BAT")))
        processStarter().start(resolveInDir(program().settings.ProgramDir, QStringLiteral("SYNCH.BAT")));
    // The NET files only trigger a time sync with ntpdate against the build-time server; they are
    // not run themselves.
    if (existsInProgramDir(QStringLiteral("NET.BAT")) || existsInProgramDir(QStringLiteral("NET.PIF"))) {
        const QString server = QStringLiteral(ESD_TIME_SERVER);
        if (isHostName(server))
            processStarter().start(QStringLiteral("ntpdate"), {QStringLiteral("-u"), server});
    }
}

void RS232Form::showLimitsAndStraps()
{
    const EmployeeRecord& e = m_person;
    WristLoLabel->setText(lowLimitText(e.WristMin));
    FootLoLabel->setText(lowLimitText(e.FootMin));
    WristHiLabel->setText(highLimitText(e.WristMax));
    FootHiLabel->setText(highLimitText(e.FootMax));

    // Resets the title strip to the menu-bar background and clears any red or green left by a
    // verdict.
    setBackground(InsTitleLabel, QApplication::palette("QMenuBar").color(QPalette::Window));
    InsTitleLabel->clear();
    OtherStrapLabel->hide();
    setBackground(InsLabel, kLightYellow);
    setFontSize(InsLabel, 12);
    InsLabel->setText(
        instructionOf({strings::PlugInWristStrap, strings::StepOnFootPlate, strings::PressAndHoldButton}));

    // An enable value of -1 means the strap is required and 0 means it is not; other values leave
    // the labels as built.
    const qint16 w = e.WristEnable;
    const qint16 f = e.FootEnable;
    if (w == -1) {
        WristUsedLabel->setEnabled(true);
        WristUsedLabel->setText(stringText(strings::Required));
    }
    if (f == -1) {
        FootUsedLabel->setEnabled(true);
        FootUsedLabel->setText(stringText(strings::Required));
    }
    // Wrist not used, foot required: the wrist limits grey out and the instruction drops the wrist
    // step.
    if (w == 0 && f == -1) {
        WristLoLabel->setEnabled(false);
        WristHiLabel->setEnabled(false);
        WristUsedLabel->setEnabled(false);
        WristUsedLabel->setText(stringText(strings::NotUsed));
        InsLabel->setText(instructionOf({strings::StepOnFootPlate, strings::PressAndHoldButton}));
    }
    if (w == -1 && f == 0) {
        FootLoLabel->setEnabled(false);
        FootHiLabel->setEnabled(false);
        FootUsedLabel->setEnabled(false);
        FootUsedLabel->setText(stringText(strings::NotUsed));
        InsLabel->setText(instructionOf({strings::PlugInWristStrap, strings::PressAndHoldButton}));
    }
    // Neither strap required: both show the switch text, and the instruction keeps all three
    // steps.
    if (w == 0 && f == 0) {
        WristUsedLabel->setEnabled(true);
        WristUsedLabel->setText(stringText(strings::IfSwitch));
        FootUsedLabel->setEnabled(true);
        FootUsedLabel->setText(stringText(strings::IfSwitch));
    }
}

void RS232Form::Form_Load()
{
    Program& p = program();
    const Settings& s = p.settings;
    loadTexts();
    runStartUpBatchFiles();
    setWindowTitle(s.CompanyName + u' ' + stringText(strings::ResultsTitle));
    // Called before the name is shown, so the main window is disabled before this test starts.
    if (mainWindowOpened())
        mainWindowOpened()(m_person);

    NameLabel->setText(m_person.FullName);
    // Records whose test ran last, from this window's own copy of the employee.
    p.LastTestedPerson = m_person.FullName;
    showLimitsAndStraps();

    const QDateTime now = Clock::now();
    // Month-day-year date and 24-hour time, taken from Clock at load.
    DateLabel->setText(now.date().toString(QStringLiteral("MM-dd-yyyy")));
    TimeLabel->setText(now.time().toString(QStringLiteral("HH:mm:ss")));

    if (TesterLink* link = TesterLink::instance()) {
        link->setWindow(this);
        // The link drives Timer1 and calls this window back; it must be given both before
        // StartReadingWait.
        link->attachCompletionTimer(Timer1);
        link->setPortProblemHandler([this](const QString& caption, const QString& text) {
            // The alert runs its own event loop; the scope keeps a close made meanwhile from
            // deleting the window under it.
            const ModalScope scope(*this);
            // Any earlier alert is unloaded first, so only one is open at a time.
            ErrMsgFrm::unloadOpenWindow();
            systemBeep();
            ErrMsgFrm::showAlert(text, caption, 8, false);
        });
        link->StartReadingWait();
    } else {
        // Without a link, the leave timer alone decides when the window goes.
        restartLeaveTimer(TesterLink::kFirstReadingWaitMs);
    }

    VacationBut->setVisible(s.EmployeeSelfChangeFlag != 0);
    PasswordBut->setEnabled(s.TestPasswordFlag != 0);
    PasswordBut->setVisible(s.TestPasswordFlag != 0);
}

void RS232Form::unload()
{
    // Runs once; later calls, including the one from the destructor, return at once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Timers stop first, so that no timeout reaches a window that is half unloaded.
    LeaveFormTimer->stop();
    Timer1->stop();
    // The link is told only while it still points at this window; a newer window may have taken it
    // over.
    if (TesterLink* link = TesterLink::instance(); link && link->window() == this)
        link->testWindowClosed();
    if (simulatorUnload())
        simulatorUnload()();
    delete m_press;
    delete m_cartoon;
    // Clearing TestActive tells the badge reader that no test window is waiting to be closed.
    program().TestActive = 0;
    if (g_open == this)
        g_open = nullptr;
    hide();
    // The main window gets the keyboard back last, after this window is hidden.
    if (mainWindowClosed())
        mainWindowClosed()();
}

void RS232Form::requestClose()
{
    // Also returns when deferTestWindowClose asks for the close to wait.
    if (m_unloaded || deferTestWindowClose())
        return;
    unload();
    // Inside a modal question, ModalScope deletes the window once the outermost question returns.
    if (m_modalDepth == 0)
        deleteLater();
}

void RS232Form::CancelButton_Click()
{
    requestClose();
}

void RS232Form::reject()
{
    // Escape ends up here, so it closes the window as Cancel does.
    CancelButton_Click();
}

void RS232Form::closeEvent(QCloseEvent* event)
{
    // No close box; a close by the system still goes the way of Cancel.
    event->ignore();
    requestClose();
}

bool RS232Form::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on Cancel, and only when a hook is set; the hook's answer decides whether
    // the key is consumed.
    if (watched == CancelButton && event->type() == QEvent::KeyPress && cancelKeyDown())
        return cancelKeyDown()(*this, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void RS232Form::LeaveFormTimer_Timer()
{
    // Fires once. The window closes only when SecondsToRetest is positive; otherwise it stays open
    // until it is closed some other way.
    LeaveFormTimer->stop();
    if (program().settings.SecondsToRetest > 0)
        requestClose();
}

void RS232Form::restartLeaveTimer(int ms)
{
    LeaveFormTimer->stop();
    // A zero or negative interval is stored as 0 and leaves the timer stopped, so leaveIntervalMs
    // reports 0.
    m_leaveMs = ms > 0 ? ms : 0;
    if (m_leaveMs > 0 && !m_unloaded)
        LeaveFormTimer->start(m_leaveMs);
}

void RS232Form::resumeLeaveTimer()
{
    // Restarts the full interval, not the time that was left.
    if (m_leaveMs > 0 && !m_unloaded)
        LeaveFormTimer->start(m_leaveMs);
}

void RS232Form::PasswordBut_Click()
{
    // Looks the employee up again in the current table; if the record is gone, the button does
    // nothing.
    if (m_unloaded || program().table.find(m_person.FullName, m_person.EmployeeID) < 0)
        return;
    // Stopped so that the window cannot close while the question is being answered.
    LeaveFormTimer->stop();
    {
        const ModalScope scope(*this);
        WindowStationQuestions questions;
        // The closure lets the password change notice an unload that happens during its questions.
        changeTestPassword(questions, m_person, [this] { return m_unloaded; });
        // Returning inside the block lets the scope end first; it may then delete the window,
        // which is not touched again.
        if (m_unloaded)
            return;
    }
    resumeLeaveTimer();
}

void RS232Form::VacationBut_Click()
{
    if (m_unloaded)
        return;
    // The scope covers both the password question and the leave window.
    const ModalScope scope(*this);
    // The leave timer still runs during the password question; a close it makes unloads the
    // window, and the m_unloaded check returns before anything else is touched.
    if (!CheckVacationPassword() || m_unloaded)
        return;
    LeaveFormTimer->stop();
    if (leaveWindow())
        leaveWindow()(m_person, this);
    resumeLeaveTimer();
}

void RS232Form::setInstruction(const QString& title, const QString& text, const QColor& background)
{
    InsTitleLabel->setText(title);
    setBackground(InsTitleLabel, background);
    setBackground(InsLabel, background);
    setFontSize(InsLabel, text.size() < kLongProblemText ? 12 : 10);
    InsLabel->setText(text);
}

void RS232Form::ShowTestProblem(const QString& text, const QString& title)
{
    setInstruction(title, text, Qt::red);
    // The fault's text may have made the window grow.
    if (m_cartoon && m_cartoon->isVisible())
        placeResultPictures();
    SoundAlarm();
}

void RS232Form::placeResultPictures()
{
    // Activating the layout first makes the sizes reflect the new text before any positions are
    // measured.
    if (layout())
        layout()->activate();
    // The pictures stay clear of the fault's title and the limits, which the employee reads beside them.
    QList<QRect> keepClear;
    for (const QWidget* w :
         {static_cast<QWidget*>(InsTitleLabel), static_cast<QWidget*>(InsLabel), static_cast<QWidget*>(WristLoLabel),
          static_cast<QWidget*>(WristHiLabel), static_cast<QWidget*>(FootLoLabel), static_cast<QWidget*>(FootHiLabel)})
        keepClear.append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    m_cartoon->showClearOf(keepClear);
}

void RS232Form::showPassMessage(const QString& title, const QString& text)
{
    InsTitleLabel->setText(title);
    setBackground(InsTitleLabel, kPassGreen);
    setBackground(InsLabel, kPassGreen);
    // Always 12 points, whatever the length of the text, unlike setInstruction.
    setFontSize(InsLabel, 12);
    InsLabel->setText(text);
}

void RS232Form::unloadTestWindows()
{
    // Closes the child windows but keeps the dialog. The QPointers become null, so later calls
    // build new windows.
    if (simulatorUnload())
        simulatorUnload()();
    delete m_press;
    delete m_cartoon;
    ErrMsgFrm::unloadOpenWindow();
}

void RS232Form::showReceived(const QString& text)
{
    RSinLabel->setText(text);
}

void RS232Form::readingJudged()
{
    if (TesterLink* link = TesterLink::instance())
        link->setReadingJudged();
}

void RS232Form::showResultLabels(const Judgement& j)
{
    // The three strap results are always replaced; a limit or other-strap text changes only when
    // the judgement supplies one.
    WristResultLabel->setText(j.WristResultLabel);
    LeftResultLabel->setText(j.LeftResultLabel);
    RightResultLabel->setText(j.RightResultLabel);
    if (j.WristLoLabel)
        WristLoLabel->setText(*j.WristLoLabel);
    if (j.WristHiLabel)
        WristHiLabel->setText(*j.WristHiLabel);
    if (j.FootLoLabel)
        FootLoLabel->setText(*j.FootLoLabel);
    if (j.FootHiLabel)
        FootHiLabel->setText(*j.FootHiLabel);
    if (j.OtherStrapLabel) {
        OtherStrapLabel->setText(*j.OtherStrapLabel);
        // Shown here but never hidden here; showLimitsAndStraps hides it again.
        OtherStrapLabel->show();
    }
}

void RS232Form::stopPressAnimation()
{
    // Reaching the prompt's timer loads the prompt again, hidden, and characters are taken again (not judged).
    if (!m_press)
        m_press = new PressForm(m_person.WristEnable, m_person.FootEnable, this);
    m_press->Timer1->stop();
}

void RS232Form::startPressAnimation()
{
    // Without a prompt window there is nothing to restart.
    if (m_press)
        m_press->Timer1->start();
}

void RS232Form::SendResultCodeToTester(const TesterReply& reply)
{
    if (TesterLink* link = TesterLink::instance())
        link->SendResultCodeToTester(reply);
}

void RS232Form::showResultPictures(const TestReading& reading)
{
    // Built on first use; the verdicts are set before placement, so the pictures appear already
    // showing them.
    if (!m_cartoon)
        m_cartoon = new CartoonForm(this);
    m_cartoon->setVerdicts(reading.WristVerdict, reading.LeftVerdict, reading.RightVerdict);
    placeResultPictures();
}

void RS232Form::PrintPassLabel(const EmployeeRecord& person)
{
    ::PrintPassLabel(person);
}

void RS232Form::ResetTesterInput()
{
    if (TesterLink* link = TesterLink::instance())
        link->ResetTesterInput();
}

void RS232Form::showPressPrompt()
{
    if (m_unloaded)
        return;
    // The prompt may already exist, built hidden by stopPressAnimation.
    if (!m_press)
        m_press = new PressForm(m_person.WristEnable, m_person.FootEnable, this);
    m_press->show();
}

void RS232Form::focusCancelButton()
{
    if (!m_unloaded)
        CancelButton->setFocus();
}

void RS232Form::showSimulator()
{
    if (!m_unloaded && simulatorShow())
        simulatorShow()(*this);
}

void RS232Form::closeTestWindow()
{
    requestClose();
}

void RS232Form::showLogBusyMessage(const QString& text)
{
    ErrMsgFrm::showTimedMessageWithoutWaiting(text);
}

void RS232Form::judgeReading(const QString& line)
{
    if (m_unloaded)
        return;
    // The one-second reload of the records file waits until the judgement has ended.
    const RecordsBusy busy;
    // JudgeReading may run events in which the window is deleted; the guard keeps the result from
    // being stored into a freed object.
    const QPointer<RS232Form> self(this);
    // The last judged reading goes in as well, so a failed reading can keep the earlier verdicts.
    const TestReading judged = JudgeReading(*this, m_person, line, m_reading);
    if (self)
        m_reading = judged;
}
