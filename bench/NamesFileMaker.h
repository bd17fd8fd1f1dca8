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
#include <QDate>
#include <QElapsedTimer>
#include <QHash>

#include "BenchFloor.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace benchnames {

/** One record as the table keeps it: its texts, numbers, dates and letters. */
struct KeptRecord {
    QString lastName, firstName, fullName, employeeID, badgeNumber, leaveStatus, certificationType, userPassword;
    float limits[4] = {};
    qint16 wristEnable = 0, footEnable = 0, certificationWarning = 0;
    QDate dates[3];
    QByteArray attendance;
    bool updateFlag = false;
};

inline QString keptText(QByteArrayView field)
{
    field = field.trimmed();
    for (const char c : field)
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp1252::decode(field.toByteArray());
    return QString::fromLatin1(field);
}

// The file's MM/DD/YYYY dates.
inline QDate keptDate(QByteArrayView field)
{
    const QByteArrayView t = field.trimmed();
    const qsizetype one = t.indexOf('/');
    const qsizetype two = one < 0 ? -1 : t.indexOf('/', one + 1);
    if (two < 0)
        return {};
    return QDate(t.sliced(two + 1).toInt(), t.first(one).toInt(), t.sliced(one + 1, two - one - 1).toInt());
}

/**
 * Keeps a record line's fields as the table does: the texts that repeat down a file (first names, statuses, types,
 * passwords) once each, the columns' numbers and dates converted when their text differs from the row before.
 */
class FieldKeeper {
public:
    void keep(KeptRecord& r, QByteArrayView line)
    {
        QByteArrayView fields[18];
        qsizetype at = 0;
        for (int n = 0; n < 18 && at <= line.size(); ++n) {
            const qsizetype comma = line.indexOf(',', at);
            const qsizetype stop = comma < 0 ? line.size() : comma;
            fields[n] = line.sliced(at, stop - at).trimmed();
            at = stop + 1;
        }
        r.lastName = keptText(fields[0]);
        r.firstName = repeated(fields[1]);
        r.fullName = r.lastName + QStringLiteral(", ") + r.firstName;
        const QByteArrayView id = fields[2];
        const qsizetype colon = id.indexOf(':');
        r.employeeID = keptText(colon < 0 ? id : id.first(colon));
        r.badgeNumber = colon < 0 ? r.employeeID : keptText(id.sliced(colon + 1));
        for (int k = 0; k < 4; ++k)
            r.limits[k] = float(number(k, fields[3 + k]));
        r.wristEnable = static_cast<qint16>(number(4, fields[7]));
        r.footEnable = static_cast<qint16>(number(5, fields[8]));
        r.leaveStatus = repeated(fields[9]);
        r.dates[0] = date(0, fields[10]);
        r.dates[1] = date(1, fields[11]);
        r.certificationType = repeated(fields[12]);
        r.dates[2] = date(2, fields[13]);
        r.attendance = fields[14].toByteArray();
        r.certificationWarning = static_cast<qint16>(number(6, fields[15]));
        r.userPassword = repeated(fields[16]);
        r.updateFlag = number(7, fields[17]) != 0;
    }

private:
    QString repeated(QByteArrayView field)
    {
        const QByteArray key = QByteArray::fromRawData(field.data(), field.size());
        const auto found = m_texts.constFind(key);
        if (found != m_texts.constEnd())
            return *found;
        const QString text = keptText(field);
        m_texts.insert(field.toByteArray(), text);
        return text;
    }
    double number(int column, QByteArrayView field)
    {
        if (field != QByteArrayView(m_numberTexts[column])) {
            m_numbers[column] = field.toDouble();
            m_numberTexts[column] = field.toByteArray();
        }
        return m_numbers[column];
    }
    QDate date(int column, QByteArrayView field)
    {
        if (field != QByteArrayView(m_dateTexts[column])) {
            m_dates[column] = keptDate(field);
            m_dateTexts[column] = field.toByteArray();
        }
        return m_dates[column];
    }

    QHash<QByteArray, QString> m_texts;
    QByteArray m_numberTexts[8];
    double m_numbers[8] = {};
    QByteArray m_dateTexts[3];
    QDate m_dates[3];
};

/**
 * The first read's floor: the file read in 1 MiB pieces into one reused buffer, its lines found with memchr, and
 * every record line's fields that the table keeps converted and kept (comment lines skipped); one timing, in
 * seconds, or -1 when the file cannot be read. `recordsOut` gets the number of records kept.
 */
inline double keptFieldsReadSeconds(const QString& path, qsizetype* recordsOut = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // Room for a full table, as the table keeps it.
    std::vector<KeptRecord> records;
    records.reserve(100001);
    FieldKeeper keeper;
    const bool read = benchfloor::forEachLogLine(path, [&records, &keeper](QByteArrayView line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && line[0] != '#')
            keeper.keep(records.emplace_back(), line);
    });
    if (!read)
        return -1;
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
