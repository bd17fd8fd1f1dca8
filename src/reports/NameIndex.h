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
    /**
     * A name looked up as its parts, folded where marked, so that a look-up builds no key: the stored keys are the
     * folded full name, and (for shared names) a unit separator and the ID.
     */
    struct Key {
        struct Part {
            QByteArrayView bytes;
            bool folded;
        };
        Part parts[5];
        int count = 0;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const;
        size_t operator()(const Key& key) const;
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
        bool operator()(std::string_view stored, const Key& key) const;
        bool operator()(const Key& key, std::string_view stored) const { return (*this)(stored, key); }
    };
    template <typename Value> using Map = std::unordered_map<std::string, Value, Hash, Equal>;
    struct Name {
        qint32 first = -1;
        bool shared = false; // another employee has the same name: the ID decides
    };
    qint32 lookUp(Key key, QByteArrayView employeeID) const;
    Map<Name> m_byName;
    Map<qint32> m_byNameAndId; // the folded name, a unit separator and the ID, for shared names only
};
