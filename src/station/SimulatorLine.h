#pragma once

#include "records/EmployeeTable.h"

#include <QString>

/** The values of the simulator window's controls when Simulate is pressed. */
struct SimulatorControls {
    enum class Rocker { Wrist, Middle, Feet };

    QString WristText = QStringLiteral("5.67");
    QString LeftText = QStringLiteral("30.12");
    QString RightText = QStringLiteral("50.45");
    bool ComFailCheck = false;
    /** The tester's rocker switch: `WristOption`, `MidOption` or `FootOption`. */
    Rocker position = Rocker::Wrist;
};

/** What a simulated press gives: the tester line, the limits a tester would apply, and the reading boxes. */
struct SimulatedReading {
    QString TesterBuffer;
    float WristLoLimit = 0;
    float WristHiLimit = 0;
    float FootLoLimit = 0;
    float FootHiLimit = 0;
    /** The reading boxes as they read after the press ("99.99" where the number was above 99.98). */
    QString WristText, LeftText, RightText;
};

/**
 * Builds the line a tester would send for the simulator's controls and the employee under test: the tester's
 * limits 0.5, 10, 0.75 and 50 replaced by each employee limit of 0 or more (the foot high limit held at 99.98),
 * statuses from the rocker position, readings above 99.98 sent as 99.99, and "X=" in place of "W=" for a
 * communication failure. The line is then judged exactly as a received one.
 */
SimulatedReading buildSimulatorLine(const SimulatorControls& controls, const EmployeeRecord& person);
