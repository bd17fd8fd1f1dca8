/*
 * Checks how the station behaves when an external program it hands a file or page to starts and
 * then fails. SetUp puts fake `altview`, `xdg-open` and `x-www-browser` scripts first on PATH and
 * points setting 36 at the fake `altview`. It also writes a large LOG.TXT and links a tester pty
 * as COM1, then starts the station at its identification screen and keeps the main window's id.
 * Each test drives a menu with keys, waits for the message box, and reads the `.calls` files to
 * see which openers ran and with what argument. TearDown restores PATH.
 */
#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <iostream>

namespace {

const QString kBox = QStringLiteral("esdlog"); // the standard boxes carry the program's name

// Because ASSERT_TRUE is inside a helper, a failed open returns only from this function. The
// failure is still recorded, so SetUp carries on. An executable file gets owner-only read, write
// and execute rights.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

/**
 * A station whose openers start and then fail, as on a desktop without a program for the file: the alternate
 * viewer, xdg-open (status 3) and x-www-browser each note their argument and exit with a failure after a moment.
 */
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(x.start(&why)) << why.toStdString();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        // Each script appends its first argument to `<name>.calls`, sleeps 0.5 s and exits with
        // status 3. The station thus sees an opener that launched and then failed.
        for (const char* name : {"altview", "xdg-open", "x-www-browser"}) {
            writeFile(dir.file(QStringLiteral("bin/") + name),
                      QStringLiteral("#!/bin/sh\necho \"$1\" >> \"%1\"\nsleep 0.5\nexit 3\n")
                          .arg(dir.file(QStringLiteral("%1.calls").arg(name)))
                          .toUtf8(),
                      true);
        }
        m_savedPath = qgetenv("PATH");
        // The fake scripts' directory goes in front of the saved PATH so they shadow any real
        // openers. TearDown puts the saved value back.
        qputenv("PATH", QFile::encodeName(dir.file("bin")) + ':' + m_savedPath);
        dir.writeSettings({{36, dir.file("bin/altview")}});
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
        QByteArray log;
        // The loop stops at the first size above 40000 bytes, so the log ends a little over that
        // limit, with whole records only.
        while (log.size() <= 40000)
            log += "Roe, Tilda          , 1-1001             , 03-09-2026, 08:00:00, Wok, Lok, Rok, 05.67, 30.12, "
                   "40.45\r\n";
        writeFile(dir.file("LOG.TXT"), log);
        ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
        const auto found = station.startAtIdentification(dir.path());
        ASSERT_TRUE(found) << "the station did not reach its identification screen";
        // `menu()` refocuses this window before every key sequence, because a message box or
        // viewer may hold the focus.
        main = *found;
    }
    void TearDown() override
    {
        // PATH is restored before stopping the station. The station's output is printed only when
        // the test has failed.
        qputenv("PATH", m_savedPath);
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    void menu(const QStringList& keys)
    {
        ASSERT_TRUE(station.focus(main));
        ASSERT_TRUE(station.keys(keys));
    }

    // Each nonempty line is one call of the opener. A missing file, meaning the opener never ran,
    // gives an empty list.
    QStringList calls(const char* name) const
    {
        QFile f(dir.file(QStringLiteral("%1.calls").arg(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList{};
    }

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
    QString main;
    QByteArray m_savedPath;
};

TEST_F(OpenerTest, LargeLogStaysInTheViewerWhenTheAlternateViewerFails)
{
    menu({"alt+r", "l"});
    const auto box = station.waitForWindow(kBox, 10000);
    ASSERT_TRUE(box) << "no message after the alternate viewer failed";
    EXPECT_EQ(calls("altview"), QStringList{dir.file("LOG.TXT")});
    ASSERT_TRUE(station.focus(*box));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForNoWindow(kBox, 5000));
    const auto viewer = station.waitForWindowStartingWith("Grintallo Test Log    as of ", 2000);
    ASSERT_TRUE(viewer) << "the viewer did not stay";
    ASSERT_TRUE(station.focus(viewer->first));
    // Close, Print, then the text box; Tab leaves it again for Close.
    ASSERT_TRUE(station.keys({"Tab", "Tab", "ctrl+a", "ctrl+c"}));
    // Gives the copy a moment to reach the clipboard before it is read.
    QThread::msleep(300);
    // An empty clipboard turns into a one-element list, which fails the size check below.
    const QStringList shown = station.clipboardText().value_or(QString()).split(u'\n');
    ASSERT_GE(shown.size(), 5);
    EXPECT_EQ(shown[2], "                    Date is in mm-dd-yyyy format");
    EXPECT_TRUE(shown[4].startsWith("Roe, Tilda          , 1-1001")) << shown[4].toStdString();
    ASSERT_TRUE(station.keys({"Tab", "Return"}));
    EXPECT_TRUE(station.waitForNoWindow(viewer->second, 5000)) << "Tab did not leave the text for Close";
}

TEST_F(OpenerTest, NewProductsPageThatNoBrowserOpensIsGivenToTheUser)
{
    menu({"alt+h", "Down", "Down", "Down", "Down", "Return"});
    const auto box = station.waitForWindow(kBox, 10000);
    ASSERT_TRUE(box) << "no message after the openers failed";
    ASSERT_EQ(calls("xdg-open").size(), 1);
    // The browser fallback must get exactly the argument `xdg-open` got, and just once.
    EXPECT_EQ(calls("x-www-browser"), calls("xdg-open"));
}

TEST_F(OpenerTest, ManualThatNoProgramOpensSaysSo)
{
    writeFile(dir.file("Orvane750Manual.pdf"), "%PDF-1.4\n");
    menu({"alt+h", "Down", "Return"});
    const auto box = station.waitForWindow(kBox, 10000);
    ASSERT_TRUE(box) << "no message after the desktop's opener failed";
    EXPECT_EQ(calls("xdg-open"), QStringList{dir.file("Orvane750Manual.pdf")});
}

} // namespace
