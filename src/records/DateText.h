#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

/**
 * Turns a date text of the records file, the log or a report prompt into a date: month, day and year separated
 * by "/", "-", "." or "\" (the two separators may differ). Month and day carry into the neighbouring months and
 * years. Only a year written with one or two digits moves into the century window (1900 added, then 100 more
 * for a year more than 30 years before the current one); a longer year is kept as written.
 * Returns a null date when the text is no date, or when its numbers make no date between the years 1 and 9999.
 * `shortYear`, when given, tells whether the year was written with one or two digits (callers that fix a
 * century themselves need it).
 */
QDate ParseLogDate(QStringView text, bool* shortYear = nullptr);

/**
 * True when ParseLogDate finds a date in the text, the test a date field of the records file must pass; `date`,
 * when given, gets that date (null when there is none), so that a caller that takes the date parses once.
 */
bool IsDateText(QStringView text, QDate* date = nullptr);

/** The fixed form MM/DD/YYYY, whatever the locale; a null date gives the zero date 12/30/1899. */
QString FormatDateMDY(const QDate& date);

/**
 * A date as the user's locale writes it, for the last field of a records line: the program's own MM/DD/YYYY
 * first (one-digit month and day allowed), then the system locale's short date form. A two-digit year of the
 * locale form gets the same century window as ParseLogDate. Null when neither form reads the text.
 */
QDate parseLocaleDate(QStringView text);

/** A date in the system's short date form, with a four-digit year where that form has two digits. */
QString FormatShortDate(const QDate& date);

/** The year of a one- or two-digit year text in the window the date parser uses (75 gives 1975 in 2005). */
int windowedYear(int twoDigitYear);

/**
 * The century rule of the editors' date boxes: a date whose year was typed with one or two digits
 * (`shortYear`) and lies more than 30 years before the current year moves 100 years later. A year typed with
 * three or four digits is kept as typed, so a date the program wrote itself never moves.
 */
QDate FixCenturyOfDate(const QDate& date, bool shortYear);
