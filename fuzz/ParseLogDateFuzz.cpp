/*
 * Fuzzes the log-date parser on CP1252-decoded bytes. Any date it accepts must lie in years 1 to
 * 9999 and read back unchanged from FormatDateMDY, and any text that IsDateText accepts must
 * parse.
 */
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static set by a lambda pins the clock once, on the first input, so every later input
    // parses against the same current time.
    static const bool fixed = [] {
        Clock::setFixed(QDateTime(QDate(2005, 6, 15), QTime(12, 0)));
        return true;
    }();
    (void)fixed;
    const QString text = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    bool shortYear = false;
    const QDate date = ParseLogDate(text, &shortYear);
    if (date.isValid()) {
        if (date.year() < 1 || date.year() > 9999)
            std::abort();
        // The fixed form the program writes must read back as the same day.
        if (ParseLogDate(FormatDateMDY(date)) != date)
            std::abort();
    } else if (IsDateText(text)) {
        std::abort();
    }
    (void)parseLocaleDate(text);
    return 0;
}
