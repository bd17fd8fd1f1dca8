/*
 * Builds the text line a tester would send for the simulator window's controls, so a simulated
 * press is judged like a received line. Each reading box is parsed and capped, the limits come
 * from the employee or from the tester's defaults, and the statuses come from the rocker. The
 * fields are then joined in the tester's fixed layout.
 */
#include "station/SimulatorLine.h"

#include "records/NumberText.h"

namespace {

constexpr float kOverRangeFrom = 99.98f;
const QString kOverRangeText = QStringLiteral("99.99");

// The tester writes every number of the 100 scale as two digits, a point and two digits.
QString field(float value)
{
    return numtext::fixedHalfAway(value, 2, 2);
}

// Reads the box's leading number. Above 99.98 the box text itself is replaced, so "150" becomes
// "99.99" and 99.99 is sent.
float boxNumber(QString& text)
{
    const auto value = static_cast<float>(numtext::leadingNumber(text));
    if (value > kOverRangeFrom) {
        text = kOverRangeText;
        return 99.99f;
    }
    return value;
}

float limitOf(float employeeValue, float testerValue)
{
    // Here an employee limit of 0 already replaces the tester's value; only a negative one keeps
    // the tester's.
    return employeeValue >= 0 ? employeeValue : testerValue;
}

QString reading(const QString& label, float value, const QString& status)
{
    return label + field(value) + QStringLiteral("M=") + status;
}

} // namespace

SimulatedReading buildSimulatorLine(const SimulatorControls& controls, const EmployeeRecord& person)
{
    using Rocker = SimulatorControls::Rocker;
    SimulatedReading out;
    out.WristText = controls.WristText;
    out.LeftText = controls.LeftText;
    out.RightText = controls.RightText;
    const float wrist = boxNumber(out.WristText);
    const float left = boxNumber(out.LeftText);
    const float right = boxNumber(out.RightText);

    out.WristLoLimit = limitOf(person.WristMin, 0.5f);
    out.WristHiLimit = limitOf(person.WristMax, 10.0f);
    out.FootLoLimit = limitOf(person.FootMin, 0.75f);
    out.FootHiLimit = limitOf(person.FootMax, 50.0f);

    const QString notMeasured = QStringLiteral("--, ");
    QString wristStatus = notMeasured;
    // Only the strap selected by the rocker gets a status; the Middle position leaves both as
    // "--".
    if (controls.position == Rocker::Wrist) {
        if (wrist < out.WristLoLimit)
            wristStatus = QStringLiteral("LO, ");
        else if (wrist > out.WristHiLimit)
            wristStatus = QStringLiteral("HI, ");
        else
            wristStatus = QStringLiteral("OK, ");
    }

    // For example, an employee foot high limit of 120 becomes 99.98, both in the line and in the
    // returned limits.
    if (out.FootHiLimit > kOverRangeFrom)
        out.FootHiLimit = kOverRangeFrom;
    const auto footStatus = [&](float value) {
        if (controls.position != Rocker::Feet)
            return notMeasured;
        if (value < out.FootLoLimit)
            return QStringLiteral("LO, ");
        if (value > kOverRangeFrom || value > out.FootHiLimit)
            return QStringLiteral("HI, ");
        return QStringLiteral("OK, ");
    };

    // "X=" makes the first literal check fail when the line is judged, so it takes the
    // communication-failure path.
    out.TesterBuffer =
        reading(controls.ComFailCheck ? QStringLiteral("X=") : QStringLiteral("W="), wrist, wristStatus) +
        reading(QStringLiteral("L="), left, footStatus(left)) +
        reading(QStringLiteral("R="), right, footStatus(right)) + field(out.WristLoLimit) + QStringLiteral("M<W<") +
        field(out.WristHiLimit) + QStringLiteral("M, ") + field(out.FootLoLimit) + QStringLiteral("M<F<") +
        field(out.FootHiLimit) + QStringLiteral("M");
    return out;
}
