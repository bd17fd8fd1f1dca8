#pragma once

#include "records/EmployeeTable.h"

#include <QIODevice>
#include <QString>

#include <span>
#include <vector>

/** The two comment lines the sorted records file begins with (they differ from those of an ordinary write). */
extern const char* const kSortedNamesHeaderLine1;
extern const char* const kSortedNamesHeaderLine2;

/** The question asked before the sort, and the warning shown when the sorted file cannot be written. */
extern const char* const kSortNamesQuestion;
extern const char* const kSortNamesWriteError;

/**
 * A name as the sort compares it: each UTF-16 unit upper-cased on its own, so the text keeps its length
 * ("ß" stays "ß" rather than becoming "SS").
 */
QString sortKeyText(const QString& text);

/** The records in sorted order, and which of the sorted positions are left out of the file. */
struct NamesSortOrder {
    std::vector<qint32> order; // table indices, in sorted order
    std::vector<bool> dropped; // one mark per sorted position
    qsizetype keptCount() const;
};

/**
 * Orders `records` by upper-case last name, then upper-case first name, comparing character codes; equal
 * names keep their order. A name equal to the one just before it is dropped (so the first in the file
 * stays), then of the records left, every one whose EmployeeID (case kept) was seen earlier in sorted order
 * is dropped. O(n log n).
 */
NamesSortOrder sortNamesOrder(std::span<const EmployeeRecord> records);

/**
 * Writes the sorted file's header lines and the kept records in sorted order, CR LF after each, in
 * Windows-1252. False when the device refused a write.
 */
bool writeSortedNames(QIODevice& device, std::span<const EmployeeRecord> records, const NamesSortOrder& order);

/**
 * Replaces the file at `path` with the sorted records in one attempt: the new file is written beside it and
 * renamed over it, so a failed write leaves the previous file whole. A shared folder where no new file may be
 * created gets the write in place, its old bytes kept meanwhile in `programDir` (empty: the current directory).
 * False on any failure.
 */
bool writeSortedNamesFile(const QString& path, std::span<const EmployeeRecord> records, const NamesSortOrder& order,
                          const QString& programDir);
