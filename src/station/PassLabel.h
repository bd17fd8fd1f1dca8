#pragma once

#include "records/EmployeeTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/** The pass tag printed after a passing test. */
namespace passlabel {

inline const QString kDateMarker = QStringLiteral("---date---");
inline const QString kNameMarker = QStringLiteral("---name---");

/** The time (24-hour, with seconds), one blank and the short date with a four-digit year, as a tag shows them. */
QString stampText(const QDateTime& at);
/**
 * First name, one blank, last name. Control characters are removed, because the name goes into the printer's
 * command stream and a stray one could end a label command early.
 */
QString nameText(const EmployeeRecord& person);
/**
 * One line of the label template as printed: nothing for a line holding ";" (a comment, even inside printer
 * commands); otherwise the first date marker, or else the first name marker, is replaced, the text before it
 * trimmed of blanks and the text after it kept as it is.
 */
std::optional<QString> templateLine(const QString& line, const QString& stamp, const QString& name);
/** The built-in text tag: title, "   PASS", stamp, name and two empty lines. */
QStringList builtInLines(const QString& stamp, const QString& name);

} // namespace passlabel

/**
 * Prints the pass tag that `tagType` selects for `person` (the employee of the test window): 1 the label
 * template at `templatePath`, 2 the built-in tag, anything else nothing. Failures are shown in the timed message
 * window and never stop the test.
 */
void PrintPassLabel(const EmployeeRecord& person, qint16 tagType, const QString& templatePath);
