#include "platform/ProcessStarter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
bool waitForFile(const QString& path)
{
    return QTest::qWaitFor([&] { return QFileInfo(path).size() > 0; }, 5000);
}
} // namespace

TEST(ProcessStarter, BatchFileRunsWithShInTheProgramDirectoryWithItsArgumentsAsGiven)
{
    ScratchDir dir;
    dir.write("M1TASK.BAT", "pwd > out.tmp\nprintf '%s|' \"$@\" >> out.tmp\nmv out.tmp out.txt\n");
    const QString tricky = "a b; touch pwned $(touch pwned2) `touch pwned3` 'q\"";
    ASSERT_TRUE(processStarter().start(dir.file("M1Task.Bat"), {tricky, ""}));
    ASSERT_TRUE(waitForFile(dir.file("out.txt")));
    const QStringList out = QString::fromUtf8(dir.read("out.txt")).split('\n');
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(QFileInfo(out[0]).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(out[1], tricky + "||");
    EXPECT_FALSE(QFile::exists(dir.file("pwned")));
    EXPECT_FALSE(QFile::exists(dir.file("pwned2")));
    EXPECT_FALSE(QFile::exists(dir.file("pwned3")));
}

TEST(ProcessStarter, ReportsWhatCouldNotStart)
{
    ScratchDir dir;
    dir.write("notexec", "#!/bin/sh\n");
    struct Case {
        QString program;
        const char* why;
    } cases[] = {
        {"", "no name"},
        {dir.file("Missing.bat"), "missing batch file"},
        {dir.file("Missing"), "missing program"},
        {dir.file("notexec"), "not executable"},
        {"no-such-program-on-the-path", "not on the search path"},
        {dir.path(), "a directory"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(processStarter().start(c.program)) << c.why;
}

TEST(ProcessStarter, ProgramsByPathOrSearchPath)
{
    ScratchDir dir;
    dir.write("tool", "#!/bin/sh\necho \"$1\" > tool.tmp && mv tool.tmp tool.txt\n");
    QFile::setPermissions(dir.file("tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(processStarter().start(dir.file("TOOL"), {dir.file("report.txt")}));
    ASSERT_TRUE(waitForFile(dir.file("tool.txt")));
    EXPECT_EQ(dir.read("tool.txt"), (dir.file("report.txt") + "\n").toUtf8());
    EXPECT_TRUE(processStarter().start("true"));
}

TEST(ProcessStarter, ReplacedStarterSeesTheCalls)
{
    struct Recorder final : ProcessStarter {
        bool start(const QString& program, const QStringList& arguments) override
        {
            calls << program + ' ' + arguments.join(',');
            return false;
        }
        QStringList calls;
    } recorder;
    setProcessStarter(&recorder);
    EXPECT_FALSE(processStarter().start("SYNCH.BAT"));
    setProcessStarter(nullptr);
    EXPECT_EQ(recorder.calls, QStringList{"SYNCH.BAT "});
    EXPECT_NE(&processStarter(), &recorder);
}
