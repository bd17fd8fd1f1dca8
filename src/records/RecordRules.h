#pragma once

#include "records/EmployeeTable.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

/** True for the characters that make a records file line a comment when they come first: "/", "#", ";", "'". */
constexpr bool isCommentMark(char16_t c)
{
    return c == u'/' || c == u'#' || c == u';' || c == u'\'';
}

/** True when a last name would make its line read as a comment. */
bool readsAsComment(QStringView lastName);

/**
 * True when a text may not go into a field of the records file: a comma would split the field and a control
 * character the line. With `badge`, an empty text, outer blanks (the file does not keep them) and ":" (which ends
 * the ID in the file) are refused too.
 */
bool breaksRecordField(QStringView text, bool badge = false);

/**
 * The record the reader makes of a line that holds a last name (empty here) and nothing else, at table index
 * `index`: first name "zzz", ID and badge " <index>", no limits, wrist strap required, leave status "E" and every
 * date `today`, certification type "1", a cleared attendance, no password, not changed.
 */
EmployeeRecord readerDefaultRecord(qint32 index, const QDate& today);
