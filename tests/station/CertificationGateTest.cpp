/*
 * Tests the certification gate in two layers. certificationStep turns days left, the access and
 * warning settings and the stored countdown into an action, a new countdown and write flags, and
 * is tested directly. certificationDaysLeft and the warning text are checked next.
 * CheckCertification is then run against the current person of a names file in a scratch
 * directory, with a fixed clock, password forms answered by a modal driver or scripted questions,
 * and alerts caught. The checks cover what is shown and asked, what it returns and which countdown
 * is written back to the file.
 */
#include "station/CertificationGate.h"

#include "platform/Clock.h"
#include "records/Passwords.h"
#include "records/ui/PassForm.h"
#include "station/ui/CertificationPrompt.h"
#include "support/ModalDriver.h"
#include "support/ScriptedStationQuestions.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <optional>

namespace {

using Action = CertificationStep::Action;
// Every expiration is set relative to this day, and the fixture fixes the clock to it, so the day
// counts are exact.
const QDate kToday(2026, 3, 10);

// Only the three settings the certification step reads are set; the rest stay at their defaults.
Settings gate(qint16 access, qint16 days, qint16 interval)
{
    Settings s;
    s.ExpiredCertAccess = access;
    s.CertWarningDays = days;
    s.CertWarningInterval = interval;
    return s;
}

// Access 1 refuses and 2 asks for a password, while 0, 3 and -1 let an expired certificate
// through. The countdown passed in, 12, comes back unchanged, and nothing is flagged for writing.
TEST(CertificationStep, ExpiredCertificatesFollowTheAccessSetting)
{
    const struct {
        qint16 access;
        Action action;
    } cases[] = {
        {0, Action::Allow}, {1, Action::Refuse}, {2, Action::AskPassword}, {3, Action::Allow}, {-1, Action::Allow}};
    for (const auto& c : cases) {
        // An expired certificate leaves a running countdown alone, whatever the warning settings.
        const CertificationStep step = certificationStep(-1, gate(c.access, 30, 7), 12);
        EXPECT_EQ(step, (CertificationStep{c.action, 12, false, false})) << "access " << c.access;
    }
    // The expiration day itself is not expired.
    EXPECT_EQ(certificationStep(0, gate(1, 0, 0), 0).action, Action::Allow);
}

// With 30 warning days and a 7-day interval, the first warning sets the countdown to 30-7 = 23.
// After that, a warning comes only when days left fall below the countdown, and each warning
// lowers it by 7: 23, 16, 9, 2. At 1 day it goes to 0, and at 0 days it starts over at 23. save
// must be set exactly on warnings.
TEST(CertificationStep, CountdownWarnsAtEachIntervalAndStartsAgainAtZero)
{
    const Settings s = gate(0, 30, 7);
    // Days left on successive identifications, and what each one does to the countdown.
    const struct {
        qint32 daysLeft;
        Action action;
        qint16 warning;
    } visits[] = {
        {40, Action::Allow, 0}, // outside the period, nothing running
        {29, Action::Warn, 23}, {25, Action::Allow, 23}, {22, Action::Warn, 16}, {16, Action::Allow, 16},
        {15, Action::Warn, 9},  {8, Action::Warn, 2},    {2, Action::Allow, 2},  {1, Action::Warn, 0},
        {0, Action::Warn, 23}, // at 0 the countdown starts again from the warning days
    };
    qint16 warning = 0;
    for (const auto& v : visits) {
        const CertificationStep step = certificationStep(v.daysLeft, s, warning);
        EXPECT_EQ(step.action, v.action) << v.daysLeft << " days left";
        EXPECT_EQ(step.warning, v.warning) << v.daysLeft << " days left";
        EXPECT_EQ(step.save, step.action == Action::Warn) << v.daysLeft << " days left";
        warning = step.warning;
    }
}

// Interval 0 warns every time and keeps the countdown at the warning days. Zeroing the warning
// days or leaving the period resets a set countdown to 0, flagged once, and a later call with 0
// changes nothing. A negative interval raises the count, capped at 32767: 32700 + 100 would be
// 32800.
TEST(CertificationStep, NoIntervalWarnsEveryTimeWithoutSavingAndLeavingThePeriodClearsOnce)
{
    EXPECT_EQ(certificationStep(10, gate(0, 30, 0), 0), (CertificationStep{Action::Warn, 30, true, false}));
    EXPECT_EQ(certificationStep(10, gate(0, 30, 0), 30), (CertificationStep{Action::Warn, 30, true, false}));
    // Warnings switched off after they had started: cleared and written once, then nothing.
    EXPECT_EQ(certificationStep(10, gate(0, 0, 7), 16), (CertificationStep{Action::Allow, 0, true, true}));
    EXPECT_EQ(certificationStep(10, gate(0, 0, 7), 0), (CertificationStep{Action::Allow, 0, false, false}));
    EXPECT_EQ(certificationStep(40, gate(0, 30, 7), -4), (CertificationStep{Action::Allow, 0, true, true}));
    // A negative interval counts upwards; the field holds a 16-bit count.
    EXPECT_EQ(certificationStep(10, gate(0, 32767, -100), 32700).warning, 32767);
}

// Days left is expiry minus today. A null date gives a large negative count, so a missing
// expiration reads as expired. The warning text has two spaces before the number at any width, as
// " in  25 days" later shows.
TEST(CertificationStep, DaysLeftAndWarningText)
{
    EXPECT_EQ(certificationDaysLeft(kToday, kToday), 0);
    EXPECT_EQ(certificationDaysLeft(kToday, kToday.addDays(-1)), -1);
    EXPECT_EQ(certificationDaysLeft(kToday, kToday.addDays(40000)), 40000);
    EXPECT_LT(certificationDaysLeft(kToday, QDate()), -40000);
    EXPECT_EQ(certificationWarningText(5),
              "Your training certification will expire in  5 days.  Please see your supervisor for recertification.");
    EXPECT_EQ(certificationWarningText(0),
              "Your training certification will expire in  0 days.  Please see your supervisor for recertification.");
}

class CheckCertificationTest : public ::testing::Test {
protected:
    // Points NamesPath into the scratch directory so each test writes its own names file.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        program().settings.NamesPath = dir.file("NAMES.TXT");
        program().settings.BarCodeFlag = 1;
    }
    // Clearing the queued dialog answers and restoring the real clock keeps one test's script from
    // reaching the next.
    void TearDown() override
    {
        Dialogs::clearAnswers();
        Clock::reset();
    }

    /** Arlo is record 1 and current, expiring in `days`, with the countdown `warning`. */
    void storeArlo(qint32 days, qint16 warning = 0)
    {
        EmployeeRecord arlo = person("Pellwick", "Arlo", "12-345");
        arlo.CertificationExpiration = kToday.addDays(days);
        arlo.CertificationWarning = warning;
        // Ada is stored first so Arlo is record 1, and CurrentPerson points at him because
        // CheckCertification checks the current person.
        ASSERT_TRUE(storeRecords({person("Abbot", "Ada", "7"), arlo}));
        program().table.CurrentPerson = 1;
    }
    void answerPassword(std::optional<QString> typed)
    {
        // Records the form's title, label and whether the edit hides input, then either types and
        // presses OK or presses Cancel.
        driver.on<PassForm>([this, typed](PassForm* f) {
            asked = {f->windowTitle(), f->PassFormLabel->text(), f->PassEdit->echoMode() == QLineEdit::Password};
            if (typed) {
                f->PassEdit->setText(*typed);
                f->PassOKBut_Click();
            } else {
                f->PassCancelBut_Click();
            }
        });
    }

    ScratchDir dir;
    FakeMessages shown;
    MessageWindowCatcher catcher;
    ModalDriver driver;
    // Holds what the last password form showed, filled in by the handler set up in answerPassword.
    struct {
        QString title;
        QString prompt;
        bool masked = false;
    } asked;
};

TEST_F(CheckCertificationTest, RefusalOfAnExpiredCertificate)
{
    // Access 1 turns an expired certificate into a refusal with a single alert.
    program().settings.ExpiredCertAccess = 1;
    storeArlo(-1);
    EXPECT_FALSE(CheckCertification());
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "Certificate Expired");
    EXPECT_EQ(catcher.alerts[0].text, "Sorry, your training certification has expired.  Please see your supervisor.");
    // No time of its own: the window's own (3 seconds at a badge station), with its beeps.
    EXPECT_EQ(catcher.alerts[0].ticks, 0);
    EXPECT_TRUE(catcher.alerts[0].beep);
}

// An empty stored password lets through an empty entry or a Cancel and rejects anything typed. A
// hashed one needs the exact text, with case counting. An empty entry or Cancel refuses quietly,
// without the 2-second "Incorrect password" message. A stored plain value is matched as typed.
TEST_F(CheckCertificationTest, SupervisorPasswordIsAskedHiddenAndCompared)
{
    const QString hashed = hashPassword("Sup3r").value();
    const struct {
        QString stored;
        std::optional<QString> typed; // nothing: Cancel
        bool allowed;
        bool incorrectShown;
    } cases[] = {
        {"", "", true, false},
        {"", std::nullopt, true, false},
        {"", "abc", false, true},
        {hashed, "Sup3r", true, false},
        {hashed, "sup3r", false, true},
        {hashed, "", false, false},
        {hashed, std::nullopt, false, false},
        {"Plain", "Plain", true, false}, // a password from an older file
    };
    program().settings.ExpiredCertAccess = 2;
    storeArlo(-3);
    for (const auto& c : cases) {
        program().settings.ExpiredCertPassword = c.stored;
        shown.shown.clear();
        answerPassword(c.typed);
        EXPECT_EQ(CheckCertification(), c.allowed) << c.typed.value_or("<cancel>").toStdString();
        EXPECT_EQ(asked.title, "Enter password for expired certificates");
        EXPECT_EQ(asked.prompt,
                  "Sorry, your training certification has expired.  Please see your supervisor for a password.");
        EXPECT_TRUE(asked.masked);
        ASSERT_EQ(shown.shown.size(), c.incorrectShown ? 1u : 0u);
        if (c.incorrectShown) {
            EXPECT_EQ(shown.shown[0].text, "Incorrect password");
            EXPECT_EQ(shown.shown[0].seconds, 2);
        }
    }
    EXPECT_TRUE(catcher.alerts.empty());
}

TEST_F(CheckCertificationTest, WarningIsShownAndTheCountdownWrittenAndReadBack)
{
    // With 25 days left, the first warning starts the countdown at 23. The file line for Arlo ends
    // with the countdown and a 1 marking it changed, Ada's line does not, and the table reloads
    // with Arlo still current.
    program().settings.CertWarningDays = 30;
    program().settings.CertWarningInterval = 7;
    storeArlo(25);
    EXPECT_TRUE(CheckCertification());
    ASSERT_EQ(catcher.alerts.size(), 1u);
    EXPECT_EQ(catcher.alerts[0].caption, "Certificate Will Expire Soon");
    EXPECT_EQ(catcher.alerts[0].text,
              "Your training certification will expire in  25 days.  Please see your supervisor for recertification.");
    const QStringList lines = recordLines(dir.read("NAMES.TXT"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(", 23, , 1")) << lines[1].toStdString();
    EXPECT_FALSE(lines[0].endsWith(", 1"));
    EXPECT_EQ(program().table.CurrentPerson, 1);
    EXPECT_EQ(program().table[1].CertificationWarning, 23);

    // The next identification, before the days left drop below 23, is let through without a word.
    EXPECT_TRUE(CheckCertification());
    EXPECT_EQ(catcher.alerts.size(), 1u);
}

// Keeps the file's text before its first record, puts Zoe ahead of both and changes Ada's status
// to S, as another station might.
TEST_F(CheckCertificationTest, FileChangedElsewhereIsReadBeforeTheWriteAndThePersonFoundAgain)
{
    program().settings.CertWarningDays = 30;
    program().settings.CertWarningInterval = 7;
    storeArlo(10);
    // Another station puts a record ahead of Arlo and changes Ada's status.
    QStringList lines = recordLines(dir.read("NAMES.TXT"));
    QByteArray other = dir.read("NAMES.TXT").left(dir.read("NAMES.TXT").indexOf(lines[0].toLatin1()));
    other += "Zimmer, Zoe, 99, -1.000, -1.00, -1.000, -1.00, -1,  0, A\r\n";
    other += QString(lines[0]).replace(", A, ", ", S, ").toLatin1() + "\r\n" + lines[1].toLatin1() + "\r\n";
    dir.write("NAMES.TXT", other);

    // The write starts from the changed file, so Zoe and Ada's S survive. Arlo, found again by his
    // record, moves to index 2 and gets the countdown.
    EXPECT_TRUE(CheckCertification());
    lines = recordLines(dir.read("NAMES.TXT"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Zimmer, Zoe"));
    EXPECT_TRUE(lines[1].contains(", S, "));
    EXPECT_TRUE(lines[2].startsWith("Pellwick, Arlo") && lines[2].endsWith(", 23, , 1")) << lines[2].toStdString();
    EXPECT_EQ(program().table.CurrentPerson, 2);
}

TEST_F(CheckCertificationTest, WithoutIntervalTheFileIsNotWrittenAndClearingWritesOnce)
{
    program().settings.CertWarningDays = 30;
    // With no interval, zero days left warns on both calls but leaves the file byte for byte as it
    // was.
    storeArlo(0);
    const QByteArray before = dir.read("NAMES.TXT");
    EXPECT_TRUE(CheckCertification());
    EXPECT_TRUE(CheckCertification());
    ASSERT_EQ(catcher.alerts.size(), 2u);
    EXPECT_TRUE(catcher.alerts[1].text.contains(" in  0 days."));
    EXPECT_EQ(dir.read("NAMES.TXT"), before);

    // Turning warnings off with a countdown of 16 lets Arlo through without an alert and writes 0
    // to his line once.
    program().settings.CertWarningDays = 0;
    storeArlo(10, 16);
    EXPECT_TRUE(CheckCertification());
    EXPECT_TRUE(recordLines(dir.read("NAMES.TXT"))[1].endsWith(", 0, , 1"));
    EXPECT_EQ(catcher.alerts.size(), 2u);
}

TEST_F(CheckCertificationTest, WhatIsAskedAndShownDecidesTheTest)
{
    using Q = ScriptedStationQuestions;
    // Each question asked by the scripted questions is recorded as one line of text, and the whole
    // list is compared per case.
    const QString password = "password: Sorry, your training certification has expired.  Please see your supervisor "
                             "for a password. [Enter password for expired certificates]";
    const QString refusal = "alert Certificate Expired|0|1: Sorry, your training certification has expired.  Please "
                            "see your supervisor.";
    const QString warning = "alert Certificate Will Expire Soon|0|1: " + certificationWarningText(5);
    const struct {
        const char* name;
        qint16 access;
        qint32 daysLeft;
        std::deque<Q::Answer> answers;
        QStringList asked;
        bool allowed;
        qint16 warningAfter;
    } cases[] = {
        {"expired, let through", 0, -1, {}, {}, true, 0},
        {"expired, refused", 1, -1, {}, {refusal}, false, 0},
        {"expired, right password", 2, -1, {Q::typed("Sup3r")}, {password}, true, 0},
        {"expired, wrong password", 2, -1, {Q::typed("nope")}, {password, "timed 2: Incorrect password"}, false, 0},
        {"expired, cancelled", 2, -1, {Q::cancel()}, {password}, false, 0},
        {"valid, far off", 1, 40, {}, {}, true, 0},
        {"expiring soon", 1, 5, {}, {warning}, true, 23},
    };
    program().settings.ExpiredCertPassword = hashPassword("Sup3r").value();
    program().settings.CertWarningDays = 30;
    program().settings.CertWarningInterval = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().settings.ExpiredCertAccess = c.access;
        storeArlo(c.daysLeft);
        Q q;
        q.answers = c.answers;
        // Each case checks the result, every question asked in order, that Arlo stays current, and
        // the countdown left in the table and the file.
        EXPECT_EQ(CheckCertification(q), c.allowed);
        EXPECT_EQ(q.asked, c.asked);
        EXPECT_EQ(program().table.CurrentPerson, 1);
        EXPECT_EQ(program().table[1].CertificationWarning, c.warningAfter);
        // Only a started countdown is written, marked as changed here.
        const QString written = c.warningAfter ? QStringLiteral(", %1, , 1").arg(c.warningAfter) : ", 0, , 0";
        EXPECT_TRUE(recordLines(dir.read("NAMES.TXT"))[1].endsWith(written));
    }
}

} // namespace
