/*
 * Tests the report viewer window (DispForm), its hand-off of large or unreadable reports to an
 * alternate viewer, and report printing. The fixture puts a RecordingStarter in place of the
 * process starter, so launches are recorded and answered by the test instead of run. It sends
 * printer output to numbered PDF files in a scratch directory and points the program's settings at
 * that directory. Tests drive the viewer through its static entry points, answer dialogs through
 * queued Dialogs answers and a printer-dialog hook, then check the recorded launches, the dialog
 * texts and the PDFs, which are read back with pdftotext and pdfinfo. Teardown closes any open
 * viewer and delivers its deferred deletion before clearing the hooks, so each test starts with no
 * viewer.
 */
#include "platform/BusyPointer.h"
#include "platform/ProcessStarter.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "reports/ui/DialogForm.h"
#include "reports/ui/DispForm.h"
#include "reports/ui/ReportPrinter.h"
#include "support/CupsTestServer.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// One recorded launch; the defaulted == lets a whole vector of launches be compared in one
// EXPECT_EQ, which prints both sides when they differ.
struct Started {
    QString program;
    QStringList arguments;
    bool operator==(const Started&) const = default;
};

// Process starter that records each request in `started` and launches nothing; `succeeds` sets the
// answer it gives, and `waits` holds opener callbacks until the test calls finish().
class RecordingStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        started.push_back({program, arguments});
        return succeeds;
    }
    /** Answers at once unless `waits`; a waiting opener is answered later with finish(). */
    void startOpener(const QString& program, const QStringList& arguments,
                     std::function<void(OpenerResult)> done) override
    {
        started.push_back({program, arguments});
        if (waits)
            pending.push_back(std::move(done));
        else
            done({succeeds, succeeds ? 0 : -1});
    }
    // Answers the oldest waiting opener first. The callback is moved out and erased before it
    // runs, so the callback may start another opener without disturbing the queue. ASSERT_FALSE
    // fails the test when nothing waits, instead of reading an empty vector.
    void finish(OpenerResult result)
    {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }
    std::vector<Started> started;
    std::vector<std::function<void(OpenerResult)>> pending;
    bool succeeds = true;
    bool waits = false;
};

// Runs an external tool and returns its standard output as UTF-8, waiting at most 20 seconds. A
// tool that is missing or times out yields little or no output, so checks that depend on it fail
// instead of hanging.
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/** Standard strings, so that a failure prints readable lines. */
std::vector<std::string> lines(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& l : list)
        out.push_back(l.toStdString());
    return out;
}

/** The printed lines of a PDF, empty ones dropped (the text extraction does not keep them reliably). */
std::vector<std::string> printedLines(const QString& pdf)
{
    // pdftotext ends each page with a form feed; removing it keeps a page break from gluing "\f"
    // onto the first line of the next page.
    QStringList printed = run("pdftotext", {"-raw", pdf, "-"}).remove('\f').split('\n');
    // Trailing blanks are stripped, so padding in the extracted text does not make otherwise equal
    // lines differ.
    printed.replaceInStrings(QRegularExpression("\\s+$"), QString());
    printed.removeAll(QString());
    return lines(printed);
}

struct PdfInfo {
    int pages = 0;
    bool landscape = false;
};

PdfInfo pdfInfo(const QString& pdf)
{
    const QString info = run("pdfinfo", {pdf});
    PdfInfo out;
    // A missing "Pages:" line captures an empty string, and toInt gives 0.
    out.pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    // The first number is the width, so "842 x 595" counts as landscape and "595 x 842" does not.
    out.landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
    return out;
}

class ViewerTest : public ::testing::Test {
protected:
    // The process starter is installed before any viewer code can run. Each print asks the output
    // hook for a path, and the hook hands out job1.pdf, job2.pdf and so on by the current count,
    // so m_jobs lists the jobs in print order. Batch files are looked up in the scratch directory.
    // Tests build paths as m_dir.path() + name, which relies on that path ending in a separator.
    ViewerTest()
    {
        setProcessStarter(&m_starter);
        Dialogs::setNextAnswers({});
        resetReportPrinter();
        reportPrinter().setPdfOutput([this] {
            m_jobs << m_dir.file(QStringLiteral("job%1.pdf").arg(m_jobs.size() + 1));
            return m_jobs.back();
        });
        Settings& s = program().settings;
        s.ProgramDir = m_dir.path();
        s.AlternateViewerPath = QStringLiteral("/usr/bin/altview");
        s.ReportTxtPath = m_dir.file("REPORT.TXT");
    }
    // The viewer is closed while the recording starter and dialog answers are still installed, so
    // closing never reaches real processes or dialogs; the hooks are cleared only afterwards.
    ~ViewerTest() override
    {
        closeViewer();
        DialogForm::setPrinterDialogHook({});
        BusyPointer::setHooks({}, {});
        Dialogs::clearAnswers();
        setProcessStarter(nullptr);
        resetReportPrinter();
    }

    // Closing only schedules the window's deletion; delivering DeferredDelete events now removes
    // it, so openWindow() returns null and the next load builds a fresh window.
    static void closeViewer()
    {
        if (DispForm* v = DispForm::openWindow())
            v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The hook replaces the printer dialog: std::nullopt acts as a cancelled dialog, and a number
    // is the count of copies chosen, where 0 means none.
    static void answerPrinterDialog(std::optional<int> copies)
    {
        DialogForm::setPrinterDialogHook([copies](QPrinter&) { return copies; });
    }

    // Collects the message of each recorded dialog in the order asked, so a mismatch prints the
    // full list.
    static QStringList askedTexts()
    {
        QStringList out;
        for (const auto& a : Dialogs::asked())
            out << a.text;
        return out;
    }

    ScratchDir m_dir;
    RecordingStarter m_starter;
    // PDF paths handed out by the output hook; one entry per print job, including each copy.
    QStringList m_jobs;
};

// Only "report.bat" exists on disk, in lower case, yet "Report.bat" is expected to be offered and
// launched under the name as given. An empty name and a missing file both hide the button. Escape
// in the text box runs the batch file only when the button is offered, and the window stays open
// either way.
TEST_F(ViewerTest, MacroButtonIsOfferedOnlyForAnExistingBatchFile)
{
    m_dir.write("report.bat", "echo\n");
    struct Case {
        QString batch;
        bool offered;
    };
    for (const Case& c : {Case{"", false}, Case{"Except.bat", false}, Case{"Report.bat", true}}) {
        SCOPED_TRACE(c.batch.toStdString());
        program().PrintMacroName = c.batch;
        DispForm* v = DispForm::load();
        EXPECT_EQ(!v->PrintViaMacroBut->isHidden(), c.offered);

        // Escape is sent to the text box itself, the widget that has focus in normal use.
        QTest::keyClick(v->TextBox, Qt::Key_Escape);
        const std::vector<Started> expected =
            c.offered ? std::vector<Started>{{m_dir.path() + "Report.bat", {}}} : std::vector<Started>{};
        EXPECT_EQ(m_starter.started, expected);
        EXPECT_EQ(DispForm::openWindow(), v) << "the viewer stays open";
        m_starter.started.clear();
        closeViewer();
    }
}

TEST_F(ViewerTest, OneViewerWhileOpenAndAFreshOneAfterItCloses)
{
    m_dir.write("Report.bat", "echo\n");
    program().PrintMacroName = "Report.bat";
    QPointer<DispForm> first = DispForm::load();

    // A second caller while it is open: same window, load not run again, the newest batch file in force.
    program().PrintMacroName = "Attend.bat";
    // A second load while the window is open returns the same window but picks up the new batch
    // name, so the button launches Attend.bat even though Attend.bat was never written.
    EXPECT_EQ(DispForm::load(), first.data());
    EXPECT_FALSE(first->PrintViaMacroBut->isHidden());
    first->PrintViaMacroBut->click();
    ASSERT_EQ(m_starter.started.size(), 1u);
    EXPECT_EQ(m_starter.started[0].program, m_dir.path() + "Attend.bat");

    first->CloseBut->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(DispForm::openWindow(), nullptr);
    // Closing the window clears the batch name, so the next load starts with the button hidden.
    EXPECT_EQ(program().PrintMacroName, "");

    DispForm* second = DispForm::load();
    EXPECT_TRUE(second->PrintViaMacroBut->isHidden());
}

TEST_F(ViewerTest, ModalUseReturnsWhenClosedAndLeavesNoViewer)
{
    // showText with the last argument true does not return until the window closes. The zero-delay
    // timer fires inside that modal wait and clicks Close; without it the test would block.
    QTimer::singleShot(0, [] { DispForm::openWindow()->CloseBut->click(); });
    DispForm::showText("Leave summary", "grid", "Leave.bat", 0, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DispForm::openWindow(), nullptr);
    EXPECT_EQ(program().PrintMacroName, "");
}

TEST_F(ViewerTest, ReportUpToTheLimitIsShownLargerOnesGoToTheAlternateViewer)
{
    // The written file is size - 2 bytes of 'a' plus CRLF, exactly `size` bytes: 32000 is shown in
    // the box, and 32001 goes to the alternate viewer.
    for (const int size : {32000, 32001}) {
        SCOPED_TRACE(size);
        m_dir.write("Daily.txt", QByteArray(size - 2, 'a') + "\r\n");
        ShowReportFile(m_dir.file("DAILY.TXT"), "Daily caption", "HEAD\r\n", "LogRep.bat", 0, false);
        DispForm* v = DispForm::openWindow();
        if (size == 32000) {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->windowTitle(), "Daily caption");
            // The header comes first, and each CRLF becomes a single line break in the box.
            EXPECT_EQ(v->TextBox->toPlainText(), "HEAD\n" + QString(size - 2, 'a') + "\n");
            EXPECT_TRUE(m_starter.started.empty());
            closeViewer();
        } else {
            EXPECT_EQ(v, nullptr);
            // The launch uses the spelling found on disk, "Daily.txt", not the "DAILY.TXT" that
            // was asked for, and the batch name is cleared because no viewer stays open.
            EXPECT_EQ(m_starter.started, (std::vector<Started>{{"/usr/bin/altview", {m_dir.file("Daily.txt")}}}));
            EXPECT_EQ(program().PrintMacroName, "");
        }
    }
    EXPECT_TRUE(Dialogs::asked().empty());
}

TEST_F(ViewerTest, AlternateViewerThatCannotStartLeavesTheViewerWithTheText)
{
    // A starter that refuses makes the viewer keep the report after warning about the alternate
    // viewer's path: all 40000 bytes are shown with an empty header.
    m_starter.succeeds = false;
    m_dir.write("LOG.TXT", QByteArray(40000, 'b'));
    ShowReportFile(m_dir.file("LOG.TXT"), "Log", "", "ViewLog.bat", 1, false);
    EXPECT_EQ(askedTexts(), QStringList(" Could not find /usr/bin/altview. Please check the path of the alternate "
                                        "viewer in the Setup General Configuration window."));
    ASSERT_NE(DispForm::openWindow(), nullptr);
    EXPECT_EQ(DispForm::openWindow()->TextBox->toPlainText().size(), 40000);
}

TEST_F(ViewerTest, MissingReportAsksWhetherToOpenItWithTheAlternateViewer)
{
    for (const Dialogs::Button answer : {Dialogs::Button::Ok, Dialogs::Button::Cancel}) {
        m_starter.started.clear();
        // An earlier report is loaded first so that stale text in the box would be caught by the
        // empty-text check below.
        m_dir.write("OLD.TXT", "old report\r\n");
        ShowReportFile(m_dir.file("OLD.TXT"), "Old", "", "", 0, false);
        Dialogs::setNextAnswers({Dialogs::press(answer)});
        ShowReportFile(m_dir.file("INDIV.TXT"), "Individual", "", "Indiv.bat", 0, false);

        ASSERT_EQ(Dialogs::asked().size(), 1u);
        EXPECT_EQ(Dialogs::asked()[0].text, " Error opening " + m_dir.file("INDIV.TXT") +
                                                " . The file may be too large. Open it with the viewer?");
        EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::OkCancel);
        const std::vector<Started> expected =
            answer == Dialogs::Button::Ok ? std::vector<Started>{{"/usr/bin/altview", {m_dir.file("INDIV.TXT")}}}
                                          : std::vector<Started>{};
        EXPECT_EQ(m_starter.started, expected);
        DispForm* v = DispForm::openWindow();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle(), "Individual");
        EXPECT_EQ(v->TextBox->toPlainText(), "") << "the earlier report must not pass for this one";
        closeViewer();
    }
}

// The report is read through the file layer: one that cannot be read is asked about as one that cannot be opened.
TEST_F(ViewerTest, AReportThatCannotBeReadAsksWhetherToOpenItWithTheAlternateViewer)
{
    // The literal is split because the next character, 'd', is a hex digit and would otherwise be
    // read as part of the last \x escape.
    m_dir.write("DAILY.TXT", "\xEF\xBB\xBF"
                             "daily report\r\n");
    {
        FaultyFileSystem fs;
        // Only this canonical path fails to read, and only while `fs` lives; the block ends the
        // fault before the second read below.
        fs.unreadable = {QFileInfo(m_dir.file("DAILY.TXT")).canonicalFilePath()};
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
        ShowReportFile(m_dir.file("DAILY.TXT"), "Daily", "HEAD\r\n", "", 0, false);
    }
    EXPECT_EQ(askedTexts(), QStringList(" Error opening " + m_dir.file("DAILY.TXT") +
                                        " . The file may be too large. Open it with the viewer?"));
    EXPECT_EQ(m_starter.started, (std::vector<Started>{{"/usr/bin/altview", {m_dir.file("DAILY.TXT")}}}));
    ASSERT_NE(DispForm::openWindow(), nullptr);
    EXPECT_EQ(DispForm::openWindow()->TextBox->toPlainText(), "");
    closeViewer();
    // Readable, it is shown without its byte-order mark.
    Dialogs::clearAnswers();
    ShowReportFile(m_dir.file("DAILY.TXT"), "Daily", "HEAD\r\n", "", 0, false);
    ASSERT_NE(DispForm::openWindow(), nullptr);
    EXPECT_EQ(DispForm::openWindow()->TextBox->toPlainText(), "HEAD\ndaily report\n");
}

TEST_F(ViewerTest, AlternateViewerIsAwaitedWithoutTheTextAndAFailureLaterShowsIt)
{
    // Openers are held, so the viewer stays open and empty until finish() reports the outcome.
    m_starter.waits = true;
    m_dir.write("EXCEPT.TXT", QByteArray(33000, 'e'));
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started);
        Dialogs::setNextAnswers({});
        ShowReportFile(m_dir.file("EXCEPT.TXT"), "Exceptions", "", "Except.bat", 0, false);
        QPointer<DispForm> v = DispForm::openWindow();
        ASSERT_FALSE(v.isNull()) << "the viewer waits for the alternate viewer's word";
        EXPECT_EQ(v->TextBox->toPlainText(), "");
        // The second field is the exit code; a failure uses a nonzero one. A successful start
        // closes the viewer without a message; a failure fills in the text and warns about the
        // path.
        m_starter.finish({started, started ? 0 : 3});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (started) {
            EXPECT_TRUE(v.isNull());
            EXPECT_TRUE(Dialogs::asked().empty());
        } else {
            ASSERT_FALSE(v.isNull());
            EXPECT_EQ(v->TextBox->toPlainText(), QString(33000, 'e'));
            EXPECT_EQ(askedTexts(), QStringList(" Could not find /usr/bin/altview. Please check the path of the "
                                                "alternate viewer in the Setup General Configuration window."));
        }
    }
}

TEST_F(ViewerTest, AnotherCallersTextWhileTheAlternateViewerIsAwaitedStays)
{
    m_starter.waits = true;
    m_dir.write("EXCEPT.TXT", QByteArray(33000, 'e'));
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started);
        Dialogs::setNextAnswers({});
        ShowReportFile(m_dir.file("EXCEPT.TXT"), "Exceptions", "", "Except.bat", 0, false);
        // Help text arrives while the opener is still pending; whichever way the opener ends, that
        // later text and caption stay in the window.
        DispForm::showText("Help", "help text", "Help.bat", 1, false);
        m_starter.finish({started, started ? 0 : 3});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DispForm* v = DispForm::openWindow();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle(), "Help");
        EXPECT_EQ(v->TextBox->toPlainText(), "help text");
        // A failed opener still shows its warning, but it does not put the report back over the
        // help text.
        EXPECT_EQ(Dialogs::asked().size(), started ? 0u : 1u);
        closeViewer();
    }
}

TEST_F(ViewerTest, OpenerThatStartsAndFailsLeavesTheViewerWithTheText)
{
    // The real process starter is used here, so an actual script runs.
    setProcessStarter(nullptr);
    m_dir.write("noviewer", "#!/bin/sh\nexit 3\n");
    // The script is made executable so that it starts and then exits with status 3, unlike a path
    // that cannot start at all.
    QFile::setPermissions(m_dir.file("noviewer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program().settings.AlternateViewerPath = m_dir.file("noviewer");
    m_dir.write("DAILY.TXT", QByteArray(40000, 'd'));
    QElapsedTimer clock;
    clock.start();
    ShowReportFile(m_dir.file("DAILY.TXT"), "Daily", "HEAD\r\n", "LogRep.bat", 0, false);
    // Under one second shows that the call returns before the opener exits.
    EXPECT_LT(clock.elapsed(), 1000) << "the window must not wait for the opener";
    ASSERT_TRUE(QTest::qWaitFor([] { return !Dialogs::asked().empty(); }, 5000));
    EXPECT_LT(clock.elapsed(), 2500) << "a failure is acted on as soon as the opener exits";
    EXPECT_EQ(askedTexts(), QStringList(" Could not find " + m_dir.file("noviewer") +
                                        ". Please check the path of the alternate viewer in the Setup General "
                                        "Configuration window."));
    ASSERT_NE(DispForm::openWindow(), nullptr);
    // The file has no line ending, so the box holds the header line and the 40000 bytes with no
    // trailing break.
    EXPECT_EQ(DispForm::openWindow()->TextBox->toPlainText(), "HEAD\n" + QString(40000, 'd'));
}

TEST_F(ViewerTest, TextAboveSixteenMegabytesIsNotTakenByTheBox)
{
    QFile big(m_dir.file("LOG.TXT"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes a file of 16 * 1024 * 1024 + 1 = 16777217 bytes without writing them, one byte
    // past the limit the box takes.
    ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
    big.close();
    for (const Dialogs::Button answer : {Dialogs::Button::Cancel, Dialogs::Button::Ok}) {
        m_starter.started.clear();
        Dialogs::setNextAnswers({Dialogs::press(answer)});
        ShowReportFile(m_dir.file("LOG.TXT"), "Log", "HEADER\r\n", "ViewLog.bat", 1, false);
        EXPECT_EQ(askedTexts(), QStringList(" Error opening " + m_dir.file("LOG.TXT") +
                                            " . The file may be too large. Open it with the viewer?"));
        ASSERT_NE(DispForm::openWindow(), nullptr);
        // With either answer the box stays empty; Ok only adds the launch of the alternate viewer.
        EXPECT_EQ(DispForm::openWindow()->TextBox->toPlainText(), "");
        const std::vector<Started> expected = answer == Dialogs::Button::Ok
                                                  ? std::vector<Started>{{"/usr/bin/altview", {m_dir.file("LOG.TXT")}}}
                                                  : std::vector<Started>{};
        EXPECT_EQ(m_starter.started, expected);
        closeViewer();
    }
}

TEST_F(ViewerTest, TabLeavesTheTextAndEnterStaysALineBreak)
{
    DispForm::showText("Caption", "text", "", 0, false);
    DispForm* v = DispForm::openWindow();
    v->activateWindow();
    v->TextBox->setFocus();
    // Focus comes through the window system, so the test waits for it instead of assuming setFocus
    // took effect at once.
    ASSERT_TRUE(QTest::qWaitFor([v] { return v->TextBox->hasFocus(); }, 2000));
    // Ctrl+End puts the caret after "text", so Return appends a line break there.
    QTest::keyClick(v->TextBox, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(v->TextBox, Qt::Key_Return);
    EXPECT_EQ(v->TextBox->toPlainText(), "text\n");
    EXPECT_EQ(DispForm::openWindow(), v);
    // Tab moves focus out of the box instead of inserting a tab character, and the text is
    // unchanged.
    QTest::keyClick(v->TextBox, Qt::Key_Tab);
    EXPECT_EQ(v->TextBox->toPlainText(), "text\n");
    EXPECT_FALSE(v->TextBox->hasFocus());
}

// The report shown with numeric argument 0 uses the configured size; with 1, as the log and help
// text use, the size is one point larger, so 7.5 becomes 8.5. QFontInfo checks the font actually
// resolved, which must be fixed pitch whichever family the system substitutes for the name.
TEST_F(ViewerTest, EveryCallersTextIsInThePrinterFontAtItsStep)
{
    Settings& s = program().settings;
    s.PrinterFontName = "Courier";
    s.PrinterFontSize = 7.5f;
    m_dir.write("DAILY.TXT", "day\r\n");
    struct Case {
        const char* caller;
        std::function<void()> show;
        qreal size;
    };
    const std::vector<Case> cases = {
        {"report", [this] { ShowReportFile(m_dir.file("DAILY.TXT"), "Daily", "", "", 0, false); }, 7.5},
        {"whole log", [this] { ShowReportFile(m_dir.file("DAILY.TXT"), "Log", "", "", 1, false); }, 8.5},
        {"help text", [] { DispForm::showText("Help", "Mo    07:30", "Help.bat", 1, false); }, 8.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        c.show();
        DispForm* v = DispForm::openWindow();
        ASSERT_NE(v, nullptr);
        const QFontInfo shown(v->TextBox->font());
        EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
        EXPECT_DOUBLE_EQ(v->TextBox->font().pointSizeF(), c.size);
        EXPECT_EQ(v->TextBox->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        closeViewer();
    }
}

TEST_F(ViewerTest, PrintWithoutSelectionHintsAndPrintsTheWholeTextUnderTheCaption)
{
    // With no selection, a hint is shown and the caption is printed as the first line, followed by
    // every line of the text, with CRLF splitting lines.
    DispForm::showText("Help caption", "line one\r\nline two", "Help.bat", 1, false);
    answerPrinterDialog(1);
    DispForm::openWindow()->PrintBut->click();

    EXPECT_EQ(askedTexts(), QStringList("To only print a portion of this file, select the portion to be printed and "
                                        "click the Print button."));
    ASSERT_EQ(m_jobs.size(), 1);
    EXPECT_EQ(printedLines(m_jobs[0]), lines({"Help caption", "line one", "line two"}));
}

TEST_F(ViewerTest, SelectionAloneIsPrintedOnceForEachCopy)
{
    DispForm::showText("Except caption", "alpha\nbeta\ngamma\ndelta", "", 0, false);
    QPlainTextEdit* box = DispForm::openWindow()->TextBox;
    QTextCursor c(box->document());
    // The first move goes to the start of "beta"; the next two extend the selection to the end of
    // "gamma", so the selection is exactly those two lines.
    c.movePosition(QTextCursor::NextBlock);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    answerPrinterDialog(3);
    DispForm::openWindow()->PrintBut->click();

    EXPECT_TRUE(Dialogs::asked().empty());
    // Three copies give three separate PDF jobs, each with the caption and only the selected
    // lines, and no hint is shown.
    ASSERT_EQ(m_jobs.size(), 3);
    for (const QString& job : m_jobs)
        EXPECT_EQ(printedLines(job), lines({"Except caption", "beta", "gamma"}));
}

TEST_F(ViewerTest, CancelledDialogIsSaidAndNoCopiesPrintsNothing)
{
    const QString hint =
        "To only print a portion of this file, select the portion to be printed and click the Print button.";
    DispForm::showText("Caption", "text", "", 0, false);
    struct Case {
        std::optional<int> copies;
        QStringList said;
    };
    // A cancelled dialog shows the hint and then the cancel message; zero copies show only the
    // hint and print nothing. In both cases the viewer stays open.
    for (const Case& c : {Case{std::nullopt, {hint, " Cancel pressed or printer error"}}, Case{0, {hint}}}) {
        Dialogs::setNextAnswers({});
        answerPrinterDialog(c.copies);
        DispForm::openWindow()->PrintBut->click();
        EXPECT_EQ(askedTexts(), c.said);
    }
    EXPECT_TRUE(m_jobs.isEmpty());
    EXPECT_NE(DispForm::openWindow(), nullptr);
}

TEST_F(ViewerTest, PrinterThatCannotStartAJobIsReported)
{
    // Every job is sent into a folder that does not exist, so no job can start.
    reportPrinter().setPdfOutput([this] { return m_dir.file("no-such-folder/job.pdf"); });
    DispForm::showText("Caption", "text", "", 0, false);
    answerPrinterDialog(2);
    DispForm::openWindow()->PrintBut->click();
    ASSERT_EQ(Dialogs::asked().size(), 2u);
    // The first dialog is the no-selection hint; the second reports the failed job.
    EXPECT_EQ(Dialogs::asked()[1].text, " Cancel pressed or printer error");
}

// A queue for plain text only, as a label printer has: the reports' PDF jobs are refused by the server.
TEST_F(ViewerTest, JobThatThePrinterRefusesIsSaid)
{
    CupsTestServer server;
    ASSERT_TRUE(server.start());
    // Makes the test queue the default, and clearing the PDF hook below sends jobs to that queue.
    ASSERT_TRUE(server.lpadmin({"-d", CupsTestServer::kQueue}));
    reportPrinter().setPdfOutput({});
    answerPrinterDialog(1);
    DispForm::showText("Caption", "text", "", 0, false);
    Dialogs::setNextAnswers({});
    DispForm::openWindow()->PrintBut->click();
    // value(1) gives an empty string when fewer than two dialogs were asked, so a missing message
    // fails the comparison instead of indexing out of range.
    EXPECT_EQ(askedTexts().value(1), " Cancel pressed or printer error");

    m_dir.write("REPORT.TXT", "monthly\r\n");
    Dialogs::setNextAnswers({});
    PrintReportFile();
    // The report file exists, yet a refused job is reported with the text for a file that could
    // not be opened.
    EXPECT_EQ(askedTexts(), QStringList(" Error opening report file to print it"));
    EXPECT_TRUE(server.printed().isEmpty());
}

TEST_F(ViewerTest, LandscapeOfTheMonthlyReportStaysForLaterPrints)
{
    answerPrinterDialog(1);
    auto printHelp = [] {
        DispForm::showText("Help", "help text", "Help.bat", 1, false);
        DispForm::openWindow()->PrintBut->click();
        closeViewer();
    };
    printHelp();
    m_dir.write("REPORT.TXT", "monthly\r\n");
    // Showing the monthly report with the last argument true prints nothing but switches the
    // printer to landscape, and the later help print keeps that orientation.
    ShowReportFile(m_dir.file("REPORT.TXT"), "Monthly", "", "Report.bat", 0, true);
    closeViewer();
    printHelp();

    ASSERT_EQ(m_jobs.size(), 2);
    EXPECT_FALSE(pdfInfo(m_jobs[0]).landscape);
    EXPECT_TRUE(pdfInfo(m_jobs[1]).landscape);
}

TEST_F(ViewerTest, PrintReportFilePrintsEveryLineInLandscapeOverSeveralPages)
{
    QStringList rows;
    // Rows are zero-padded to three digits, as in "Row 007 of the monthly grid"; 150 of them fill
    // more than one landscape page.
    for (int i = 1; i <= 150; ++i)
        rows << QStringLiteral("Row %1 of the monthly grid").arg(i, 3, 10, QLatin1Char('0'));
    // Written as "Report.txt" while the setting names "REPORT.TXT", so the file is found despite
    // the different case.
    m_dir.write("Report.txt", crlf(rows));
    PrintReportFile();

    EXPECT_TRUE(Dialogs::asked().empty());
    ASSERT_EQ(m_jobs.size(), 1);
    EXPECT_EQ(printedLines(m_jobs[0]), lines(rows));
    const PdfInfo info = pdfInfo(m_jobs[0]);
    EXPECT_TRUE(info.landscape);
    EXPECT_GT(info.pages, 1);
}

TEST_F(ViewerTest, PrintReportFileWithoutTheFileReportsItAndRestoresThePointer)
{
    int shown = 0, restored = 0;
    // The hooks count each switch of the mouse pointer; a missing file must still pair one busy
    // pointer with one restore.
    BusyPointer::setHooks([&] { ++shown; }, [&] { ++restored; });
    PrintReportFile();
    EXPECT_EQ(askedTexts(), QStringList(" Error opening report file to print it"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(m_jobs.isEmpty());
}

TEST_F(ViewerTest, RefusedPrinterFontsAreReported)
{
    Settings& s = program().settings;
    m_dir.write("REPORT.TXT", "x\r\n");
    struct Case {
        QString name;
        float size;
        QString viewerSays;
        QString printSays;
        bool printed;
    };
    const std::vector<Case> cases = {
        {"NoSuchFontXyz", 7.5f,
         "NoSuchFontXyz not accepted as a font name.  Try Courier or Courier New.  Will now use Courier",
         "NoSuchFontXyz not accepted as a printer font name.  Click Setup GeneralConfiguration and try Courier or "
         "Courier New",
         true},
        {"Courier", 0.0f, " 0 not accepted as a font size", " 0 not accepted as a font size", false},
        {"Courier", -1.0f, "-1 not accepted as a font size", "-1 not accepted as a font size", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewerSays.toStdString());
        // The printer is reset and the output hook installed again in each case, so the font and
        // job numbering of an earlier case do not carry over.
        resetReportPrinter();
        reportPrinter().setPdfOutput([this] {
            m_jobs << m_dir.file(QStringLiteral("job%1.pdf").arg(m_jobs.size() + 1));
            return m_jobs.back();
        });
        m_jobs.clear();
        s.PrinterFontName = c.name;
        s.PrinterFontSize = c.size;
        Dialogs::setNextAnswers({});
        // Loading the viewer gives the viewer's font message; PrintReportFile then gives the
        // printer's message. An unknown name falls back to Courier and still prints, while sizes 0
        // and -1 print nothing.
        DispForm::load();
        closeViewer();
        PrintReportFile();
        EXPECT_EQ(askedTexts(), QStringList({c.viewerSays, c.printSays}));
        // Only the first message's icon is checked, and it must be a warning.
        EXPECT_EQ(Dialogs::asked()[0].icon, Dialogs::Icon::Warning);
        EXPECT_EQ(m_jobs.size(), c.printed ? 1 : 0);
    }
}

} // namespace
