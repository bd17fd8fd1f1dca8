#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

/** The tester's answer to a judged line: one character, then DTR held off for the interval. */
struct TesterReply {
    quint8 code = 255;
    int pulseMs = 55;
    int intervalMs = 41;
    bool operator==(const TesterReply&) const = default;
};

/** One row of `TesterReplyCode`: the verdict that selects it and the reply it gives. */
struct TesterReplyRow {
    const char* verdict; // empty for the row that matches everything else
    quint8 code;
    int pulseMs;
};

/**
 * The replies in the order they are tried: the right heel's faults first, then the left heel's, then the
 * wrist's, and the pass row last. The tester reads the low seven bits of the code; each pulse is 55 ms per
 * 0 bit of the character as sent, start bit included.
 */
inline constexpr std::array<TesterReplyRow, 7> TesterReplyCode{{
    {"Rlo", 224, 330},
    {"Rhi", 192, 385},
    {"Llo", 248, 220},
    {"Lhi", 240, 275},
    {"Wlo", 254, 110},
    {"Whi", 252, 165},
    {"", 255, 55},
}};

/** The DTR-off interval set for a pulse: 2 ms short, or 14 ms short for pulses of 64 ms or less. */
int dtrOffInterval(int pulseMs);

/** The reply for the three verdict codes, by the first matching row of `TesterReplyCode`. */
TesterReply chooseTesterReply(const QString& wristVerdict, const QString& leftVerdict, const QString& rightVerdict);
