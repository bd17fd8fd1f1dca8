#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

/**
 * The combined records line of the names exchange: how a line of the server's or a station's records file is
 * taken apart into the three leading fields and the rest, and how the combine writes it back. The lines are read
 * from their bytes: Windows-1252 gives every character one byte and its commas, blanks and digits are the ASCII
 * ones, so the fields lie where the bytes say and only the fields kept are decoded.
 */

/** One record of the combine: the three leading fields and the rest of its line, kept as text. */
struct CombinedRecord {
    QString LastName;
    QString FirstName;
    QString EmployeeID;
    /** Everything after the comma that ends the ID field, without leading blanks; never cut. */
    QString RestOfLine;
    bool operator==(const CombinedRecord&) const = default;
};

/** A line of a records file that holds a comment: "/", "#", ";" or "'" first after leading blanks. */
bool isNamesCommentLine(QStringView line);

/**
 * The record of one server line, or nothing when the line makes none (no comma after its first character,
 * an empty last name, a comment). Missing fields keep the defaults: first name "zzz" and, as ID, `index`
 * written with a leading blank. The update flag, when its first character is a digit, is written back as 0.
 * `scratch` is memory used again from line to line.
 */
std::optional<CombinedRecord> parseServerNamesLine(QByteArrayView line, qsizetype index, QByteArray& scratch);

/**
 * The fields of one station line. Its rest stays bytes of the line until it is asked for: most station records
 * match a record and are not changed, and their rest is never needed.
 */
struct StationNamesLine {
    QString LastName;
    QString FirstName;
    QString EmployeeID;
    bool updated = false;

    /**
     * The rest as the combine keeps it: without its leading blanks and with a numeric update flag written back
     * as 0. `scratch` is memory used again from line to line.
     */
    QString keptRest(QByteArray& scratch) const;

    QByteArrayView rest;      // the line after the comma that ends the ID field
    qsizetype flagComma = -1; // >= 0: the flag behind this comma of the rest is written back as 0
    qsizetype resumeAt = -1;  // where the rest goes on behind the flag
};

/**
 * Takes one station line apart into `out`; false when its last name, first name or ID is empty or not followed
 * by a comma (or the line is a comment). The update flag is the 18th field, trimmed; when it is a number the
 * record counts as updated unless it is 0, and the flag is written back as 0. Anything else leaves the record
 * not updated and its rest unchanged.
 */
bool parseStationNamesLine(QByteArrayView line, StationNamesLine& out);

/**
 * Appends the line written for a record to `out`, as the file holds it in Windows-1252: last name, ", ", first
 * name, ", " padded with blanks to 21 characters (never cut), the ID, ", " and the rest.
 */
void FormatCombinedRecord(QByteArray& out, const CombinedRecord& record);
