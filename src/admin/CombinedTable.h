#pragma once

#include "admin/CombinedLine.h"
#include "records/EmployeeTable.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

/** What merging one station record did to the combined table. */
enum class MergeOutcome {
    Replaced,  // same names, updated: took the station's ID and rest
    Renamed,   // same ID, other names, updated: took the station's names and rest
    Unchanged, // matched a record but was not updated
    Appended,  // matched nothing: added
    TableFull, // matched nothing and there was no room left
};

/**
 * The combine's own table (not the program's employee table), with lookups by name and by ID that follow
 * every change, so that a merge costs a hash look-up rather than a scan of the table.
 */
class CombinedTable {
public:
    explicit CombinedTable(qsizetype capacity = qsizetype(kNameCapacity) + 1) : m_capacity(capacity) {}

    const std::vector<CombinedRecord>& records() const { return m_records; }
    /** The number of records (MergedCount). */
    qsizetype size() const { return qsizetype(m_records.size()); }
    qsizetype capacity() const { return m_capacity; }
    void clear();

    /** Adds a record at the end; false when the table is full. */
    bool append(CombinedRecord record);

    /**
     * Merges a station record: the first record, from the top, whose first and last names both equal the
     * station's, or else whose ID equals it (case kept in every comparison, both tests made on a record before
     * the next is looked at), takes the station's fields when the station changed the record (`updated`); a
     * record that matches nothing is appended. `makeRest` gives the station record's rest, and is called only
     * when the table takes it: most station records match a record and are not changed.
     */
    template <typename MakeRest>
    MergeOutcome merge(const QString& last, const QString& first, const QString& id, bool updated, MakeRest&& makeRest);

    /** Called for each record removed as a duplicate, with the record that stays. */
    using DuplicateHook = std::function<void(const CombinedRecord& kept, const CombinedRecord& removed)>;
    /**
     * Removes every record whose first and last names (case kept) equal those of an earlier one: the first of
     * each group stays and the others keep their order. The hook hears of them group by group, in the order of
     * the records that stay. Returns how many went.
     */
    qsizetype removeDuplicateNames(const DuplicateHook& onRemoved = {});
    /** The same for records with equal IDs. */
    qsizetype removeDuplicateIDs(const DuplicateHook& onRemoved = {});

    /**
     * The records in the order of the written file: by last name, then first name, each upper-cased character
     * by character; records with equal names keep their table order.
     */
    std::vector<qsizetype> sortedOrder() const;

private:
    // The keys carry their hash, so that a probe of the index meets another key's text only when the hashes agree.
    struct NameKey {
        size_t hash;
        QString last;
        QString first;
        NameKey(const QString& lastName, const QString& firstName)
            : hash(qHashMulti(0, lastName, firstName)), last(lastName), first(firstName)
        {
        }
        bool operator==(const NameKey& o) const { return hash == o.hash && last == o.last && first == o.first; }
        friend size_t qHash(const NameKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
    };
    struct IdKey {
        size_t hash;
        QString id;
        explicit IdKey(const QString& text) : hash(qHash(text, 0)), id(text) {}
        bool operator==(const IdKey& o) const { return hash == o.hash && id == o.id; }
        friend size_t qHash(const IdKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
    };
    /** Table indices of one key, ascending; a key held by one record, the usual case, needs no list. */
    struct Indices {
        qsizetype one = -1;
        std::vector<qsizetype> many;
        qsizetype front() const { return many.empty() ? one : many.front(); }
        void add(qsizetype i);
        /** False when no index is left. */
        bool remove(qsizetype i);
    };
    template <typename Map> qsizetype removeDuplicates(const Map& index, const DuplicateHook& onRemoved);
    /** The first record of `key`, -1 for none. */
    template <typename Map, typename Key> static qsizetype firstOf(const Map& map, const Key& key);
    /** Takes record `i` out of `key`'s indices, and the key out of the map when it has none left. */
    template <typename Map, typename Key> static void eraseFrom(Map& map, const Key& key, qsizetype i);
    void buildIndex();
    void indexAdd(qsizetype i);

    std::vector<CombinedRecord> m_records;
    qsizetype m_capacity;
    bool m_indexed = false;
    QHash<NameKey, Indices> m_byName;
    QHash<IdKey, Indices> m_byId;
};

template <typename Map, typename Key> qsizetype CombinedTable::firstOf(const Map& map, const Key& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? -1 : it.value().front();
}

template <typename Map, typename Key> void CombinedTable::eraseFrom(Map& map, const Key& key, qsizetype i)
{
    const auto it = map.find(key);
    if (it != map.end() && !it.value().remove(i))
        map.erase(it);
}

template <typename MakeRest>
MergeOutcome CombinedTable::merge(const QString& last, const QString& first, const QString& id, bool updated,
                                  MakeRest&& makeRest)
{
    if (!m_indexed)
        buildIndex();
    const qsizetype byName = firstOf(m_byName, NameKey(last, first));
    // A record found by its names and not changed stays as it is, whichever match came first.
    if (byName >= 0 && !updated)
        return MergeOutcome::Unchanged;
    const qsizetype byId = firstOf(m_byId, IdKey(id));
    if (byName < 0 && byId < 0)
        return append(CombinedRecord{last, first, id, makeRest()}) ? MergeOutcome::Appended : MergeOutcome::TableFull;
    const bool namesMatch = byName >= 0 && (byId < 0 || byName <= byId);
    if (!updated)
        return MergeOutcome::Unchanged;
    const qsizetype at = namesMatch ? byName : byId;
    CombinedRecord& to = m_records[size_t(at)];
    // Only the key that changes moves in its index; the record keeps its place in the other.
    if (namesMatch) {
        if (to.EmployeeID != id) {
            eraseFrom(m_byId, IdKey(to.EmployeeID), at);
            to.EmployeeID = id;
            m_byId[IdKey(to.EmployeeID)].add(at);
        }
    } else if (to.LastName != last || to.FirstName != first) {
        eraseFrom(m_byName, NameKey(to.LastName, to.FirstName), at);
        to.LastName = last;
        to.FirstName = first;
        m_byName[NameKey(to.LastName, to.FirstName)].add(at);
    }
    to.RestOfLine = makeRest();
    return namesMatch ? MergeOutcome::Replaced : MergeOutcome::Renamed;
}
