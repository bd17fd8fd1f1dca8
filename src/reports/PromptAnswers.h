#pragma once

#include <QDate>
#include <QLocale>
#include <QStringView>
#include <QtGlobal>

/**
 * Reading what a user typed into the report prompts: a date in the locale's short or long form, and a month
 * number.
 */

/** A date found in a prompt's answer, and whether its year was typed with one or two digits. */
struct PromptDate {
    QDate date;
    bool shortYear = false;
};

/**
 * The date of a prompt's answer: the locale's short form (day, month and year in the locale's order, separated by
 * "/", "-", "." or blanks, a year of one, two or four digits) or its long form (the month by name, as in
 * "October 12, 1999" in the United States; a day name may stand before it). A time of day after the date is
 * dropped. A year of one or two digits is placed in the century window of the records dates. A null date when
 * the answer is no date.
 */
PromptDate readPromptDate(QStringView answer, const QLocale& locale = QLocale());

/**
 * The date a date prompt hands on: the answer's date, moved 100 years later when its short year lies more than
 * 30 years back. Null when the answer is no date.
 */
QDate promptDateAnswer(QStringView answer, const QLocale& locale = QLocale());

/**
 * The month number of an answer: its leading number (blanks skipped; the number ends where the text stops
 * being one; no number gives 0) made a whole number, halves to even. A number that a 16-bit month cannot hold
 * comes back as it is, so that the caller's range check refuses it.
 */
qint64 readMonthAnswer(QStringView answer);

/** True for a month the reports can be made for (1 to 12). */
inline bool isReportMonth(qint64 month)
{
    return month >= 1 && month <= 12;
}
