#pragma once

#include "records/EmployeeTable.h"
#include "records/Settings.h"

#include <QString>
#include <QtGlobal>

/**
 * The look-up of a typed or keyboard-wedge-scanned entry. Records are visited in table order and in each the
 * badge, the ID and the full name are tried in that order, so the first record that matches in any way wins.
 * The badge test runs at wedge stations (BarCodeFlag 0 or 1) or when badges identify; the ID test when IDs may
 * be typed; the name test, against the whole typed text, when names may be typed. Case is ignored.
 * Returns the record index, or -1.
 */
qint32 findTypedEntry(const EmployeeTable& table, const Settings& settings, const QString& cut, const QString& typed);

/** The text looked up for `typed`: cut to its badge part at wedge stations (BarCodeFlag 0 or 1), else whole. */
QString typedEntryCut(const QString& typed, const Settings& settings);

/** A cut text with a digit, typed without ", " (a typed full name is never a code). */
bool isCodeLike(const QString& cut, const QString& typed);

/** The message window's caption and text when a typed entry found nobody. */
struct NotFoundText {
    QString caption;
    QString text;
    bool operator==(const NotFoundText&) const = default;
};
NotFoundText typedNotFoundText(const Settings& settings, bool codeLike);

/** The refusal of a person whose attendance letter for today is "X". */
extern const char* const kAttendanceExpiredText;
