/*
 * Tests the process starter. start() launches a program or batch file without waiting for it, and
 * startOpener() launches a program and answers a callback once it knows whether the program
 * started. Batch files run under sh in their own directory and are found whatever the case of
 * their name. Programs are found by path, also regardless of case, or on the search path.
 * setProcessStarter puts another implementation in place until it is reset with nullptr. The
 * started scripts write their results to files, so checks wait for those files while the Qt event
 * loop runs.
 */
#include "platform/ProcessStarter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
bool waitForFile(const QString& path)
{
    // A file counts as written once it has content. The scripts write a temporary name and then mv
    // it, so a nonempty target is complete.
    return QTest::qWaitFor([&] { return QFileInfo(path).size() > 0; }, 5000);
}
} // namespace

TEST(ProcessStarter, BatchFileRunsWithShInTheProgramDirectoryWithItsArgumentsAsGiven)
{
    ScratchDir dir;
    dir.write("M1TASK.BAT", "pwd > out.tmp\nprintf '%s|' \"$@\" >> out.tmp\nmv out.tmp out.txt\n");
    // Spaces, a semicolon, command substitutions and quotes must all reach the script as one
    // literal argument, and none of the touch commands may run.
    const QString tricky = "a b; touch pwned $(touch pwned2) `touch pwned3` 'q\"";
    ASSERT_TRUE(processStarter().start(dir.file("M1Task.Bat"), {tricky, ""}));
    ASSERT_TRUE(waitForFile(dir.file("out.txt")));
    const QStringList out = QString::fromUtf8(dir.read("out.txt")).split('\n');
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(QFileInfo(out[0]).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    // printf writes each argument followed by a bar, so the tricky argument and the empty one give
    // tricky plus "||".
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
    // start() returns false in every case: an empty name, a missing file with or without .bat, a
    // file without execute permission, an unknown name and a directory.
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
    // A bare name is looked up on the search path.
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
    // While set, processStarter() returns the recorder, which records the program and its
    // comma-joined arguments. Resetting with nullptr brings back a different starter, as the last
    // check shows.
    setProcessStarter(&recorder);
    EXPECT_FALSE(processStarter().start("SYNCH.BAT"));
    setProcessStarter(nullptr);
    EXPECT_EQ(recorder.calls, QStringList{"SYNCH.BAT "});
    EXPECT_NE(&processStarter(), &recorder);
}

namespace {
struct Awaited {
    std::optional<OpenerResult> result;
    // Stays -1 if no answer came within the 8 s wait.
    qint64 afterMs = -1;
};

/** Starts an opener and runs the event loop until it is answered; `ticks` counts timer events meanwhile. */
Awaited startOpenerAndWait(const QString& program, const QStringList& args, int* ticks = nullptr)
{
    Awaited out;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    if (ticks)
        QObject::connect(&tick, &QTimer::timeout, [ticks] { ++*ticks; });
    tick.start(50);
    // The callback must run exactly once, and a second call fails the test.
    processStarter().startOpener(program, args, [&out, &clock](OpenerResult r) {
        EXPECT_FALSE(out.result.has_value()) << "answered twice";
        out.result = r;
        out.afterMs = clock.elapsed();
    });
    (void)QTest::qWaitFor([&out] { return out.result.has_value(); }, 8000);
    return out;
}
} // namespace

TEST(ProcessStarter, OpenerThatExitsWithAFailureWithinTheWaitDidNotStart)
{
    ScratchDir dir;
    // The script exits 9 unless report.txt is its first argument; otherwise it sleeps 0.3 s and
    // exits with the second argument. An unexpected exit code therefore also shows the arguments
    // went astray.
    dir.write("opener", "#!/bin/sh\n[ \"$1\" = report.txt ] || exit 9\nsleep 0.3\nexit \"$2\"\n");
    QFile::setPermissions(dir.file("opener"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        QString status;
        bool started;
        int exitCode;
    } cases[] = {{"3", false, 3}, {"2", false, 2}, {"0", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        int ticks = 0;
        const Awaited a = startOpenerAndWait(dir.file("opener"), {"report.txt", c.status}, &ticks);
        ASSERT_TRUE(a.result.has_value());
        EXPECT_EQ(a.result->started, c.started);
        EXPECT_EQ(a.result->exitCode, c.exitCode);
        EXPECT_LT(a.afterMs, 2000) << "answered as soon as it exits";
        // During the 0.3 s sleep a 50 ms timer fires about six times, so at least 3 ticks show the
        // loop kept running.
        EXPECT_GE(ticks, 3) << "the event loop ran while the opener was awaited";
    }
    const Awaited missing = startOpenerAndWait(dir.file("Missing"), {});
    ASSERT_TRUE(missing.result.has_value());
    EXPECT_FALSE(missing.result->started);
    EXPECT_LT(missing.afterMs, 1000) << "a missing opener is answered at once, not after the wait";
}

TEST(ProcessStarter, OpenerStillRunningAfterTheWaitStartedAndIsLeftRunning)
{
    ScratchDir dir;
    dir.write("viewer", "#!/bin/sh\nsleep 4\necho shown > shown.tmp && mv shown.tmp shown.txt\n");
    QFile::setPermissions(dir.file("viewer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Awaited a = startOpenerAndWait(dir.file("viewer"), {});
    ASSERT_TRUE(a.result.has_value());
    EXPECT_TRUE(a.result->started);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(a.afterMs, ProcessStarter::kOpenerWaitMs * 9 / 10);
    EXPECT_LT(a.afterMs, ProcessStarter::kOpenerWaitMs + 1500);
    // shown.txt only appears after the 4 s sleep, so its arrival shows the process was not ended
    // when the wait finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.file("shown.txt")); }, 5000))
        << "the opener was killed";
}
