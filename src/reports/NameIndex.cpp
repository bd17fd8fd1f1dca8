/*
 * Finds an employee's table index from a full name compared without regard to case, with a second
 * map for names that several employees share, where the name plus ID decides. The constructor
 * fills both maps once. Each find builds a Key of byte views, and the transparent Hash and Equal
 * let the maps match it against stored std::string keys without joining the parts. lookUp tries
 * the name map first and turns to the ID map only for shared names.
 */
#include "reports/NameIndex.h"

#include "platform/Cp1252.h"

#include <array>

namespace {

// Computed at compile time: every byte first maps to itself, then the upper-case ASCII letters and
// the listed Windows-1252 upper-case bytes are moved to their lower-case bytes.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            t[c] = static_cast<unsigned char>(c + 32);
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

constexpr char kIdSeparator = '\x1f';

// FNV-1a, so that a key hashes alike whole or in its parts.
constexpr size_t kHashStart = 14695981039346656037ULL;
constexpr size_t kHashStep = 1099511628211ULL;

size_t hashOn(size_t h, unsigned char c)
{
    return (h ^ c) * kHashStep;
}

void appendFolded(std::string& out, QByteArrayView bytes)
{
    for (const char c : bytes)
        out += foldCp1252(c);
}

} // namespace

char foldCp1252(char c)
{
    return static_cast<char>(kFold[static_cast<unsigned char>(c)]);
}

size_t EmployeeNameIndex::Hash::operator()(std::string_view key) const
{
    size_t h = kHashStart;
    for (const char c : key)
        h = hashOn(h, static_cast<unsigned char>(c));
    return h;
}

// Must give the same value as the string_view overload for the string the Key spells, folding
// marked parts byte by byte as appendFolded did for the stored keys; otherwise a look-up would
// probe the wrong bucket.
size_t EmployeeNameIndex::Hash::operator()(const Key& key) const
{
    size_t h = kHashStart;
    for (int p = 0; p < key.count; ++p) {
        const Key::Part& part = key.parts[p];
        for (const char c : part.bytes)
            h = hashOn(h, static_cast<unsigned char>(part.folded ? foldCp1252(c) : c));
    }
    return h;
}

bool EmployeeNameIndex::Equal::operator()(std::string_view stored, const Key& key) const
{
    size_t at = 0;
    for (int p = 0; p < key.count; ++p) {
        const Key::Part& part = key.parts[p];
        // The room left is checked before each part so that stored[at++] never reads past the end.
        // Example: stored "smith, jo" against the parts "Smith", ", " and "Jo" compares 5, 2 and 2
        // bytes and ends with at 9, the stored size.
        if (stored.size() - at < size_t(part.bytes.size()))
            return false;
        for (const char c : part.bytes)
            if (stored[at++] != (part.folded ? foldCp1252(c) : c))
                return false;
    }
    return at == stored.size();
}

EmployeeNameIndex::EmployeeNameIndex(const EmployeeTable& table)
{
    const auto count = static_cast<qint32>(std::min<qint64>(table.NameCount, qint64(table.records.size())));
    m_byName.reserve(size_t(count));
    std::string key;
    for (qint32 i = 0; i < count; ++i) {
        key.clear();
        appendFolded(key, cp1252::encode(table[i].FullName));
        // For a folded name already present, try_emplace keeps the existing entry, so first stays
        // the earliest index.
        const auto [at, added] = m_byName.try_emplace(key, Name{i, false});
        if (added)
            continue;
        // A shared name: the first employee of each name and ID is the one kept.
        const auto withId = [&key](const QString& id) { return key + kIdSeparator + cp1252::encode(id).toStdString(); };
        Name& name = at->second;
        // The first holder's ID key is added only once, at the moment the name first turns out to
        // be shared.
        if (!name.shared) {
            name.shared = true;
            m_byNameAndId.try_emplace(withId(table[name.first].EmployeeID), name.first);
        }
        m_byNameAndId.try_emplace(withId(table[i].EmployeeID), i);
    }
}

qint32 EmployeeNameIndex::lookUp(Key key, QByteArrayView employeeID) const
{
    const auto found = m_byName.find(key);
    if (found == m_byName.end())
        return -1;
    if (!found->second.shared)
        return found->second.first;
    // Key holds five parts, enough for the three of the longer find plus these two. The separator
    // and the ID are not folded, just as withId stores them.
    key.parts[key.count++] = {QByteArrayView(&kIdSeparator, 1), false};
    key.parts[key.count++] = {employeeID, false};
    const auto byId = m_byNameAndId.find(key);
    // A shared name whose ID is not stored falls back to the first employee of that name.
    return byId == m_byNameAndId.end() ? found->second.first : byId->second;
}

qint32 EmployeeNameIndex::find(QStringView fullName, QStringView employeeID) const
{
    // The encoded bytes must outlive lookUp, since the Key only views them.
    const QByteArray name = cp1252::encode(fullName.toString());
    Key key;
    key.parts[key.count++] = {name, true};
    return lookUp(key, cp1252::encode(employeeID.toString()));
}

qint32 EmployeeNameIndex::find(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID) const
{
    Key key;
    key.parts[key.count++] = {lastName, true};
    // These three parts match a stored key only when the table's FullName is written as last name,
    // comma, blank, first name.
    key.parts[key.count++] = {", ", false};
    key.parts[key.count++] = {firstName, true};
    return lookUp(key, employeeID);
}
