/*
 * Exercises the test-result window and the helpers it drives, among them limit texts, labels set
 * by the required straps, the leave timer, judging and logging tester lines, and placing the
 * result pictures. It also covers the problem alarm, the test and vacation password windows,
 * starting a test, and the press and picture animations. The fixture fixes the clock, points
 * settings at a scratch directory, and records process starts and beeps instead of performing
 * them. It also builds one person and joins a tester link to a fake port. openWindow() marks a
 * test active, then builds, loads and shows a window, keeping a guarded pointer so TearDown
 * deletes any window left. Password windows are answered by handlers queued on a ModalDriver and
 * taken in order.
 */
#include "station/ui/RS232Form.h"

#include "platform/Clock.h"
#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"
#include "station/ui/CartoonForm.h"
#include "station/ui/PressForm.h"
#include "station/ui/TestSequence.h"
#include "support/FakeSerialPort.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// The two tester lines differ only in the foot upper bound. With R=50.45 inside 60.00 the first
// passes; over 50.00 the second is judged Right foot high.
const QByteArray kPassLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M";
const QByteArray kFaultLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M";

class RecordingStarter final : public ProcessStarter {
public:
    // Records the program and its arguments joined by | and reports success without running
    // anything, so tests can check what would have started.
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList{program} + arguments).join(u'|');
        return true;
    }
    QStringList started;
};

// Answers one password window: a text typed and OK, or Cancel for an empty optional; notes what it asked.
std::function<void(PassForm*)> answer(QStringList& asked, std::optional<QString> typed)
{
    // asked is captured by reference, so the list must outlive the queued handler. The label is
    // noted before answering, so the prompt is kept even for a cancelled window.
    return [&asked, typed](PassForm* f) {
        asked << f->PassFormLabel->text();
        if (typed) {
            f->PassEdit->setText(*typed);
            f->PassOKBut_Click();
        } else {
            f->PassCancelBut_Click();
        }
    };
}

class RS232FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9)));
        Settings& s = program().settings;
        s.CompanyName = "Ormsby Works";
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        s.NamesPath = dir.file("NAMES.TXT");
        setProcessStarter(&starter);
        setBeepSound([this] { ++beeps; });
        person.LastName = "Pellwick";
        person.FirstName = "Arlo";
        person.FullName = "Pellwick, Arlo";
        person.EmployeeID = "12-345";
        person.BadgeNumber = "345";
        // These limits give the texts the load test expects, .75 and 10.5 Meg. FootMin -1 and
        // FootMax 0 show DipSw for the foot, and both enables at -1 mean Required.
        person.WristMin = 0.754f;
        person.WristMax = 10.5f;
        person.FootMin = -1;
        person.FootMax = 0;
        person.WristEnable = -1;
        person.FootEnable = -1;
        person.Attendance = QByteArray(kAttendanceLength, 'A');
        person.LeaveStatus = "A";
        person.StatusStartDate = person.StatusStopDate = QDate(2026, 1, 5);
        person.CertificationType = "1";
        person.CertificationExpiration = QDate(2027, 1, 5);
    }
    void TearDown() override
    {
        // An open window is asked to close, deferred deletes run, and then any window still alive
        // is deleted. The guarded pointer of a window already gone is null, and deleting it does
        // nothing.
        if (RS232Form* open = RS232Form::openWindow())
            open->requestClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<RS232Form>& f : forms)
            delete f.data();
        // Dialog answers, the beep and the process starter are restored, so later tests do not see
        // this fixture's hooks.
        Dialogs::clearAnswers();
        setBeepSound({});
        setProcessStarter(nullptr);
        Clock::reset();
    }

    RS232Form* openWindow()
    {
        // TestActive is set first, as a started test would have it, since closing the window is
        // later checked to clear it.
        program().TestActive = 1;
        auto* f = new RS232Form(person);
        forms << f;
        f->Form_Load();
        f->show();
        return f;
    }
    void storeInTable()
    {
        // Writes the person as the only record and reads the file back, so table and file agree
        // before a test changes either.
        EnsureNameCapacity();
        EmployeeTable& t = program().table;
        t[0] = person;
        t.NameCount = 1;
        ASSERT_TRUE(WriteNamesFile());
        ASSERT_TRUE(ReadNamesFile());
    }
    // A tester line arrives while the window waits; returns when its judgement has ended.
    void testerSends(const QByteArray& line) { port.feed(line); }

    ScratchDir dir;
    FakeMessages shown;
    FakeSerialPort port;
    // Declared after port, which it needs, since members are constructed in declaration order.
    TesterLink link{&port};
    RecordingStarter starter;
    int beeps = 0;
    EmployeeRecord person;
    QList<QPointer<RS232Form>> forms;
};

TEST(LimitTexts, LowLimitsAreCutToHundredthsAndHighLimitsShownAsHeld)
{
    struct Case {
        float limit;
        const char* low;
        const char* high;
    };
    // Low limits show at most two decimals without a leading zero: 0.754 as .75, 1.996 as 2 and
    // 0.0001 as 0. High limits keep every digit shown. Zero and negative limits show DipSw in
    // both.
    const Case cases[] = {
        {0.754f, " .75 Meg", " .754 Meg"},
        {10.5f, " 10.5 Meg", " 10.5 Meg"},
        {1.996f, " 2 Meg", " 1.996 Meg"},
        {0.0001f, " 0 Meg", " .0001 Meg"},
        {0, "DipSw", "DipSw"},
        {-1, "DipSw", "DipSw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowLimitText(c.limit), c.low) << c.limit;
        EXPECT_EQ(highLimitText(c.limit), c.high) << c.limit;
    }
}

TEST_F(RS232FormTest, LoadShowsTheEmployeeTheLimitsAndTheInstruction)
{
    RS232Form* f = openWindow();
    EXPECT_EQ(f->windowTitle(), "Ormsby Works ESD Protection Test Results");
    EXPECT_EQ(f->Frame103->title(), "Operator Information");
    EXPECT_EQ(f->Label104->text(), "Operator's Name");
    EXPECT_EQ(f->Label111->text(), "Wrist high setting:");
    EXPECT_EQ(f->Frame140->title(), "Results");
    EXPECT_EQ(f->Label143->text(), "Right foot:");
    EXPECT_EQ(f->NameLabel->text(), "Pellwick, Arlo");
    EXPECT_EQ(program().LastTestedPerson, "Pellwick, Arlo");
    EXPECT_EQ(f->DateLabel->text(), "12-14-2026");
    EXPECT_EQ(f->TimeLabel->text(), "13:05:09");
    EXPECT_EQ(f->WristLoLabel->text(), " .75 Meg");
    EXPECT_EQ(f->WristHiLabel->text(), " 10.5 Meg");
    EXPECT_EQ(f->FootLoLabel->text(), "DipSw");
    EXPECT_EQ(f->FootHiLabel->text(), "DipSw");
    EXPECT_EQ(f->InsLabel->text(), "Please plug in wrist strap, Step on foot plate, Press and hold the button.");
    // The instruction starts on a light yellow background.
    EXPECT_EQ(f->InsLabel->palette().color(QPalette::Window), QColor(255, 255, 128));
    EXPECT_TRUE(f->InsTitleLabel->text().isEmpty());
    EXPECT_TRUE(f->OtherStrapLabel->isHidden());
    EXPECT_TRUE(f->VacationBut->isHidden());
    EXPECT_TRUE(f->PasswordBut->isHidden());
    // The leave timer is a named child of the window and starts with a 30-second interval.
    EXPECT_EQ(f->findChild<QTimer*>("LeaveFormTimer"), f->LeaveFormTimer);
    EXPECT_EQ(f->leaveIntervalMs(), 30000);
    // Loading hands the window's Timer1 to the tester link and opens the tester port with DTR
    // raised.
    EXPECT_EQ(link.Timer1(), f->Timer1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.dtr);
}

TEST_F(RS232FormTest, RequiredStrapsDecideTheUsedTextsTheGreyedLimitsAndTheInstruction)
{
    // -1 means the strap is required and 0 means not used. With both at 0, neither is forced and
    // both read if switch, and only then does the press prompt show its rocker-switch label.
    struct Case {
        qint16 wrist, foot;
        const char* wristUsed;
        bool wristEnabled;
        const char* footUsed;
        bool footEnabled;
        const char* instruction;
        bool rockerSwitch;
    };
    const Case cases[] = {
        {-1, -1, "Required", true, "Required", true,
         "Please plug in wrist strap, Step on foot plate, Press and hold the button.", false},
        {0, -1, "not used", false, "Required", true, "Step on foot plate, Press and hold the button.", false},
        {-1, 0, "Required", true, "not used", false, "Please plug in wrist strap, Press and hold the button.", false},
        {0, 0, "if switch", true, "if switch", true,
         "Please plug in wrist strap, Step on foot plate, Press and hold the button.", true},
    };
    for (const Case& c : cases) {
        person.WristEnable = c.wrist;
        person.FootEnable = c.foot;
        RS232Form* f = openWindow();
        const QString which = QStringLiteral("W %1 F %2").arg(c.wrist).arg(c.foot);
        EXPECT_EQ(f->WristUsedLabel->text(), c.wristUsed) << qPrintable(which);
        EXPECT_EQ(f->WristUsedLabel->isEnabled(), c.wristEnabled) << qPrintable(which);
        EXPECT_EQ(f->WristLoLabel->isEnabled(), c.wristEnabled) << qPrintable(which);
        EXPECT_EQ(f->WristHiLabel->isEnabled(), c.wristEnabled) << qPrintable(which);
        EXPECT_EQ(f->FootUsedLabel->text(), c.footUsed) << qPrintable(which);
        EXPECT_EQ(f->FootHiLabel->isEnabled(), c.footEnabled) << qPrintable(which);
        EXPECT_EQ(f->InsLabel->text(), c.instruction) << qPrintable(which);
        // The press prompt is made only by showPressPrompt, so it is shown here to inspect its
        // label.
        f->showPressPrompt();
        ASSERT_TRUE(f->pressForm());
        EXPECT_EQ(f->pressForm()->Label168->isVisibleTo(f->pressForm()), c.rockerSwitch) << qPrintable(which);
        // Each case closes its window before the next case opens one.
        f->requestClose();
    }
}

TEST_F(RS232FormTest, ButtonsFollowTheirSettings)
{
    // Both flags at -1 show the leave and password buttons, with the password button enabled and
    // Cancel as the default button.
    program().settings.EmployeeSelfChangeFlag = -1;
    program().settings.TestPasswordFlag = -1;
    RS232Form* f = openWindow();
    EXPECT_FALSE(f->VacationBut->isHidden());
    EXPECT_FALSE(f->PasswordBut->isHidden());
    EXPECT_TRUE(f->PasswordBut->isEnabled());
    EXPECT_TRUE(f->CancelButton->isDefault());
}

TEST_F(RS232FormTest, SiteBatchFilesStartWhenTheirFilesExist)
{
    // Without the files, nothing is started.
    openWindow()->requestClose();
    EXPECT_TRUE(starter.started.isEmpty());

    // Once both files exist in the program directory, loading first starts the batch file by its
    // path with no arguments, then the time sync.
    dir.write("synch.bat", "true\n");
    dir.write("Net.Pif", "");
    openWindow();
    ASSERT_EQ(starter.started.size(), 2);
    EXPECT_EQ(starter.started[0], dir.file("synch.bat"));
    // The time server is the one the station was built with.
    EXPECT_TRUE(starter.started[1].startsWith("ntpdate|-u|"));
    // Three parts: the program, the -u option and the server.
    EXPECT_EQ(starter.started[1].split(u'|').size(), 3);
}

TEST_F(RS232FormTest, LeaveTimerClosesTheWindowOnlyWhenRetestsAreTimed)
{
    // With no retest time, the leave tick keeps the window and stops the timer. With 10 seconds,
    // the same tick closes and hides the window and clears TestActive.
    program().settings.SecondsToRetest = 0;
    QPointer<RS232Form> f = openWindow();
    f->LeaveFormTimer_Timer();
    ASSERT_TRUE(RS232Form::openWindow());
    EXPECT_FALSE(f->LeaveFormTimer->isActive());

    program().settings.SecondsToRetest = 10;
    f->LeaveFormTimer_Timer();
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(program().TestActive, 0);
}

TEST_F(RS232FormTest, LeaveTimerTakesTheRetestTimeAtArrivalsAndAfterAFaultAndFiveSecondsAfterAPass)
{
    program().settings.SecondsToRetest = 7;
    RS232Form* f = openWindow();
    f->showPressPrompt();
    // Half a line leaves the interval at the retest time, 7000 ms. The rest completes a fault,
    // which keeps that interval, shows the pictures and the press prompt again, and writes one
    // byte to the tester.
    testerSends(kFaultLine.left(20));
    EXPECT_EQ(f->leaveIntervalMs(), 7000);

    testerSends(kFaultLine.mid(20));
    EXPECT_EQ(f->leaveIntervalMs(), 7000);
    EXPECT_EQ(f->InsTitleLabel->text(), "Right foot high");
    ASSERT_TRUE(f->cartoonForm());
    EXPECT_TRUE(f->cartoonForm()->isVisible());
    ASSERT_TRUE(f->pressForm());
    EXPECT_TRUE(f->pressForm()->isVisible());
    EXPECT_EQ(port.written, QByteArray(1, char(192)));

    // A pass then shortens the interval to 5000 ms, turns the instruction green, removes the
    // pictures and hides the press prompt.
    testerSends(kPassLine);
    EXPECT_EQ(f->leaveIntervalMs(), 5000);
    EXPECT_EQ(f->InsTitleLabel->text(), "OK");
    EXPECT_EQ(f->InsLabel->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(f->cartoonForm(), nullptr);
    ASSERT_TRUE(f->pressForm());
    EXPECT_FALSE(f->pressForm()->isVisible());
    // Characters after the judged line are collected and shown but not judged again.
    EXPECT_EQ(program().TestActive, 1);
    testerSends("W=99");
    EXPECT_EQ(f->RSinLabel->text(), QString::fromLatin1(kPassLine + "W=99"));
    // Two log lines, one for the fault and one for the pass; the trailing W=99 added none.
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 2);
}

TEST_F(RS232FormTest, NoRetestTimeKeepsTheWindowOpenAfterAPassUntilCancel)
{
    program().settings.SecondsToRetest = 0;
    RS232Form* f = openWindow();
    f->LeaveFormTimer_Timer(); // the 30-second start
    testerSends(kPassLine);
    // The pass still sets 5000 ms, but with no retest time the next tick leaves the window open;
    // only the Escape key closes it.
    EXPECT_EQ(f->leaveIntervalMs(), 5000);
    f->LeaveFormTimer_Timer();
    ASSERT_EQ(RS232Form::openWindow(), f);

    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
}

TEST_F(RS232FormTest, CloseDuringTheJudgementWaitsForTheLogLine)
{
    RS232Form* f = openWindow();
    // The reply waits about 80 ms with events running: Cancel is pressed meanwhile.
    QTimer::singleShot(10, f, [f] { f->CancelButton_Click(); });
    bool openDuringReply = false;
    // At 20 ms, during the reply, the window must still be open. The close waits until the
    // judgement has written its one log line.
    QTimer::singleShot(20, [&] { openDuringReply = RS232Form::openWindow() != nullptr; });
    testerSends(kPassLine);
    EXPECT_TRUE(openDuringReply);
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 1);
}

TEST_F(RS232FormTest, ResultPicturesHideNeitherTheFaultTitleNorTheLimits)
{
    RS232Form* f = openWindow();
    const QRect screen = f->screen()->availableGeometry();
    // Where a station shows it: in the middle of the screen.
    f->move(screen.center() - QPoint(f->width() / 2, f->height() / 2));
    testerSends(kFaultLine);
    ASSERT_EQ(f->InsTitleLabel->text(), "Right foot high");
    CartoonForm* pictures = f->cartoonForm();
    ASSERT_TRUE(pictures && pictures->isVisible());
    const QRect placed = pictures->frameGeometry();
    // The pictures must lie wholly on the available screen and cover neither the fault title nor
    // the four limit labels, compared in global coordinates.
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height() << " on " << screen.width() << "x" << screen.height()
                                         << " beside " << f->frameGeometry().y() << "+" << f->height();
    for (const QWidget* w : {static_cast<QWidget*>(f->InsTitleLabel), static_cast<QWidget*>(f->WristLoLabel),
                             static_cast<QWidget*>(f->WristHiLabel), static_cast<QWidget*>(f->FootLoLabel),
                             static_cast<QWidget*>(f->FootHiLabel)}) {
        const QRect label(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_FALSE(placed.intersects(label)) << w->objectName().toStdString();
    }
}

TEST(ResultPicturesPlace, BesideTheWindowWhereThereIsRoomElseClearOfWhatMustStayVisible)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(380, 140);
    // Each expected point keeps an 8-pixel gap from the window. Right: 100+560+8 = 668. Left:
    // 700-8-380 = 312. Below: 150+500+8 = 658, used when 920+8+380 passes 1280 and 360-8-380 is
    // negative. Above: 300-8-140 = 152, used when the window reaches the bottom. A full-screen
    // window leaves the top right corner, 1280-380 = 900.
    const struct {
        const char* name;
        QRect window;
        QPoint expected;
    } cases[] = {
        {"right of the window", QRect(100, 150, 560, 500), QPoint(668, 150)},
        {"left when the right is short", QRect(700, 150, 560, 500), QPoint(312, 150)},
        {"below when neither side has room", QRect(360, 150, 560, 500), QPoint(360, 658)},
        {"above when nothing else has room", QRect(360, 300, 560, 724), QPoint(360, 152)},
        {"a corner clear of the labels when the window fills the screen", screen, QPoint(900, 0)},
    };
    for (const auto& c : cases) {
        // The limit and title rectangles sit at fixed offsets inside the window, x 40 to 520, so
        // the full-screen case must find room clear of them at the right.
        const QRect limits(c.window.x() + 40, c.window.y() + 60, 480, 60);
        const QRect title(c.window.x() + 40, c.window.y() + 160, 480, 40);
        const QPoint p = CartoonForm::placeClearOf(screen, c.window, size, {title, limits});
        EXPECT_EQ(p, c.expected) << c.name;
        EXPECT_FALSE(QRect(p, size).intersects(title)) << c.name;
        EXPECT_FALSE(QRect(p, size).intersects(limits)) << c.name;
        EXPECT_TRUE(screen.contains(QRect(p, size))) << c.name;
    }
}

TEST_F(RS232FormTest, TestProblemIsRedSizedByItsLengthAndSoundsNineBeeps)
{
    RS232Form* f = openWindow();
    // Bells still due from an earlier alarm ring first.
    for (int before = -1; before != beeps;) {
        before = beeps;
        QTest::qWait(2 * kBeepSpacingMs);
    }
    beeps = 0;
    // A problem turns both labels red and, for this 39-character text, uses 12 points.
    f->ShowTestProblem("Left heel is low.  Check and try again.", "Left Foot Low");
    EXPECT_EQ(f->InsTitleLabel->text(), "Left Foot Low");
    EXPECT_EQ(f->InsTitleLabel->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(f->InsLabel->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(f->InsLabel->font().pointSizeF(), 12);
    // Nine beeps must come within four seconds, and no tenth after two more spacings.
    EXPECT_TRUE(QTest::qWaitFor([&] { return beeps >= 9; }, 4000));
    QTest::qWait(2 * kBeepSpacingMs);
    EXPECT_EQ(beeps, 9);

    // The font steps down at 100 characters: 99 keeps 12 points, 100 gets 10.
    f->ShowTestProblem(QString(99, 'x'), "t");
    EXPECT_EQ(f->InsLabel->font().pointSizeF(), 12);
    f->ShowTestProblem(QString(100, 'x'), "t");
    EXPECT_EQ(f->InsLabel->font().pointSizeF(), 10);
}

class PasswordChange : public RS232FormTest {
protected:
    // Test passwords are asked, and the person, with the hash of old, is stored in table and file
    // before the window opens.
    void SetUp() override
    {
        RS232FormTest::SetUp();
        program().settings.TestPasswordFlag = -1;
        person.UserPassword = hashPassword("old");
        storeInTable();
        form = openWindow();
    }
    QString storedPassword() const
    {
        const EmployeeTable& t = program().table;
        return t[t.find(person.FullName, person.EmployeeID)].UserPassword;
    }
    // The click runs the password windows modally, and none of the queued handlers may be left
    // unused.
    void change(ModalDriver& driver)
    {
        form->PasswordBut_Click();
        EXPECT_EQ(driver.pending(), 0);
    }

    RS232Form* form = nullptr;
    QStringList asked;
};

TEST_F(PasswordChange, DifferentEntriesAskAgainFromTheFirstQuestion)
{
    ModalDriver driver;
    // The second entry differs from the first, so the change starts again at the first question;
    // the second pair agrees.
    driver.on<PassForm>(answer(asked, "new1"))
        .on<PassForm>(answer(asked, "new2"))
        .on<PassForm>(answer(asked, "fresh"))
        .on<PassForm>(answer(asked, "fresh"));
    change(driver);
    EXPECT_EQ(asked, QStringList({"Enter the new Employee test password.", "Confirm the new Employee test password.",
                                  "Enter the new Employee test password.", "Confirm the new Employee test password."}));
    EXPECT_TRUE(verifyPassword(storedPassword(), "fresh"));
    EXPECT_TRUE(isHashedPassword(storedPassword()));
    // The changed record is flagged for update and stored hashed in the file, and the leave timer
    // runs again afterwards.
    EXPECT_TRUE(program().table[program().table.find(person.FullName, person.EmployeeID)].UpdateFlag);
    // Written to the file and read back.
    EXPECT_FALSE(dir.read("NAMES.TXT").contains("fresh"));
    EXPECT_TRUE(dir.read("NAMES.TXT").contains(storedPassword().toLatin1()));
    EXPECT_TRUE(form->LeaveFormTimer->isActive());
}

TEST_F(PasswordChange, AFileThatCannotBeReadIsNotWrittenOver)
{
    // Another station left a version that fails to read, and the one-second check has met it already.
    const QByteArray broken = "\r\nKoss, Mira\r\n";
    dir.write("NAMES.TXT", broken);
    ReloadNamesFileIfChanged();
    ModalDriver driver;
    driver.on<PassForm>(answer(asked, "fresh")).on<PassForm>(answer(asked, "fresh"));
    change(driver);
    // The change leaves the unreadable file exactly as it was, and the table keeps the old
    // password.
    EXPECT_EQ(dir.read("NAMES.TXT"), broken);
    EXPECT_TRUE(verifyPassword(storedPassword(), "old"));
}

TEST_F(PasswordChange, CancelOnEitherQuestionKeepsTheOldPassword)
{
    // cancelAt 0 cancels the first question; 1 cancels the confirmation after a first entry.
    // Either way the old password stays and the leave timer runs again.
    for (int cancelAt = 0; cancelAt < 2; ++cancelAt) {
        asked.clear();
        ModalDriver driver;
        if (cancelAt == 0) {
            driver.on<PassForm>(answer(asked, std::nullopt));
        } else {
            driver.on<PassForm>(answer(asked, "new")).on<PassForm>(answer(asked, std::nullopt));
        }
        change(driver);
        EXPECT_EQ(asked.size(), cancelAt + 1);
        EXPECT_TRUE(verifyPassword(storedPassword(), "old")) << cancelAt;
        EXPECT_TRUE(form->LeaveFormTimer->isActive());
    }
}

TEST_F(PasswordChange, UnstorablePasswordsAreRefusedAndAskedAgain)
{
    // A comma, a leading or trailing space, and either marker text cannot be stored. Each is
    // refused with one box, answered OK, and then the first question comes again and is cancelled.
    const QString refused[] = {"a,b", " lead", "trail ", kPasswordCancelMarker, kPasswordPromptMarker};
    for (const QString& text : refused) {
        asked.clear();
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
        ModalDriver driver;
        driver.on<PassForm>(answer(asked, text)).on<PassForm>(answer(asked, std::nullopt));
        change(driver);
        EXPECT_EQ(asked,
                  QStringList({"Enter the new Employee test password.", "Enter the new Employee test password."}))
            << qPrintable(text);
        ASSERT_EQ(Dialogs::asked().size(), 1u) << qPrintable(text);
        EXPECT_TRUE(verifyPassword(storedPassword(), "old"));
    }
}

TEST_F(PasswordChange, AnEmployeeWhoHasGoneFromTheRecordsIsLeftAlone)
{
    // With no records the person cannot be found, so the click asks nothing.
    program().table.NameCount = 0;
    ModalDriver driver(300);
    form->PasswordBut_Click();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(asked.isEmpty());
}

class VacationPassword : public RS232FormTest {
protected:
    void SetUp() override
    {
        RS232FormTest::SetUp();
        program().settings.VacationPassword = hashPassword("leave");
    }
    QStringList asked;
};

TEST_F(VacationPassword, EmptyPasswordOpensWithoutAsking)
{
    program().settings.VacationPassword.clear();
    EXPECT_TRUE(CheckVacationPassword());
}

TEST_F(VacationPassword, AnswersDecide)
{
    // typed holds one entry per password window, with a null entry for Cancel. boxes answers the
    // incorrect-password box: OK asks again, Cancel refuses.
    struct Case {
        const char* name;
        std::vector<std::optional<QString>> typed;
        std::vector<Dialogs::Answer> boxes;
        bool granted;
    };
    const Case cases[] = {
        {"right", {"leave"}, {}, true},
        {"cancel", {std::nullopt}, {}, false},
        {"wrong then Cancel on the box", {"nope"}, {Dialogs::press(Dialogs::Button::Cancel)}, false},
        {"wrong, OK, right", {"nope", "leave"}, {Dialogs::press(Dialogs::Button::Ok)}, true},
    };
    for (const Case& c : cases) {
        Dialogs::setNextAnswers(c.boxes);
        asked.clear();
        ModalDriver driver;
        for (const auto& t : c.typed)
            driver.on<PassForm>(answer(asked, t));
        EXPECT_EQ(CheckVacationPassword(), c.granted) << c.name;
        EXPECT_EQ(driver.pending(), 0) << c.name;
        EXPECT_EQ(int(Dialogs::asked().size()), int(c.boxes.size())) << c.name;
        if (!c.boxes.empty()) {
            EXPECT_EQ(Dialogs::asked()[0].text, "The password is incorrect.  Please try again.");
        }
        // Every case begins with the employee prompt.
        EXPECT_EQ(asked.value(0), "Please enter employee password.");
    }
}

TEST_F(VacationPassword, AdministratorLogInSurvivesTheQuestion)
{
    // An administrator logged in before the question stays logged in after a right answer.
    program().AdminLoggedIn = true;
    ModalDriver driver;
    driver.on<PassForm>(answer(asked, "leave"));
    EXPECT_TRUE(CheckVacationPassword());
    EXPECT_TRUE(program().AdminLoggedIn);
}

TEST_F(VacationPassword, ButtonOpensTheLeaveWindowWithTheLeaveTimerStopped)
{
    program().settings.EmployeeSelfChangeFlag = -1;
    RS232Form* f = openWindow();
    bool timerRanDuringLeave = true;
    QString shownFor;
    // The hook is called in place of showing the leave window, and notes for whom it was called
    // and whether the leave timer was running.
    RS232Form::setLeaveWindowHook([&](const EmployeeRecord& p, QWidget*) {
        shownFor = p.FullName;
        timerRanDuringLeave = f->LeaveFormTimer->isActive();
    });
    ModalDriver driver;
    // A wrong answer, with Cancel on the box, opens nothing.
    driver.on<PassForm>(answer(asked, "wrong"));
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Cancel)});
    f->VacationBut_Click();
    EXPECT_TRUE(shownFor.isEmpty());

    // The right answer opens the leave window with the leave timer stopped, and the timer runs
    // again after it.
    driver.on<PassForm>(answer(asked, "leave"));
    f->VacationBut_Click();
    RS232Form::setLeaveWindowHook({});
    EXPECT_EQ(shownFor, "Pellwick, Arlo");
    EXPECT_FALSE(timerRanDuringLeave);
    EXPECT_TRUE(f->LeaveFormTimer->isActive());
}

class StartTest : public RS232FormTest {
protected:
    void SetUp() override
    {
        RS232FormTest::SetUp();
        // Test passwords are asked, and the person is stored as the only record with the hash of
        // wisp.
        program().settings.TestPasswordFlag = -1;
        person.UserPassword = hashPassword("wisp");
        storeInTable();
    }
    RS232Form* start()
    {
        // Starts the test for table index 0; a window that opens is kept so TearDown deletes it.
        RS232Form* f = StartEmployeeTest(0);
        if (f)
            forms << f;
        return f;
    }
    QStringList asked;
};

TEST_F(StartTest, PersonalPasswordGetsThreeTries)
{
    const QString first = "Please enter your employee password.";
    const QString again = "Sorry, that is not the correct password. Please try again.";
    {
        ModalDriver driver;
        // Three wrong answers end with no window and no active test.
        driver.on<PassForm>(answer(asked, "a")).on<PassForm>(answer(asked, "b")).on<PassForm>(answer(asked, "c"));
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(asked, QStringList({first, again, again}));
        EXPECT_EQ(program().TestActive, 0);
    }
    {
        asked.clear();
        ModalDriver driver;
        driver.on<PassForm>(answer(asked, std::nullopt));
        EXPECT_EQ(start(), nullptr);
        EXPECT_EQ(asked.size(), 1);
    }
    {
        asked.clear();
        ModalDriver driver;
        // WISP counts as wrong, since two windows are asked, and the second try opens the window.
        driver.on<PassForm>(answer(asked, "WISP")).on<PassForm>(answer(asked, "wisp"));
        RS232Form* f = start();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(asked.size(), 2);
        EXPECT_TRUE(f->isVisible());
    }
}

TEST_F(StartTest, NoQuestionWithoutAPasswordOrWithoutTheSetting)
{
    ModalDriver driver(300);
    program().settings.TestPasswordFlag = 0;
    RS232Form* f = start();
    ASSERT_NE(f, nullptr);
    f->requestClose();

    program().settings.TestPasswordFlag = -1;
    program().table[0].UserPassword.clear();
    f = start();
    ASSERT_NE(f, nullptr);
    // No password window came up for either start.
    EXPECT_EQ(driver.pending(), 0);
}

TEST_F(StartTest, TheTestStartsArmedWithThePromptUpAndKeepsItsOwnCopyOfTheEmployee)
{
    program().table[0].UserPassword.clear();
    // Simulation -1 shows the simulator through the hook and leaves the tester port unopened.
    program().settings.Simulation = -1;
    int simulatorShown = 0;
    RS232Form::setSimulatorHooks([&](RS232Form&) { ++simulatorShown; }, {});
    RS232Form* f = start();
    RS232Form::setSimulatorHooks({}, {});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(program().TestActive, 1);
    ASSERT_TRUE(f->pressForm());
    EXPECT_TRUE(f->pressForm()->isVisible());
    EXPECT_EQ(simulatorShown, 1);
    ASSERT_NE(TesterLink::instance(), nullptr);
    // The tester link is armed to read as soon as the test starts, with the press prompt up.
    EXPECT_TRUE(TesterLink::instance()->readingArmed());
    EXPECT_EQ(port.openCount, 0); // the simulator plays the tester

    // A re-read that moves or changes the record does not change whose test it is.
    program().table[0].FullName = "Other, Name";
    EXPECT_EQ(f->person().FullName, "Pellwick, Arlo");

    // Closing clears TestActive and removes the press prompt.
    f->requestClose();
    EXPECT_EQ(program().TestActive, 0);
    EXPECT_EQ(f->pressForm(), nullptr);
}

TEST(PressFormAnimation, RunsDownRestsAndRunsBackInTwoSeconds)
{
    ScratchDir dir;
    // Constructing the prompt marks a test active; its timer is stopped so the ticks are driven by
    // hand.
    PressForm f(-1, -1);
    EXPECT_EQ(program().TestActive, 1);
    f.Timer1->stop();
    QList<int> shown;
    for (int tick = 0; tick < 20; ++tick) {
        f.Timer1_Timer();
        shown << f.shownPicture();
    }
    // Pictures 1 to 4 show on the first four ticks and 4 is held ten ticks more. Then the prompt
    // goes back through 3, 2, 1 to 0 and rests there, with step 0 and direction 1, ready to run
    // down again.
    EXPECT_EQ(shown, QList<int>({1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(f.step(), 0);
    EXPECT_EQ(f.direction(), 1);
}

// No control box: the caption is drawn whole in the window, and a close request leaves the prompt up.
TEST(PressFormWindow, ShowsItsWholeCaptionAndIgnoresCloseRequests)
{
    ScratchDir dir;
    PressForm f(-1, -1);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
    const auto* caption = f.findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Press Button");
    // The caption label is at least as wide as its text in its own font.
    EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()));
    QCloseEvent request;
    // The close request is refused: it is not accepted, the window stays visible and the test
    // stays active.
    QCoreApplication::sendEvent(&f, &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(program().TestActive, 1);
}

TEST(CartoonFormBlink, FaultPicturesBlinkFromTheSecondTickForever)
{
    ScratchDir dir;
    CartoonForm f;
    // Verdicts: wrist low, left foot ok, right foot high.
    f.setVerdicts("Wlo", "Lok", "Rhi");
    f.Timer1->stop();
    // One character per picture, in the order listed, x for shown: wrist ok, low, high, then the
    // same three for the left foot and for the right foot.
    const auto state = [&] {
        QString s;
        for (QLabel* l : {f.ImageWOK, f.ImageWLO, f.ImageWHI, f.ImageLOK, f.ImageLLO, f.ImageLHI, f.ImageROK,
                          f.ImageRLO, f.ImageRHI})
            s += l->isHidden() ? '.' : 'x';
        return s;
    };
    // Before the first tick and after it, only the three OK pictures show. From the second tick
    // on, for a thousand rounds, wrist low and right foot high alternate with their OK pictures,
    // while the left foot, judged ok, stays on its OK picture.
    EXPECT_EQ(state(), "x..x..x..");
    f.Timer1_Timer();
    EXPECT_EQ(state(), "x..x..x..");
    for (int tick = 0; tick < 1000; ++tick) {
        f.Timer1_Timer();
        ASSERT_EQ(state(), ".x.x....x") << tick;
        f.Timer1_Timer();
        ASSERT_EQ(state(), "x..x..x..") << tick;
    }
}

} // namespace
