// The table and exceptions report writers with 100,000 employees and a log of 1,000,000 lines, each against the
// floor of BenchFloor.h measured in the same run.
#include "BenchFloor.h"
#include "BenchLog.h"
#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/AttendanceReport.h"
#include "reports/ReportCommon.h"
#include "reports/ReportWriters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate first(2026, 11, 1);
    Clock::setFixed(QDateTime(first.addDays(kDays - 1), QTime(10, 0, 0)));
    const QByteArray log = makeLog(first);
    {
        QFile file(dir.filePath("LOG.TXT"));
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write the log\n");
            return 1;
        }
    }
    fillTable();
    auto& s = program().settings;
    s.LogPath = dir.filePath("LOG.TXT");
    s.NamesPath = dir.filePath("NAMES.TXT"); // none: the table above is the one reported
    s.CompanyName = QStringLiteral("Grintallo");
    s.ReportTxtPath = dir.filePath("REPORT.TXT");
    s.ReportCsvPath = dir.filePath("REPORT.CSV");
    s.ExceptTxtPath = dir.filePath("EXCEPT.TXT");
    s.ExceptCsvPath = dir.filePath("EXCEPT.CSV");
    s.CertifTxtPath = dir.filePath("CERTIF.TXT");
    s.CertifCsvPath = dir.filePath("CERTIF.CSV");
    s.AttendTxtPath = dir.filePath("ATTEND.TXT");
    s.AttendCsvPath = dir.filePath("ATTEND.CSV");
    s.VacationTxtPath = dir.filePath("VACATION.TXT");
    s.VacationCsvPath = dir.filePath("VACATION.CSV");
    ReportParameters& report = program().report;
    report.SelectedEmployeeIndex = -1;
    report.ExceptStartTime = QTime(0, 0);
    report.ExceptStopTime = QTime(23, 59, 59);
    setAttendanceYearPrompt([](const QString&) { return std::optional<QString>(QStringLiteral("2026")); });

    qint64 lines = 0;
    benchfloor::logScanSeconds(s.LogPath, &lines); // the page cache warm
    std::printf("log: %lld lines, %.1f MB, %d days; %d employees; peak memory %.0f MB before the writers\n",
                static_cast<long long>(lines), static_cast<double>(log.size()) / 1e6, kDays, kEmployees,
                benchfloor::peakMegabytes());
    std::printf("%s\n", benchfloor::kWriteFloorText);

    {
        // What every writer that reads the log builds first: the name index of the whole table.
        const EmployeeTable& table = program().table;
        qint32 found = 0;
        const double took = benchfloor::bestOf(5, [&] {
            const EmployeeNameIndex index(table);
            found += index.find(table[kEmployees - 1].FullName, table[kEmployees - 1].EmployeeID) == kEmployees - 1;
        });
        const double floor =
            benchfloor::textsReadSeconds(kEmployees, [&](qint64 i) { return QStringView(table[qint32(i)].FullName); });
        benchfloor::printFigure(found == 5 ? "name index (100,000 employees)" : "name index FAILED", took, floor);
    }

    struct Run {
        const char* what;
        std::function<void()> set;
        bool (*writer)();
        QStringList files;
    };
    const Run runs[] = {
        {"monthly (whole log, 100,000 rows)",
         [&] { report.ReportMonth = 11; },
         MakeMonthlyReport,
         {s.ReportTxtPath, s.ReportCsvPath}},
        {"exceptions (log up to day 41)",
         [&] { report.ReportDate = first.addDays(40); },
         MakeExceptionReport,
         {s.ExceptTxtPath, s.ExceptCsvPath}},
        {"not tested twice (log up to the last day)",
         [&] { report.ReportDate = first.addDays(kDays - 1); },
         MakeTwiceTestedExceptionReport,
         {s.ExceptTxtPath, s.ExceptCsvPath}},
        {"attendance (whole log, one employee)",
         [&] {
             report.SelectedEmployeeIndex = 4242;
             report.SelectedEmployeeName.clear();
             report.SelectedEmployeeID.clear();
         },
         MakeAttendanceReport,
         {s.AttendTxtPath, s.AttendCsvPath}},
        {"certification (no log, 100,000 employees)",
         [&] {
             report.SelectedEmployeeIndex = -1;
             report.ReportDate = first.addDays(kDays - 1);
         },
         MakeCertificationReport,
         {s.CertifTxtPath, s.CertifCsvPath}},
        {"vacation (no log, 100,000 rows)",
         [&] { report.ReportMonth = 11; },
         MakeVacationReport,
         {s.VacationTxtPath, s.VacationCsvPath}},
    };
    // Given words, only the rows whose name begins with one of them are run (to profile one writer alone).
    const QStringList only = app.arguments().mid(1);
    for (const Run& run : runs) {
        const QString name = QString::fromLatin1(run.what);
        if (!only.isEmpty() &&
            std::none_of(only.begin(), only.end(), [&](const QString& w) { return name.startsWith(w); }))
            continue;
        run.set();
        bool ok = true;
        const double took = benchfloor::bestOf(3, [&] { ok = run.writer() && ok; });
        const qint64 written = benchfloor::fileBytes(run.files);
        const double floor = benchfloor::floorSeconds(s.LogPath, dir.path(), run.files);
        const QString what = QStringLiteral("%1%2").arg(run.what, ok ? "" : " FAILED");
        benchfloor::printFigure(what.toLatin1().constData(), took, floor);
        std::printf("    files %.1f MB, peak memory %.0f MB\n", static_cast<double>(written) / 1e6,
                    benchfloor::peakMegabytes());
    }
    return 0;
}
