#pragma once

// Records files shaped as a large plant's: each record with its 372 attendance letters.

#include "records/NameRecordFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <random>

namespace benchnames {

/** `records` records; `variant` changes every record's texts and letters, so that two variants share nothing. */
inline QByteArray makeFile(int records, int variant = 0)
{
    std::mt19937 rng(7 + static_cast<unsigned>(variant));
    const QByteArray last = variant == 0 ? "Lastname" : "Surname";
    const char letters[] = "AAAAAAAAAAAASVPTD4hMNUn";
    QByteArray bytes = QByteArray(kNamesHeaderLine1) + "\r\n" + kNamesHeaderLine2 + "\r\n";
    bytes.reserve(qsizetype(records) * 480);
    for (int i = 0; i < records; ++i) {
        QByteArray attendance(372, 'A');
        for (char& c : attendance)
            c = letters[rng() % (sizeof letters - 1)];
        bytes += last + QByteArray::number(i) + ", First" + QByteArray::number(i % 977) + ", " +
                 QByteArray::number(i % 90 + 10) + "-" + QByteArray::number(100000 + i + variant) + ":" +
                 QByteArray::number(5000000 + i + variant) +
                 ", 000.750, 010.00, 000.750, 050.00, -1,  0, A, 10/14/1997, " + "10/20/1997, 1, 10/20/2001, " +
                 attendance + ", 0, pw" + QByteArray::number(i % 13) + ", " + QByteArray::number(i % 2) + "\r\n";
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace benchnames

// The benches' floors and their timing in pairs.
#include <QByteArrayView>
#include <QElapsedTimer>

#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace benchnames {

/**
 * Reads the file whole and splits every record line into its fields at the commas, each field decoded from
 * Windows-1252 into a QString and kept (comment lines skipped); one timing, in seconds, or -1 when the file cannot
 * be read. `recordsOut` gets the number of records split.
 */
inline double fieldsReadSeconds(const QString& path, qsizetype* recordsOut = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    constexpr int kFields = 18;
    std::vector<std::array<QString, kFields>> records;
    const char* d = bytes.constData();
    records.reserve(size_t(std::count(bytes.cbegin(), bytes.cend(), '\n')));
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const void* lf = std::memchr(d + pos, '\n', size_t(bytes.size() - pos));
        qsizetype end = lf ? static_cast<const char*>(lf) - d : bytes.size();
        const qsizetype next = end + 1;
        if (end > pos && d[end - 1] == '\r')
            --end;
        if (end > pos && d[pos] != '#') {
            std::array<QString, kFields>& fields = records.emplace_back();
            qsizetype at = pos;
            for (int f = 0; f < kFields && at <= end; ++f) {
                const void* comma = std::memchr(d + at, ',', size_t(end - at));
                const qsizetype stop = comma ? static_cast<const char*>(comma) - d : end;
                fields[size_t(f)] = cp1252::decode(QByteArray::fromRawData(d + at, stop - at));
                at = stop + 1;
            }
        }
        pos = next;
    }
    if (recordsOut)
        *recordsOut = qsizetype(records.size());
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

/** The median of `values` (taken by value: it sorts its copy). */
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** Figure and floor of each pair, and the line every records bench prints: medians, the ratio's median, the goal. */
struct Pairs {
    std::vector<double> figures;
    std::vector<double> floors;

    void add(double figure, double floor)
    {
        figures.push_back(figure);
        floors.push_back(floor);
    }
    double ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < figures.size(); ++i)
            ratios.push_back(floors[i] > 0 ? figures[i] / floors[i] : 1e9);
        return median(ratios);
    }
    /** Prints the pairs and the verdict; true when the median ratio is within `goal`. */
    bool print(const char* what, double goal) const
    {
        for (size_t i = 0; i < figures.size(); ++i)
            std::printf("  pair %zu: %.4f s   floor %.4f s   ratio %.2f\n", i + 1, figures[i], floors[i],
                        figures[i] / floors[i]);
        const double r = ratio();
        const bool met = r <= goal;
        std::printf("%-44s %8.4f s   floor %8.4f s   ratio %5.2f   goal <= %.1f x floor%s\n", what, median(figures),
                    median(floors), r, goal, met ? "" : "   MISSED");
        std::fflush(stdout);
        return met;
    }
};

} // namespace benchnames
