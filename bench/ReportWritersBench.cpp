// The table and exceptions report writers with 100,000 employees and a log of 1,000,000 lines, each timed in a fresh
// process against its floor of BenchFloor.h, measured in the same run. Run: build/bench/ReportWritersBench [names]
#include "BenchFloor.h"
#include "BenchLog.h"
#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/AttendanceReport.h"
#include "reports/ReportWriters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kEmployees = 100000;
constexpr int kLines = 1000000;
constexpr int kDays = 50;
constexpr int kUnknownNames = 2000; // more than the monthly report keeps

QString lastName(int i)
{
    return QStringLiteral("Lastname%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString firstName(int i)
{
    return QStringLiteral("First%1").arg(i % 997);
}

QString employeeID(int i)
{
    return QStringLiteral("G%1-%2").arg(i % 7).arg(100000 + i);
}

void fillTable()
{
    EmployeeTable& t = program().table;
    t.records.assign(size_t(kNameCapacity) + 1, EmployeeRecord());
    t.NameCapacity = kNameCapacity;
    t.NameCount = kEmployees;
    QByteArray attendance(kAttendanceLength, 'A');
    for (int day = 3; day < kAttendanceLength; day += 17)
        attendance[day] = 'V';
    for (int i = 0; i < kEmployees; ++i) {
        EmployeeRecord& r = t.records[size_t(i)];
        r.LastName = lastName(i);
        r.FirstName = firstName(i);
        r.FullName = r.LastName + QStringLiteral(", ") + r.FirstName;
        r.EmployeeID = employeeID(i);
        r.WristEnable = -1;
        r.FootEnable = i % 3 == 0 ? 0 : -1;
        r.Attendance = attendance;
        r.CertificationType = QStringLiteral("B");
        r.CertificationExpiration = QDate(2026, 1, 1).addDays(i % 700);
    }
}

QByteArray makeLog(const QDate& first)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(kLines) * 100);
    const TestReading pass = benchlog::passingReading();
    const TestReading fail = benchlog::failedReading();
    const int perDay = kLines / kDays;
    for (int k = 0; k < kLines; ++k) {
        const QDateTime at(first.addDays(k / perDay), QTime(0, 0).addSecs((k % perDay) * 86399 / perDay));
        const int i = int((qint64(k) * 7919) % kEmployees);
        QString name = lastName(i) + QStringLiteral(", ") + firstName(i);
        if (k % 499 == 0)
            name = QStringLiteral("Gone%1, Someone").arg(k % kUnknownNames);
        bytes += formatLogRecord(name, employeeID(i), at, k % 50 == 0 ? fail : pass).toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

const QDate kFirst(2026, 11, 1);

void setPaths(const QString& dir)
{
    auto& s = program().settings;
    s.LogPath = dir + QStringLiteral("/LOG.TXT");
    s.NamesPath = dir + QStringLiteral("/NAMES.TXT"); // none: the table filled here is the one reported
    s.CompanyName = QStringLiteral("Grintallo");
    s.ReportTxtPath = dir + QStringLiteral("/REPORT.TXT");
    s.ReportCsvPath = dir + QStringLiteral("/REPORT.CSV");
    s.ExceptTxtPath = dir + QStringLiteral("/EXCEPT.TXT");
    s.ExceptCsvPath = dir + QStringLiteral("/EXCEPT.CSV");
    s.CertifTxtPath = dir + QStringLiteral("/CERTIF.TXT");
    s.CertifCsvPath = dir + QStringLiteral("/CERTIF.CSV");
    s.AttendTxtPath = dir + QStringLiteral("/ATTEND.TXT");
    s.AttendCsvPath = dir + QStringLiteral("/ATTEND.CSV");
    s.VacationTxtPath = dir + QStringLiteral("/VACATION.TXT");
    s.VacationCsvPath = dir + QStringLiteral("/VACATION.CSV");
}

enum class Floor { NameJoin, RawScan, TablePass };

struct Run {
    const char* name; // the child's argument
    const char* what;
    bool (*writer)();
    void (*set)();
    Floor floor;
    double goal;
    QStringList files; // names in the bench's folder
};

const Run kRuns[] = {
    {"monthly",
     "monthly (whole log, 100,000 rows)",
     MakeMonthlyReport,
     [] { program().report.ReportMonth = 11; },
     Floor::NameJoin,
     1.5,
     {"REPORT.TXT", "REPORT.CSV"}},
    {"exceptions",
     "exceptions (log up to day 41)",
     MakeExceptionReport,
     [] { program().report.ReportDate = kFirst.addDays(40); },
     Floor::NameJoin,
     1.5,
     {"EXCEPT.TXT", "EXCEPT.CSV"}},
    {"twice",
     "not tested twice (log up to the last day)",
     MakeTwiceTestedExceptionReport,
     [] { program().report.ReportDate = kFirst.addDays(kDays - 1); },
     Floor::NameJoin,
     1.5,
     {"EXCEPT.TXT", "EXCEPT.CSV"}},
    {"attendance",
     "attendance (whole log, one employee)",
     MakeAttendanceReport,
     [] {
         program().report.SelectedEmployeeIndex = 4242;
         setAttendanceYearPrompt([](const QString&) { return std::optional<QString>(QStringLiteral("2026")); });
     },
     Floor::RawScan,
     5.0,
     {"ATTEND.TXT", "ATTEND.CSV"}},
    {"certification",
     "certification (no log, 100,000 employees)",
     MakeCertificationReport,
     [] { program().report.ReportDate = kFirst.addDays(kDays - 1); },
     Floor::TablePass,
     2.0,
     {"CERTIF.TXT", "CERTIF.CSV"}},
    {"vacation",
     "vacation (no log, 100,000 rows)",
     MakeVacationReport,
     [] { program().report.ReportMonth = 11; },
     Floor::TablePass,
     2.0,
     {"VACATION.TXT", "VACATION.CSV"}},
};

const Run* runNamed(const QString& name)
{
    for (const Run& run : kRuns)
        if (name == QLatin1String(run.name))
            return &run;
    return nullptr;
}

/** The table-pass floor: each record's fields appended to one buffer, which is written to two files, synced. */
bool tablePassFloor(const QString& dir)
{
    const EmployeeTable& table = program().table;
    QByteArray buffer;
    for (qint32 i = 0; i < table.NameCount; ++i) {
        const EmployeeRecord& r = table[i];
        buffer += r.LastName.toLatin1();
        buffer += ", ";
        buffer += r.FirstName.toLatin1();
        buffer += ", ";
        buffer += r.EmployeeID.toLatin1();
        buffer += ", ";
        buffer += r.CertificationType.toLatin1();
        buffer += ", ";
        buffer += QByteArray::number(r.CertificationExpiration.toJulianDay());
        buffer += ", ";
        buffer += r.Attendance.mid(kFirst.dayOfYear() - 1, 31);
        buffer += "\r\n";
    }
    for (const char* name : {"/floor1.tmp", "/floor2.tmp"}) {
        QFile file(dir + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(buffer) != buffer.size())
            return false;
        file.flush();
        ::fdatasync(file.handle());
        file.close();
        file.remove();
    }
    return true;
}

/** A child: the table filled and the settings set untimed, then the writer or its floor timed alone. */
int child(const QStringList& args)
{
    const bool floor = args[0] == QLatin1String("--floor");
    const QString dir = args[1];
    const Run* run = runNamed(args[2]);
    if (!run)
        return 2;
    Clock::setFixed(QDateTime(kFirst.addDays(kDays - 1), QTime(10, 0, 0)));
    setPaths(dir);
    fillTable();
    ReportParameters& report = program().report;
    report.SelectedEmployeeIndex = -1;
    report.ExceptStartTime = QTime(0, 0);
    report.ExceptStopTime = QTime(23, 59, 59);
    run->set();
    if (!floor)
        return benchfloor::printChildSeconds(run->writer);
    const QList<qint64> sizes = benchfloor::sizesFromArguments(args.mid(3));
    const QString logPath = program().settings.LogPath;
    if (run->floor == Floor::TablePass)
        return benchfloor::printChildSeconds([&] { return tablePassFloor(dir); });
    if (run->floor == Floor::RawScan)
        return benchfloor::printChildSeconds([&] { return benchfloor::rawScanFloor(logPath, dir, sizes); });
    std::vector<QString> names;
    names.reserve(size_t(kEmployees));
    for (qint32 i = 0; i < kEmployees; ++i)
        names.push_back(program().table[i].FullName);
    return benchfloor::printChildSeconds([&] { return benchfloor::nameJoinFloor(logPath, dir, sizes, names); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && (args[0] == QLatin1String("--child") || args[0] == QLatin1String("--floor")))
        return child(args);
    QTemporaryDir dir;
    const QByteArray log = makeLog(kFirst);
    {
        QFile file(dir.filePath("LOG.TXT"));
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write the log\n");
            return 1;
        }
    }
    std::printf("log: %d lines, %.1f MB, %d days; %d employees; each figure the writer's first call in a fresh "
                "process, five pairs of figure and floor in turns, medians\n",
                kLines, static_cast<double>(log.size()) / 1e6, kDays, kEmployees);
    std::printf("floors: the join (monthly, exceptions): the log split with memchr, each line's name decoded, folded "
                "and looked up in a std::unordered_map of the folded names, the report's bytes written and synced; "
                "the raw scan (attendance): the log split and the report's bytes written and synced; the table "
                "pass (certification, vacation): each record's fields appended to a buffer, written and synced\n");
    // Given words, only the runs of those names (to profile one writer alone).
    for (const Run& run : kRuns) {
        if (!args.isEmpty() && !args.contains(QLatin1String(run.name)))
            continue;
        QStringList paths;
        for (const QString& f : run.files)
            paths << dir.filePath(f);
        QList<qint64> sizes;
        const benchfloor::Pairs pairs = benchfloor::alternate(
            5,
            [&] {
                const double took = benchfloor::childSeconds({"--child", dir.path(), run.name});
                sizes = benchfloor::fileSizes(paths);
                return took;
            },
            [&] {
                return benchfloor::childSeconds(QStringList{"--floor", dir.path(), run.name} +
                                                benchfloor::sizeArguments(sizes));
            });
        benchfloor::printPairs(run.what, pairs, run.goal);
        std::printf("    files %.1f MB\n", static_cast<double>(benchfloor::fileBytes(paths)) / 1e6);
    }
    return 0;
}
