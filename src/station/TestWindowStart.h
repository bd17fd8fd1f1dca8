#pragma once

#include "records/EmployeeTable.h"

#include <QString>

/** The limit texts of the test window: a low limit cut to hundredths, a high limit as held; "DipSw" for none. */
QString lowLimitText(float limit);
QString highLimitText(float limit);

/** What the test window shows of the employee's straps and limits when it opens. */
struct StrapsShown {
    QString wristLo, wristHi, footLo, footHi;
    /** "Required", "not used", "if switch", or empty for a flag that is none of -1 and 0. */
    QString wristUsed, footUsed;
    /** A strap that is not used has its used-label and its limits greyed. */
    bool wristEnabled = true;
    bool footEnabled = true;
    /** The instruction names only the straps in use. */
    QString instruction;
};

StrapsShown strapsShown(const EmployeeRecord& employee);

/**
 * The site's batch files of a test's start, when they are in `programDir`: SYNCH.BAT runs, and NET.BAT or NET.PIF
 * has the clock set from the time server. Whether either starts is of no concern to the test.
 */
void runStartUpBatchFiles(const QString& programDir);
