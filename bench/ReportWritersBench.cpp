// The table and exceptions report writers with 100,000 employees and a log of 1,000,000 lines, each timed in a fresh
// process against its floor of BenchFloor.h, measured in the same run. Run: build/bench/ReportWritersBench [names]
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
#include <charconv>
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

// The lines whose names a join writer looks up, by their date and time fields.
using Counts = bool (*)(QByteArrayView date, QByteArrayView time);

QByteArray dateText(const QDate& day)
{
    return day.toString(QStringLiteral("MM-dd-yyyy")).toLatin1();
}

// Every writer may take at most this many times its floor.
constexpr double kGoal = 5.0;

struct Run {
    const char* name; // the child's argument
    const char* what;
    ReportOutcome (*writer)();
    void (*set)();
    Floor floor;
    Counts counts;     // the join's lines looked up
    QStringList files; // names in the bench's folder
};

const Run kRuns[] = {
    {"monthly",
     "monthly (whole log, November looked up)",
     MakeMonthlyReport,
     [] { program().report.ReportMonth = 11; },
     Floor::NameJoin,
     [](QByteArrayView date, QByteArrayView) { return date.startsWith("11-"); },
     {"REPORT.TXT", "REPORT.CSV"}},
    {"exceptions",
     "exceptions (log up to day 41, its lines looked up)",
     MakeExceptionReport,
     [] { program().report.ReportDate = kFirst.addDays(40); },
     Floor::NameJoin,
     [](QByteArrayView date, QByteArrayView) {
         static const QByteArray day = dateText(kFirst.addDays(40));
         return date == day;
     },
     {"EXCEPT.TXT", "EXCEPT.CSV"}},
    {"twice",
     "not tested twice (whole log, last 12 hours looked up)",
     MakeTwiceTestedExceptionReport,
     [] { program().report.ReportDate = kFirst.addDays(kDays - 1); },
     Floor::NameJoin,
     // The twelve hours before the run at 10:00 of the last day.
     [](QByteArrayView date, QByteArrayView time) {
         static const QByteArray before = dateText(kFirst.addDays(kDays - 2));
         static const QByteArray last = dateText(kFirst.addDays(kDays - 1));
         return (date == before && time > "22:00:00") || (date == last && time < "10:00:00");
     },
     {"EXCEPT.TXT", "EXCEPT.CSV"}},
    {"attendance",
     "attendance (whole log, one employee)",
     MakeAttendanceReport,
     [] {
         program().report.SelectedEmployeeIndex = 4242;
         setAttendanceYearPrompt([](const QString&) { return std::optional<QString>(QStringLiteral("2026")); });
     },
     Floor::RawScan,
     nullptr,
     {"ATTEND.TXT", "ATTEND.CSV"}},
    {"certification",
     "certification (no log, 100,000 employees)",
     MakeCertificationReport,
     [] { program().report.ReportDate = kFirst.addDays(kDays - 1); },
     Floor::TablePass,
     nullptr,
     {"CERTIF.TXT", "CERTIF.CSV"}},
    {"vacation",
     "vacation (no log, 100,000 rows)",
     MakeVacationReport,
     [] { program().report.ReportMonth = 11; },
     Floor::TablePass,
     nullptr,
     {"VACATION.TXT", "VACATION.CSV"}},
};

const Run* runNamed(const QString& name)
{
    for (const Run& run : kRuns)
        if (name == QLatin1String(run.name))
            return &run;
    return nullptr;
}

// A text of ASCII characters appended in one piece, and a number with `pad` before it up to `width`.
void appendAscii(QByteArray& line, const QString& text)
{
    const qsizetype at = line.size();
    line.resize(at + text.size());
    char* out = line.data() + at;
    for (const QChar c : text)
        *out++ = char(c.unicode());
}

void appendPadded(QByteArray& line, qint64 value, int width, char pad)
{
    char digits[24];
    const qsizetype n = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
    if (n < width)
        line.append(width - n, pad);
    line.append(digits, n);
}

// The name column of 39 characters: "last, first", blanks, and the ID at its right.
void appendNameColumn(QByteArray& line, const EmployeeRecord& r)
{
    appendAscii(line, r.LastName);
    line += ", ";
    appendAscii(line, r.FirstName);
    line.append(std::max<qsizetype>(1, 35 - r.LastName.size() - r.FirstName.size() - r.EmployeeID.size()), ' ');
    appendAscii(line, r.EmployeeID);
}

// month, day and year (`yearWidth` digits at least) joined by `sep`.
void appendDate(QByteArray& line, int month, int day, int year, int yearWidth, QByteArrayView sep)
{
    appendPadded(line, month, 1, '0');
    line += sep;
    appendPadded(line, day, 1, '0');
    line += sep;
    appendPadded(line, year, yearWidth, '0');
}

/**
 * The certification report's floor: for each record whose certification has expired by the report date, its
 * two rows (the number, the name column of 39 characters with the ID at its right, the type and the date; the
 * number, full name, ID, type and the date with a two-digit year), each appended to one reused line per file,
 * then files of the report's sizes written and synced.
 */
bool certificationFloor(const QString& dir, const QList<qint64>& sizes)
{
    const EmployeeTable& table = program().table;
    const QDate reportDate = program().report.ReportDate;
    const QByteArray sep = dateSeparator().toLatin1();
    QByteArray text;
    QByteArray csv;
    qint64 bytes = 0;
    qint64 number = 0;
    for (qint32 i = 0; i < table.NameCount; ++i) {
        const EmployeeRecord& r = table[i];
        if (!r.CertificationExpiration.isValid() || r.CertificationExpiration > reportDate)
            continue;
        ++number;
        int year = 0, month = 0, day = 0;
        r.CertificationExpiration.getDate(&year, &month, &day);
        text.resize(0);
        appendPadded(text, number, 3, ' ');
        text += "  ";
        appendNameColumn(text, r);
        text += ' ';
        appendAscii(text, r.CertificationType);
        text += ", ";
        appendDate(text, month, day, year, 1, sep);
        text += "\r\n";
        csv.resize(0);
        csv += ' ';
        appendPadded(csv, number, 0, ' ');
        csv += ", ";
        appendAscii(csv, r.FullName);
        csv += ", ";
        appendAscii(csv, r.EmployeeID);
        csv += ", ";
        appendAscii(csv, r.CertificationType);
        csv += ", ";
        appendDate(csv, month, day, year % 100, 2, sep);
        csv += "\r\n";
        bytes += text.size() + csv.size();
    }
    return bytes > 0 && benchfloor::writeSynced(dir, sizes);
}

// One letter a day, each followed by the two bytes of `sep`.
void appendCells(QByteArray& line, const char* letters, int days, const char (&sep)[3])
{
    const qsizetype at = line.size();
    line.resize(at + 3 * days);
    char* out = line.data() + at;
    for (int d = 0; d < days; ++d) {
        *out++ = letters[d];
        *out++ = sep[0];
        *out++ = sep[1];
    }
}

/**
 * The vacation report's floor: for each record its two rows (the number, the name column of 39 characters with
 * the ID at its right and the month's letters, "-" for an available day, each followed by two blanks; the
 * record's place, full name, ID and the same letters each followed by ", "), each formatted into one reused line
 * per file, then files of the report's sizes written and synced.
 */
bool tablePassFloor(const Run& run, const QString& dir, const QList<qint64>& sizes)
{
    if (QByteArrayView(run.name) == "certification")
        return certificationFloor(dir, sizes);
    const EmployeeTable& table = program().table;
    const int firstDay = kFirst.dayOfYear();
    const int days = kFirst.daysInMonth();
    QByteArray text;
    QByteArray csv;
    qint64 bytes = 0;
    for (qint32 i = 0; i < table.NameCount; ++i) {
        const EmployeeRecord& r = table[i];
        char letters[31];
        for (int d = 0; d < days; ++d) {
            const char c = r.Attendance.at(firstDay - 1 + d);
            letters[d] = c == 'A' ? '-' : c;
        }
        text.resize(0);
        appendPadded(text, i + 1, 3, ' ');
        text += "  ";
        appendNameColumn(text, r);
        text += ' ';
        appendCells(text, letters, days, "  ");
        text += "\r\n";
        csv.resize(0);
        csv += ' ';
        appendPadded(csv, i + 1, 0, ' ');
        csv += ", ";
        appendAscii(csv, r.FullName);
        csv += ", ";
        appendAscii(csv, r.EmployeeID);
        csv += ", ";
        appendCells(csv, letters, days, ", ");
        csv += "\r\n";
        bytes += text.size() + csv.size();
    }
    return bytes > 0 && benchfloor::writeSynced(dir, sizes);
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
        return benchfloor::printChildSeconds([run] { return run->writer().written(); });
    // The floor reads what its writer read, and writes the sizes its writer wrote.
    const qint64 bytesRead = args.value(3).toLongLong();
    const QList<qint64> sizes = benchfloor::sizesFromArguments(args.mid(4));
    const QString logPath = program().settings.LogPath;
    if (run->floor == Floor::TablePass)
        return benchfloor::printChildSeconds([&] { return tablePassFloor(*run, dir, sizes); });
    if (run->floor == Floor::RawScan)
        return benchfloor::printChildSeconds([&] { return benchfloor::rawScanFloor(logPath, dir, sizes, bytesRead); });
    std::vector<QString> names;
    names.reserve(size_t(kEmployees));
    for (qint32 i = 0; i < kEmployees; ++i)
        names.push_back(program().table[i].FullName);
    return benchfloor::printChildSeconds(
        [&] { return benchfloor::nameJoinFloor(logPath, dir, sizes, names, bytesRead, run->counts); });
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
    std::printf("floors, each reading the bytes of the log its writer read and writing the sizes its writer wrote, "
                "synced: the join (monthly, exceptions, not tested twice): the lines split at their first commas "
                "with memchr, the name of each line the writer counts folded into one reused key and looked up in a "
                "std::unordered_map of the folded names; the raw scan (attendance): the lines split; the table "
                "pass: for certification each listed record's two rows (number, name column, ID, type, date) "
                "formatted into one reused line per file, for vacation each record's two rows (number, name "
                "column, ID, the month's letters) formatted the same way\n");
    // Given words, only the runs of those names (to profile one writer alone).
    for (const Run& run : kRuns) {
        if (!args.isEmpty() && !args.contains(QLatin1String(run.name)))
            continue;
        QStringList paths;
        for (const QString& f : run.files)
            paths << dir.filePath(f);
        QList<qint64> sizes;
        qint64 bytesRead = 0;
        const benchfloor::Pairs pairs = benchfloor::alternate(
            5,
            [&] {
                const benchfloor::ChildRun took = benchfloor::childRun({"--child", dir.path(), run.name});
                sizes = benchfloor::fileSizes(paths);
                bytesRead = took.bytesRead;
                return took.seconds;
            },
            [&] {
                return benchfloor::childSeconds(
                    QStringList{"--floor", dir.path(), run.name, QString::number(bytesRead)} +
                    benchfloor::sizeArguments(sizes));
            });
        benchfloor::printPairs(run.what, pairs, kGoal);
        std::printf("    read %.1f MB of the log, files %.1f MB\n", static_cast<double>(bytesRead) / 1e6,
                    static_cast<double>(benchfloor::fileBytes(paths)) / 1e6);
    }
    return 0;
}
