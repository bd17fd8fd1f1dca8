/*
 * Tests the menu command handlers by swapping in recording fakes for starting processes and
 * opening documents, pointing every file setting at a scratch directory and scripting dialog
 * answers, then checking which texts were asked, which targets were opened or started and which
 * windows appeared. The fixture installs the fakes in its constructor and removes them in its
 * destructor, after closing any viewer window and flushing deferred deletes, so that nothing from
 * one test reaches the next. One test removes the fakes and puts small shell scripts named
 * xdg-open and x-www-browser first on PATH, so the real process path runs. Modal windows that
 * block the calling handler are closed by a polling timer.
 */
#include "setup/ui/MenuCommands.h"
#include "setup/HelpTexts.h"
#include "setup/TaskFiles.h"
#include "setup/ui/HelpForm.h"

#include "platform/ProcessStarter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DocumentOpener.h"
#include "records/Program.h"
#include "reports/ui/DispForm.h"
#include "station/ui/NameForm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the process starter: each start is recorded as one string and reports success or
// failure from `succeeds`, so tests can make a browser start fail.
class RecordingStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        // A start with no arguments records just the program, so a task file run is recorded as
        // its bare path, as the task file test expects.
        started << (arguments.isEmpty() ? program : program + u'|' + arguments.join(u'|'));
        return succeeds;
    }
    void startOpener(const QString& program, const QStringList& arguments,
                     std::function<void(OpenerResult)> done) override
    {
        started << program + u'|' + arguments.join(u'|');
        // The opener result is delivered synchronously, with exit status 0 on success and 3 on
        // failure, so the handler's reaction is complete before the menu call returns.
        done({succeeds, succeeds ? 0 : 3});
    }
    QStringList started;
    bool succeeds = true;
};

// Records each target and answers with `result` at once, so a test sets `result` before the click
// to pick the opened, not found or failed path.
class RecordingOpener final : public DocumentOpener {
public:
    void open(const QString& target, std::function<void(Result)> done) override
    {
        opened << target;
        done(result);
    }
    QStringList opened;
    Result result = Result::Opened;
};

class MenuCommandsTest : public ::testing::Test {
protected:
    MenuCommandsTest()
    {
        // Each loop case below also calls this and then expects only its own texts, so the tests
        // rely on it starting a fresh record of asked texts as well as emptying the scripted
        // answers.
        Dialogs::setNextAnswers({});
        setProcessStarter(&m_starter);
        setDocumentOpener(&m_opener);
        // Every path the handlers use is inside the scratch directory, so tests create or delete
        // these files to choose between the found and the missing case.
        Settings& s = program().settings;
        s.ProgramDir = m_dir.path();
        s.SettingsPath = m_dir.file("KESTROVA.INI");
        s.HelpFilePath = m_dir.file("HELP.TXT");
        s.NetworkHelpPath = m_dir.file("NETWORK.TXT");
        s.PartnerManualPath = m_dir.file("Orvane750Manual.pdf");
        s.MakerManualPath = m_dir.file("KV2700Manual.pdf");
    }
    ~MenuCommandsTest() override
    {
        if (DispForm* v = DispForm::openWindow())
            v->close();
        // Closing only posts the window's deletion; flushing deferred deletes here destroys it
        // before the fakes are unregistered and the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialogs::clearAnswers();
        // Reset before the members are destroyed, so no later code reaches a fake that no longer
        // exists.
        setProcessStarter(nullptr);
        setDocumentOpener(nullptr);
    }

    static QStringList askedTexts()
    {
        QStringList out;
        for (const Dialogs::Asked& a : Dialogs::asked())
            out << a.text;
        return out;
    }

    /** Closes the next modal window with Esc (its Cancel), polled since it blocks the caller. */
    static std::unique_ptr<QTimer> cancelNextModal(QString* seen)
    {
        // Polls every 10 ms and stops after the first modal it finds, so only one window is
        // cancelled; the caller must keep the returned timer alive across the blocking call, since
        // destroying it stops the polling.
        auto poll = std::make_unique<QTimer>();
        QTimer* t = poll.get();
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [t, seen] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                t->stop();
                *seen = modal->objectName();
                modal->reject();
            }
        });
        t->start();
        return poll;
    }

    ScratchDir m_dir;
    FakeMessages m_shown;
    RecordingStarter m_starter;
    RecordingOpener m_opener;
};

TEST_F(MenuCommandsTest, SimpleHelpShowsHelpTxtAndEscCloses)
{
    // The file is written with CRLF endings and a trailing line break; the expected text below
    // shows both become plain newlines and the final break is dropped.
    m_dir.write("Help.txt", "First line\r\nSecond line\r\n");
    QPointer<HelpForm> help = showSimpleHelp(nullptr);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "Help.txt");
    EXPECT_EQ(help->CloseBut->text(), "Close");
    EXPECT_EQ(help->TextBox->toPlainText(), "First line\nSecond line");
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(Dialogs::asked().empty());
    QTest::keyClick(help.data(), Qt::Key_Escape);
    // The form deletes itself once closed: after the deferred deletes are flushed the QPointer is
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(help);

    // With the file gone, the error is asked once and the form still opens, with an empty text
    // box.
    QFile::remove(m_dir.file("Help.txt"));
    help = showSimpleHelp(nullptr);
    EXPECT_EQ(askedTexts(), QStringList{" Error opening help file"});
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->TextBox->toPlainText().isEmpty());
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MenuCommandsTest, HelpTextsAreInThePrinterFontOneSizeUp)
{
    Settings& s = program().settings;
    s.PrinterFontName = "Courier";
    // The help boxes take the printer font one point larger: 7.5 becomes the 8.5 checked below.
    s.PrinterFontSize = 7.5f;
    m_dir.write("Help.txt", "Key    Meaning\r\nF1     help\r\n");
    m_dir.write("NETWORK.TXT", "Share  Folder\r\n");
    QPointer<HelpForm> help = showSimpleHelp(nullptr);
    mnuNetworkHelp_Click();
    ASSERT_TRUE(help);
    ASSERT_NE(DispForm::openWindow(), nullptr);
    for (const QPlainTextEdit* box : {help->TextBox, DispForm::openWindow()->TextBox}) {
        SCOPED_TRACE(box->window()->objectName().toStdString());
        // QFontInfo reports the font actually resolved, so this checks that a fixed-pitch face was
        // found, not just that the family was requested.
        EXPECT_TRUE(QFontInfo(box->font()).fixedPitch()) << QFontInfo(box->font()).family().toStdString();
        EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 8.5);
    }
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// xdg-open starts and then exits 2 when it cannot find a file and 3 when the desktop has no program for it.
TEST_F(MenuCommandsTest, OpenersThatStartAndFailTakeTheFailurePath)
{
    // Without the fakes the real process path runs, so the scripts below are what gets started.
    setProcessStarter(nullptr);
    setDocumentOpener(nullptr);
    m_dir.write("Orvane750Manual.pdf", "%PDF");
    QDir().mkdir(m_dir.file("bin"));
    const QByteArray savedPath = qgetenv("PATH");
    // The scratch bin directory goes first on PATH, so its scripts are found before any installed
    // program of the same name.
    qputenv("PATH", QFile::encodeName(m_dir.file("bin")) + ':' + savedPath);
    // Each script appends its first argument to "<name>.calls" and exits with the given status;
    // removing the old calls file makes every case start with no calls.
    auto opener = [this](const char* name, int status) {
        m_dir.write(QStringLiteral("bin/") + name, QStringLiteral("#!/bin/sh\necho \"$1\" >> \"%1\"\nexit %2\n")
                                                       .arg(m_dir.file(QStringLiteral("%1.calls").arg(name)))
                                                       .arg(status)
                                                       .toUtf8());
        // Without the owner execute bit the script could not be started at all.
        QFile::setPermissions(m_dir.file(QStringLiteral("bin/") + name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(m_dir.file(QStringLiteral("%1.calls").arg(name)));
    };
    auto calls = [this](const char* name) {
        return QString::fromUtf8(m_dir.read(QStringLiteral("%1.calls").arg(name))).split('\n', Qt::SkipEmptyParts);
    };
    // Waits up to 8 seconds for the condition, ignoring a timeout since the checks report it, then
    // 200 ms more so that a late message or extra call is caught before checking.
    auto settle = [](const std::function<bool()>& done) {
        (void)QTest::qWaitFor(done, 8000);
        QTest::qWait(200);
    };
    const QString products = productsAddress(5);
    const QString manual = m_dir.file("Orvane750Manual.pdf");
    const QString noBrowser = "Could not open browser. Please open your web browser manually and go to " + products;
    struct Case {
        const char* command;
        int desktop;
        int browser; // -1: no x-www-browser is asked
        QString said;
    } cases[] = {
        {"products", 3, 3, noBrowser},
        {"products", 3, 0, {}},
        {"products", 0, -1, {}},
        {"manual", 2, -1, "Could not locate the file " + manual},
        {"manual", 3, -1, "Could not automaticaly open Adobe Acrobat.  Please open it manually to read " + manual},
        {"manual", 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.desktop) + " " + std::to_string(c.browser));
        opener("xdg-open", c.desktop);
        // The browser script is still installed, exiting 0, when it is not expected, so a stray
        // call would show up in its calls file.
        opener("x-www-browser", c.browser < 0 ? 0 : c.browser);
        Dialogs::setNextAnswers({});
        const bool web = QString(c.command) == "products";
        if (web)
            mnuNewProducts_Click();
        else
            mnuUserManual_Click();
        settle([&] {
            // Waits for a message or for the last program expected to run: xdg-open when no
            // browser is asked, otherwise x-www-browser.
            return !Dialogs::asked().empty() ||
                   (c.browser < 0 ? !calls("xdg-open").isEmpty() : !calls("x-www-browser").isEmpty());
        });
        EXPECT_EQ(askedTexts(), c.said.isEmpty() ? QStringList{} : QStringList{c.said});
        EXPECT_EQ(calls("xdg-open"), QStringList{web ? products : manual});
        EXPECT_EQ(calls("x-www-browser"), c.browser < 0 ? QStringList{} : QStringList{products});
    }
    qputenv("PATH", savedPath);
}

TEST_F(MenuCommandsTest, NetworkHelpGoesToTheViewerWithTheHelpBatchFile)
{
    m_dir.write("NETWORK.TXT", "Share the server folder.\r\n");
    mnuNetworkHelp_Click();
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Network Help");
    EXPECT_EQ(viewer->TextBox->toPlainText(), "Share the server folder.");
    // The viewer is opened with Help.bat as the print macro name.
    EXPECT_EQ(program().PrintMacroName, "Help.bat");
    EXPECT_TRUE(viewer->isVisible());
    viewer->close();

    QFile::remove(m_dir.file("NETWORK.TXT"));
    mnuNetworkHelp_Click();
    // A missing network help file is asked with Yes, No and Cancel, and the viewer still opens
    // with an empty text.
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, " Error opening " + m_dir.file("NETWORK.TXT"));
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::YesNoCancel);
    ASSERT_NE(DispForm::openWindow(), nullptr);
    EXPECT_TRUE(DispForm::openWindow()->TextBox->toPlainText().isEmpty());
}

TEST_F(MenuCommandsTest, ManualOfTheEditionIsOpenedOnceAndItsFailuresAreSaid)
{
    const struct {
        qint16 branding;
        DocumentOpener::Result result;
        const char* manual;
        const char* message; // after the path
    } cases[] = {
        {5, DocumentOpener::Result::Opened, "Orvane750Manual.pdf", nullptr},
        {1, DocumentOpener::Result::Opened, "KV2700Manual.pdf", nullptr},
        {5, DocumentOpener::Result::NotFound, "Orvane750Manual.pdf", "Could not locate the file "},
        {5, DocumentOpener::Result::Failed, "Orvane750Manual.pdf",
         "Could not automaticaly open Adobe Acrobat.  Please open it manually to read "},
    };
    for (const auto& c : cases) {
        program().settings.BrandingCode = c.branding;
        m_opener.opened.clear();
        m_opener.result = c.result;
        Dialogs::setNextAnswers({});
        mnuUserManual_Click();
        const QString path = m_dir.file(c.manual);
        EXPECT_EQ(m_opener.opened, QStringList{path}) << c.manual;
        // A message is the fixed text with the manual path appended, e.g. "Could not locate the
        // file " followed by the full path.
        EXPECT_EQ(askedTexts(), c.message ? QStringList{c.message + path} : QStringList{}) << c.manual;
    }
    // Set back to 5, the branding that the address checks in the other tests use.
    program().settings.BrandingCode = 5;
}

TEST_F(MenuCommandsTest, UpdatesShowVersionAndAddressThenOpenThePageWithTheBrowserFallback)
{
    const QString address = updateAddress(5);
    ASSERT_TRUE(address.startsWith("https://"));
    mnuCheckUpdates_Click();
    // The version message is asked before the page opens; the starter stays untouched because the
    // opener succeeds.
    EXPECT_EQ(askedTexts(), QStringList{"This is Kestrova version 7.28.\r\n"
                                        "Please close this Kestrova program before installing any updates.\r\n"
                                        "If your web brouser does not automatically open, then go to \r\n " +
                                        address});
    EXPECT_EQ(m_opener.opened, QStringList{address});
    EXPECT_TRUE(m_starter.started.isEmpty());

    const struct {
        DocumentOpener::Result opener;
        bool browserStarts;
        bool message;
    } cases[] = {
        {DocumentOpener::Result::Opened, true, false},
        {DocumentOpener::Result::Failed, true, false},
        {DocumentOpener::Result::Failed, false, true},
    };
    for (const auto& c : cases) {
        m_opener.result = c.opener;
        m_starter.succeeds = c.browserStarts;
        m_starter.started.clear();
        Dialogs::setNextAnswers({});
        mnuNewProducts_Click();
        const QString products = productsAddress(5);
        EXPECT_EQ(m_starter.started, c.opener == DocumentOpener::Result::Opened
                                         ? QStringList{}
                                         : QStringList{"x-www-browser|" + products});
        EXPECT_EQ(askedTexts(),
                  c.message ? QStringList{"Could not open browser. Please open your web browser manually and go to " +
                                          products}
                            : QStringList{});
    }
    // Only a web address goes to the browser: anything else could pass for one of its options.
    m_opener.result = DocumentOpener::Result::Failed;
    m_starter.succeeds = true;
    m_starter.started.clear();
    Dialogs::setNextAnswers({});
    // Rejected as not a web address: nothing is started, but one message is still asked.
    openWebAddress("--new-window=file:///etc/passwd");
    EXPECT_TRUE(m_starter.started.isEmpty());
    EXPECT_EQ(Dialogs::asked().size(), 1u);

    // Each branding has its own update and products address.
    EXPECT_NE(updateAddress(5), updateAddress(1));
    EXPECT_NE(productsAddress(5), productsAddress(1));
}

TEST_F(MenuCommandsTest, AnsweringNoToTheLogSortOrTheSendDoesNothing)
{
    m_dir.write("NetList.txt", "station1\r\n");
    // The two No answers are used in order, the first by the LogSort question and the second by
    // the send question.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::No), Dialogs::press(Dialogs::Button::No)});
    QString modal;
    const auto poll = cancelNextModal(&modal);
    mnuRunLogSort_Click(nullptr);
    mnuSendNames_Click();
    // Gives the polling timer a chance to run, so a modal opened by either handler would be
    // recorded.
    QCoreApplication::processEvents();
    EXPECT_EQ(askedTexts(), (QStringList{"Run LogSort to combine and sort all the log.txt files?",
                                         "Are you sure you want to send the user information in the server Names.txt "
                                         "file to all all the test stations?"}));
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::YesNo);
    // No modal opened and nothing was shown after either No.
    EXPECT_TRUE(modal.isEmpty());
    EXPECT_EQ(m_shown.shown.size(), 0u);
}

TEST_F(MenuCommandsTest, ConfigurationCancelledStillWritesSettingsAndLaysOutTheScreen)
{
    NameForm form;
    for (const bool selection : {true, false}) {
        QFile::remove(m_dir.file("KESTROVA.INI"));
        // Laying out with -1 and then setting 0 makes the checks below show the layout was redone
        // after the window closed.
        program().settings.DontShowNamesFlag = -1;
        form.LayoutMainScreen();
        program().settings.DontShowNamesFlag = 0; // as if the window had changed it before Cancel
        QString modal;
        const auto poll = cancelNextModal(&modal);
        if (selection)
            mnuSelConfig_Click(form);
        else
            mnuUnknownID_Click(form);
        // The object names tell the two configuration windows apart.
        EXPECT_EQ(modal, selection ? "SelConfigForm" : "UnKnowFo");
        // The settings file was deleted at the start of the loop, so its presence shows it is
        // written even after Cancel.
        EXPECT_TRUE(QFile::exists(m_dir.file("KESTROVA.INI"))) << modal.toStdString();
        EXPECT_FALSE(form.List1->isHidden()) << modal.toStdString();
        EXPECT_TRUE(form.NameOrIDText->isHidden()) << modal.toStdString();
    }
}

TEST_F(MenuCommandsTest, TaskFilesRunWhenTheyExistWhateverTheirCase)
{
    // One file is written lower case and one upper case, while the start recorded below uses the
    // mixed-case name.
    m_dir.write("m2task.bat", "true\n");
    m_dir.write("M4TASK.BAT", "true\n");
    // Each says whether its file was there, in the order they are run.
    const QString& dir = program().settings.ProgramDir;
    const std::vector<bool> found{RunM1Task(dir), RunM2Task(dir), RunM3Task(dir), RunM4Task(dir), RunM5Task(dir)};
    EXPECT_EQ(found, (std::vector<bool>{false, true, false, true, false}));
    // Only the two existing task files are started, in run order, under the mixed-case names.
    EXPECT_EQ(m_starter.started, (QStringList{m_dir.file("M2Task.Bat"), m_dir.file("M4Task.Bat")}));
    EXPECT_TRUE(Dialogs::asked().empty());
}

} // namespace
