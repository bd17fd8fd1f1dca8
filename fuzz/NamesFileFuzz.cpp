#include "platform/Cp1252.h"
#include "records/NamesFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParsedNames parsed = parseNamesFile(bytes, QDate(2005, 6, 15), 1000);
    for (const EmployeeRecord& record : parsed.records) {
        if (record.Attendance.size() != kAttendanceLength || record.LastName.isEmpty())
            std::abort();
        // Whatever was read must be written as one line that reads back as one record of the same person.
        const QString line = FormatNameRecord(record);
        // Behind a header line, as the file is written.
        const ParsedNames again = parseNamesFile("#\r\n" + cp1252::encode(line), QDate(2005, 6, 15), 10);
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
        if (again.error != NamesReadError::None || again.records.size() != 1 ||
            again.records[0].LastName != record.LastName)
            std::abort();
    }
    return 0;
}
