#pragma once

#include "records/EmployeeTable.h"

#include <QDate>

#include <vector>

class QIODevice;

/**
 * The reader of the records file's lines: it applies the field rules of RecordFields.h line by line, and shares
 * what repeats, which makes a large file read fast and small in memory.
 */

/** Why a read of the records file failed. */
enum class NamesReadError {
    None,
    NoRecordBeforeFirst, // a line that makes no record before the first record
    TooManyRecords,      // more records than the table holds
    NumberTooLarge,      // a value too large for its field
    Unreadable,          // the file failed while it was read
};

struct NamesParse {
    qsizetype count = 0;
    NamesReadError error = NamesReadError::None;
};

/**
 * Reads the records of `device` into `into` from index 0 by the reading rules of ReadNamesFile, with `today` for
 * the default dates and at most `capacity` records, overwriting what the slots hold (growing the vector only
 * when it has no slot left); the first `count` are the records read. A record whose texts equal those of the record at
 * the same index of `previous` (its first `previousCount`) shares them, so re-reading a file that changed in a few
 * records allocates little.
 */
NamesParse parseNamesInto(std::vector<EmployeeRecord>& into, QIODevice* device, const QDate& today, qsizetype capacity,
                          const std::vector<EmployeeRecord>* previous, qsizetype previousCount);
