#pragma once

#include "records/NamesParser.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>

#include <vector>

/** What the records reader made of a file's bytes: the records read and why the read failed, if it did. */
struct RecordsRead {
    std::vector<EmployeeRecord> records;
    NamesReadError error = NamesReadError::None;
};

/**
 * Runs the records reader that ReadNamesFile runs, on `bytes` as the file's contents, into an empty table of
 * `capacity` records; after a failed read `records` holds what was read before the failure.
 */
inline RecordsRead readRecordsFromBytes(const QByteArray& bytes, const QDate& today,
                                        qsizetype capacity = qsizetype(kNameCapacity) + 1)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    RecordsRead read;
    const NamesParse parsed = parseNamesInto(read.records, &file, today, capacity, nullptr, 0);
    read.records.resize(size_t(parsed.count));
    read.error = parsed.error;
    return read;
}
