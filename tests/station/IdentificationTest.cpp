/*
 * Exercises the typed-entry helpers and the identification handlers attached to a NameForm. The
 * first tests call findTypedEntry, typedEntryCut, isCodeLike and typedNotFoundText directly on
 * copies of the settings. The fixture builds a real form, attaches the handlers and stores records
 * in a scratch names file, then drives the list and the entry box with keys and clicks. A started
 * test is seen through the open RS232Form and its person, and refusals through the scripted
 * dialogs and the caught alerts.
 */
#include "station/ui/Identification.h"

#include "platform/Clock.h"
#include "records/SettingsFile.h"
#include "station/TypedEntry.h"
#include "station/ui/NameForm.h"
#include "support/FakeSerialPort.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

namespace {

const QDate kToday(2026, 3, 10);

// Sets the selection type, applying it before the badge flag, and returns a copy, so tests that
// change the returned Settings leave the program's own untouched.
Settings selectionType(qint16 type, qint16 barCodeFlag = 0)
{
    program().settings.EmployeeSelectionType = type;
    ApplyEmployeeSelectionType(program().settings.EmployeeSelectionType);
    program().settings.BarCodeFlag = barCodeFlag;
    return program().settings;
}

TEST(TypedEntry, TableOrderWinsOverTheOrderOfTheTests)
{
    ScratchDir dir;
    EnsureNameCapacity();
    EmployeeTable& t = program().table;
    // The table is filled in memory without a names file: eight records named Name0 to Name7.
    t.NameCount = 8;
    for (qint32 i = 0; i < 8; ++i)
        t[i] = person(QStringLiteral("Name%1").arg(i), "X", QStringLiteral("G-%1").arg(100 + i));
    t[3].EmployeeID = "QA-777"; // the ID test matches here
    t[3].BadgeNumber = "9";
    t[7].BadgeNumber = "777"; // the badge test matches here
    t[5] = person("Roe", "Tilda", "QA-55");

    Settings s = selectionType(3);
    // At type 3 both the ID test on row 3 and the badge test on row 7 match 777; the lower row is
    // returned.
    EXPECT_EQ(findTypedEntry(t, s, "777", "777"), 3);
    EXPECT_EQ(findTypedEntry(t, s, "qa-777", "qa-777"), -1); // the ID's part after its first "-" only
    s = selectionType(2);
    EXPECT_EQ(findTypedEntry(t, s, "777", "777"), 7); // no ID test at this selection type
    // Names are compared whole against the typed text, whatever the cut made of it, and without regard to case.
    s = selectionType(4);
    EXPECT_EQ(findTypedEntry(t, s, "ilda", "ROE, tilda"), 5);
    // The third argument is the cut and the fourth the typed text: here the typed text is one
    // letter short, so the whole name in the cut does not help.
    EXPECT_EQ(findTypedEntry(t, s, "Roe, Tilda", "Roe, Tild"), -1);
    // A reader station (BarCodeFlag 2) without badge identification compares no badges.
    s = selectionType(0, 2);
    s.TypeIDAllowed = s.TypeNameAllowed = 0;
    EXPECT_EQ(findTypedEntry(t, s, "777", "777"), -1);
}

TEST(TypedEntry, CutCodeLikeAndNotFoundTexts)
{
    ScratchDir dir;
    // With BarCodeFlag 1 and a use count of 4 only the last four characters remain, for a name as
    // well as a code; BarCodeFlag 4 leaves the text whole.
    Settings s = selectionType(4, 1);
    s.BarcodeUseCount = 4;
    EXPECT_EQ(typedEntryCut("ABCDEFGHIJ", s), "GHIJ");
    EXPECT_EQ(typedEntryCut("Roe, Tilda", s), "ilda");
    s.BarCodeFlag = 4;
    EXPECT_EQ(typedEntryCut("ABCDEFGHIJ", s), "ABCDEFGHIJ");

    EXPECT_TRUE(isCodeLike("A1", "A1"));
    EXPECT_FALSE(isCodeLike("ABC", "ABC"));
    EXPECT_FALSE(isCodeLike("Roe2", "Roe, Tilda2")); // typed as a full name
    EXPECT_TRUE(isCodeLike("7", "Roe,7"));

    // Each case picks the not-found caption and text by selection type and by whether the entry
    // looked like a code; of these, type 2 with a code-like entry is the one that shows the
    // settings' own UnknownIDMessage.
    const struct {
        qint16 type;
        bool codeLike;
        const char* caption;
        const char* text;
    } cases[] = {
        {2, true, "Badge# not found", "Badge unknown - see Tilda"},
        {3, false, "Incorrect entry", "Sorry, names are not accepted, please enter your badge#"},
        {1, true, "Incorrect entry", "Sorry, your Badge# was not found"},
        {4, false, "Incorrect entry", "Sorry, your name was not found"},
    };
    for (const auto& c : cases) {
        Settings t = selectionType(c.type);
        t.UnknownIDMessage = "Badge unknown - see Tilda";
        EXPECT_EQ(typedNotFoundText(t, c.codeLike), (NotFoundText{c.caption, c.text})) << c.type << c.codeLike;
    }
}

/** A main window made in the test, with the identification handlers on it and records in its list. */
class IdentificationTest : public ::testing::Test {
protected:
    // Fixes the clock at 9:00 on kToday and points the names and log files into the scratch
    // folder. It then makes the form and attaches the handlers; the scripted dialog answers start
    // empty.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        Settings& s = program().settings;
        s.NamesPath = dir.file("NAMES.TXT");
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        form = std::make_unique<NameForm>();
        ident = Identification::attach(*form);
        Dialogs::setNextAnswers({});
    }
    // Closes any open test window before the form is destroyed, then clears the cancel key hook,
    // the scripted answers and the fixed clock, so no test sees another's state.
    void TearDown() override
    {
        closeTestWindow();
        form.reset();
        RS232Form::setCancelKeyDownHook({});
        Dialogs::clearAnswers();
        Clock::reset();
    }

    // The selection type is applied before LayoutMainScreen so the layout matches it, and events
    // are processed so the form is shown before any key or click arrives.
    void showScreen(qint16 type, qint16 barCodeFlag)
    {
        selectionType(type, barCodeFlag);
        form->LayoutMainScreen();
        form->resize(900, 700);
        form->show();
        QApplication::processEvents();
    }
    // Names are zero-padded to two digits, so row i holds Name(i+1) with the third field 1000 + i;
    // for example row 16 is Name17.
    void storeNumbered(int count)
    {
        std::vector<EmployeeRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(
                person(QStringLiteral("Name%1").arg(i + 1, 2, 10, QChar(u'0')), "Pat", QString::number(1000 + i)));
        ASSERT_TRUE(storeRecords(records));
    }
    int selectedRow() const { return form->List1->currentIndex().row(); }
    void key(Qt::Key k) { QTest::keyClick(form->List1, k); }
    void keyText(char c) { QTest::keyClick(form->List1, c); }
    void typeAndEnter(const QString& text)
    {
        QTest::keyClicks(form->NameOrIDText, text);
        QTest::keyClick(form->NameOrIDText, Qt::Key_Return);
    }
    QString tested() const
    {
        const RS232Form* w = RS232Form::openWindow();
        return w ? w->person().FullName : QString();
    }
    void clickRow(int row)
    {
        const QPoint at = form->List1->visualRect(form->List1->model()->index(row, 0)).center();
        QTest::mouseClick(form->List1->viewport(), Qt::LeftButton, {}, at);
    }

    ScratchDir dir;
    FakeMessages shown;
    FakeSerialPorts ports;
    QuietStarter starter;
    MessageWindowCatcher catcher;
    std::unique_ptr<NameForm> form;
    Identification* ident = nullptr;
};

TEST_F(IdentificationTest, AttachIsDoneOnce)
{
    EXPECT_EQ(Identification::attach(*form), ident);
}

TEST_F(IdentificationTest, TypedLineNumbersSelectTheirLine)
{
    showScreen(0, 0);
    storeNumbered(20);
    keyText('1');
    keyText('7');
    EXPECT_EQ(selectedRow(), 16);
    EXPECT_EQ(program().table.CurrentPerson, 16);
    // Backspace drops the last digit but leaves the selection where it was.
    key(Qt::Key_Backspace);
    EXPECT_EQ(ident->typedLineNumber(), 1);
    EXPECT_EQ(selectedRow(), 16);
    keyText('3');
    EXPECT_EQ(selectedRow(), 12);
    // A third digit cannot give a line of a 20-line list: 13 is more than 20 / 10.
    keyText('4');
    EXPECT_EQ(ident->typedLineNumber(), 13);
    EXPECT_EQ(selectedRow(), 12);
}

TEST_F(IdentificationTest, ShortListTakesOneDigitAndZeroSelectsNothing)
{
    showScreen(0, 0);
    storeNumbered(9);
    // Down selects row 1; a typed 0 names no line, so row 1 stays selected.
    key(Qt::Key_Down);
    keyText('0');
    EXPECT_EQ(selectedRow(), 1);
    keyText('1');
    EXPECT_EQ(selectedRow(), 0);
    // 1 is more than 9 / 10: a second digit is ignored.
    keyText('2');
    EXPECT_EQ(ident->typedLineNumber(), 1);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(IdentificationTest, TypedLettersSelectTheFirstNameBeginningWithThem)
{
    showScreen(0, 0);
    ASSERT_TRUE(storeRecords({person("Adams", "Al", "1"), person("Bauer", "Bo", "2"), person("brown", "Bea", "3"),
                              person("Brandt", "Cy", "4")}));
    keyText('B');
    EXPECT_EQ(selectedRow(), 1);
    keyText('r');
    // 'Br' finds brown at row 2 ahead of Brandt, so the comparison ignores case and takes the
    // first match in list order.
    EXPECT_EQ(selectedRow(), 2);
    key(Qt::Key_Backspace);
    EXPECT_EQ(ident->typedPrefix(), "B");
    EXPECT_EQ(selectedRow(), 2);
    keyText('A');
    keyText('x');
    EXPECT_EQ(ident->typedPrefix(), "BAx");
    EXPECT_EQ(selectedRow(), 1); // "BA" found Bauer; "BAx" nobody, so the selection stays
    // Arrow keys are the list's own; every entry's text begins with a blank, which the list's search would find.
    key(Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 2);
    keyText(' ');
    // The typed blank moves nothing, so it is kept from the list's search, which would match the
    // leading blank.
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(program().table.CurrentPerson, 2);
}

TEST_F(IdentificationTest, FirstEnterAfterATestNeedsAKeyReleaseFirst)
{
    // BarCodeFlag 1 turns on the Enter guard; Down selects row 1 before the first Enter.
    showScreen(0, 1);
    storeNumbered(3);
    form->List1->setFocus();
    key(Qt::Key_Down);
    form->EnterGuard = -1; // a test window has just closed
    QTest::keyPress(form->List1, Qt::Key_Return);
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    // A release flagged as auto-repeat by the last argument leaves the guard at -1; only a real
    // release sets it to 0 and lets the next Enter start Name02's test.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(form->List1, &repeated);
    EXPECT_EQ(form->EnterGuard, -1);
    QTest::keyRelease(form->List1, Qt::Key_Return);
    EXPECT_EQ(form->EnterGuard, 0);
    QTest::keyPress(form->List1, Qt::Key_Return);
    EXPECT_EQ(tested(), "Name02, Pat");
    // The form stays disabled while the test window is open; closing it sets the guard back to -1
    // and enables the form again.
    EXPECT_FALSE(form->isEnabled());
    QTest::keyRelease(form->List1, Qt::Key_Return);
    closeTestWindow();
    EXPECT_EQ(form->EnterGuard, -1);
    EXPECT_TRUE(form->isEnabled());

    // Without a badge reader setting the guard does not hold Enter back; a start clears the typed digits.
    program().settings.BarCodeFlag = 0;
    keyText('3');
    QTest::keyPress(form->List1, Qt::Key_Return);
    EXPECT_EQ(tested(), "Name03, Pat");
    EXPECT_EQ(ident->typedLineNumber(), 0);
}

TEST_F(IdentificationTest, ClickStartsOnReleaseAndADoubleClickStartsOnce)
{
    showScreen(0, 0);
    storeNumbered(4);
    clickRow(2);
    EXPECT_EQ(program().table.CurrentPerson, 2);
    EXPECT_EQ(tested(), "Name03, Pat");
    closeTestWindow();

    // Refused by the attendance check, each start shows one box: a double click shows it once.
    EmployeeTable& t = program().table;
    // Row 1's letter for today becomes 'X', so a start of row 1 is refused with a dialog.
    t[1].Attendance[kToday.dayOfYear() - 1] = 'X';
    // What a double click delivers: press, release, then the second press as a double click, release.
    const QPoint at = form->List1->visualRect(form->List1->model()->index(1, 0)).center();
    QWidget* viewport = form->List1->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    // Both presses and the double-click event land on row 1, yet only one refusal dialog appears
    // and no test window opens.
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text,
              "Sorry, your ID has expired, please see system administrator (leave status = X).");
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    clickRow(1);
    EXPECT_EQ(Dialogs::asked().size(), 2u);
}

TEST_F(IdentificationTest, StartWithAnEmptyListDoesNothing)
{
    showScreen(0, 0);
    // An empty names file gives an empty list: Enter, a click in the viewport and a typed digit
    // each find no row to start.
    ASSERT_TRUE(storeRecords({}));
    form->List1->setFocus();
    key(Qt::Key_Return);
    QTest::mouseClick(form->List1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    keyText('1');
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_TRUE(catcher.alerts.empty());
}

TEST_F(IdentificationTest, WedgeScanIsCutLookedUpAndStartsTheTest)
{
    // With a use count of 4 and BarCodeFlag 1, the scan '0004711' is cut to '4711', which finds
    // the second record and not QA-12.
    program().settings.BarcodeUseCount = 4;
    showScreen(2, 1);
    ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12"), person("Pellwick", "Arlo", "QA-4711")}));
    typeAndEnter("0004711");
    EXPECT_EQ(tested(), "Pellwick, Arlo");
    EXPECT_EQ(program().table.CurrentPerson, 1);
    EXPECT_TRUE(form->NameOrIDText->text().isEmpty());
    closeTestWindow();

    // Enter in an empty box does nothing at all.
    QTest::keyClick(form->NameOrIDText, Qt::Key_Return);
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_TRUE(catcher.alerts.empty());
}

TEST_F(IdentificationTest, NotFoundMessagesByTypeAndEntry)
{
    const struct {
        qint16 type;
        const char* typed;
        const char* caption;
        const char* text;
    } cases[] = {
        {2, "Tilda", "Incorrect entry", "Sorry, names are not accepted, please enter your badge#"},
        {2, "12a", "Badge# not found", "Badge unknown - see Tilda"},
        {1, "555", "Incorrect entry", "Sorry, your Badge# was not found"},
        {4, "Roe, Tilda5", "Incorrect entry", "Sorry, your name was not found"},
    };
    for (const auto& c : cases) {
        // Each case lays the screen out for its type, stores the one record again and clears
        // earlier alerts, so exactly one alert belongs to this entry.
        showScreen(c.type, 0);
        program().settings.UnknownIDMessage = "Badge unknown - see Tilda";
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12")}));
        catcher.alerts.clear();
        // At type 2 '12a' counts as code-like, so UnknownIDMessage is shown, while 'Tilda' is a
        // name and is refused as one.
        typeAndEnter(c.typed);
        ASSERT_EQ(catcher.alerts.size(), 1u) << c.typed;
        EXPECT_EQ(catcher.alerts[0].caption, c.caption);
        EXPECT_EQ(catcher.alerts[0].text, c.text);
        EXPECT_EQ(catcher.alerts[0].ticks, 16);
        EXPECT_TRUE(catcher.alerts[0].beep);
        EXPECT_EQ(program().table.CurrentPerson, -1);
        EXPECT_TRUE(form->NameOrIDText->text().isEmpty());
    }
}

TEST_F(IdentificationTest, FallbackRecordTakesUnknownTextsButNotDeclinedEnrolments)
{
    showScreen(4, 0);
    ASSERT_TRUE(storeRecords({person("Visitor", "Any", "X-???"), person("Roe", "Tilda", "QA-55")}));
    typeAndEnter("Nobody, Here");
    EXPECT_EQ(tested(), "Visitor, Any");
    closeTestWindow();

    // A full name finds its record even where the cut would shorten the text.
    program().settings.BarcodeUseCount = 3;
    // Cut to its last three characters the text would be 'lda', yet the whole typed name, in
    // another case, still finds Roe, Tilda.
    typeAndEnter("roe, tilda");
    EXPECT_EQ(tested(), "Roe, Tilda");
    closeTestWindow();

    // With AddUnknownID 1 an unknown code asks to enrol it; '8123' cut to three characters asks
    // about badge 123. Answering No ends in the not-found alert, not in the visitor record.
    program().settings.AddUnknownID = 1;
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::No)});
    typeAndEnter("8123");
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "The badge number 123 was not found.\r\nAdd it to the list?");
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].text, "Sorry, your Badge# was not found");
}

TEST_F(IdentificationTest, ExpiredAttendanceIsRefusedBeforeTheCertificationGate)
{
    showScreen(2, 1);
    // ExpiredCertAccess 1 and a certificate five days past expiry would also refuse, yet the
    // attendance 'X' is the one refusal shown, in an OK-only dialog and with no alert.
    program().settings.ExpiredCertAccess = 1;
    EmployeeRecord arlo = person("Pellwick", "Arlo", "QA-4711");
    arlo.Attendance[kToday.dayOfYear() - 1] = 'X';
    arlo.CertificationExpiration = kToday.addDays(-5);
    ASSERT_TRUE(storeRecords({arlo}));
    typeAndEnter("4711");
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text,
              "Sorry, your ID has expired, please see system administrator (leave status = X).");
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::Ok);
    EXPECT_TRUE(catcher.alerts.empty());
    EXPECT_EQ(RS232Form::openWindow(), nullptr);

    // A reader path gives its own form of the refusal.
    const BadgeNotice notice = badge::expiredNotice(BadgeSource::General);
    EXPECT_FALSE(identifyPerson(0, &notice));
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, notice.text);
    EXPECT_EQ(Dialogs::asked().size(), 1u);

    // Yesterday's letter is not today's.
    program().table[0].Attendance[kToday.dayOfYear() - 1] = 'A';
    program().table[0].Attendance[kToday.dayOfYear() - 2] = 'X';
    // With ExpiredCertAccess 0 the expired certificate does not refuse, and yesterday's 'X' is
    // ignored, so the test starts.
    program().settings.ExpiredCertAccess = 0;
    EXPECT_TRUE(identifyPerson(0));
    EXPECT_EQ(tested(), "Pellwick, Arlo");
}

TEST_F(IdentificationTest, TestGoesToThePersonIdentifiedWhenTheGateReadTheFileAgain)
{
    showScreen(2, 1);
    // A certificate three days from expiry falls inside the 30 warning days, so the gate shows the
    // will-expire alert.
    program().settings.CertWarningDays = 30;
    program().settings.CertWarningInterval = 7;
    EmployeeRecord arlo = person("Pellwick", "Arlo", "QA-4711");
    arlo.CertificationExpiration = kToday.addDays(3);
    ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12"), arlo}));
    // Another station writes a version with two records ahead of Arlo.
    QByteArray file = dir.read("NAMES.TXT");
    const qsizetype firstRecord = file.indexOf("Abbot");
    // Two records inserted ahead of Abbot move Arlo from index 1 to index 3 in the file.
    file.insert(firstRecord, "Cole, Cy, QA-1\r\nDane, Di, QA-2\r\n");
    dir.write("NAMES.TXT", file);

    typeAndEnter("4711");
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "Certificate Will Expire Soon");
    EXPECT_EQ(tested(), "Pellwick, Arlo");
    EXPECT_EQ(program().table.CurrentPerson, 3);
    EXPECT_EQ(recordLines(dir.read("NAMES.TXT")).size(), 4);
}

TEST_F(IdentificationTest, UnknownBadgeEnrolledFromTheEntryBoxStartsItsTest)
{
    showScreen(2, 1);
    program().settings.AddUnknownID = 1;
    ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12")}));
    // The Yes answer enrols the scanned badge: a second record is appended with the name '4711,
    // Number', kToday's date and a full row of 'A' attendance letters.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
    typeAndEnter("4711");
    const QStringList lines = recordLines(dir.read("NAMES.TXT"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].toStdString(),
              "4711, Number,        -4711,                -1.000, -1.00, -1.000, -1.00, -1, -1, A, "
              "03/10/2026, 03/10/2026, 1, 03/10/2026, " +
                  std::string(kAttendanceLength, 'A') + ", 0, , 1");
    EXPECT_EQ(tested(), "4711, Number");
    closeTestWindow();

    // The next scan finds the new record without a question.
    typeAndEnter("4711");
    EXPECT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(tested(), "4711, Number");
}

} // namespace
