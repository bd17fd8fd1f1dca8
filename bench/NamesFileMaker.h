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

// A field without the blanks around it (the file's fields are ", "-separated).
inline QByteArrayView keptField(const char* from, const char* end)
{
    while (from < end && *from == ' ')
        ++from;
    while (end > from && end[-1] == ' ')
        --end;
    return QByteArrayView(from, end - from);
}

inline QString keptText(QByteArrayView field)
{
    for (const char c : field)
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp1252::decode(field.toByteArray());
    return QString::fromLatin1(field);
}

// One to `most` digits from `at`; -1 when there is none.
inline int keptDigits(const char*& at, const char* end, int most)
{
    int value = 0;
    int digits = 0;
    for (; digits < most && at < end && *at >= '0' && *at <= '9'; ++digits, ++at)
        value = value * 10 + (*at - '0');
    return digits > 0 ? value : -1;
}

// The file's MM/DD/YYYY dates.
inline QDate keptDate(QByteArrayView field)
{
    const char* at = field.data();
    const char* end = at + field.size();
    const int month = keptDigits(at, end, 2);
    if (at >= end || *at++ != '/')
        return {};
    const int day = keptDigits(at, end, 2);
    if (at >= end || *at++ != '/')
        return {};
    const int year = keptDigits(at, end, 4);
    if (month < 0 || day < 0 || year < 0 || at != end)
        return {};
    return QDate(year, month, day);
}

// The file's numbers, [-]digits[.digits]; anything else through Qt's conversion.
inline double keptNumber(QByteArrayView field)
{
    const bool negative = field.startsWith('-');
    double whole = 0;
    double scale = 1;
    bool point = false;
    for (const char c : field.sliced(negative ? 1 : 0)) {
        if (c >= '0' && c <= '9') {
            whole = whole * 10 + (c - '0');
            if (point)
                scale *= 10;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return field.toDouble();
        }
    }
    return (negative ? -whole : whole) / scale;
}

// A column's last short text and what it read as: a field that repeats the row before is not converted again.
template <typename Value> struct KeptColumn {
    char text[16] = {};
    qsizetype size = -1;
    Value value{};

    bool repeats(QByteArrayView field) const
    {
        return field.size() == size && std::memcmp(field.data(), text, size_t(size)) == 0;
    }
    void remember(QByteArrayView field, const Value& v)
    {
        value = v;
        size = field.size() <= qsizetype(sizeof text) ? field.size() : -1;
        if (size > 0)
            std::memcpy(text, field.data(), size_t(size));
    }
};

/**
 * Keeps a record line's fields as the table does: the texts that repeat down a file (first names, statuses, types,
 * passwords) once each, found in the row before or else in one lookup; the columns' numbers and dates converted
 * when their text differs from the row before.
 */
class FieldKeeper {
public:
    FieldKeeper() : m_noAbsences(372, 'A') {}

    /** `before` is the record kept just before, null for the first. */
    void keep(KeptRecord& r, const KeptRecord* before, QByteArrayView line)
    {
        QByteArrayView fields[18];
        const char* at = line.data();
        const char* end = at + line.size();
        for (QByteArrayView& field : fields) {
            const char* comma = static_cast<const char*>(std::memchr(at, ',', size_t(end - at)));
            const char* stop = comma ? comma : end;
            field = keptField(at, stop);
            at = comma ? comma + 1 : end;
        }
        r.lastName = keptText(fields[0]);
        r.firstName = repeated(before ? &before->firstName : nullptr, fields[1]);
        r.fullName = QString(r.lastName.size() + 2 + r.firstName.size(), Qt::Uninitialized);
        QChar* full = std::copy(r.lastName.cbegin(), r.lastName.cend(), r.fullName.begin());
        *full++ = u',';
        *full++ = u' ';
        std::copy(r.firstName.cbegin(), r.firstName.cend(), full);
        const QByteArrayView id = fields[2];
        const qsizetype colon = id.indexOf(':');
        r.employeeID = keptText(colon < 0 ? id : id.first(colon));
        r.badgeNumber = colon < 0 ? r.employeeID : keptText(id.sliced(colon + 1));
        for (int k = 0; k < 4; ++k)
            r.limits[k] = float(number(k, fields[3 + k]));
        r.wristEnable = static_cast<qint16>(number(4, fields[7]));
        r.footEnable = static_cast<qint16>(number(5, fields[8]));
        r.leaveStatus = repeated(before ? &before->leaveStatus : nullptr, fields[9]);
        r.dates[0] = date(0, fields[10]);
        r.dates[1] = date(1, fields[11]);
        r.certificationType = repeated(before ? &before->certificationType : nullptr, fields[12]);
        r.dates[2] = date(2, fields[13]);
        r.attendance = fields[14] == QByteArrayView(m_noAbsences) ? m_noAbsences : fields[14].toByteArray();
        r.certificationWarning = static_cast<qint16>(number(6, fields[15]));
        r.userPassword = repeated(before ? &before->userPassword : nullptr, fields[16]);
        r.updateFlag = number(7, fields[17]) != 0;
    }

private:
    // The same text as the row before, or the one copy kept of it.
    const QString& repeated(const QString* before, QByteArrayView field)
    {
        if (before && QLatin1StringView(field) == *before)
            return *before;
        const QByteArray key = QByteArray::fromRawData(field.data(), field.size());
        auto found = m_shared.constFind(key);
        if (found == m_shared.constEnd())
            found = m_shared.insert(field.toByteArray(), keptText(field));
        return *found;
    }
    double number(int column, QByteArrayView field)
    {
        KeptColumn<double>& before = m_numbers[column];
        if (!before.repeats(field))
            before.remember(field, keptNumber(field));
        return before.value;
    }
    QDate date(int column, QByteArrayView field)
    {
        KeptColumn<QDate>& before = m_dates[column];
        if (!before.repeats(field))
            before.remember(field, keptDate(field));
        return before.value;
    }

    QByteArray m_noAbsences;
    QHash<QByteArray, QString> m_shared;
    KeptColumn<double> m_numbers[8];
    KeptColumn<QDate> m_dates[3];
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
            keeper.keep(records.emplace_back(), records.size() > 1 ? &records[records.size() - 2] : nullptr, line);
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
