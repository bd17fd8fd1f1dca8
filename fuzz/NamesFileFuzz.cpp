#include "platform/Cp1252.h"
#include "records/NamesFile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The records of `bytes` as ReadNamesFile reads a file into an empty table; empty after a failed read.
std::vector<EmployeeRecord> read(const QByteArray& bytes, qsizetype capacity)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    std::vector<EmployeeRecord> records;
    const NamesParse parsed = parseNamesInto(records, &file, QDate(2005, 6, 15), capacity, nullptr, 0);
    records.resize(parsed.error == NamesReadError::None ? size_t(parsed.count) : 0);
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const EmployeeRecord& record : read(bytes, 1000)) {
        if (record.Attendance.size() != kAttendanceLength || record.LastName.isEmpty())
            std::abort();
        // Whatever was read must be written as one line that reads back as one record of the same person.
        const QString line = FormatNameRecord(record);
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
        // Behind a header line, as the file is written.
        const std::vector<EmployeeRecord> again = read("#\r\n" + cp1252::encode(line), 10);
        if (again.size() != 1 || again[0].LastName != record.LastName)
            std::abort();
    }
    return 0;
}
