#include "records/NamesFile.h"

#include "records/Program.h"

void EnsureNameCapacity()
{
    EmployeeTable& table = program().table;
    if (table.NameCapacity >= kNameCapacity)
        return;
    table.NameCapacity = kNameCapacity;
    table.records.resize(static_cast<size_t>(kNameCapacity) + 1);
}
