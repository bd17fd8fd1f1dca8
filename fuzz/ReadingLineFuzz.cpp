/*
 * Fuzzes tester-line parsing: judgeReadingLine must report no reading error exactly when
 * validLine, a separate check written on the raw bytes, accepts the line. The first input byte
 * also sets the person's straps, limits and the show-non-required setting, so the strap rules vary
 * between inputs. Each judged reading is then checked against fixed invariants for accepted and
 * for rejected lines.
 */
#include "records/LogFile.h"
#include "station/ReadingVerdict.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// An independent statement of what a valid tester line is, written on the raw bytes.
bool validLine(const std::string& s)
{
    // Column 71 holds the final "M", so a shorter line cannot hold every field.
    if (s.size() < 71)
        return false;
    // Columns are counted from 1 as in the layout, so at(1, "W=") compares s[0] and s[1].
    const auto at = [&](size_t column, const char* text) {
        return s.compare(column - 1, std::strlen(text), text) == 0;
    };
    if (!at(1, "W=") || !at(12, ", L=") || !at(25, ", R=") || !at(45, "M<W<") || !at(62, "M<F<") || !at(71, "M"))
        return false;
    // The fields at columns 8 and 21 must each be one of the four "M=" codes.
    for (size_t column : {8u, 21u}) {
        if (!at(column, "M=OK") && !at(column, "M=LO") && !at(column, "M=HI") && !at(column, "M=--"))
            return false;
    }
    const auto points = [&](std::initializer_list<size_t> columns) {
        for (size_t c : columns) {
            if (s[c - 1] != '.')
                return false;
        }
        return true;
    };
    // Indexes 4 and 17 are columns 5 and 18; points there pick the layout whose points all sit one
    // column left of the other layout's.
    if (s[4] == '.' && s[17] == '.')
        return points({5, 18, 31, 42, 51, 59, 68});
    return points({6, 19, 32, 43, 52, 60, 69});
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the employee's straps and limits, so every rule of which straps count is reached.
    EmployeeRecord person;
    person.FullName = "Fuzz, Line";
    person.EmployeeID = "F-1";
    const uint8_t pick = size > 0 ? data[0] : 0;
    person.WristEnable = (pick & 1) ? -1 : 0;
    person.FootEnable = (pick & 2) ? -1 : 0;
    person.WristMin = (pick & 4) ? 0.001f : -1;
    person.FootMax = (pick & 8) ? 40.0f : -1;
    Settings settings;
    settings.ShowNonRequiredStrapResults = (pick & 16) ? -1 : 0;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString line = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const Judgement j = judgeReadingLine(line, person, settings);
    const TestReading& r = j.reading;

    check(validLine(bytes) == (r.ReadingError == 0));
    if (r.ReadingError != 0) {
        check(r.TestState == 16 && r.FailFlags == 128 && !j.reply.has_value());
    } else {
        check(j.reply.has_value());
        check((r.FailFlags & ~63) == 0);
        check(r.TestState == 0 || (r.TestState >= 1 && r.TestState <= 7 && r.TestState != 4));
        check((r.TestState == 0) == (r.FailFlags == 0));
        for (const QString* v : {&r.WristVerdict, &r.LeftVerdict, &r.RightVerdict})
            check(v->size() == 3);
        check(!j.messageTitle.isEmpty() || j.passMessage);
    }
    (void)formatLogRecord(person.FullName, person.EmployeeID, QDateTime(QDate(2005, 12, 14), QTime(13, 5, 9)), r);
    return 0;
}
