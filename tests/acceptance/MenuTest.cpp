/*
 * Drives a running station through its menus with keystrokes and checks both the files its
 * commands write and the text its windows show. Each test gets a fresh X server and a program
 * folder with two employees and a four-line log, then a station started at its identification
 * screen, whose main window id `main` keeps. Menu keys go to that window through `menu`, input
 * boxes are answered through `answer`, and a viewer's text is read back through the clipboard by
 * `viewerLines`. Subclasses change only the settings that SetUp writes before the station starts.
 */
#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <iostream>
#include <map>
#include <optional>

namespace {

const QString kMain = QStringLiteral(" ESD PROTECTION TEST LOG");
const QString kBox = QStringLiteral("esdlog"); // the standard boxes carry the program's name
const QString kPicker = QStringLiteral("Individual Employee Selection Window");

// Two records per employee over three dates: 3/10 holds one of each, the range 3/9 to 3/11 holds
// both of each, and the whole log view must show all four verbatim.
const QStringList kLog = {
    "Roe, Tilda          , 1-1001             , 03-09-2026, 08:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45",
    "Roe, Tilda          , 1-1001             , 03-10-2026, 09:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45",
    "Ashgrove, Pim       , 2-2002             , 03-10-2026, 09:30:00, Whi, Lok, Rok, 15.67, 30.12, 40.45",
    "Ashgrove, Pim       , 2-2002             , 03-11-2026, 07:15:00, Wok, Lok, Rok, 05.67, 30.12, 40.45",
};

// Every line, the last included, ends in CR LF, the form the station's own files are compared
// against.
QByteArray crlfBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

// A missing or unreadable file gives empty bytes, so `waitForChange` treats an absent file like an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open fails the test but returns only from this helper, so the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/** Waits until `path` holds something other than `before`; what it then holds. */
QByteArray waitForChange(const QString& path, const QByteArray& before, int timeoutMs)
{
    QByteArray now = readFile(path);
    // Polls every 100 ms; `waited` counts sleeps, not real time, so the wait can run past
    // `timeoutMs` by the time the reads take. The last read is returned even when unchanged, and
    // callers compare it themselves.
    for (int waited = 0; now == before && waited < timeoutMs; waited += 100) {
        QThread::msleep(100);
        now = readFile(path);
    }
    return now;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(x.start(&why)) << why.toStdString();
        dir.writeSettings(settings());
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Ashgrove", "Pim", "2-2002")});
        writeFile(dir.file("LOG.TXT"), crlfBytes(kLog));
        ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
        const auto found = station.startAtIdentification(dir.path());
        ASSERT_TRUE(found) << "the station did not reach its identification screen";
        main = *found;
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }
    // Called from SetUp, after construction, so an override takes effect; the base writes no extra
    // settings.
    virtual std::map<int, QString> settings() const { return {}; }

    /** Menu keys typed into the main window, as an administrator would. */
    void menu(const QStringList& keys)
    {
        ASSERT_TRUE(station.focus(main));
        ASSERT_TRUE(station.keys(keys));
    }

    /** Answers the input box of this caption with `text` (replacing its default), or keeps the default. */
    void answer(const QString& caption, const std::optional<QString>& text = std::nullopt)
    {
        const auto box = station.waitForWindow(caption, 5000);
        ASSERT_TRUE(box) << "no box " << caption.toStdString();
        ASSERT_TRUE(station.focus(*box));
        if (text) {
            ASSERT_TRUE(station.keys({"ctrl+a"}));
            ASSERT_TRUE(station.type(*text));
        }
        ASSERT_TRUE(station.keys({"Return"}));
        // The next box may carry the same caption: this one must go.
        bool gone = false;
        // Checks by window id, not caption, since the next box may already be up under the same
        // caption, as the two "Date" boxes of the individual report are.
        for (int waited = 0; !gone && waited < 5000; waited += 50) {
            gone = !station.windows(caption).contains(*box);
            if (!gone)
                QThread::msleep(50);
        }
        ASSERT_TRUE(gone) << "the box " << caption.toStdString() << " stayed";
    }

    /** The whole text of the viewer window `id`, copied through the clipboard. */
    QStringList viewerLines(const QString& id)
    {
        // An empty list when the window cannot take the keyboard, so the callers' size checks fail
        // with an empty text.
        if (!station.focus(id))
            return {};
        // Close, Print, then the text box (the batch file's button is hidden without its file).
        station.keys({"Tab", "Tab", "ctrl+a", "ctrl+c"});
        // Gives the copy time to reach the clipboard; with no clipboard text the result is one
        // empty line.
        QThread::msleep(300);
        return station.clipboardText().value_or(QString()).split(u'\n');
    }

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
    QString main;
};

TEST_F(MenuTest, DailyLogForATypedDateIsWrittenAndShownUnderItsHeader)
{
    menu({"alt+r", "d"});
    // The date is typed without leading zeros, and the daily file repeats it in that form while
    // the log holds mm-dd-yyyy.
    answer("Date", QStringLiteral("3/10/2026"));
    answer("Work group designator");
    const auto viewer = station.waitForWindowStartingWith("Grintallo Daily Log Report    as of ", 10000);
    ASSERT_TRUE(viewer) << "no daily report shown";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Grintallo Daily Log Report    as of \\d\\d?/\\d\\d?/\\d{4} "
                                                  "\\d\\d:\\d\\d:\\d\\d$"))
                    .match(viewer->second)
                    .hasMatch())
        << viewer->second.toStdString();

    const QByteArray daily = readFile(dir.file("DAILY.TXT"));
    // Only the 3/10 records, Roe's at 09:00 and Ashgrove's at 09:30, in the log's order and
    // reformatted into the daily columns.
    EXPECT_EQ(daily, crlfBytes({
                         " Roe, Tilda                     1-1001 , 3/10/2026,  09:00:00, Wok, Lok, Rok,  05.67,  "
                         "30.12, 40.45",
                         " Ashgrove, Pim                  2-2002 , 3/10/2026,  09:30:00, Whi, Lok, Rok,  15.67,  "
                         "30.12, 40.45",
                     }))
        << daily.toStdString();

    const QStringList shown = viewerLines(viewer->first);
    ASSERT_GE(shown.size(), 5) << shown.join('|').toStdString();
    EXPECT_EQ(shown[0], "LastName, FirstName, ID#, Date, Time, WristStat, LeftStat, RightStat, WristMegs, LeftMegs, "
                        "RightMegs");
    EXPECT_EQ(shown[1], "          Stat key: ok=in range, hi=resistance too high, lo=resistance too low, -=not used");
    EXPECT_EQ(shown[2], "");
    // The viewer shows three header lines and then the daily file; the clipboard lines carry no
    // CR, so appending CR LF to each must give back the file's bytes.
    EXPECT_EQ(shown[3] + "\r\n" + shown[4] + "\r\n", QString::fromLatin1(daily));
}

TEST_F(MenuTest, IndividualLogThroughThePicker)
{
    menu({"alt+r", "i"});
    answer("Date", QStringLiteral("3/9/2026"));
    answer("Date", QStringLiteral("3/11/2026"));
    const auto picker = station.waitForWindow(kPicker, 5000);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(station.focus(*picker));
    // OK, the default, has the keyboard; the list follows it: Down chooses its first (alphabetical) name, Enter
    // takes it.
    ASSERT_TRUE(station.keys({"Tab", "Down", "Return"}));
    ASSERT_TRUE(station.waitForNoWindow(kPicker, 5000));
    const auto viewer = station.waitForWindowStartingWith("Grintallo Individual Log Report    as of ", 10000);
    ASSERT_TRUE(viewer) << "no individual report shown";
    const QList<QByteArray> lines = readFile(dir.file("INDIV.TXT")).split('\n');
    // Splitting a CR LF-ended file on '\n' leaves an empty last piece, so two records give three
    // pieces.
    ASSERT_EQ(lines.size(), 3); // two records and the end of the last line
    // Down picked the alphabetically first name, Ashgrove, whose records in the range are 3/10 and
    // 3/11.
    EXPECT_TRUE(lines[0].startsWith(" Ashgrove, Pim")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("3/11/2026")) << lines[1].toStdString();
}

TEST_F(MenuTest, SortUserInformationSortsNamesTxt)
{
    const QByteArray before = readFile(dir.file("NAMES.TXT"));
    // The fixture writes Roe before Ashgrove, so an unchanged order shows the sort did nothing.
    ASSERT_LT(before.indexOf("Roe, Tilda"), before.indexOf("Ashgrove, Pim"));
    // Setup menu: its first entry is highlighted, the sort is the second.
    menu({"alt+p", "Down", "Return"});
    ASSERT_TRUE(station.waitForWindow(kBox, 5000)) << "no question before the sort";
    // Looked up again with a short wait because the checked result above was not kept; it assumes
    // the box is still open.
    ASSERT_TRUE(station.focus(*station.waitForWindow(kBox, 100)));
    ASSERT_TRUE(station.keys({"Return"})); // Yes
    const QByteArray after = waitForChange(dir.file("NAMES.TXT"), before, 5000);
    ASSERT_NE(after, before);
    EXPECT_GT(after.indexOf("Roe, Tilda"), after.indexOf("Ashgrove, Pim"));
    EXPECT_TRUE(after.startsWith("#"));
}

TEST_F(MenuTest, ChangeAllLimitsOpensAndAppliesToEveryRecord)
{
    const QByteArray before = readFile(dir.file("NAMES.TXT"));
    // Four Downs from the highlighted first entry reach the fifth.
    menu({"alt+p", "Down", "Down", "Down", "Down", "Return"});
    const auto limits = station.waitForWindow("Change all limits", 5000);
    ASSERT_TRUE(limits) << "Change all limits did not open";
    ASSERT_TRUE(station.focus(*limits));
    // The wrist's high limit, its "Use this setting", then OK.
    ASSERT_TRUE(station.keys({"ctrl+a"}));
    ASSERT_TRUE(station.type("12.5"));
    // The Tab counts follow the window's field order; a field added or moved there changes which
    // control takes the space.
    ASSERT_TRUE(station.keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    ASSERT_TRUE(station.keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    const auto sure = station.waitForWindow(kBox, 5000);
    ASSERT_TRUE(sure) << "no question before the change";
    ASSERT_TRUE(station.focus(*sure));
    ASSERT_TRUE(station.keys({"Return"}));
    const QByteArray after = waitForChange(dir.file("NAMES.TXT"), before, 5000);
    // One match per employee record: the new wrist limit written as 012.50 right after the
    // preceding -1.000 field.
    EXPECT_EQ(after.count("-1.000, 012.50,"), 2) << after.toStdString();
    EXPECT_TRUE(station.waitForNoWindow("Change all limits", 3000));
}

TEST_F(MenuTest, UnknownIdConfigurationIsSavedToTheSettingsFile)
{
    const QByteArray before = readFile(dir.file("KESTROVA.INI"));
    // Setup menu from its end: Directories, Certification, then Unknown ID.
    menu({"alt+p", "Up", "Up", "Up", "Return"});
    const auto window = station.waitForWindow("UnRecognized Employee Configuration Window", 5000);
    ASSERT_TRUE(window) << "the unknown ID window did not open";
    ASSERT_TRUE(station.focus(*window));
    ASSERT_TRUE(station.keys({"space", "Return"})); // allow unknown IDs, OK
    ASSERT_TRUE(station.waitForNoWindow("UnRecognized Employee Configuration Window", 5000));
    const QByteArray after = waitForChange(dir.file("KESTROVA.INI"), before, 5000);
    // `before` was read ahead of the menu, so this asserts the fixture's starting value of 0 and
    // the change to 1 is the window's doing.
    ASSERT_TRUE(before.contains("\r\n 0 , Add unknown id to the name.txt file"));
    EXPECT_TRUE(after.contains("\r\n 1 , Add unknown id to the name.txt file")) << after.toStdString();
    // The main screen is laid out again and keeps running.
    EXPECT_EQ(station.windows(kMain).size(), 1);
}

TEST_F(MenuTest, WholeLogIsShownWithItsHeaderWithoutAnyPrompt)
{
    menu({"alt+r", "l"});
    const auto viewer = station.waitForWindowStartingWith("Grintallo Test Log    as of ", 10000);
    ASSERT_TRUE(viewer) << "no log shown";
    const QStringList shown = viewerLines(viewer->first);
    // Four header lines before the log's records.
    ASSERT_GE(shown.size(), 4 + kLog.size()) << shown.join('|').toStdString();
    EXPECT_EQ(shown[2], "                    Date is in mm-dd-yyyy format");
    EXPECT_EQ(shown[3], "");
    // The log's records come through unchanged apart from losing their CR LF ends.
    EXPECT_EQ(shown.mid(4, kLog.size()), kLog);
}

TEST_F(MenuTest, TheKeyboardComesBackToTheMainWindowWhenTheViewerCloses)
{
    menu({"alt+r", "l"});
    const auto viewer = station.waitForWindowStartingWith("Grintallo Test Log    as of ", 10000);
    ASSERT_TRUE(viewer) << "no log shown";
    ASSERT_TRUE(station.focus(viewer->first));
    ASSERT_TRUE(station.keys({"Return"})); // its Close button has the keyboard
    ASSERT_TRUE(station.waitForNoWindow(viewer->second, 5000));
    // Lets the close take effect before the next keys are sent.
    QThread::msleep(300);
    // No window manager gives the keyboard back: the next keys must reach the main window by themselves.
    ASSERT_TRUE(station.keys({"alt+r", "d"}));
    EXPECT_TRUE(station.waitForWindow("Date", 5000)) << "the keys after the viewer closed reached nothing";
}

TEST_F(MenuTest, SimpleHelpAndNetworkHelpShowTheirTexts)
{
    writeFile(dir.file("HELP.TXT"), "How to test\r\nPick your name.\r\n");
    writeFile(dir.file("NETWORK.TXT"), "Shared folders\r\n");
    menu({"alt+h", "h"});
    const auto help = station.waitForWindow("Help.txt", 5000);
    ASSERT_TRUE(help) << "no help window";
    ASSERT_TRUE(station.focus(*help));
    ASSERT_TRUE(station.keys({"Tab", "ctrl+a", "ctrl+c"}));
    QThread::msleep(300);
    // The file's CR LF line ends come back as '\n' and its final line end is dropped.
    EXPECT_EQ(station.clipboardText().value_or(QString()), "How to test\nPick your name.");
    ASSERT_TRUE(station.keys({"Escape"}));
    EXPECT_TRUE(station.waitForNoWindow("Help.txt", 3000));

    // Simple Help, User manual, then Network help.
    menu({"alt+h", "Down", "Down", "Return"});
    const auto network = station.waitForWindow("Network Help", 5000);
    ASSERT_TRUE(network) << "no network help";
    // `value(0)` gives an empty string when nothing was copied, so a missing text fails the
    // comparison instead of indexing past the list.
    EXPECT_EQ(viewerLines(*network).value(0), "Shared folders");
}

TEST_F(MenuTest, AboutShowsTheTitleWindowOfTheEdition)
{
    menu({"alt+h", "a"});
    EXPECT_TRUE(station.waitForWindow("GRINTALLO TEST LOG", 5000));
    // The title window closes by itself within the wait.
    EXPECT_TRUE(station.waitForNoWindow("GRINTALLO TEST LOG", 10000));
}

class MenuWithPasswordTest : public MenuTest {
protected:
    // With setting 6 set, the report command asks for a password before anything else.
    std::map<int, QString> settings() const override { return {{6, "letmein"}}; }
};

TEST_F(MenuWithPasswordTest, RefusedAdministratorPasswordDoesNothing)
{
    menu({"alt+r", "d"});
    const auto password = station.waitForWindow("Password", 5000);
    ASSERT_TRUE(password) << "no password asked";
    ASSERT_TRUE(station.focus(*password));
    ASSERT_TRUE(station.type("wrong"));
    ASSERT_TRUE(station.keys({"Return"}));
    const auto incorrect = station.waitForWindow(kBox, 5000);
    ASSERT_TRUE(incorrect) << "no refusal";
    ASSERT_TRUE(station.focus(*incorrect));
    ASSERT_TRUE(station.keys({"Escape"})); // Cancel: no second try
    EXPECT_TRUE(station.waitForNoWindow(kBox, 3000));
    // The refusal must stop the command: no Date box, no daily file, and the station still
    // running.
    EXPECT_FALSE(station.waitForWindow("Date", 2000));
    EXPECT_TRUE(station.windows("Password").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("DAILY.TXT")));
    EXPECT_TRUE(station.isRunning());
}

// Last of all: it passes once the monthly report's writer is in; until then the command stops after the writer's
// failure.
class MenuMonthlyTest : public MenuTest {};

TEST_F(MenuMonthlyTest, MonthlyReportForATypedMonthIsShown)
{
    menu({"alt+r", "m"});
    answer("Month of report", QStringLiteral("3"));
    answer("Work group designator");
    const auto picker = station.waitForWindow(kPicker, 5000);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(station.focus(*picker));
    // Return takes OK with no name chosen in the list.
    ASSERT_TRUE(station.keys({"Return"})); // OK with no name chosen: all employees
    const auto viewer = station.waitForWindow("Grintallo Monthly Test Report", 10000);
    ASSERT_TRUE(viewer) << "no monthly report shown";
    EXPECT_FALSE(readFile(dir.file("REPORT.TXT")).isEmpty());
    EXPECT_TRUE(readFile(dir.file("REPORT.TXT")).contains("Roe, Tilda"));
}

} // namespace
