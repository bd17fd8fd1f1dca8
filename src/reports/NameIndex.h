#pragma once

#include "records/EmployeeTable.h"

#include <QByteArrayView>
#include <QStringView>

#include <string>
#include <string_view>
#include <unordered_map>

/** A byte of Windows-1252 text in lower case, for comparing names without regard to case. */
char foldCp1252(char c);

/**
 * The employees of the table found by the name of a log record, built once per run: the full name is compared
 * without regard to case; where several employees share it, the record's ID decides, else the first wins.
 */
class EmployeeNameIndex {
public:
    explicit EmployeeNameIndex(const EmployeeTable& table);
    /** The table index of the employee, -1 when no name matches. */
    qint32 find(QStringView fullName, QStringView employeeID) const;
    /** The same for the fields of a log line as its Windows-1252 bytes. */
    qint32 find(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    template <typename Value> using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;
    struct Name {
        qint32 first = -1;
        bool shared = false; // another employee has the same name: the ID decides
    };
    /** The entry for the folded name in m_key, and (after a unit separator) the ID. */
    qint32 lookUp(QByteArrayView employeeID) const;
    Map<Name> m_byName;
    Map<qint32> m_byNameAndId; // the folded name, a unit separator and the ID, for shared names only
    mutable std::string m_key; // the look-up's scratch: the index serves one thread
};
