// The sort of a full records table: 100,000 records put in order, stripped of duplicates and written.
#include "records/NamesSort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 100000;

// Names in random order with a few in other case and a few shared IDs, so both duplicate rules have work.
std::vector<EmployeeRecord> makeRecords(int count)
{
    std::mt19937 rng(11);
    std::vector<EmployeeRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        EmployeeRecord& r = records[static_cast<size_t>(i)];
        const unsigned n = rng() % 1000000;
        r.LastName = (i % 50 == 0 ? QStringLiteral("LASTNAME") : QStringLiteral("Lastname")) + QString::number(n);
        r.FirstName = QStringLiteral("First") + QString::number(i % 977);
        r.FullName = r.LastName + QStringLiteral(", ") + r.FirstName;
        r.EmployeeID = QString::number(i % 90 + 10) + u'-' + QString::number(i % 40 == 0 ? 1 : 100000 + i);
        r.BadgeNumber = badgeFromID(r.EmployeeID);
        r.WristMin = 0.75f;
        r.WristMax = 10;
        r.FootMin = 0.75f;
        r.FootMax = 50;
        r.LeaveStatus = QStringLiteral("A");
        r.StatusStartDate = r.StatusStopDate = QDate(1997, 10, 14);
        r.CertificationType = QStringLiteral("1");
        r.CertificationExpiration = QDate(2001, 10, 20);
        r.Attendance = QByteArray(kAttendanceLength, 'A');
    }
    return records;
}

template <typename F> double seconds(F&& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("Names.txt");
    bool ok = true;
    double smallTotal = 0;
    // n and a tenth of n, so that the growth between them can be read off next to n log n.
    for (const int count : {kRecords / 10, kRecords}) {
        const std::vector<EmployeeRecord> records = makeRecords(count);
        double bestOrder = 1e9;
        double bestWrite = 1e9;
        qsizetype kept = 0;
        for (int run = 0; run < 3; ++run) {
            NamesSortOrder order;
            bestOrder = std::min(bestOrder, seconds([&] { order = sortNamesOrder(records); }));
            bestWrite =
                std::min(bestWrite, seconds([&] { ok = writeSortedNamesFile(path, records, order, QString()) && ok; }));
            kept = order.keptCount();
        }
        const double total = bestOrder + bestWrite;
        std::printf("%6d records: order and duplicates %.3f s, format and write %.3f s, total %.3f s, %lld kept, "
                    "file %.1f MB   target: O(n log n)\n",
                    count, bestOrder, bestWrite, total, static_cast<long long>(kept),
                    static_cast<double>(QFileInfo(path).size()) / (1 << 20));
        if (count == kRecords)
            std::printf("growth from %d to %d records: %.1f x   target: O(n log n), about 12.5 x\n", kRecords / 10,
                        kRecords, total / smallTotal);
        smallTotal = total;
    }
    std::printf("written: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
