#pragma once

#include "records/Settings.h"
#include "setup/ConfigOutcome.h"

#include <QString>

/** The controls of the employee selection window. */
struct SelectionChoices {
    int reader = 0;    // 0 "Keyboard" to 5 "HID RW-400 reader"; -1 when none is selected
    int identify = -1; // 0 to 4; -1 when none is selected
    bool noNumbers = false;
    bool noMonitor = false;
    bool simulate = false;
    bool selfChange = false;
    bool showNonRequiredStrap = false;
    bool showLastPerson = false;
    bool testPassword = false;
};

/**
 * The controls as the window shows them on loading. A BarCodeFlag outside 0 to 5 is set to 0 in `settings`
 * (the menu command saves it even after Cancel); a selection type outside 0 to 4 selects no identify option.
 */
SelectionChoices loadSelectionChoices(Settings& settings);

/**
 * OK: the device, the identification mode and the seven switches. True flags are held as -1, as the station
 * compares them. No identify option among 0 to 3 stores 4. The identification flags of the program's settings
 * are then derived from a copy of the type. Every choice can be stored, so the outcome is always stored, with no
 * boxes.
 */
ConfigOutcome storeSelectionChoices(const SelectionChoices& choices, Settings& settings);

/** The "Characters to use" and "Characters to skip" options of the reader window. */
enum class UseChoice { All, First, Middle, Last };
enum class SkipChoice { None, First, Last };

/** The controls of the reader window, the boxes as typed. */
struct ReaderChoices {
    UseChoice use = UseChoice::All;
    SkipChoice skip = SkipChoice::None;
    QString useCountText;
    QString skipCountText;
    QString portText;
    QString useMiddleBitsText;
    QString skipBitsText;
};

/** The controls as the reader window shows them on loading: counts and bit counts without sign. */
ReaderChoices loadReaderChoices(const Settings& settings);

/**
 * OK of the reader window. The counts are the leading numbers of their boxes without sign, rounded halves to
 * even, 0 for a box without one; the port and bit boxes must hold whole numbers in the 16-bit range. Input that
 * cannot be held (a count above 32767, a port or bit box that is no whole number) stores nothing and gives the
 * refusal. A reader port equal to the tester's is stored and warned about.
 */
ConfigOutcome storeReaderChoices(const ReaderChoices& choices, Settings& settings);

/** The warning of a reader port equal to the tester's. */
extern const char* const kSamePortMessage;
