/*
 * Drives a station with a keyboard-wedge badge reader: each test starts it at its identification
 * screen, types a badge number and Enter, and checks what follows. A known badge opens its owner's
 * test window, and the tester's pass line then gives one log line that starts with the owner's
 * name and ID. An unknown badge, once the station's question is answered Yes, is appended to the
 * name file and tested. SetUp starts the X server before writing settings and names and linking
 * the tester; TearDown prints the station's output only when a check failed.
 */
#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include <iostream>

namespace {

// A station with a keyboard-wedge badge reader: badges arrive as typed text ended by Enter.
class BadgeEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!x.start(&why))
            FAIL() << why.toStdString();
        // BarCodeFlag 1 (wedge reader), AddUnknownID 1 (unknown badges may be added), type the badge number.
        dir.writeSettings({{7, QStringLiteral(" 1")}, {14, QStringLiteral(" 1 ")}, {42, QStringLiteral("2")}});
        dir.writeNames({employeeLine("Roe", "Tilda", "QA-4711")});
        ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    void startAndWaitForEntry() { ASSERT_TRUE(station.startAtIdentification(dir.path())); }

    // Reads the name file afresh on each call; a missing or unreadable file gives empty bytes, so
    // a failed read shows up as a size or ending mismatch rather than an error.
    QByteArray names() const
    {
        QFile f(dir.file("NAMES.TXT"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
};

TEST_F(BadgeEntryTest, AScannedBadgeStartsItsOwnersTest)
{
    startAndWaitForEntry();
    ASSERT_TRUE(station.type("4711"));
    ASSERT_TRUE(station.keys({"Return"}));
    EXPECT_TRUE(station.waitForWindow(" ESD Protection Test Results", 5000));
    ASSERT_TRUE(station.waitForWindow("Press Button", 2000));
    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    const QStringList log = dir.waitForLogLines(1, 5000);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Roe, Tilda          , QA-4711            , ")) << log[0].toStdString();
}

TEST_F(BadgeEntryTest, AnUnknownBadgeAnsweredYesIsAddedAndTested)
{
    startAndWaitForEntry();
    const QByteArray before = names();
    ASSERT_TRUE(station.type("8899"));
    ASSERT_TRUE(station.keys({"Return"}));
    // The question box is the program's own: Return answers its default button, Yes.
    ASSERT_TRUE(station.waitForWindow("esdlog", 5000));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow(" ESD Protection Test Results", 5000));

    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    // The added record holds today's date three times, so the expected text is built at run time;
    // only the file's end is compared, because the record is appended after the existing names.
    const QByteArray expected = "8899, Number,        -8899,                -1.000, -1.00, -1.000, -1.00, -1, -1, A, " +
                                today.toLatin1() + ", " + today.toLatin1() + ", 1, " + today.toLatin1() + ", " +
                                QByteArray(372, 'A') + ", 0, , 1\r\n";
    const QByteArray after = names();
    EXPECT_TRUE(after.endsWith(expected)) << after.right(600).toStdString();
    EXPECT_GT(after.size(), before.size());
}

} // namespace
