/*
 * Checks which targets documentOpener().open accepts and what result it reports. OpenerCatcher
 * takes over the process starter and records each launch it would make as the program and its
 * arguments joined by '|'. openAndWait spins the event loop until the callback delivers a result
 * or eight seconds pass. The second test puts a shell script named xdg-open first on PATH instead,
 * so the script's exit status decides the result.
 */
#include "platform/ui/DocumentOpener.h"
#include "platform/ProcessStarter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

namespace {

/** Catches what would have gone to the desktop's opener, and answers as an opener that started. */
class OpenerCatcher final : public ProcessStarter {
public:
    void startOpener(const QString& program, const QStringList& arguments,
                     std::function<void(OpenerResult)> done) override
    {
        opened << program + u'|' + arguments.join(u'|');
        // Answers inside the call as a started opener with exit code 0.
        done({true, 0});
    }
    QStringList opened;
};

/** The result `open` hands back, waited for without blocking. */
std::optional<DocumentOpener::Result> openAndWait(const QString& target)
{
    std::optional<DocumentOpener::Result> result;
    documentOpener().open(target, [&result](DocumentOpener::Result r) { result = r; });
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, 8000);
    return result;
}

} // namespace

TEST(DocumentOpener, OpensOnlyWebAddressesAndLocalFiles)
{
    ScratchDir dir;
    OpenerCatcher caught;
    setProcessStarter(&caught);
    dir.write("Orvane750Manual.pdf", "%PDF");
    QDir().mkdir(dir.file("folder"));
    using R = DocumentOpener::Result;
    struct Case {
        QString target;
        R result;
        QString opened;
    } cases[] = {
        {"https://example.com/updates?v=7.28", R::Opened, "https://example.com/updates?v=7.28"},
        {"HTTP://example.com/", R::Opened, "http://example.com/"},
        {dir.file("ORVANE750MANUAL.PDF"), R::Opened, dir.file("Orvane750Manual.pdf")},
        {"Orvane750Manual.pdf", R::Opened, dir.file("Orvane750Manual.pdf")},
        {dir.file("KV2700Manual.pdf"), R::NotFound, {}},
        {"C:\\KV2700Manual.pdf", R::NotFound, {}},
        {dir.file("folder"), R::Failed, {}},
        {"", R::Failed, {}},
        {"http://", R::Failed, {}},
        {"https:///nohost", R::Failed, {}},
        {"ftp://example.com/x", R::Failed, {}},
        {"file://" + dir.file("Orvane750Manual.pdf"), R::Failed, {}},
        {"javascript:alert(1)", R::Failed, {}},
        {"mailto:someone@example.com", R::Failed, {}},
    };
    // The cases set the rules. http and https with a host open, with the scheme lowercased. A bare
    // name resolves to the file in the scratch directory, and file names match without regard to
    // case. Missing files are NotFound. Folders, an empty string, addresses with no host, other
    // schemes and file URLs are Failed.
    for (const Case& c : cases) {
        caught.opened.clear();
        EXPECT_EQ(openAndWait(c.target), c.result) << c.target.toStdString();
        // Only an Opened result may start xdg-open, and its single argument is the resolved
        // target.
        EXPECT_EQ(caught.opened, c.result == R::Opened ? QStringList{"xdg-open|" + c.opened} : QStringList{})
            << c.target.toStdString();
    }
    // Removes the catcher as starter before it goes out of scope.
    setProcessStarter(nullptr);
}

// xdg-open exits 2 for a file it cannot find and 3 when the desktop has no program for it.
TEST(DocumentOpener, DesktopOpenerThatFailsAfterStartingIsAFailure)
{
    ScratchDir dir;
    dir.write("Orvane750Manual.pdf", "%PDF");
    QDir().mkdir(dir.file("bin"));
    const QByteArray savedPath = qgetenv("PATH");
    // Putting the scratch bin folder first makes its script the xdg-open that runs.
    qputenv("PATH", QFile::encodeName(dir.file("bin")) + ':' + savedPath);
    using R = DocumentOpener::Result;
    struct Case {
        const char* script;
        R result;
    } cases[] = {
        {"exit 0", R::Opened}, {"exit 2", R::NotFound},   {"exit 3", R::Failed},
        {"exit 4", R::Failed}, {"kill -9 $$", R::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        dir.write("bin/xdg-open", QByteArray("#!/bin/sh\n") + c.script + "\n");
        // The owner execute bit lets the script run.
        QFile::setPermissions(dir.file("bin/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(openAndWait(dir.file("Orvane750Manual.pdf")), c.result);
        // Files and web addresses follow the same exit-code rules: 0 opens, 2 is NotFound, and
        // other codes or a kill by signal are Failed.
        EXPECT_EQ(openAndWait("https://example.com/"), c.result);
    }
    // Puts the saved PATH back for later tests.
    qputenv("PATH", savedPath);
}
