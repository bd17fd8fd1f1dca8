#pragma once

#include "records/EmployeeTable.h"

#include <QByteArray>
#include <QString>

#include <memory>

/** The records file's line format: what one record's line holds and how its numbers and dates are written. */

/** The two comment lines every written records file begins with. */
extern const char* const kNamesHeaderLine1;
extern const char* const kNamesHeaderLine2;
/** Both header lines, each with its CR LF, appended to `out`. */
void appendNamesHeader(QByteArray& out);

/** The file line of one record, without line end. */
QString FormatNameRecord(const EmployeeRecord& record);

/** A minimum limit as the file holds it: "000.750"; "0.000" for 0; "-1.000" for any negative value. */
QString FormatMinLimit(float x);
/** A maximum limit as the file holds it: "010.00"; "0.00" for 0; "-1.00" for any negative value. */
QString FormatMaxLimit(float x);

/** Writes record lines one after another; the limits of a whole file repeat, so each column keeps its last text. */
class NameRecordWriter {
public:
    NameRecordWriter();
    ~NameRecordWriter();
    /** Appends the line of `record`, without line end. */
    void append(QByteArray& out, const EmployeeRecord& record);

private:
    struct Columns;
    std::unique_ptr<Columns> m_columns;
};
