#pragma once

#include <QString>

/**
 * Number texts as the program's files and windows write and read them.
 */
namespace numtext {

/**
 * The leading number of a text: blanks skipped, an optional sign, digits with an optional point and
 * fraction, an optional exponent (E or D). A text with no number gives 0; the rest of the text is ignored.
 */
double leadingNumber(QStringView text);
/** The same, and whether the text began with a number at all. */
double leadingNumber(QStringView text, bool* found);
/** True when the whole text, blanks trimmed, is one number. */
bool isNumber(QStringView text);

/** Rounds halves to even (2.5 gives 2, 3.5 gives 4): the rule for numbers "made an integer to the nearest". */
double roundHalfEven(double value);

/**
 * The plain decimal form: at most seven significant digits for a single, no zero before the point of a value
 * below 1 and no trailing zeros; one blank in front when the value is not negative (" 7.5", " .75", "-1", " 10").
 */
QString basicSingle(float value);
/** As basicSingle, without the leading blank. */
QString plainSingle(float value);
/** An integer with a leading blank when not negative: " 1", "-1". */
QString basicInt(qint64 value);

/**
 * `value` to `decimals` places, rounding the value's shortest decimal text half away from zero
 * (5.675 gives "5.68"), with at least `minWholeDigits` digits before the point ("005.68").
 */
QString fixedHalfAway(float value, int decimals, int minWholeDigits = 1);

} // namespace numtext
