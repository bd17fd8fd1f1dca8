/*
 * Exercises the badge reader attached to the main name window, from opening its serial port in
 * each reader mode to turning received bytes into a badge, finding the person and opening the test
 * window. The fixture fixes the clock, points settings at a scratch directory, builds the name
 * window and attaches the reader. It also takes the fake serial port the window holds, so tests
 * can feed bytes and decide whether opening succeeds. scan() feeds bytes and, when the reader has
 * started its delay timer, fires it at once so timed modes finish without waiting. Outcomes are
 * read from the open test window, the name box, the reader's buffer and the caught alerts and
 * messages.
 */
#include "station/ui/ProxReader.h"

#include "platform/Clock.h"
#include "records/NamesFile.h"
#include "records/ui/ErrMsgFrm.h"
#include "station/ui/NameForm.h"
#include "support/FakeSerialPort.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>

namespace {

/** Calls `act` for every event of one type that reaches any object of the application. */
class EventSpy : public QObject {
public:
    // Installed on the application object, the filter sees events for every object, including
    // windows created while a reading is being answered.
    EventSpy(QEvent::Type type, std::function<void(QObject*)> act) : m_type(type), m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~EventSpy() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type)
            m_act(watched);
        // Returning false lets every event go on to its target; the spy only looks.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QObject*)> m_act;
};

/** A main window with its badge reader attached, its reader port a fake that the test plays. */
class ProxReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        Settings& s = program().settings;
        s.NamesPath = dir.file("NAMES.TXT");
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        s.ProximityComport = 2;
        form = std::make_unique<NameForm>();
        reader = ProxReader::attach(*form);
        // The cast assumes the port the window created is one of the fakes the ports member
        // provides.
        port = static_cast<FakeSerialPort*>(form->ProxComm);
        // Each test starts with an empty list of scripted dialog answers; tests that expect a
        // dialog set their own.
        Dialogs::setNextAnswers({});
    }
    void TearDown() override
    {
        // The test window is closed while the name window still exists. Then the name window is
        // destroyed, and the shared dialog answers and the clock are restored for the next test.
        closeTestWindow();
        form.reset();
        Dialogs::clearAnswers();
        Clock::reset();
    }

    void openReader(qint16 barCodeFlag, qint16 skipBits = 0, qint16 middleBits = 0)
    {
        // Mode and bit settings are written before the port is opened, since OpenProxPort takes
        // its framing from them. A failed open stops the test at once.
        Settings& s = program().settings;
        s.BarCodeFlag = barCodeFlag;
        s.SkipProxBits = skipBits;
        s.UseProxMiddleBits = middleBits;
        reader->OpenProxPort();
        ASSERT_TRUE(port->isOpen());
    }
    /** The reader sends; a reader delay that was started runs out at once. */
    void scan(const QByteArray& bytes)
    {
        port->feed(bytes);
        if (form->Timer1->isActive())
            reader->Timer1_Timer();
    }
    // Returns the name of the person whose test window is open, or empty when none is; this is how
    // the tests see whether a reading led to a test.
    QString tested() const
    {
        const RS232Form* w = RS232Form::openWindow();
        return w ? w->person().FullName : QString();
    }

    ScratchDir dir;
    FakeMessages shown;
    FakeSerialPorts ports;
    QuietStarter starter;
    MessageWindowCatcher catcher;
    std::unique_ptr<NameForm> form;
    ProxReader* reader = nullptr;
    FakeSerialPort* port = nullptr;
};

TEST_F(ProxReaderTest, AttachIsDoneOnceAndTheFormOpensThePortWithTheModesFraming)
{
    // A second attach on the same window hands back the first reader instead of adding another.
    EXPECT_EQ(ProxReader::attach(*form), reader);
    // Modes 2 and 4 open at 9600 baud and drop null bytes. Mode 3 opens at 19200 and mode 5 at
    // 57600, and both keep null bytes. The port number follows ProximityComport, here 3.
    const struct {
        qint16 mode;
        qint32 baud;
        bool discardNull;
    } cases[] = {{2, 9600, true}, {3, 19200, false}, {4, 9600, true}, {5, 57600, false}};
    for (const auto& c : cases) {
        program().settings.ProximityComport = 3;
        openReader(c.mode);
        EXPECT_EQ(port->portNumber(), 3);
        EXPECT_EQ(port->lineSettings().baudRate, c.baud) << c.mode;
        EXPECT_EQ(port->nullDiscard(), c.discardNull) << c.mode;
    }
    // What waited at the port before it was opened anew is not a reading.
    port->feed("12");
    openReader(4);
    EXPECT_TRUE(reader->reader().buffer().isEmpty());

    // With opening made to fail, the port stays closed. Opening is allowed again afterwards so
    // later steps are not affected.
    port->openSucceeds = false;
    program().settings.BarCodeFlag = 4;
    reader->OpenProxPort();
    EXPECT_FALSE(port->isOpen());
    port->openSucceeds = true;
}

// A reader port that cannot be opened says so as the tester port does, with the reader's port number.
TEST_F(ProxReaderTest, APortThatCannotBeOpenedShowsTheSerialPortProblem)
{
    // Each port number is tried on its own: the alert list is cleared, and a single alert must
    // name that number, with the caption, sixteen ticks and a beep.
    for (const int number : {2, 9, 12}) {
        catcher.alerts.clear();
        program().settings.ProximityComport = qint16(number);
        port->openSucceeds = false;
        program().settings.BarCodeFlag = 4;
        reader->OpenProxPort();
        EXPECT_FALSE(port->isOpen());
        ASSERT_EQ(catcher.alerts.size(), 1u) << number;
        EXPECT_EQ(catcher.alerts[0].caption, "Serial port problem");
        EXPECT_EQ(catcher.alerts[0].text, " Could not open port  " + QString::number(number));
        EXPECT_EQ(catcher.alerts[0].ticks, 16);
        EXPECT_TRUE(catcher.alerts[0].beep);
    }
    // Once opening works again, no alert appears.
    catcher.alerts.clear();
    port->openSucceeds = true;
    openReader(4);
    EXPECT_TRUE(catcher.alerts.empty());

    // The RW-400's port, opened anew after each reading, says it once: closed, it brings no further reading.
    program().settings.ProximityComport = 2;
    ASSERT_TRUE(storeRecords({person("Pellwick", "Arlo", "QA-9", "258")}));
    // Mode 5 with 12 middle bits, whose port is opened anew after each reading; from here on every
    // reopening fails.
    openReader(5, 0, 12);
    port->openSucceeds = false;
    // Each of the three readings closes any test window first. The first reading still opens its
    // test before its reopen fails. The closed port then brings nothing more, so there is one
    // alert in all.
    for (int i = 0; i < 3; ++i) {
        closeTestWindow();
        scan(QByteArray("\0\x81\x02", 3));
    }
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "Serial port problem");
    EXPECT_EQ(catcher.alerts[0].text, " Could not open port  2");
    EXPECT_EQ(tested(), "Pellwick, Arlo") << "the reading that came before is still taken";
}

TEST_F(ProxReaderTest, EachReaderIdentifiesItsBadgeAndStartsTheTest)
{
    // For mode 2 the line is hex text: 1A2B is 6699 with all 16 bits kept. With one bit skipped
    // and 8 kept, the expected 52 matches the eight bits after the top one, 00110100. Mode 4 takes
    // the text as it is, here after a leading control byte.
    const struct {
        qint16 mode;
        qint16 skip;
        qint16 middle;
        QByteArray bytes;
        const char* badge;
    } cases[] = {
        {2, 0, 16, "1A2B\r\n", "6699"},
        {2, 1, 8, "1A2B\r", "52"},
        {3, 0, 8, QByteArray("\xff\0\0\xff\0\xff\xff\xff", 8), "151"}, // digits 9 and 7; a 0 bit may be a null byte
        {4, 0, 0, "\x02QA-4711\r\n", "QA-4711"},
        {5, 0, 12, QByteArray("\0\x81\x02", 3), "258"}, // 8102 loses its top bit: 102
    };
    for (const auto& c : cases) {
        closeTestWindow();
        // Records are stored anew each round with the case's badge on the second person. The first
        // record matches no case, so finding the second shows the lookup goes by badge.
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12"), person("Pellwick", "Arlo", "QA-9", c.badge)}));
        openReader(c.mode, c.skip, c.middle);
        // The open count is taken after openReader, so only a reopen caused by the reading itself
        // is counted.
        const int opened = port->openCount;
        scan(c.bytes);
        EXPECT_EQ(tested(), "Pellwick, Arlo") << c.mode << " " << c.badge;
        // After a reading is taken, both the name box and the reader's buffer are empty, ready for
        // the next badge.
        EXPECT_TRUE(form->NameOrIDText->text().isEmpty());
        EXPECT_TRUE(reader->reader().buffer().isEmpty());
        // Only the RW-400 has its port opened anew after a reading.
        EXPECT_EQ(port->openCount - opened, c.mode == 5 ? 1 : 0) << c.mode;
        EXPECT_TRUE(port->isOpen());
    }
    EXPECT_TRUE(catcher.alerts.empty());
}

TEST_F(ProxReaderTest, LineInPartsShowsSoFarAndASecondBadgeReplacesTheWaitingTest)
{
    program().settings.BarcodeUseCount = 4;
    ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12", "1212"), person("Pellwick", "Arlo", "QA-9", "4711")}));
    openReader(4);
    scan("0004");
    EXPECT_EQ(form->NameOrIDText->text(), "0004");
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    scan("711\r\n");
    EXPECT_EQ(tested(), "Pellwick, Arlo");
    QPointer<RS232Form> first = RS232Form::openWindow();
    ASSERT_EQ(program().TestActive, 1);

    // A second badge while a test waits replaces that test. The first window is deleted or
    // unloaded, and the new test belongs to the first record, index 0.
    scan("991212\r\n");
    // Deferred deletes are run so that a window closed with deleteLater is really gone before the
    // pointer is checked. The check accepts either outcome.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() || first->isUnloaded());
    EXPECT_EQ(tested(), "Abbot, Ada");
    EXPECT_EQ(program().table.CurrentPerson, 0);
}

TEST_F(ProxReaderTest, BadHexLineClosesTheTestAndShowsTheCommunicationsError)
{
    ASSERT_TRUE(storeRecords({person("Pellwick", "Arlo", "QA-9", "6699")}));
    openReader(2, 0, 16);
    scan("1A2B\r\n");
    ASSERT_EQ(tested(), "Pellwick, Arlo");

    // Lower-case hex is refused. The alert quotes the line, reports position 2, the a, as ascii
    // 97, and lists every code of the line. The open test is closed and the name box and buffer
    // are emptied.
    scan("1a2b\r");
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "Communications error");
    EXPECT_EQ(catcher.alerts[0].text, "Please scan your badge again.\r\n"
                                      "The received text string was 1a2b\r\n"
                                      "Char  2 was ascii   97\r\n"
                                      "The received ascii string was:\r\n"
                                      " 49  97  50  98 ");
    EXPECT_EQ(catcher.alerts[0].ticks, 16);
    EXPECT_TRUE(catcher.alerts[0].beep);
    EXPECT_TRUE(form->NameOrIDText->text().isEmpty());
    EXPECT_TRUE(reader->reader().buffer().isEmpty());
}

TEST_F(ProxReaderTest, UnknownBadgesGoToEnrolmentOrTheNotFoundMessage)
{
    Settings& s = program().settings;
    ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "QA-12", "1212")}));
    openReader(4);
    // By default an unknown badge shows the not-found message.
    scan("5555\r");
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, "Sorry, your name was not found,");

    // With badge identification on, the unknown badge instead raises an alert captioned ID not
    // found that carries the configured message.
    s.UseBadgeToIdentifyFlag = 1;
    s.UnknownIDMessage = "Badge unknown - see Tilda";
    scan("5555\r");
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "ID not found");
    EXPECT_EQ(catcher.alerts[0].text, "Badge unknown - see Tilda");

    // A numeric reader hands enrolment the badge number in decimal.
    s.AddUnknownID = 1;
    openReader(2, 0, 16);
    // The enrolment question is answered Yes. Its text must contain 6699, the decimal of 1A2B, and
    // the new record's test opens with that number as the surname.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
    scan("1A2B\r\n");
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_NE(Dialogs::asked()[0].text.indexOf("6699"), -1) << Dialogs::asked()[0].text.toStdString();
    EXPECT_EQ(tested(), "6699, Number");
}

// Readings that come in while the answer to one is up leave only the last for after it: a burst is never
// answered box by box.
TEST_F(ProxReaderTest, ReadingsArrivingWhileOneIsAnsweredLeaveOnlyTheLastForAfterIt)
{
    program().settings.UseBadgeToIdentifyFlag = 1; // every unknown badge is answered by a message window
    const struct {
        qint16 mode;
        qint16 middle;
        QByteArray first, other, known;
    } cases[] = {
        {2, 16, "1A2C\r\n", "1A2D\r\n", "1A2B\r\n"},
        {3, 8, QByteArray("\xff\0\0\xff\0\xff\xff\0", 8), QByteArray("\xff\0\0\xff\0\xff\0\xff", 8),
         QByteArray("\xff\0\0\xff\0\xff\xff\xff", 8)},
        {4, 0, "ABC\r", "DEF\r", "\x02QA-4711\r\n"},
        {5, 12, QByteArray("\0\x81\x03", 3), QByteArray("\0\x81\x04", 3), QByteArray("\0\x81\x02", 3)},
    };
    // Badge of the known person for each mode, by the same index as the cases.
    const char* const badges[] = {"6699", "151", "QA-4711", "258"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // knownLast puts the known badge last or first of the two readings that come meanwhile.
        // Only the last one counts after the message. With the known badge last, there is one
        // alert and then a test; with it first, a second alert follows for the unknown badge and
        // no test opens.
        for (const bool knownLast : {true, false}) {
            closeTestWindow();
            catcher.alerts.clear();
            ASSERT_TRUE(storeRecords({person("Pellwick", "Arlo", "QA-9", badges[i])}));
            openReader(c.mode, 0, c.middle);
            const bool timed = c.mode == 3 || c.mode == 5;
            const QByteArray meanwhile[] = {knownLast ? c.other : c.known, knownLast ? c.known : c.other};
            // Two more readings come in while the first one's message is up; a line reader's port announces
            // them no more, a timed reader's delay runs out meanwhile.
            bool arrived = false;
            // The spy acts only on the first message window shown for the first reading; arrived
            // keeps it from acting again on later windows.
            EventSpy spy(QEvent::Show, [&](QObject* o) {
                if (arrived || !qobject_cast<ErrMsgFrm*>(o))
                    return;
                arrived = true;
                for (const QByteArray& m : meanwhile) {
                    if (timed)
                        scan(m);
                    else
                        port->arriveUnannounced(m);
                }
            });
            scan(c.first);
            ASSERT_TRUE(arrived) << c.mode;
            // The wait lets queued work run after the message before the alerts are counted.
            QTest::qWait(20);
            EXPECT_EQ(catcher.alerts.size(), knownLast ? 1u : 2u) << "mode " << c.mode << " known last " << knownLast;
            EXPECT_EQ(tested(), knownLast ? "Pellwick, Arlo" : "") << c.mode;
            EXPECT_FALSE(reader->reader().held());
            EXPECT_FALSE(reader->reader().readingKept());

            // Closing the window and scanning the known badge shows the burst left the reader
            // working.
            closeTestWindow();
            scan(c.known);
            EXPECT_EQ(tested(), "Pellwick, Arlo") << "the reader still works, mode " << c.mode;
        }
    }
}

TEST_F(ProxReaderTest, ManyLinesInOneArrivalAreAnsweredOnce)
{
    ASSERT_TRUE(storeRecords({person("Pellwick", "Arlo", "QA-9", "4711")}));
    openReader(4);
    // Noise with a few line ends, then a real badge in the same arrival.
    QByteArray noise;
    // 200 noise letters with a carriage return at each i where i % 7 is 3, which gives 29 line
    // ends. i = 199 is one of them, so the badge after it arrives as a line of its own.
    for (int i = 0; i < 200; ++i)
        noise += char(i % 7 == 3 ? '\r' : 'a' + (i * 37) % 26);
    // Only the last line of the arrival is answered: no not-found message for the noise lines, and
    // the test opens for the badge.
    scan(noise + "4711\r\n");
    QTest::qWait(20);
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(tested(), "Pellwick, Arlo");
    EXPECT_TRUE(reader->reader().buffer().isEmpty());

    // The noise alone: one answer.
    closeTestWindow();
    // The noise alone, ended by one more line end, gives exactly one not-found message and no
    // window.
    scan(noise + "\r");
    QTest::qWait(20);
    EXPECT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
}

TEST_F(ProxReaderTest, ReadingDuringARecordsOperationWaitsUntilItEnds)
{
    ASSERT_TRUE(storeRecords({person("Pellwick", "Arlo", "QA-9", "4711")}));
    openReader(4);
    {
        // While a records operation is under way, the reading is not taken: after 120 ms there is
        // still no window and nothing in the name box.
        RecordsBusy busy;
        scan("4711\r\n");
        QTest::qWait(120);
        EXPECT_EQ(RS232Form::openWindow(), nullptr);
        EXPECT_TRUE(form->NameOrIDText->text().isEmpty());
    }
    // After the operation ends, the reading is taken without a new scan; up to a second of
    // polling, 100 waits of 10 ms, is allowed for it.
    for (int i = 0; i < 100 && !RS232Form::openWindow(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(tested(), "Pellwick, Arlo");
    EXPECT_TRUE(reader->reader().buffer().isEmpty());
}

} // namespace
