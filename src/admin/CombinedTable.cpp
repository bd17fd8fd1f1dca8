/*
 * Keeps the combine's records in a vector with two hash indices, one by the pair of names and one
 * by ID, each mapping a key to the ascending table positions that hold it. The indices are built
 * only when needed: m_indexed is false after clear and after a duplicate removal, and the next
 * merge or removal rebuilds them from the records, while append adds to them only when they
 * already exist. Duplicate removal reads a built index for keys held by more than one record,
 * drops all but the lowest position of each, compacts the vector and discards both indices.
 * sortedOrder leaves the records in place and returns a permutation.
 */
#include "admin/CombinedTable.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <numeric>

void CombinedTable::clear()
{
    m_records.clear();
    m_byName.clear();
    m_byId.clear();
    // The next merge then builds the index from whatever has been appended since, so appends made
    // in between need not keep it.
    m_indexed = false;
}

bool CombinedTable::append(CombinedRecord record)
{
    // A full table refuses the record and leaves the records and indices untouched.
    if (size() >= m_capacity)
        return false;
    m_records.push_back(std::move(record));
    // Until an index exists an append costs only the push; buildIndex picks the record up later
    // from its position.
    if (m_indexed)
        indexAdd(size() - 1);
    return true;
}

void CombinedTable::Indices::add(qsizetype i)
{
    // Positions stay ascending: a second position turns the single slot into a sorted pair, and
    // later ones go in at their sorted place. Example: with one = 5, add(2) gives many = {2, 5}
    // and one = -1.
    if (many.empty()) {
        if (one < 0) {
            one = i;
            return;
        }
        many = one < i ? std::vector<qsizetype>{one, i} : std::vector<qsizetype>{i, one};
        one = -1;
        return;
    }
    many.insert(std::lower_bound(many.begin(), many.end(), i), i);
}

// Removing a position the key does not hold changes nothing. A list that shrinks to one entry
// falls back to the single slot, so a non-empty `many` always means the key is held by two or more
// records.
bool CombinedTable::Indices::remove(qsizetype i)
{
    if (many.empty()) {
        if (one == i)
            one = -1;
        return one >= 0;
    }
    const auto pos = std::lower_bound(many.begin(), many.end(), i);
    if (pos != many.end() && *pos == i)
        many.erase(pos);
    if (many.size() == 1) {
        one = many.front();
        many.clear();
    }
    return !many.empty() || one >= 0;
}

// Filling from position 0 upward makes each key's list come out in table order; the reserves size
// each map for one key per record, the usual case.
void CombinedTable::buildIndex()
{
    m_byName.clear();
    m_byId.clear();
    m_byName.reserve(size());
    m_byId.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        indexAdd(i);
    m_indexed = true;
}

void CombinedTable::indexAdd(qsizetype i)
{
    const CombinedRecord& r = m_records[size_t(i)];
    m_byName[NameKey(r.LastName, r.FirstName)].add(i);
    m_byId[IdKey(r.EmployeeID)].add(i);
}

template <typename Map> qsizetype CombinedTable::removeDuplicates(const Map& index, const DuplicateHook& onRemoved)
{
    const qsizetype n = size();
    // The index holds every key's records in table order: all but the first of each go.
    std::vector<const std::vector<qsizetype>*> groups;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (!it.value().many.empty())
            groups.push_back(&it.value().many);
    }
    if (groups.empty())
        return 0;
    // Sorting by each group's first position makes the hook hear of the groups in the order of the
    // records that stay, whatever order the hash iterates in.
    std::sort(groups.begin(), groups.end(),
              [](const std::vector<qsizetype>* a, const std::vector<qsizetype>* b) { return a->front() < b->front(); });
    // Records are only marked here, so the positions in the groups stay valid while the hook sees
    // both records; a single later pass moves the survivors and keeps their order.
    std::vector<bool> gone(size_t(n), false);
    qsizetype removed = 0;
    for (const std::vector<qsizetype>* group : groups) {
        const CombinedRecord& kept = m_records[size_t(group->front())];
        for (size_t k = 1; k < group->size(); ++k) {
            const qsizetype j = (*group)[k];
            if (onRemoved)
                onRemoved(kept, m_records[size_t(j)]);
            gone[size_t(j)] = true;
            ++removed;
        }
    }
    std::vector<CombinedRecord> kept;
    kept.reserve(size_t(n - removed));
    for (qsizetype i = 0; i < n; ++i) {
        if (!gone[size_t(i)])
            kept.push_back(std::move(m_records[size_t(i)]));
    }
    m_records = std::move(kept);
    // Every position after a removed record has shifted, so both indices are dropped and the next
    // merge or removal rebuilds them.
    m_indexed = false;
    m_byName.clear();
    m_byId.clear();
    return removed;
}

qsizetype CombinedTable::removeDuplicateNames(const DuplicateHook& onRemoved)
{
    // Fewer than two records cannot hold a duplicate, so no index is built for them.
    if (size() < 2)
        return 0;
    if (!m_indexed)
        buildIndex();
    return removeDuplicates(m_byName, onRemoved);
}

qsizetype CombinedTable::removeDuplicateIDs(const DuplicateHook& onRemoved)
{
    if (size() < 2)
        return 0;
    if (!m_indexed)
        buildIndex();
    return removeDuplicates(m_byId, onRemoved);
}

std::vector<qsizetype> CombinedTable::sortedOrder() const
{
    // Every name upper-cased once (as sortKeyText does), all in one buffer, rather than one string each.
    struct Key {
        qsizetype lastAt;
        qsizetype lastSize;
        qsizetype firstAt;
        qsizetype firstSize;
    };
    std::vector<Key> keys;
    keys.reserve(m_records.size());
    qsizetype total = 0;
    for (const CombinedRecord& r : m_records)
        total += r.LastName.size() + r.FirstName.size();
    std::vector<char16_t> folded;
    folded.reserve(size_t(total));
    const auto fold = [&folded](const QString& text) {
        for (const QChar c : text)
            folded.push_back(char16_t(QChar::toUpper(c.unicode())));
    };
    for (const CombinedRecord& r : m_records) {
        const auto lastAt = qsizetype(folded.size());
        fold(r.LastName);
        const auto firstAt = qsizetype(folded.size());
        fold(r.FirstName);
        keys.push_back({lastAt, r.LastName.size(), firstAt, r.FirstName.size()});
    }
    // The buffer is complete here, so its pointer no longer moves; the keys hold offsets rather
    // than pointers because the buffer grew while they were made.
    const char16_t* text = folded.data();
    std::vector<qsizetype> order(m_records.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // stable_sort keeps table order among equal keys. The comparison runs on the upper-cased code
    // units, so for example "de Vries, Ann" and "DE VRIES, ANN" compare equal and stay in table
    // order.
    std::stable_sort(order.begin(), order.end(), [&keys, text](qsizetype a, qsizetype b) {
        const Key& ka = keys[size_t(a)];
        const Key& kb = keys[size_t(b)];
        const int last = QStringView(text + ka.lastAt, ka.lastSize).compare(QStringView(text + kb.lastAt, kb.lastSize));
        if (last != 0)
            return last < 0;
        return QStringView(text + ka.firstAt, ka.firstSize).compare(QStringView(text + kb.firstAt, kb.firstSize)) < 0;
    });
    return order;
}
