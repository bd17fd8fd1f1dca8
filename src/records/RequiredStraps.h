#pragma once

#include <QtGlobal>

/**
 * Which straps an employee must wear, as the record's two enable flags say it: -1 required, 0 not. Only these
 * two values count. A flag of any other value (a records file may hold a 1) is neither, so its pair is none of
 * the three cases that leave a strap out and counts as Both: every strap is judged and no high result is
 * dropped. Whether one strap is required on its own is another question, which each caller asks of its flag.
 */
enum class RequiredStraps {
    /** Wrist -1, heels 0: the heels are not used. */
    WristOnly,
    /** Wrist 0, heels -1: the wrist is not used. */
    HeelsOnly,
    /** Both 0: the tester's rocker switch tells which straps it measured. */
    Neither,
    /** Both -1, and every pair holding another value. */
    Both,
};

RequiredStraps requiredStraps(qint16 wristEnable, qint16 footEnable);
