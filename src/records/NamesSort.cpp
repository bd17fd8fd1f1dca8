/*
 * Builds the sorted, de-duplicated records file in two steps. sortNamesOrder computes a
 * permutation of table indices plus one drop mark per sorted position. writeSortedNames or
 * writeSortedNamesFile then writes the header lines and the unmarked records in that order. The
 * writers reach records only through those indices, so the table is never rearranged. An order
 * must be passed with the records it was built from.
 */
#include "records/NamesSort.h"

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "records/NamesFile.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <numeric>

const char* const kSortedNamesHeaderLine1 =
    "# On the following lines put last name, first name, ID, wrist min, wrist max, foot min, foot max, wrist "
    "enable (-1=enable 0=disable), foot enable, status (Aok Sick Training Vacation), Status start date "
    "(mm/dd/yyyy), Status stop date (mm/dd/yyyy), Certification Type, Certification expiration date "
    "(mm/dd/yyyy), string of 365 attendance chars";
const char* const kSortedNamesHeaderLine2 =
    "# Example:  Pellwick, Arlo, 1234, .075, 10.12, .05, 50.0, -1, 0, V 10/14/1997, 10/20/1997, 1, 10/20/2001";

const char* const kSortNamesQuestion = "Are you sure you want to put the users names in alphabetical order?  This "
                                       "will also delete duplicate names and duplicate ID numbers.";
const char* const kSortNamesWriteError = "Error writing sorted Names.txt";

// Each code unit goes through QChar::toUpper on its own rather than QString::toUpper on the whole
// text, which is what keeps a key the same length as its name.
QString sortKeyText(const QString& text)
{
    QString key = text;
    for (QChar& c : key)
        c = QChar(QChar::toUpper(c.unicode()));
    return key;
}

qsizetype NamesSortOrder::keptCount() const
{
    // Counts the positions marked false, which are the records writeSortedNames will emit.
    return std::count(dropped.begin(), dropped.end(), false);
}

NamesSortOrder sortNamesOrder(std::span<const EmployeeRecord> records)
{
    const auto n = static_cast<qint32>(records.size());
    struct Key {
        QString last;
        QString first;
    };
    // Keys are built once up front so the sort's comparisons never upper-case again.
    std::vector<Key> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = {sortKeyText(records[i].LastName), sortKeyText(records[i].FirstName)};

    NamesSortOrder out;
    out.order.resize(records.size());
    std::iota(out.order.begin(), out.order.end(), 0);
    // QString's ordering compares UTF-16 units by value, which is the character-code order wanted here.
    std::stable_sort(out.order.begin(), out.order.end(), [&keys](qint32 a, qint32 b) {
        const Key& ka = keys[static_cast<size_t>(a)];
        const Key& kb = keys[static_cast<size_t>(b)];
        const int last = QString::compare(ka.last, kb.last, Qt::CaseSensitive);
        return last != 0 ? last < 0 : QString::compare(ka.first, kb.first, Qt::CaseSensitive) < 0;
    });

    out.dropped.assign(records.size(), false);
    // After the sort, equal names sit next to each other, so comparing with the previous position
    // finds each run. A run of three marks its second and third, since keys are compared even when
    // the one before is already marked.
    for (qint32 pos = 1; pos < n; ++pos) {
        const Key& here = keys[static_cast<size_t>(out.order[static_cast<size_t>(pos)])];
        const Key& before = keys[static_cast<size_t>(out.order[static_cast<size_t>(pos - 1)])];
        if (here.last == before.last && here.first == before.first)
            out.dropped[static_cast<size_t>(pos)] = true;
    }
    // The first record left with an ID claims it; every later one with that ID goes.
    QSet<QString> seenIds;
    seenIds.reserve(n);
    // Example: sorted rows A (ID 7), B (ID 7) and C (ID 9) keep A and C and drop B. A row already
    // dropped for its name claims no ID.
    for (qint32 pos = 0; pos < n; ++pos) {
        if (out.dropped[static_cast<size_t>(pos)])
            continue;
        const QString& id = records[static_cast<size_t>(out.order[static_cast<size_t>(pos)])].EmployeeID;
        if (seenIds.contains(id))
            out.dropped[static_cast<size_t>(pos)] = true;
        else
            seenIds.insert(id);
    }
    return out;
}

bool writeSortedNames(QIODevice& device, std::span<const EmployeeRecord> records, const NamesSortOrder& order)
{
    // The sink reports success only when the device accepted every byte handed to it.
    BufferedWriter out(
        [&device](QByteArrayView bytes) { return device.write(bytes.data(), bytes.size()) == bytes.size(); });
    out.start();
    QByteArray& buffer = out.buffer();
    buffer += kSortedNamesHeaderLine1;
    buffer += "\r\n";
    buffer += kSortedNamesHeaderLine2;
    buffer += "\r\n";
    for (size_t pos = 0; pos < order.order.size(); ++pos) {
        if (order.dropped[pos])
            continue;
        const auto index = static_cast<size_t>(order.order[pos]);
        // An index outside the table is skipped rather than read.
        if (index >= records.size())
            continue;
        buffer += cp1252::encode(FormatNameRecord(records[index]));
        buffer += "\r\n";
        if (!out.flushIfFull())
            return false;
    }
    return out.flush();
}

bool writeSortedNamesFile(const QString& path, std::span<const EmployeeRecord> records, const NamesSortOrder& order,
                          const QString& programDir)
{
    AtomicFile file(path);
    // An empty programDir falls back to the process's current directory.
    file.setKeepFolder(programDir.isEmpty() ? QDir::currentPath() : programDir);
    if (!file.open())
        return false;
    AtomicFileDevice device(file);
    if (!writeSortedNames(device, records, order)) {
        // cancel discards the partial write, so a failed file is never committed.
        file.cancel();
        return false;
    }
    return file.commit();
}
