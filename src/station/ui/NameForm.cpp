/*
 * Builds the station's main window. It holds a name list or a typed-entry screen, a menu bar whose
 * entries run registered commands after an optional administrator check, and the tester and
 * badge-reader ports. Form_Load runs start-up in order: printer check, settings, names, layout,
 * title window, ports. A one-second timer then retries log lines, reloads the names file, blinks
 * the prompt and updates the clock. Close requests and session ends wait out a judgement, then go
 * through Unload, which runs once and emits unloaded. The window also owns the test window's
 * hooks, which disable it during a test.
 */
#include "station/ui/NameForm.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PrinterCheck.h"
#include "platform/ui/ScreenSaver.h"
#include "records/LogFile.h"
#include "records/Messages.h"
#include "records/NameListModel.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "records/StringTable.h"
#include "station/TesterLink.h"
#include "station/ui/AdminLogin.h"
#include "station/ui/Identification.h"
#include "station/ui/PortProblem.h"
#include "station/ui/ProxReader.h"
#include "station/ui/RS232Form.h"
#include "station/ui/TitleForm.h"
#include "station/ui/WindowCaption.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sizes of the design are in twips; the window works in pixels.
int twips(int t)
{
    // Integer division at 15 twips per pixel drops the remainder: 370 twips become 24 px, 1120
    // become 74, and 120 become 8.
    return t / 15;
}

// How often an end or a close request that waits for a judgement looks again.
constexpr int kWhileJudgingMs = 50;

const QColor kLightCyan(128, 255, 255);
const QColor kDarkRed(128, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBrown(128, 64, 0);
const QColor kBlinkRed(255, 0, 0);

QFont boldFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Both roles are set so the colour holds for a label's text and for an edit box's text.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const char* name, double points, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text only, so a name or message set on a label is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(boldFont(QStringLiteral("MS Sans Serif"), points));
    setTextColor(label, color);
    return label;
}

// checked tells whether the entry asks for the administrator password before its command runs;
// buildMenus stores it as the action's checksPassword property.
struct MenuEntry {
    const char* menu;
    const char* name;
    const char* caption;
    bool checked;
};

// The menu bar in its order; a null name is a separator.
constexpr MenuEntry kMenuEntries[] = {
    {"&File", "mnuMinimizw", "Minimize", true},
    {"&File", "mnuExit", "E&xit", true},
    {"&Reports", "mnuPrintReport", "&Print Monthly", true},
    {"&Reports", "mnuDisplayReport", "View or Print &Monthly", true},
    {"&Reports", "mnuViewLog", "View or Print Entire &Log", true},
    {"&Reports", "mnuDaily", "View or Print &Daily Log", true},
    {"&Reports", "mnuIndividualLog", "View or Print &Individual Log", true},
    {"&Reports", "mnuExceptions", "View or Print &Exceptions", true},
    {"&Reports", "mnuExceptions2", "View or Print ExceptionsNotTestedTwice", true},
    {"&Reports", "mnuCertification", "View or Print &Certification Expiratation", true},
    {"&Reports", "mnuAttendance", "View or Print Individual &Attendance", true},
    {"&Reports", "mnuVacation", "View or Print Monthly &Vacation", true},
    {"&Reports", nullptr, nullptr, false},
    {"&Reports", "mnuAutoGen", "Auto &Generate Email", true},
    {"&Reports", "mnuRunLogSort", "Run Log&Sort", true},
    {"Setu&p", "mnuName", "&User Information", true},
    {"Setu&p", "mnuSortNamesFile", "Sort user information Names.txt file", true},
    {"Setu&p", "mnuGetNames", "Add new names entered from test stations", true},
    {"Setu&p", "mnuSendNames", "Send user information to test stations", true},
    {"Setu&p", "mnuChangeAllLimits", "Change All Limits", true},
    {"Setu&p", "mnuResetLog", "Reset Log File", true},
    {"Setu&p", "mnuResetSickTime", "Reset Vacation/Sick time", true},
    {"Setu&p", "mnuChangeEmployeePassword", "Change employee Password", false},
    {"Setu&p", "mnuChangePassWord", "Change main administrator Password", false},
    {"Setu&p", "mnuUsePassWord", "Use main administrator Password", false},
    {"Setu&p", "mnuConfig", "General Configuration", true},
    {"Setu&p", "mnuSelConfig", "Employee selection Configuration", true},
    {"Setu&p", "mnuUnknownID", "Unknown ID Configuration", true},
    {"Setu&p", "mnuCertExp", "Certification Configuration", true},
    {"Setu&p", "mnuDirectories", "Directories", true},
    {"&Help", "mnuSimpleHelp", "Simple &Help", false},
    {"&Help", "mnuUserManual", "User manual help", true},
    {"&Help", "mnuNetworkHelp", "Network help", true},
    {"&Help", "mnuCheckUpdates", "Check for software updates", true},
    {"&Help", "mnuNewProducts", "Check for new products", true},
    {"&Help", "mnuAbout", "&About", false},
};

// The window whose hooks the test window holds: the latest one built.
NameForm* g_hooksOwner = nullptr;

} // namespace

NameForm::NameForm(QWidget* parent) : EntryWindow(parent)
{
    // Recorded before the hooks are set, so the destructor can tell whether this window still owns
    // them; a later NameForm takes ownership over this one.
    g_hooksOwner = this;
    setObjectName(QStringLiteral("NameForm"));
    // No control box, no minimize button; the window is kept maximized.
    setWindowFlags(withoutControlBox(Qt::Window));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kLightCyan);
    // During a test the window takes no input, yet the list, the menu bar and the prompt stay as they were,
    // not greyed into the background: the next employee reads them while waiting.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        if (r == QPalette::NoRole)
            continue;
        palette.setBrush(QPalette::Disabled, r, palette.brush(QPalette::Inactive, r));
    }
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(boldFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Without a title bar nobody would see the window's caption otherwise.
    addCaptionBar(*this);
    buildControls();
    buildMenus();
    Identification::attach(*this);
    // The first hook runs as a test window opens: it disables this window and keeps the person's
    // ID for the last-tested line. The second runs when the test ends: it puts EnterGuard back to
    // -1 and enables the window.
    RS232Form::setMainWindowHooks(
        [this](const EmployeeRecord& person) {
            setEnabled(false);
            LastTestedID = person.EmployeeID;
        },
        [this] {
            EnterGuard = -1;
            setEnabled(true);
            // Without a window manager nobody else gives the keyboard back, and the next badge would be lost.
            takeKeyboard();
        });
}

NameForm::~NameForm()
{
    // Only the owner clears the hooks, so destroying an older window leaves a newer window's hooks
    // in place.
    if (g_hooksOwner == this) {
        g_hooksOwner = nullptr;
        RS232Form::setMainWindowHooks({}, {});
    }
}

void NameForm::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("NameFormClient"));
    setCentralWidget(central);

    List1 = new QListView(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(boldFont(QStringLiteral("Times New Roman"), 9));
    // Four columns that the names flow through, as a newspaper does.
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setResizeMode(QListView::Adjust);
    List1->setUniformItemSizes(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    SelectYourNameLabel = makeLabel(central, "SelectYourNameLabel", 9, kDarkRed);
    SelectYourNameLabel->setFont(boldFont(QStringLiteral("Times New Roman"), 9));
    SelectYourNameLabel->setText(QStringLiteral("Please Select Your Name (click with mouse, or use arrow keys, or type "
                                                "in name or line number, and press Enter)"));

    NameOrIDText = new QLineEdit(central);
    NameOrIDText->setObjectName(QStringLiteral("NameOrIDText"));
    NameOrIDText->setFont(boldFont(QStringLiteral("MS Sans Serif"), 13.5));

    TimeLabel = makeLabel(central, "TimeLabel", 13.5, kBlue);
    WelcomeLabel = makeLabel(central, "WelcomeLabel", 13.5, kBlue);
    TypeYourNameLabel = makeLabel(central, "TypeYourNameLabel", 24, kBlue);
    MoreNameLabel = makeLabel(central, "MoreNameLabel", 9.75, kBlue);
    MoreNameLabel->hide();
    LastPersonLabel = makeLabel(central, "LastPersonLabel", 12, kBrown);
    LastPersonLabel->hide();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &NameForm::Timer2_Timer);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    SendResultsTimer = new QTimer(this);
    SendResultsTimer->setObjectName(QStringLiteral("SendResultsTimer"));
    SendResultsTimer->setSingleShot(true);

    // The port is handed to the window through setParent and is deleted with it.
    Comm1 = createSerialPort().release();
    Comm1->setParent(this);
    Comm1->setObjectName(QStringLiteral("Comm1"));
    ProxComm = createSerialPort().release();
    ProxComm->setParent(this);
    ProxComm->setObjectName(QStringLiteral("ProxComm"));
    // The tester link takes Comm1's receive event and the reply timer for the whole run.
    new TesterLink(Comm1, SendResultsTimer, this);
    ProxReader::attach(*this);
    m_adminLogin = new AdminLogin(this);
    // The same timer object as the AdminLogin's, not a second one.
    PasswordExpirationTimer = m_adminLogin->PasswordExpirationTimer;

    List1->setModel(&NameListModel::instance());
    // The model can ask for its first row to be selected; the selection then goes through the
    // list's current index, so CurrentPerson follows it as well.
    connect(&NameListModel::instance(), &NameListModel::selectFirstEntryRequested, this,
            [this] { List1->setCurrentIndex(List1->model()->index(0, 0)); });

    // Starting colours of the blink; Form_Load replaces them with the labels' own colours after
    // the settings load.
    m_selectPromptColor = kDarkRed;
    m_typePromptColor = kBlue;
}

void NameForm::buildMenus()
{
    // A menu is created the first time its title appears, so the menu bar keeps the order of first
    // appearance in kMenuEntries. The object name drops the ampersand, e.g. "Setu&p" gives
    // "mnuSetup".
    QHash<QString, QMenu*> menus;
    for (const MenuEntry& entry : kMenuEntries) {
        const QString menuTitle = QString::fromLatin1(entry.menu);
        QMenu*& menu = menus[menuTitle];
        if (!menu) {
            menu = menuBar()->addMenu(menuTitle);
            menu->setObjectName(QStringLiteral("mnu") + QString(menuTitle).remove(u'&'));
        }
        if (!entry.name) {
            menu->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(entry.name);
        QAction* action = menu->addAction(QString::fromLatin1(entry.caption));
        action->setObjectName(name);
        // runMenuEntry reads this property on every trigger, not once.
        action->setProperty("checksPassword", entry.checked);
        m_entries.insert(name, action);
        // The name is captured by value and its command is looked up at trigger time, so a command
        // set after buildMenus still runs.
        connect(action, &QAction::triggered, this, [this, name] { runMenuEntry(name); });
    }
    // Only Exit and Minimize get commands here. Any other entry still asks for the password if
    // marked, but does nothing until setMenuCommand registers a command. Minimize is marked, so it
    // asks as well.
    setMenuCommand(QStringLiteral("mnuExit"), [this] { Unload(); });
    setMenuCommand(QStringLiteral("mnuMinimizw"), [this] { showMinimized(); });
}

void NameForm::setMenuCommand(const QString& entryName, std::function<void()> command)
{
    // A second call for the same name replaces the earlier command.
    m_commands[entryName] = std::move(command);
}

QAction* NameForm::menuEntry(const QString& entryName) const
{
    // Null for a name that no menu entry has.
    return m_entries.value(entryName);
}

void NameForm::runMenuEntry(const QString& entryName)
{
    QAction* action = m_entries.value(entryName);
    // The password comes first, and a failed check skips the command; an entry with no action, or
    // one not marked, runs its command directly.
    if (action && action->property("checksPassword").toBool() && !CheckPassWord())
        return;
    const auto command = m_commands.value(entryName);
    if (command)
        command();
}

bool NameForm::CheckPassWord()
{
    // The flag is raised only when a question will actually be asked. It is cleared on success; a
    // refused or cancelled check leaves it raised, and resizeEvent and changeEvent then keep the
    // window maximized.
    if (!AdminLogin::isLoggedIn())
        AskingAdminPassword = true;
    const bool passed = m_adminLogin->CheckPassWord();
    if (passed)
        AskingAdminPassword = false;
    return passed;
}

// The notice shown while Form_Load checks the printer.
PrinterCheckForm::PrinterCheckForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterCheckForm"));
    setWindowTitle(QStringLiteral("Check printer and printer driver"));
    auto* label = new QLabel(QStringLiteral("Checking printer.  If there is a problem, please make sure that a printer "
                                            "and printer driver are installed."),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    label->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

void NameForm::LayoutMainScreen()
{
    // Every control is hidden first, then one mode's controls are shown: with DontShowNamesFlag 0,
    // the list and its prompt; otherwise the clock, the entry box, the welcome text and the badge
    // prompts.
    const Settings& s = program().settings;
    SelectYourNameLabel->hide();
    NameOrIDText->hide();
    List1->hide();
    TimeLabel->hide();
    LastPersonLabel->hide();
    MoreNameLabel->hide();
    LastPersonLabel->clear();
    WelcomeLabel->setEnabled(false);

    if (s.DontShowNamesFlag == 0) {
        List1->show();
        SelectYourNameLabel->show();
    } else {
        TimeLabel->show();
        NameOrIDText->show();
        WelcomeLabel->show();
        WelcomeLabel->setText(s.WelcomeMessage.isEmpty() ? stringText(strings::Welcome) : s.WelcomeMessage);
        if (s.ShowLastPerson != 0)
            LastPersonLabel->show();
        int prompt = strings::TypeBadge;
        int more = 0;
        const int type = s.EmployeeSelectionType;
        // At BarCodeFlag zero or below, the prompt names what to type and "more" adds the other
        // way; e.g. selection type 3 gives TypeId with OrTypeBadge. Above zero, the prompt is the
        // scan message, and the type only picks the second line.
        if (s.BarCodeFlag <= 0) {
            switch (type) {
            case 1:
                prompt = strings::TypeName;
                more = strings::OrTypeBadge;
                break;
            case 2:
                prompt = strings::TypeBadge;
                more = 0;
                break;
            case 3:
                prompt = strings::TypeId;
                more = strings::OrTypeBadge;
                break;
            default:
                prompt = strings::TypeBadge;
                more = strings::OrTypeNameOrId;
                break;
            }
            TypeYourNameLabel->setText(stringText(prompt));
        } else {
            switch (type) {
            case 1:
                more = strings::OrTypeName;
                break;
            case 2:
                more = strings::OrTypeBadge;
                break;
            case 3:
                more = strings::OrTypeId;
                break;
            case 4:
                more = strings::OrTypeNameOrId;
                break;
            default:
                more = 0;
                break;
            }
            TypeYourNameLabel->setText(s.ScanBadgeMessage.isEmpty() ? stringText(strings::ScanBadge)
                                                                    : s.ScanBadgeMessage);
        }
        // A zero "more" means no second line; MoreNameLabel stays hidden from the start of the
        // method.
        if (more != 0) {
            MoreNameLabel->setText(stringText(more));
            MoreNameLabel->show();
        }
    }
    TypeYourNameLabel->setVisible(s.DontShowNamesFlag != 0);
    if (NameOrIDText->isVisible())
        NameOrIDText->setFocus();
    // Hidden entry: what is typed or scanned is drawn in the background colour.
    QPalette palette = NameOrIDText->palette();
    // NoNumbersFlag -1 draws the text in the box's Base colour, so the characters are there but
    // unseen; any other value draws them in black.
    palette.setColor(QPalette::Text, s.NoNumbersFlag == -1 ? palette.color(QPalette::Base) : QColor(Qt::black));
    NameOrIDText->setPalette(palette);
    // Positions come last, once visibility is settled; they also depend on the client size and are
    // redone on every resize.
    layoutPositions();
}

void NameForm::Timer2_Timer()
{
    // Each second: waiting log lines are retried, the names file is reloaded if it changed, then
    // the prompt blinks.
    retryWaitingLogLines();
    ReloadNamesFileIfChanged();
    const Settings& s = program().settings;
    // Toggles between 0 and -1 each tick, so a prompt changes colour every second and completes a
    // blink every two.
    m_promptBlink = m_promptBlink == 0 ? -1 : 0;
    if (s.DontShowNamesFlag != 0) {
        const QDateTime now = Clock::now();
        const QLocale locale = QLocale::system();
        TimeLabel->setText(locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral("   ") +
                           locale.toString(now.date(), QLocale::LongFormat));
        const Program& p = program();
        const QString& last = p.LastTestedPerson;
        if (s.ShowLastPerson != 0 && !last.isEmpty()) {
            // The person is carried by identity: one who has left the records file is no longer named.
            const bool present = p.table.find(last, LastTestedID) >= 0;
            // A person no longer in the table gets an empty line, not a stale name.
            LastPersonLabel->setText(present ? QStringLiteral(" Last tested: ") + last : QString());
        }
        // Phase 0 shows black; phase -1 shows the colour kept from Form_Load.
        setTextColor(TypeYourNameLabel, m_promptBlink == 0 ? QColor(Qt::black) : m_typePromptColor);
    } else {
        setTextColor(SelectYourNameLabel, m_promptBlink == 0 ? kBlinkRed : m_selectPromptColor);
    }
}

void NameForm::layoutPositions()
{
    QWidget* client = centralWidget();
    const int w = client->width();
    const int h = client->height();
    // The list leaves 370 twips (24 px) of width and 1120 twips (74 px) of height for the margins
    // and the prompt below it; in a window too small for either, the list keeps its previous
    // geometry.
    const int listWidth = w - twips(370);
    const int listHeight = h - twips(1120);
    if (listWidth > 0 && listHeight > 0) {
        List1->setGeometry(twips(120), twips(120), listWidth, listHeight);
        // Four columns across the list.
        List1->setGridSize(QSize(std::max(40, (listWidth - 24) / 4), List1->fontMetrics().height() + 2));
    }
    const int labelWidth = w - twips(100);
    if (labelWidth > 0)
        SelectYourNameLabel->setGeometry(twips(50), twips(120) + std::max(0, listHeight) + 4, labelWidth, 40);
    // The typed-entry controls share a centred column at most 900 px wide, leaving 20 px each side
    // on narrow windows; e.g. a width of 1280 gives a 900-px column at x 190.
    const int column = std::min(w - 40, 900);
    const int x = (w - column) / 2;
    TimeLabel->setGeometry(x, 20, column, 40);
    WelcomeLabel->setGeometry(x, 80, column, 50);
    TypeYourNameLabel->setGeometry(x, 150, column, 90);
    // The entry box is a fixed 360 px wide, centred on its own.
    NameOrIDText->setGeometry((w - 360) / 2, 260, 360, 40);
    MoreNameLabel->setGeometry(x, 310, column, 40);
    LastPersonLabel->setGeometry(x, 370, column, 40);
}

void NameForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutPositions();
    // While the administrator is not logged in the station keeps itself maximized.
    if (!isMaximized() && AskingAdminPassword && isVisible())
        QTimer::singleShot(0, this, [this] { showMaximized(); });
}

void NameForm::changeEvent(QEvent* event)
{
    EntryWindow::changeEvent(event);
    // A window manager may still minimize the window or give it back its normal size, which sends no resize
    // when it only hides the window: the rule that keeps it maximized is applied to every change of state.
    if (event->type() == QEvent::WindowStateChange && AskingAdminPassword && !m_unloaded &&
        (isMinimized() || !isMaximized()))
        QTimer::singleShot(0, this, &NameForm::restoreMaximized);
}

void NameForm::restoreMaximized()
{
    // Checked again when the queued call runs, since the window may have unloaded, the question
    // may be over, or the state may already be restored.
    if (m_unloaded || !AskingAdminPassword || (isMaximized() && !isMinimized()))
        return;
    showMaximized();
    takeKeyboard();
}

void NameForm::closeEvent(QCloseEvent* event)
{
    // Once unloaded, the close goes through without asking.
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (!event->spontaneous()) {
        // The program closes its own window: that is the unload of Exit.
        Unload();
        event->accept();
        return;
    }
    // Only Exit ends the station: a close request (Alt+F4, a panel, the window manager) asks as Exit does,
    // after the event that brought it, so that a judgement under way is never interrupted by the question.
    event->ignore();
    // Queued with zero delay, so the question runs from the event loop and not inside the close
    // event.
    QTimer::singleShot(0, this, &NameForm::closeRequested);
}

void NameForm::closeRequested()
{
    // m_closeChecking keeps a second close request, arriving while the password is asked, from
    // asking again.
    if (m_unloaded || m_closeChecking)
        return;
    if (program().Judging) {
        // Polls every 50 ms until the judgement has ended.
        QTimer::singleShot(kWhileJudgingMs, this, &NameForm::closeRequested);
        return;
    }
    m_closeChecking = true;
    const bool passed = CheckPassWord();
    m_closeChecking = false;
    if (passed)
        Unload();
}

void NameForm::Unload()
{
    // Runs once: every later call, whether from Exit, a close request or the end of a session,
    // returns here.
    if (m_unloaded)
        return;
    // Any open test window is asked to close before the station's own teardown.
    if (RS232Form* test = RS232Form::openWindow())
        test->requestClose();
    // Raised before the teardown, so closeEvent, takeKeyboard, restoreMaximized and the waiting
    // retries all see it.
    m_unloaded = true;
    Timer2->stop();
    Timer1->stop();
    // The last chance for log lines that waited in memory for room.
    retryWaitingLogLines();
    // Restores the screen saver state that Form_Load recorded before turning it off.
    if (ScreenSaverWasActive)
        screenSaver().setActive(true);
    Comm1->close();
    ProxComm->close();
    // The window is only hidden here; anything further is left to receivers of unloaded.
    hide();
    emit unloaded();
}

void NameForm::endSession()
{
    // Delegates to endSessionWhenFree, which waits out a judgement before unloading.
    endSessionWhenFree();
}

void NameForm::endSessionWhenFree()
{
    if (m_unloaded)
        return;
    // The judgement's log line is written first; nothing else may hold the end back.
    if (program().Judging) {
        QTimer::singleShot(kWhileJudgingMs, this, &NameForm::endSessionWhenFree);
        return;
    }
    Unload();
}

void NameForm::takeKeyboard()
{
    // Does nothing once unloaded or while hidden, so a hook called during shutdown moves no focus.
    if (m_unloaded || !isVisible())
        return;
    activateWindow();
    // The keyboard goes to the entry box in typed-entry mode, otherwise to the list.
    if (NameOrIDText->isVisible())
        NameOrIDText->setFocus();
    else
        List1->setFocus();
}

void NameForm::Form_Load()
{
    Program& p = program();
    AskingAdminPassword = false;
    // The screen saver's state is kept for Unload to restore, then turned off for the whole run.
    ScreenSaverWasActive = screenSaver().isActive();
    screenSaver().setActive(false);

    {
        // The notice is shown and events processed once, so it is painted before the check; it is
        // destroyed at the end of the block.
        PrinterCheckForm notice(this);
        notice.show();
        QCoreApplication::processEvents();
        if (!printerCheck().defaultPrinterReady())
            Dialogs::message(
                QStringLiteral("Printer problem - Make sure a printer is selected and has the proper driver"));
    }

    LoadSettings();
    // The blink colours are read back from the labels after the settings load, so the blink
    // returns to the colours the labels then have.
    m_selectPromptColor = SelectYourNameLabel->palette().color(QPalette::WindowText);
    m_typePromptColor = TypeYourNameLabel->palette().color(QPalette::WindowText);
    EnterGuard = -1;
    ReadNamesFile();

    // The title is the company name followed by the log title, with a space in between.
    p.TitleText = u' ' + stringText(strings::LogTitle);
    setWindowTitle(p.settings.CompanyName + p.TitleText);
    // Without a window manager "maximized" is only a wish: take the whole screen ourselves.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    // Laid out after maximizing, so layoutPositions works with the full client size.
    LayoutMainScreen();
    show();

    showTitleWindow(this);
    // The keyboard (and a wedge badge reader) must reach the station once the title window has gone.
    takeKeyboard();
    Timer1->stop();
    // The reader's port opens only for BarCodeFlag 2 through 5, and only if the reader code has
    // supplied the opener.
    if (m_openReaderPort && p.settings.BarCodeFlag >= 2 && p.settings.BarCodeFlag <= 5)
        m_openReaderPort();
    // Reset after LoadSettings, so the count takes the loaded PasswordExpireMinutes.
    m_adminLogin->reset();

    openTesterPort();
    activateWindow();

    // Auto email starts only when both the setting and a starter are present; in typed-entry mode
    // the keyboard is taken back afterwards.
    if (p.settings.AutoStartEmail != 0 && m_autoStartEmail) {
        if (NameOrIDText->isVisible())
            messages().showTimedMessage(
                QStringLiteral("The AutoEmail task scheduler will be restarted but will be hidden "
                               "since the employee selection mode is set for badge scanning."));
        m_autoStartEmail();
        if (NameOrIDText->isVisible()) {
            activateWindow();
            NameOrIDText->setFocus();
        }
    }
    if (m_unloaded) {
        // The session ended during start-up, while a start-up box ran: end now that the main loop can.
        emit unloaded();
        return;
    }
    // The clock timer starts last, so its first tick comes a second after start-up has finished.
    Timer2->start();
}

void NameForm::openTesterPort()
{
    const Settings& s = program().settings;
    // An open port is closed first, so that the port number and settings below take effect.
    if (Comm1->isOpen())
        Comm1->close();
    Comm1->setPortNumber(s.ComboComport);
    // 9600 baud, no parity, 7 data bits, 1 stop bit.
    Comm1->setSettings(QStringLiteral("9600,N,7,1"));
    Comm1->setInputLength(0);
    // Both opening and setting DTR must succeed; DTR is set true only when AllowOfflineTesting is
    // 0.
    const bool opened = Comm1->open() && Comm1->setDtr(s.AllowOfflineTesting == 0);
    if (!opened) {
        // On failure the problem is reported, and the buffers are left as they were.
        showSerialPortProblem(s.ComboComport);
        return;
    }
    // Bytes already waiting are read away and the link's buffer cleared, so the first reply parsed
    // is a fresh one.
    Comm1->readAll();
    if (TesterLink* link = TesterLink::instance())
        link->clearBuffer();
}
