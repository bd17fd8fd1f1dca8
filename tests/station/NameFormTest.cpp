/*
 * Checks the station's name-entry window. It covers the two layouts (the name list and the
 * typed-entry screen) and the one-second Timer2 tick that blinks the prompts, shows the clock and
 * the last-tested line, and writes held log lines. It also covers the start-up that sets the
 * caption and opens the tester port, the menu bar with its password-guarded entries, and how the
 * window keeps its size and look. Before each test the fixture writes a default settings file and
 * a one-record names file into a scratch directory and loads the settings from them. Afterwards it
 * removes the printer check, beep and dialog answers it set and resets the clock. Start-up runs
 * under a ModalDriver because Form_Load opens modal windows that must be answered before it
 * returns.
 */
#include "station/ui/NameForm.h"

#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PrinterCheck.h"
#include "platform/ui/ScreenSaver.h"
#include "records/LogFile.h"
#include "records/NamesFile.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "records/ui/ErrMsgFrm.h"
#include "records/ui/PassForm.h"
#include "station/ui/TitleOrvane.h"
#include "support/FakeSerialPort.h"
#include "support/FaultyFileSystem.h"
#include "support/ModalDriver.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// Printer check whose answer each test chooses through ready. It is installed in SetUp, so
// start-up's printer warning depends on the test and not on the machine running it.
class FixedPrinterCheck final : public PrinterCheck {
public:
    bool defaultPrinterReady() const override { return ready; }
    bool ready = true;
};

/** The defaults file with the values of some keys replaced (key n is line n). */
QByteArray settingsFile(const std::map<int, QString>& values)
{
    // Starts from the settings fixture written with every default, so a test only names the keys
    // it cares about.
    QFile f(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    for (const auto& [key, value] : values) {
        QByteArray& line = lines[key];
        // Keeps the comma and everything after it and replaces only the part before the first
        // comma. For example, a line "0,rest" with value "3" becomes "3,rest". Values go through
        // toLatin1, so they must be Latin-1 text.
        line = value.toLatin1() + line.mid(line.indexOf(','));
    }
    return lines.join('\n');
}

// Screen saver that records every setActive call in order, so a test can check both the switch-off
// at start-up and the restore at close.
class RecordingScreenSaver final : public ScreenSaver {
public:
    bool isActive() override { return active; }
    bool setActive(bool on) override
    {
        active = on;
        calls.push_back(on);
        return true;
    }
    bool active = false;
    std::vector<bool> calls;
};

// The colour the blink tests compare: the blinking prompts change the WindowText colour of their
// palette.
QColor textColor(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// The fakes are declared before form. By the language's member order they are built before it and
// destroyed after it, so the window never outlives them.
class NameFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test's start-up asks this check, never the machine's real printer setup.
        setPrinterCheck(&printer);
        // An empty beep lets error messages show without sound.
        ErrMsgFrm::setBeepFunction([] {});
        // Starts every test with no queued dialog answers, so a leftover answer cannot be taken by
        // the wrong dialog.
        Dialogs::setNextAnswers({});
        dir.write("KESTROVA.INI", settingsFile({}));
        // Two header lines, then one record (Roe, Tilda, ID 1-1001), written with CRLF line ends.
        dir.write("NAMES.TXT", crlf({"# header", "# header",
                                     "Roe, Tilda, 1-1001, -1.000, -1.00, -1.000, -1.00, -1, -1, A, 01/01/2026, "
                                     "12/31/2026, 1, 12/31/2099, " +
                                         QString(372, u'A') + ", 0, , 0"}));
        // Must follow the two writes above, since it reads the settings file just written.
        LoadSettings();
    }
    void TearDown() override
    {
        // The printer check points at a member that dies with the fixture, so the global pointer
        // is cleared before that happens.
        setPrinterCheck(nullptr);
        ErrMsgFrm::setBeepFunction({});
        Dialogs::clearAnswers();
        Clock::reset();
    }

    Settings& settings() { return program().settings; }

    // Sets up the typed-entry screen: DontShowNamesFlag -1 hides the name list. The reader flag
    // and the selection type then choose the prompts before the layout is redone.
    void showEntryScreen(qint16 barCodeFlag, qint16 selectionType)
    {
        settings().DontShowNamesFlag = -1;
        settings().BarCodeFlag = barCodeFlag;
        settings().EmployeeSelectionType = selectionType;
        form.LayoutMainScreen();
    }

    /** Runs the start-up, closing the title window as it comes and acting on the port message if one shows. */
    void load(std::function<void(ErrMsgFrm*)> portMessage = {})
    {
        // The title window is closed by its button. A port message is handed to the caller's
        // handler only when one is given; otherwise none is expected.
        ModalDriver driver(5000);
        driver.on<TitleOrvane>([](TitleOrvane* w) { w->Command1->click(); });
        if (portMessage)
            driver.on<ErrMsgFrm>(portMessage);
        form.Form_Load();
        EXPECT_EQ(driver.pending(), 0);
    }

    // The form's tester port, seen as the fake so tests can read its line settings and DTR and
    // choose whether opening succeeds.
    FakeSerialPort* testerPort() { return static_cast<FakeSerialPort*>(form.Comm1); }

    ScratchDir dir;
    FakeMessages shown;
    FakeSerialPorts ports;
    FixedPrinterCheck printer;
    NameForm form;
};

TEST_F(NameFormTest, NameListScreenShowsTheListAndItsPromptOnly)
{
    // Loads the single record so the list has a row to show.
    ReadNamesFile();
    form.show();
    // The entry screen with the last-tested line on comes first, so switching to the list below
    // checks that the list layout hides that line and clears its text.
    showEntryScreen(0, 1);
    settings().ShowLastPerson = -1;
    form.LayoutMainScreen();
    form.LastPersonLabel->setText(" Last tested: Roe, Tilda");

    settings().DontShowNamesFlag = 0;
    form.LayoutMainScreen();
    EXPECT_TRUE(form.List1->isVisible());
    EXPECT_TRUE(form.SelectYourNameLabel->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(form.NameOrIDText), static_cast<QWidget*>(form.TimeLabel),
                       static_cast<QWidget*>(form.MoreNameLabel), static_cast<QWidget*>(form.LastPersonLabel)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(form.LastPersonLabel->text().isEmpty());
    EXPECT_FALSE(form.WelcomeLabel->isEnabled());
    EXPECT_EQ(form.SelectYourNameLabel->text(), "Please Select Your Name (click with mouse, or use arrow keys, or "
                                                "type in name or line number, and press Enter)");
    // The list prompt starts in its stored dark red; the blink test later alternates it with pure
    // red.
    EXPECT_EQ(textColor(form.SelectYourNameLabel), QColor(128, 0, 0));
    // The list holds the file's records in the station's line form, the first one selected.
    ASSERT_EQ(form.List1->model()->rowCount(), 1);
    // Shows the line form: the line number right-aligned after five spaces, a dot, a space, then
    // the full name.
    EXPECT_EQ(form.List1->model()->index(0, 0).data().toString(), "     1. Roe, Tilda");
}

TEST_F(NameFormTest, EntryScreenPromptsFollowReaderAndSelectionType)
{
    // Reader flags 0 and -1 give a typing prompt chosen by the selection type. Flags 1 to 5 give
    // the scan prompt, and the second line then follows the flag, not the type: {1, 1} offers the
    // name, {2, 2} the badge number, {4, 4} name or ID. Flag 5 hides the second line whatever the
    // type.
    const struct {
        qint16 barCodeFlag;
        qint16 selectionType;
        const char* prompt;
        const char* more; // null: the second prompt stays hidden
    } rows[] = {
        {0, 1, "Please type your name", "or type badge#"},
        {0, 2, "Please type your badge#", nullptr},
        {0, 3, "Please type your ID#", "or type badge#"},
        {0, 0, "Please type your badge#", "or type name (Roe, Tilda) or ID#"},
        {0, 4, "Please type your badge#", "or type name (Roe, Tilda) or ID#"},
        {-1, 1, "Please type your name", "or type badge#"},
        {-1, 2, "Please type your badge#", nullptr},
        {1, 1, "Please scan your badge", "or type name (Roe, Tilda)"},
        {2, 2, "Please scan your badge", "or type badge#"},
        {3, 3, "Please scan your badge", "or type ID#"},
        {4, 4, "Please scan your badge", "or type name (Roe, Tilda) or ID#"},
        {5, 0, "Please scan your badge", nullptr},
        {5, 7, "Please scan your badge", nullptr},
    };
    form.show();
    // One window is relaid for every row, so each row also checks that the layout resets what the
    // previous row showed.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "BarCodeFlag " << row.barCodeFlag << ", type " << row.selectionType);
        // Every row must give the entry box, the clock and the Welcome text, and hide the list,
        // its prompt and the last-tested line.
        showEntryScreen(row.barCodeFlag, row.selectionType);
        EXPECT_EQ(form.TypeYourNameLabel->text(), row.prompt);
        EXPECT_TRUE(form.TypeYourNameLabel->isVisible());
        EXPECT_EQ(form.MoreNameLabel->isVisible(), row.more != nullptr);
        if (row.more) {
            EXPECT_EQ(form.MoreNameLabel->text(), row.more);
        }
        EXPECT_TRUE(form.NameOrIDText->isVisible());
        EXPECT_TRUE(form.TimeLabel->isVisible());
        EXPECT_FALSE(form.List1->isVisible());
        EXPECT_FALSE(form.SelectYourNameLabel->isVisible());
        EXPECT_FALSE(form.LastPersonLabel->isVisible());
        EXPECT_EQ(form.WelcomeLabel->text(), "Welcome");
        EXPECT_FALSE(form.WelcomeLabel->isEnabled());
    }
}

TEST_F(NameFormTest, EntryScreenTakesTheStationsOwnTexts)
{
    form.show();
    // Station-set texts: the welcome replaces "Welcome", and the scan text replaces the scanning
    // prompt.
    settings().WelcomeMessage = "Hello night shift";
    settings().ScanBadgeMessage = "Badge here";
    settings().ShowLastPerson = -1;
    // Reader flag 2 chooses the scan prompt, so the station's scan text shows in its place.
    showEntryScreen(2, 4);
    EXPECT_EQ(form.WelcomeLabel->text(), "Hello night shift");
    EXPECT_EQ(form.TypeYourNameLabel->text(), "Badge here");
    // On the entry screen, ShowLastPerson -1 makes the last-tested line visible.
    EXPECT_TRUE(form.LastPersonLabel->isVisible());
    // The station's own scan text replaces the scanning prompt only; typing keeps its string.
    showEntryScreen(0, 1);
    EXPECT_EQ(form.TypeYourNameLabel->text(), "Please type your name");
}

TEST_F(NameFormTest, EntryBoxTakesTheFocus)
{
    form.show();
    form.activateWindow();
    // Keyboard focus only settles once the window is active, so the test waits for that before
    // checking which widget holds it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    showEntryScreen(0, 1);
    EXPECT_TRUE(form.NameOrIDText->hasFocus());
}

TEST_F(NameFormTest, NoNumbersFlagHidesWhatIsTyped)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Draws the entry box holding the given text. Focus is cleared first so a blinking cursor
    // cannot make two images differ.
    const auto looks = [this](const QString& text) {
        form.NameOrIDText->setText(text);
        form.NameOrIDText->clearFocus();
        return form.NameOrIDText->grab().toImage();
    };
    // With NoNumbersFlag -1, the box holding "88888" must draw exactly like the empty box.
    settings().NoNumbersFlag = -1;
    showEntryScreen(0, 2);
    const QImage emptyHidden = looks("");
    EXPECT_EQ(looks("88888"), emptyHidden);
    // Hidden from the eye only: the station still reads what was typed.
    EXPECT_EQ(form.NameOrIDText->text(), "88888");

    settings().NoNumbersFlag = 0;
    form.LayoutMainScreen();
    const QImage emptyShown = looks("");
    // With the flag off the digits are drawn, so the images differ, and the text colour is back to
    // black.
    EXPECT_NE(looks("88888"), emptyShown);
    EXPECT_EQ(form.NameOrIDText->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(NameFormTest, NameListPromptKeepsItsColourOnTheFirstTickThenBlinksRed)
{
    // Default settings lay out the name list, whose prompt is the one this tick blinks.
    form.LayoutMainScreen();
    const QColor stored(128, 0, 0);
    const QColor red(255, 0, 0);
    // The first tick leaves the stored colour. Each later tick swaps between red and stored:
    // stored, red, stored, red, stored.
    for (const QColor& expected : {stored, red, stored, red, stored}) {
        form.Timer2_Timer();
        EXPECT_EQ(textColor(form.SelectYourNameLabel), expected);
    }
}

TEST_F(NameFormTest, EntryPromptBlinksBlackAndTheClockShowsTime)
{
    const QDateTime at(QDate(2026, 3, 14), QTime(13, 5, 9));
    // A fixed clock makes the clock text predictable: the time and then the date, each in the
    // system locale's long form, joined by three spaces.
    Clock::setFixed(at);
    settings().ShowLastPerson = -1;
    showEntryScreen(0, 1);
    const QColor stored(0, 0, 255);
    form.Timer2_Timer();
    // The entry prompt keeps its stored blue on the first tick as well.
    EXPECT_EQ(textColor(form.TypeYourNameLabel), stored);
    const QLocale locale = QLocale::system();
    EXPECT_EQ(form.TimeLabel->text(), locale.toString(at.time(), QLocale::LongFormat) + "   " +
                                          locale.toString(at.date(), QLocale::LongFormat));
    // Nobody tested yet: the last-tested line stays empty.
    EXPECT_EQ(form.LastPersonLabel->text(), "");

    program().LastTestedPerson = "Roe, Tilda";
    form.LastTestedID = "1-1001";
    // The blink goes on from the first tick, swapping between black and the stored blue. Setting
    // the last-tested person does not reset it.
    for (const QColor& expected : {QColor(Qt::black), stored, QColor(Qt::black)}) {
        form.Timer2_Timer();
        EXPECT_EQ(textColor(form.TypeYourNameLabel), expected);
    }
    // The label puts a leading space before "Last tested:" and the name.
    EXPECT_EQ(form.LastPersonLabel->text(), " Last tested: Roe, Tilda");
}

TEST_F(NameFormTest, LastTestedLineShowsNothingOnceThatPersonHasLeftTheRecords)
{
    settings().ShowLastPerson = -1;
    showEntryScreen(0, 1);
    program().LastTestedPerson = "Roe, Tilda";
    form.LastTestedID = "1-1001";
    form.Timer2_Timer();
    // The line shows only while the name and the ID together match a record that has been read.
    ASSERT_EQ(form.LastPersonLabel->text(), " Last tested: Roe, Tilda");

    // A namesake with another ID is someone else.
    form.LastTestedID = "1-1002";
    form.Timer2_Timer();
    EXPECT_EQ(form.LastPersonLabel->text(), "");
    form.LastTestedID = "1-1001";

    // Another station removes her from the records file; the one-second reload reads it again.
    QTest::qWait(20);
    // The new file's only record is a different person, Ashgrove, Pim with ID 2-2002.
    dir.write("NAMES.TXT", crlf({"# header", "# header",
                                 "Ashgrove, Pim, 2-2002, -1.000, -1.00, -1.000, -1.00, -1, -1, A, 01/01/2026, "
                                 "12/31/2026, 1, 12/31/2099, " +
                                     QString(372, u'A') + ", 0, , 0"}));
    form.Timer2_Timer();
    // Shows the tick did reread the names file before judging the last-tested line.
    ASSERT_EQ(program().table.NameCount, 1);
    // ID 1-1001 is no longer in the records, so the line is cleared even though the name is
    // unchanged.
    EXPECT_EQ(form.LastPersonLabel->text(), "");
}

TEST_F(NameFormTest, StartUpSetsTheCaptionAndOpensTheTesterPort)
{
    // The caption is the company name (settings key 4), a space, then the fixed title. An empty
    // company leaves the leading space.
    const struct {
        const char* company;
        const char* caption;
    } cases[] = {
        {"", " ESD PROTECTION TEST LOG"},
        {"Acme Inc.", "Acme Inc. ESD PROTECTION TEST LOG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        // Every case rewrites the settings file and runs the whole start-up again on the same
        // window.
        dir.write("KESTROVA.INI", settingsFile({{4, c.company}}));
        load();
        EXPECT_EQ(form.windowTitle(), c.caption);
    }
    // The printer check answered ready, so start-up asked no dialog.
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_TRUE(form.List1->isVisible());
    // Start-up leaves Timer2 running every 1000 ms; this is the one-second tick the other tests
    // call by hand.
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_EQ(form.Timer2->interval(), 1000);

    FakeSerialPort* port = testerPort();
    EXPECT_TRUE(port->isOpen());
    // The default settings give port 1 at 9600 baud, no parity, 7 data bits and one stop bit, with
    // DTR raised.
    EXPECT_EQ(port->portNumber(), 1);
    EXPECT_EQ(port->lineSettings(),
              (SerialLineSettings{9600, QSerialPort::NoParity, QSerialPort::Data7, QSerialPort::OneStop}));
    EXPECT_TRUE(port->dtr);
}

TEST_F(NameFormTest, OfflineTestingKeepsDtrOff)
{
    // Key 1 sets the port number, as port 3 below shows. Key 49 set to 1 is the offline-testing
    // choice, which leaves DTR down.
    dir.write("KESTROVA.INI", settingsFile({{1, "3"}, {49, "1"}}));
    load();
    FakeSerialPort* port = testerPort();
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->portNumber(), 3);
    EXPECT_FALSE(port->dtr);
}

TEST_F(NameFormTest, MissingPrinterAndPortAreReportedAndStartUpCompletes)
{
    printer.ready = false;
    // The printer warning is a blocking dialog asked during Form_Load, so its Ok answer must be
    // queued before start-up.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    testerPort()->openSucceeds = false;
    bool portMessageShown = false;
    // The port failure shows an ErrMsgFrm with 16 message ticks and the beep flag set. Pressing
    // its Ok lets start-up go on.
    load([&](ErrMsgFrm* w) {
        portMessageShown = true;
        EXPECT_EQ(w->windowTitle(), "Serial port problem");
        EXPECT_EQ(w->LabelText->text(), " Could not open port  1");
        EXPECT_EQ(program().MessageTicks, 16);
        EXPECT_EQ(program().MessageBeep, -1);
        w->OkBut_Click();
    });
    EXPECT_TRUE(portMessageShown);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "Printer problem - Make sure a printer is selected and has the proper driver");
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::Ok);
    // Both failures reported, start-up still sets the caption from the default settings and starts
    // the tick.
    EXPECT_EQ(form.windowTitle(), " ESD PROTECTION TEST LOG");
    EXPECT_TRUE(form.Timer2->isActive());
}

TEST_F(NameFormTest, ScreenSaverIsOffWhileTheStationRunsAndRestoredOnlyWhenItWasOn)
{
    // Runs once with the saver on and once with it off before start-up.
    for (bool wasActive : {true, false}) {
        SCOPED_TRACE(wasActive);
        RecordingScreenSaver saver;
        saver.active = wasActive;
        setScreenSaver(&saver);
        {
            // A scope of its own ends the station's life before the calls are checked, so the
            // restore made at close is counted.
            NameForm station;
            ModalDriver driver(5000);
            driver.on<TitleOrvane>([](TitleOrvane* w) { w->Command1->click(); });
            station.Form_Load();
            EXPECT_FALSE(saver.active);
            station.close();
        }
        // The fake is a local of this loop pass, so it is removed before it goes out of scope.
        setScreenSaver(nullptr);
        // A saver that was on is switched off, then on again. One that was off is only switched
        // off and is not touched at close.
        const std::vector<bool> expected = wasActive ? std::vector<bool>{false, true} : std::vector<bool>{false};
        EXPECT_EQ(saver.calls, expected);
    }
}

// One menu entry: its menu title, object name and caption, and whether it asks for the
// administrator password while one is set.
struct MenuRow {
    const char* menu;
    const char* name; // null: a separator
    const char* caption;
    bool guarded;
};

// Every entry in bar order: 36 rows, one of them the separator. Five of the 35 named entries are
// unguarded, the password ones plus Simple Help and About.
const MenuRow kMenuRows[] = {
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

TEST_F(NameFormTest, MenuBarHoldsEveryEntryInOrder)
{
    // The bar is flattened to (menu, object name, caption) triples. A separator gives an empty
    // name and caption, matching the null row.
    std::vector<std::tuple<QString, QString, QString>> found; // menu, entry, caption
    for (QAction* top : form.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        for (QAction* entry : menu->actions())
            found.emplace_back(menu->title(), entry->isSeparator() ? QString() : entry->objectName(),
                               entry->isSeparator() ? QString() : entry->text());
    }
    ASSERT_EQ(found.size(), std::size(kMenuRows));
    for (size_t i = 0; i < found.size(); ++i) {
        const MenuRow& row = kMenuRows[i];
        SCOPED_TRACE(row.name ? row.name : "separator");
        EXPECT_EQ(std::get<0>(found[i]), row.menu);
        EXPECT_EQ(std::get<1>(found[i]), row.name ? row.name : "");
        EXPECT_EQ(std::get<2>(found[i]), row.caption ? row.caption : "");
        if (row.name) {
            // menuEntry must hand back the same action the menu bar holds under that object name,
            // since the password tests trigger entries through it.
            EXPECT_EQ(form.menuEntry(row.name), form.findChild<QAction*>(row.name));
        }
    }
}

TEST_F(NameFormTest, GuardedEntriesAskForTheAdministratorPassword)
{
    // With a password set, the guarded entries are the ones that ask.
    settings().AdminPassword = hashPassword("Boss7").value();
    QString ran;
    // Each entry's command is replaced by one that records its name, so running a command can be
    // seen without opening its real window.
    for (const MenuRow& row : kMenuRows)
        if (row.name)
            form.setMenuCommand(row.name, [&ran, name = QString(row.name)] { ran = name; });

    for (const MenuRow& row : kMenuRows) {
        if (!row.name)
            continue;
        SCOPED_TRACE(row.name);
        ran.clear();
        ModalDriver driver(3000);
        QString prompt;
        // Only guarded entries get a PassForm handler, which reads the prompt and cancels.
        if (row.guarded)
            driver.on<PassForm>([&prompt](PassForm* w) {
                prompt = w->PassFormLabel->text();
                w->PassCancelBut->click();
            });
        form.menuEntry(row.name)->trigger();
        EXPECT_EQ(driver.pending(), 0);
        if (row.guarded) {
            EXPECT_EQ(prompt, "Please enter the Administrator password.");
            EXPECT_EQ(ran, "");
            // A cancelled password leaves the command unrun and the window still in its asking,
            // logged-out state.
            EXPECT_TRUE(form.AskingAdminPassword);
        } else {
            EXPECT_EQ(ran, row.name);
        }
    }

    // The right password runs the command and logs in; the next guarded entry then asks nothing.
    {
        // The right password both runs the command it guards and logs the administrator in.
        ModalDriver driver(3000);
        driver.on<PassForm>([](PassForm* w) {
            QTest::keyClicks(w->PassEdit, "Boss7");
            w->PassOKBut->click();
        });
        form.menuEntry("mnuDaily")->trigger();
        EXPECT_EQ(driver.pending(), 0);
    }
    EXPECT_EQ(ran, "mnuDaily");
    EXPECT_FALSE(form.AskingAdminPassword);
    ran.clear();
    {
        ModalDriver driver(3000);
        // The driver has no handlers here: being logged in, the guarded entry must run without
        // opening the password window.
        form.menuEntry("mnuConfig")->trigger();
    }
    EXPECT_EQ(ran, "mnuConfig");
}

TEST_F(NameFormTest, NoAdministratorPasswordRunsEveryEntryWithoutAsking)
{
    QStringList ran;
    for (const MenuRow& row : kMenuRows)
        if (row.name)
            form.setMenuCommand(row.name, [&ran, name = QString(row.name)] { ran << name; });
    ModalDriver driver(3000);
    for (const MenuRow& row : kMenuRows)
        if (row.name)
            form.menuEntry(row.name)->trigger();
    // All 35 named entries ran: the defaults set no administrator password, so even guarded
    // entries ask nothing.
    EXPECT_EQ(ran.size(), 35);
    EXPECT_FALSE(form.AskingAdminPassword);
}

TEST_F(NameFormTest, WindowGoesBackToMaximizedWhileTheAdministratorIsLoggedOut)
{
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.isMaximized(); }, 2000));

    // While AskingAdminPassword is true the window is logged out, and any un-maximizing is undone
    // by the window itself.
    form.AskingAdminPassword = true;
    form.showNormal();
    form.resize(640, 480);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.isMaximized(); }, 2000));

    form.AskingAdminPassword = false;
    form.showNormal();
    form.resize(640, 480);
    // Logged in, the test waits to give the window a chance to re-maximize, then checks it stayed
    // normal.
    QTest::qWait(100);
    EXPECT_FALSE(form.isMaximized());
}

// A window manager may minimize the window, which hides it without resizing it: it comes back all the same.
TEST_F(NameFormTest, MinimizedWindowComesBackMaximizedWhileTheAdministratorIsLoggedOut)
{
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.isMaximized(); }, 2000));

    form.AskingAdminPassword = true;
    form.showMinimized();
    // A minimized window must come back both maximized and no longer minimized.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.isMaximized() && !form.isMinimized(); }, 2000));

    form.AskingAdminPassword = false;
    form.showMinimized();
    QTest::qWait(100);
    // Logged in, the minimized state is left alone.
    EXPECT_TRUE(form.isMinimized());
}

// During a test the window takes no input, but what it shows stays as it was: the next employee reads it.
TEST_F(NameFormTest, DisabledWindowDrawsItsListMenusAndPromptAsBefore)
{
    // Runs both screens: names shown (0) and names hidden (-1), the entry screen.
    for (const qint16 namesHidden : {qint16(0), qint16(-1)}) {
        SCOPED_TRACE(namesHidden);
        settings().DontShowNamesFlag = namesHidden;
        ReadNamesFile();
        form.LayoutMainScreen();
        form.resize(1024, 768);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Text is typed so the entry box has content whose drawing could change when disabled.
        if (namesHidden)
            form.NameOrIDText->setText("1-10");
        QList<QWidget*> shown{form.menuBar()};
        shown << (namesHidden ? QList<QWidget*>{form.NameOrIDText, form.TypeYourNameLabel}
                              : QList<QWidget*>{form.List1, form.SelectYourNameLabel});
        // Focus moves to the form itself before the grabs. Disabling takes focus from any child,
        // and the before and after images must not differ only in focus drawing.
        form.setFocus();
        QList<QImage> before;
        for (QWidget* w : shown)
            before << w->grab().toImage();
        form.setEnabled(false);
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i]->grab().toImage() == before[i]) << shown[i]->objectName().toStdString();
        form.setEnabled(true);
    }
}

// Without a title bar the window draws its caption itself, whole, in a strip across its top; the menu bar and both
// screens lie below it, and the strip follows the window's title.
TEST_F(NameFormTest, CaptionStripShowsTheWholeTitleAboveTheMenusAndEitherScreen)
{
    // A long company name checks that the strip shows the caption whole, not cut short.
    dir.write("KESTROVA.INI", settingsFile({{4, "Acme Industrial Electronics Manufacturing Inc."}}));
    load();
    auto* caption = form.findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(form.windowTitle(), "Acme Industrial Electronics Manufacturing Inc. ESD PROTECTION TEST LOG");
    for (const qint16 namesHidden : {qint16(0), qint16(-1)}) {
        SCOPED_TRACE(namesHidden);
        settings().DontShowNamesFlag = namesHidden;
        form.LayoutMainScreen();
        form.resize(1024, 768);
        QTest::qWait(20);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(), form.windowTitle());
        // The strip's contents are at least as wide as the text, so no part of the caption is
        // elided.
        EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()));
        const QRect strip = caption->geometry();
        EXPECT_EQ(strip.topLeft(), QPoint(0, 0));
        EXPECT_EQ(strip.width(), form.width());
        EXPECT_GE(strip.height(), caption->fontMetrics().height());
        // The menu bar starts below the strip's last row.
        EXPECT_GT(form.menuBar()->y(), strip.bottom());
        const QList<QWidget*> screen =
            namesHidden ? QList<QWidget*>{form.TimeLabel, form.WelcomeLabel, form.TypeYourNameLabel, form.NameOrIDText}
                        : QList<QWidget*>{form.List1, form.SelectYourNameLabel};
        for (const QWidget* w : screen) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            // Each visible widget, mapped into the window's coordinates, must not overlap the
            // caption strip.
            EXPECT_FALSE(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()).intersects(strip))
                << w->objectName().toStdString();
        }
    }
    // During a test the caption stays as it was, as a title bar would.
    const QImage enabled = caption->grab().toImage();
    form.setEnabled(false);
    EXPECT_TRUE(caption->grab().toImage() == enabled);
    form.setEnabled(true);
    // Renaming the window must update the strip at once, without another layout.
    form.setWindowTitle("Beta ESD PROTECTION TEST LOG");
    EXPECT_EQ(caption->text(), "Beta ESD PROTECTION TEST LOG");
}

TEST_F(NameFormTest, ListAndPromptFollowTheWindowsSize)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(800, 600);
    QTest::qWait(20);
    // Reference sizes at 800x600. The list and the prompt sit inside the central widget with
    // margins, so both are narrower than it.
    const int client = form.centralWidget()->width();
    const int listWidth = form.List1->width();
    const int listHeight = form.List1->height();
    const int labelWidth = form.SelectYourNameLabel->width();
    EXPECT_LT(listWidth, client);
    EXPECT_LT(labelWidth, client);
    EXPECT_LE(form.List1->geometry().right(), client);

    form.resize(1000, 700);
    QTest::qWait(20);
    // Widening the window by some amount widens the list and the prompt by exactly that amount, so
    // their margins stay fixed. The list also grows taller.
    EXPECT_EQ(form.List1->width() - listWidth, form.centralWidget()->width() - client);
    EXPECT_EQ(form.SelectYourNameLabel->width() - labelWidth, form.centralWidget()->width() - client);
    EXPECT_GT(form.List1->height(), listHeight);

    // Too small for the margins: the list keeps its last size rather than taking a negative one.
    form.resize(form.minimumSizeHint());
    QTest::qWait(20);
    EXPECT_GT(form.List1->width(), 0);
    EXPECT_GT(form.List1->height(), 0);
}

} // namespace

// Log lines that found no room in either folder are written by the one-second clock and, at the latest, at Exit.
TEST_F(NameFormTest, LogLinesKeptInMemoryAreWrittenAtTheNextTickOrAtExit)
{
    // Both the log and its spool live in the scratch directory, so the test can read what was
    // written to each.
    settings().ProgramDir = dir.path();
    settings().LogPath = dir.file("LOG.TXT");
    EmployeeRecord person;
    person.FullName = "Roe, Tilda";
    person.EmployeeID = "1-1001";
    // Keeps one result line for Roe, Tilda while the fake file system reports no disk room. The
    // write can then only hold it in memory, and one tick inside the same scope still cannot write
    // it.
    const auto judgedWithoutRoom = [&] {
        FaultyFileSystem fs;
        fs.diskRoom = 0;
        keepLogRecord(person, comFailReading(), QDateTime::currentDateTime());
        EXPECT_EQ(WriteLogRecord(), LogWrite::InMemory);
        form.Timer2_Timer(); // still no room: the line stays in memory
    };
    judgedWithoutRoom();
    EXPECT_EQ(dir.read("LOG.TXT"), "");
    EXPECT_EQ(dir.read(kLogSpoolFileName), "") << "no room for the spool either";
    // The fake file system went out of scope at the end of the lambda, so room is back and this
    // tick writes the held line.
    form.Timer2_Timer();
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 1);

    judgedWithoutRoom();
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 1);
    // A second held line gets no tick; closing the station writes it, which makes two lines.
    form.Unload();
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 2);
}

// A line safe in the spool (the log locked elsewhere) goes into the log at the next tick once the log is free,
// with nobody testing; never while a judgement runs or a log sort holds appends.
TEST_F(NameFormTest, TheClockWritesSpooledLinesOnceTheLogIsFree)
{
    settings().ProgramDir = dir.path();
    settings().LogPath = dir.file("LOG.TXT");
    dir.write("LOG.TXT", "");
    EmployeeRecord person;
    person.FullName = "Roe, Tilda";
    person.EmployeeID = "1-1001";
    const auto spooledWhileLocked = [&] {
        // Another process holds LOG.TXT locked for as long as this object lives, so the write goes
        // to the spool.
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        keepLogRecord(person, comFailReading(), QDateTime::currentDateTime());
        EXPECT_EQ(WriteLogRecord(), LogWrite::Spooled);
        form.Timer2_Timer(); // still locked
        EXPECT_EQ(splitTextLines(dir.read(kLogSpoolFileName)).size(), 1);
    };
    spooledWhileLocked();
    {
        // While this pause object lives a judgement is running, and the tick leaves the spool
        // alone.
        const LogRetryPause judging;
        form.Timer2_Timer();
        EXPECT_EQ(dir.read("LOG.TXT"), "") << "no tick inside a judgement";
    }
    // Nothing is locked or paused now: the tick moves the spooled line into the log and empties
    // the spool.
    form.Timer2_Timer();
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 1);
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");

    spooledWhileLocked();
    {
        // While a log sort holds appends the tick writes nothing; the held line is appended when
        // this object is destroyed.
        const LogAppendHold sorting;
        form.Timer2_Timer();
        EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 1) << "no tick while a log sort holds appends";
    }
    // The sort's end appends what waited.
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 2);
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
}
