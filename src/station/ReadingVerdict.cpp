/*
 * Turns one fixed-column tester line into a Judgement: the three strap readings, the limits
 * applied, verdict codes and window texts, fail bits, test state and the reply to the tester.
 * judgeReadingLine reads fields at fixed 1-based columns and checks the literal text and decimal
 * points to decide whether the line is well formed and which scale it uses. It then runs
 * judgeStrap for the wrist, left heel and right heel in that order, and picks the message from the
 * fail bits through setFaultMessage. A badly formed line takes the communication-failure path and
 * returns early.
 */
#include "station/ReadingVerdict.h"

#include "records/NumberText.h"
#include "records/StringTable.h"

#include <array>
#include <charconv>

namespace {

// Single-precision thresholds, compared as floats like the readings themselves.
constexpr float kTop100 = 99.99f;
constexpr float kTop1000 = 999.9f;
constexpr float kFullScale100 = 100.0f;
constexpr float kFullScale1000 = 1000.0f;
// On the 100 scale a low limit below this is not tested, so a low limit of 0 never fails a
// reading.
constexpr float kLowestTestedLow100 = 0.005f;
// The tester's top limit on each scale, labelled "100 Meg" or "1000 Meg" instead of its number
// when the tester sends exactly this value.
constexpr float kScaleLimit100 = 99.98f;
constexpr float kScaleLimit1000 = 999.8f;

// Bits of TestReading::FailFlags: one low and one high bit per strap. After a communication
// failure ComFail is the only bit set.
enum FailBit : qint16 {
    WristLow = 1,
    LeftLow = 2,
    RightLow = 4,
    WristHigh = 8,
    LeftHigh = 16,
    RightHigh = 32,
    ComFail = 128,
};

QChar charAt(const QString& line, int column)
{
    // Columns count from 1. A column past the end of the line gives a null character, so a short
    // line fails the decimal-point checks.
    return column <= line.size() ? line[column - 1] : QChar();
}

bool literalAt(const QString& line, int column, QLatin1String literal)
{
    return QStringView(line).mid(column - 1, literal.size()) == literal;
}

// The field's leading number: blanks skipped, then digits and one point; 0 when there is none.
float fieldNumber(const QString& line, int column)
{
    // Fields are five characters wide. For example, " 5.67" at column 3 gives 5.67, "--" or blanks
    // give 0, and "1.2.3" stops at the second point and gives 1.2.
    const QStringView field = QStringView(line).mid(column - 1, 5);
    qsizetype i = 0;
    while (i < field.size() && field[i] == u' ')
        ++i;
    char digits[8];
    int n = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        digits[n++] = static_cast<char>(c);
    }
    if (!anyDigit)
        return 0.0f;
    double value = 0;
    std::from_chars(digits, digits + n, value);
    return static_cast<float>(value);
}

// -1 measured, 0 not measured, 1 when the field is none of the four statuses.
int statusAt(const QString& line, int column)
{
    if (literalAt(line, column, QLatin1String("M=--")))
        return 0;
    if (literalAt(line, column, QLatin1String("M=OK")) || literalAt(line, column, QLatin1String("M=LO")) ||
        literalAt(line, column, QLatin1String("M=HI")))
        return -1;
    return 1;
}

bool pointsAt(const QString& line, const std::array<int, 7>& columns)
{
    for (int column : columns) {
        if (charAt(line, column) != u'.')
            return false;
    }
    return true;
}

QString megText(float value)
{
    return numtext::basicSingle(value) + QStringLiteral(" Meg");
}

QString testerLimitLabel(float limit, bool scale100)
{
    if (scale100 && limit == kScaleLimit100)
        return QStringLiteral("100 Meg");
    if (!scale100 && limit == kScaleLimit1000)
        return QStringLiteral("1000 Meg");
    return megText(limit);
}

// The pointers lead into the Judgement being built, so judgeStrap writes each strap's reading,
// verdict code and label in place. `state` is 1, 2 or 3 for wrist, left and right.
struct Strap {
    char letter; // W, L or R
    float* reading;
    float lo;
    float hi;
    QString* verdict;
    QString* label;
    qint16 state; // the low state; high is 4 more
    qint16 lowBit;
    qint16 highBit;
};

void judgeStrap(const Strap& s, bool used, bool scale100, TestReading& r)
{
    // `top` is the over-range reading: on the 100 scale, 99.99 or more means the tester could not
    // measure.
    const float top = scale100 ? kTop100 : kTop1000;
    const float fullScale = scale100 ? kFullScale100 : kFullScale1000;
    const QString scaleText = scale100 ? QStringLiteral("100 Meg") : QStringLiteral("1000 Meg");
    const QString code = QChar::fromLatin1(s.letter);
    float& reading = *s.reading;

    // A strap not in use gets the verdict "W- ", "L- " or "R- " and never sets a fail bit or the
    // test state.
    if (!used) {
        *s.verdict = code + QStringLiteral("- ");
        if (reading < top) {
            *s.label = QStringLiteral("not used =") + megText(reading);
        } else {
            *s.label = QStringLiteral("not used > ") + scaleText;
            // Only a heel's reading is held at full scale; the wrist's keeps what the tester sent.
            if (s.letter != 'W')
                reading = fullScale;
        }
        return;
    }

    // Example on the 100 scale with limits 0.5 and 10: wrist 0.3 gives "lo" and state 1; 10.0
    // gives "ok"; 10.5 gives "hi" and state 5; 99.99 gives "hi", the reading becomes 100 and the
    // label ends "> 100 Meg".
    const bool lowTested = !scale100 || s.lo >= kLowestTestedLow100;
    if (lowTested && reading < s.lo) {
        *s.verdict = code + QStringLiteral("lo");
        *s.label = QStringLiteral("**LOW** =") + megText(reading);
        // Later straps overwrite the state, so after several faults TestState names the last
        // failing strap in wrist, left, right order, while FailFlags keeps them all.
        r.TestState = s.state;
        r.FailFlags |= s.lowBit;
    } else if (reading <= s.hi && reading < top) {
        *s.verdict = code + QStringLiteral("ok");
        *s.label = QStringLiteral("  OK     =") + megText(reading);
    } else if (reading < top) {
        *s.verdict = code + QStringLiteral("hi");
        *s.label = QStringLiteral("**HIGH** =") + megText(reading);
        r.TestState = static_cast<qint16>(s.state + 4);
        r.FailFlags |= s.highBit;
    } else {
        reading = fullScale;
        *s.verdict = code + QStringLiteral("hi");
        *s.label = QStringLiteral("**HIGH** > ") + scaleText;
        r.TestState = static_cast<qint16>(s.state + 4);
        r.FailFlags |= s.highBit;
    }
}

struct FaultText {
    qint16 state;
    int title;
    int text;
};

// States 1 to 3 are the low faults of wrist, left heel and right heel, and 5 to 7 their high
// faults, as judgeStrap sets them.
constexpr std::array<FaultText, 6> kSingleFaults{{
    {1, strings::WristLowTitle, strings::WristLowText},
    {2, strings::LeftFootLowTitle, strings::LeftHeelLowText},
    {3, strings::RightFootLowTitle, strings::RightHeelLowText},
    {5, strings::WristHighTitle, strings::WristHighText},
    {6, strings::LeftFootHighTitle, strings::LeftHeelHighText},
    {7, strings::RightFootHighTitle, strings::RightHeelHighText},
}};

void setFaultMessage(Judgement& j)
{
    const qint16 flags = j.reading.FailFlags;
    int faults = 0;
    // Counts only the six strap bits, 1 to 32, so ComFail is never counted.
    for (qint16 bit = WristLow; bit <= RightHigh; bit = static_cast<qint16>(bit << 1))
        faults += (flags & bit) ? 1 : 0;
    // With exactly one fault, TestState names it, so its title and text come from the table above.
    if (faults == 1) {
        for (const FaultText& f : kSingleFaults) {
            if (f.state == j.reading.TestState) {
                j.messageTitle = stringText(f.title);
                j.messageText = stringText(f.text);
            }
        }
        return;
    }
    struct {
        qint16 lowBit, highBit;
        int lowText, highText;
    } const straps[] = {{WristLow, WristHigh, strings::WristIsLow, strings::WristIsHigh},
                        {LeftLow, LeftHigh, strings::LeftFootIsLow, strings::LeftFootIsHigh},
                        {RightLow, RightHigh, strings::RightFootIsLow, strings::RightFootIsHigh}};
    QString text;
    // For several faults, each faulty strap is listed once, each entry after one blank: its low
    // text when its low bit is set, otherwise its high text. The title is the shared one.
    for (const auto& s : straps) {
        if (flags & s.lowBit)
            text += u' ' + stringText(s.lowText);
        else if (flags & s.highBit)
            text += u' ' + stringText(s.highText);
    }
    j.messageTitle = stringText(strings::MultipleProblems);
    j.messageText = text;
}

} // namespace

Judgement judgeReadingLine(const QString& testerBuffer, const EmployeeRecord& employee, const Settings& settings,
                           const TestReading& previous)
{
    Judgement j;
    TestReading& r = j.reading;
    r = previous;
    // Both start at -1, the failure values. Only a line whose literals and decimal points match
    // sets ReadingError to 0 below.
    r.ReadingError = -1;
    r.ReadingScale100 = -1;
    const QString& line = testerBuffer;

    // Readings and limits are read before the line is checked, so a badly formed line still fills
    // them, with 0 where a field holds no number. An employee limit above 0 replaces the tester's.
    r.WristReading = fieldNumber(line, 3);
    r.LeftReading = fieldNumber(line, 16);
    r.RightReading = fieldNumber(line, 29);
    j.WristLoLimit = employee.WristMin > 0 ? employee.WristMin : fieldNumber(line, 40);
    j.WristHiLimit = employee.WristMax > 0 ? employee.WristMax : fieldNumber(line, 49);
    j.FootLoLimit = employee.FootMin > 0 ? employee.FootMin : fieldNumber(line, 57);
    j.FootHiLimit = employee.FootMax > 0 ? employee.FootMax : fieldNumber(line, 66);

    // Expected layout in 1-based columns: "W=" at 1, ", L=" at 12, ", R=" at 25, "M<W<" at 45,
    // "M<F<" at 62 and "M" at 71. The seven five-character numbers start at 3, 16, 29, 40, 49, 57
    // and 66.
    const bool literalsOk = literalAt(line, 1, QLatin1String("W=")) && literalAt(line, 12, QLatin1String(", L=")) &&
                            literalAt(line, 25, QLatin1String(", R=")) && literalAt(line, 45, QLatin1String("M<W<")) &&
                            literalAt(line, 62, QLatin1String("M<F<")) && literalAt(line, 71, QLatin1String("M"));
    if (literalsOk) {
        // The decimal point's place chooses the scale. A point as the third character of each
        // field (columns 5, 18, ...) means the 100 scale; as the fourth (6, 19, ...) it means the
        // 1000 scale, where ReadingScale100 becomes 0. All seven fields must agree.
        if (charAt(line, 5) == u'.' && charAt(line, 18) == u'.') {
            if (pointsAt(line, {5, 18, 31, 42, 51, 59, 68})) {
                r.ReadingError = 0;
                r.ReadingScale100 = -1;
            }
        } else if (charAt(line, 6) == u'.' && charAt(line, 19) == u'.') {
            if (pointsAt(line, {6, 19, 32, 43, 52, 60, 69})) {
                r.ReadingError = 0;
                r.ReadingScale100 = 0;
            }
        }
    }
    // The wrist status is at column 8 and the heel status at column 21. An unknown status marks
    // the line as failed; a known one is stored as -1 (measured) or 0 (not measured).
    const int wristStatus = statusAt(line, 8);
    const int footStatus = statusAt(line, 21);
    if (wristStatus == 1)
        r.ReadingError = -1;
    else
        r.WristMeasured = static_cast<qint16>(wristStatus);
    if (footStatus == 1)
        r.ReadingError = -1;
    else
        r.FootMeasured = static_cast<qint16>(footStatus);
    // A line shorter than 70 characters is a failure even when its fields parsed.
    if (line.size() < kReadingLineLength - 1)
        r.ReadingError = -1;
    r.FailFlags = 0;

    // The failure path skips judging: the verdict codes stay as in `previous`, no reply is set,
    // and the message is the communications failure.
    if (r.ReadingError != 0) {
        r.FailFlags = ComFail;
        r.TestState = 16;
        j.WristResultLabel = j.LeftResultLabel = j.RightResultLabel = QStringLiteral("    -    ");
        j.passMessage = false;
        j.messageText = stringText(strings::CommunicationsFailureText);
        j.messageTitle = stringText(strings::CommunicationsFailureTitle);
        return j;
    }

    r.TestState = 0;
    const bool scale100 = r.ReadingScale100 != 0;

    // Limit labels are set only for limits the tester supplied.
    if (!(employee.WristMin > 0))
        j.WristLoLabel = testerLimitLabel(j.WristLoLimit, scale100);
    if (!(employee.WristMax > 0))
        j.WristHiLabel = testerLimitLabel(j.WristHiLimit, scale100);
    if (!(employee.FootMin > 0))
        j.FootLoLabel = testerLimitLabel(j.FootLoLimit, scale100);
    if (!(employee.FootMax > 0))
        j.FootHiLabel = testerLimitLabel(j.FootHiLimit, scale100);

    const qint16 w = employee.WristEnable;
    const qint16 f = employee.FootEnable;
    // The wrist is unused when only the feet are required, or when neither is required and the
    // tester measured only the feet. The heels follow the same rule the other way round.
    const bool wristUnused = (f == -1 && w == 0) || (w == 0 && f == 0 && r.WristMeasured == 0 && r.FootMeasured == -1);
    const bool heelsUnused = (w == -1 && f == 0) || (w == 0 && f == 0 && r.WristMeasured == -1 && r.FootMeasured == 0);

    judgeStrap({'W', &r.WristReading, j.WristLoLimit, j.WristHiLimit, &r.WristVerdict, &j.WristResultLabel, 1, WristLow,
                WristHigh},
               !wristUnused, scale100, r);
    judgeStrap(
        {'L', &r.LeftReading, j.FootLoLimit, j.FootHiLimit, &r.LeftVerdict, &j.LeftResultLabel, 2, LeftLow, LeftHigh},
        !heelsUnused, scale100, r);
    judgeStrap({'R', &r.RightReading, j.FootLoLimit, j.FootHiLimit, &r.RightVerdict, &j.RightResultLabel, 3, RightLow,
                RightHigh},
               !heelsUnused, scale100, r);

    // Stricter than the verdicts: a reading at its high limit does not count, and every low limit is tested.
    const auto inRange = [](float reading, float lo, float hi) { return reading >= lo && reading < hi; };
    // For example, a wrist reading of 10.0 against a high limit of 10 is "ok" above but not good
    // here. On the 100 scale, a low limit below 0.005 is compared here too.
    const bool allGood = r.TestState == 0 && inRange(r.WristReading, j.WristLoLimit, j.WristHiLimit) &&
                         inRange(r.LeftReading, j.FootLoLimit, j.FootHiLimit) &&
                         inRange(r.RightReading, j.FootLoLimit, j.FootHiLimit);
    // Shown only when ShowNonRequiredStrapResults is -1. It names the wrist when only the feet are
    // required, and the feet otherwise.
    if (settings.ShowNonRequiredStrapResults == -1 && allGood) {
        j.OtherStrapLabel = (f == -1 && w == 0) ? QStringLiteral("Wrist Strap is good also.")
                                                : QStringLiteral("Foot Straps are good also.");
    }

    j.reply = chooseTesterReply(r.WristVerdict, r.LeftVerdict, r.RightVerdict);

    if (r.FailFlags == 0) {
        j.passMessage = true;
        j.messageTitle = stringText(strings::OkTitle);
        j.messageText = stringText(strings::ReadingsOk);
    } else {
        setFaultMessage(j);
    }
    return j;
}
