#pragma once

// Records files shaped as a large plant's: each record with its 372 attendance letters.

#include "records/NameRecordFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
