#pragma once

#include "records/EmployeeTable.h"

#include <QString>
#include <QtGlobal>

#include <optional>

/** The values chosen in the change-all-limits window; an empty one is left as each record holds it. */
struct AllLimitsChoice {
    std::optional<float> wristMax;
    std::optional<float> wristMin;
    std::optional<float> footMax;
    std::optional<float> footMin;
    std::optional<qint16> wristEnable;
    std::optional<qint16> footEnable;
};

/**
 * A limit as the window shows it: the shortest decimal text of the single value with a digit before the point
 * and no blanks ("0.75", "10", "12.5"), or "DipSw" when it is not greater than 0 (the tester's own limits).
 */
QString limitBoxText(float limit);

/**
 * The limit a box applies: its leading number taken to single precision, 0 (the tester's limits) when it does
 * not begin with a number ("DipSw", a blank box). Nothing when the number does not fit a single, which the
 * records file could not hold.
 */
std::optional<float> limitFromBox(const QString& text);

/**
 * Applies the chosen values to records 0 to NameCount - 1, in the order wrist high, wrist low, foot high, foot
 * low, wrist strap, foot strap. Only a record whose value differs is changed and marked updated; the others keep
 * their update flag. Returns how many values changed.
 */
qint32 applyAllLimits(EmployeeTable& table, const AllLimitsChoice& choice);

/**
 * The OK of the window: applies the choice to the table as it stands and writes the records file, without
 * reading it before or after, unless the table does not hold the file (its read failed): then the file is read
 * first, and when that fails nothing is changed or written. Returns whether the file was written (a failure was
 * reported).
 */
bool ChangeAllLimits(const AllLimitsChoice& choice);
