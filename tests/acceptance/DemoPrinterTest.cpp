/*
 * Runs the demo printer script with a command to execute inside it, and checks where its print
 * jobs land. Each label job becomes one file under the demo folder's labels folder and each PDF
 * one file under its prints folder, byte for byte, and `lpstat -d` reports the same system default
 * before and after. Every process goes through `run`, which merges the two output channels and
 * kills a process that outlives its timeout. CUPS_SERVER and the destination variables are removed
 * from the environment, so a value inherited from the caller does not pick the server or queue for
 * lpstat and lp.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The outcome of one run: `finished` is false when the process outlived its timeout and was
// killed; exit code and output are still read, so a timed-out run shows what it printed.
struct Finished {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Stdout and stderr arrive merged in `output`, which every test prints on failure. On a timeout
// the process is killed and given two more seconds before its output is read.
Finished run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Finished r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The run command's demo prints on a CUPS server of its own: its default queue hands each job, byte for
// byte, to a file in the demo folder, and the system's printer settings stay as they were.
TEST(DemoPrinter, TheDemosLabelsLandAsFilesAndNoSystemSettingChanges)
{
    QTemporaryDir demo;
    ASSERT_TRUE(demo.isValid());
    // Like a demo folder in a checkout: the printer's filter, run as the lp user, reaches its labels folder.
    QFile::setPermissions(demo.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CUPS_SERVER"));
    env.remove(QStringLiteral("LPDEST"));
    env.remove(QStringLiteral("PRINTER"));
    // Only the text is compared later, not the exit code, so a machine without a default
    // destination still yields comparable before and after output.
    const Finished before = run(QStringLiteral("lpstat"), {QStringLiteral("-d")}, env, 15000);

    QFile job(demo.filePath(QStringLiteral("job.txt")));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write("^XA\r\nTilda Roe\r\n^XZ\r\n");
    job.close();
    // The script takes the demo folder, then "--", then the command to run inside it; with `sh -c`
    // the job file's path arrives as "$0". `lpstat -d` inside must name the demo's queue, and `lp`
    // without a destination must send the job there.
    const Finished inside = run(QStringLiteral(ESD_SCRIPTS_DIR "/demo-printer.sh"),
                                {demo.path(), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                 QStringLiteral("lpstat -d && lp \"$0\""), job.fileName()},
                                env, 60000);
    ASSERT_TRUE(inside.finished) << inside.output.toStdString();
    EXPECT_EQ(inside.exitCode, 0) << inside.output.toStdString();
    EXPECT_TRUE(inside.output.contains(QLatin1String("system default destination: DemoLabel")))
        << inside.output.toStdString();

    // Exactly one file is expected, since the run printed exactly one job.
    const QStringList labels = QDir(demo.filePath(QStringLiteral("labels"))).entryList(QDir::Files);
    ASSERT_EQ(labels.size(), 1) << inside.output.toStdString();
    QFile label(demo.filePath(QStringLiteral("labels/") + labels[0]));
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    EXPECT_EQ(label.readAll(), QByteArray("^XA\r\nTilda Roe\r\n^XZ\r\n"));

    const Finished after = run(QStringLiteral("lpstat"), {QStringLiteral("-d")}, env, 15000);
    EXPECT_EQ(after.output, before.output) << "the system's default printer changed";
}

// Qt prints the reports as PDF: the demo's queue takes them beside the labels, also from a checkout in a
// folder that only root may enter.
TEST(DemoPrinter, ReportsLandBesideTheLabelsAlsoInAFolderOnlyRootEnters)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Only the owner may enter the parent folder, so another user cannot reach the demo folder
    // through this path; the jobs must still land in it.
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("checkout/demo")));
    const QString demo = home.filePath(QStringLiteral("checkout/demo"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CUPS_SERVER"));

    const QByteArray pdf("%PDF-1.4\n1 0 obj << >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    const QByteArray label("^XA\r\nTilda Roe\r\n^XZ\r\n");
    QFile report(demo + QStringLiteral("/report.pdf"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(pdf);
    report.close();
    QFile job(demo + QStringLiteral("/job.txt"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write(label);
    job.close();
    // The report is "$0" and the label "$1"; `&&` stops at the first failed `lp`, so a refused
    // report leaves no label and the counts below fail.
    const Finished inside = run(QStringLiteral(ESD_SCRIPTS_DIR "/demo-printer.sh"),
                                {demo, QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                 QStringLiteral("lp \"$0\" && lp \"$1\""), report.fileName(), job.fileName()},
                                env, 60000);
    ASSERT_TRUE(inside.finished) << inside.output.toStdString();
    EXPECT_EQ(inside.exitCode, 0) << inside.output.toStdString();

    const QStringList prints = QDir(demo + QStringLiteral("/prints")).entryList(QDir::Files);
    ASSERT_EQ(prints.size(), 1) << inside.output.toStdString();
    QFile printed(demo + QStringLiteral("/prints/") + prints[0]);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), pdf);
    const QStringList labels = QDir(demo + QStringLiteral("/labels")).entryList(QDir::Files);
    ASSERT_EQ(labels.size(), 1) << inside.output.toStdString();
    QFile labelled(demo + QStringLiteral("/labels/") + labels[0]);
    ASSERT_TRUE(labelled.open(QIODevice::ReadOnly));
    EXPECT_EQ(labelled.readAll(), label);
}

// Every demo run starts a new server, whose job numbers begin at 1 again: the second run's label and report
// are kept beside the first run's, never over them, and the names sort in the order they were printed.
TEST(DemoPrinter, ALaterRunKeepsTheLabelsAndReportsOfAnEarlierOne)
{
    QTemporaryDir demo;
    ASSERT_TRUE(demo.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CUPS_SERVER"));
    const auto writeJob = [&](const QString& name, const QByteArray& bytes) {
        QFile f(demo.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return f.fileName();
    };
    const QByteArray labels[] = {"^XA\r\nTilda Roe\r\n^XZ\r\n", "^XA\r\nPim Ashgrove\r\n^XZ\r\n"};
    const QByteArray pdfs[] = {"%PDF-1.4\n% first run\n%%EOF\n", "%PDF-1.4\n% second run\n%%EOF\n"};
    // Each pass starts the script anew, and the same two file names are rewritten with that pass's
    // bytes, so each kept file can only match its own pass's content.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass + 1);
        const QString label = writeJob(QStringLiteral("label.txt"), labels[pass]);
        const QString pdf = writeJob(QStringLiteral("report.pdf"), pdfs[pass]);
        const Finished printed = run(QStringLiteral(ESD_SCRIPTS_DIR "/demo-printer.sh"),
                                     {demo.path(), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                                      QStringLiteral("-c"), QStringLiteral("lp \"$0\" && lp \"$1\""), label, pdf},
                                     env, 60000);
        ASSERT_TRUE(printed.finished) << printed.output.toStdString();
        ASSERT_EQ(printed.exitCode, 0) << printed.output.toStdString();
    }

    // Each run printed its label as job 1 and its report as job 2.
    struct Kept {
        const char* folder;
        const char* form;
        // Points at the two-element array of job contents, in pass order.
        const QByteArray* jobs;
    };
    // In each run the label is job 1 and the report job 2, so both files in a folder carry the
    // same four-digit job number and differ only in their two digit groups; sorted by name, index
    // 0 must hold the first pass's bytes and index 1 the second's.
    for (const Kept& k : {Kept{"labels", "^label-\\d{8}-\\d{6}-0001\\.txt$", labels},
                          Kept{"prints", "^print-\\d{8}-\\d{6}-0002\\.pdf$", pdfs}}) {
        SCOPED_TRACE(k.folder);
        const QDir kept(demo.filePath(QString::fromLatin1(k.folder)));
        const QStringList names = kept.entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(names.size(), 2) << names.join(u' ').toStdString();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(k.form)).match(names[i]).hasMatch())
                << names[i].toStdString();
            QFile f(kept.filePath(names[i]));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), k.jobs[i]) << names[i].toStdString();
        }
    }
}

} // namespace
