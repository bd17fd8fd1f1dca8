#include "reports/NameIndex.h"

#include "platform/Cp1252.h"

#include <array>

namespace {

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

EmployeeNameIndex::EmployeeNameIndex(const EmployeeTable& table)
{
    const auto count = static_cast<qint32>(std::min<qint64>(table.NameCount, qint64(table.records.size())));
    m_byName.reserve(size_t(count));
    std::string key;
    for (qint32 i = 0; i < count; ++i) {
        key.clear();
        appendFolded(key, cp1252::encode(table[i].FullName));
        const auto [at, added] = m_byName.try_emplace(key, Name{i, false});
        if (added)
            continue;
        // A shared name: the first employee of each name and ID is the one kept.
        const auto withId = [&key](const QString& id) { return key + '\x1f' + cp1252::encode(id).toStdString(); };
        Name& name = at->second;
        if (!name.shared) {
            name.shared = true;
            m_byNameAndId.try_emplace(withId(table[name.first].EmployeeID), name.first);
        }
        m_byNameAndId.try_emplace(withId(table[i].EmployeeID), i);
    }
}

qint32 EmployeeNameIndex::lookUp(QByteArrayView employeeID) const
{
    const auto found = m_byName.find(std::string_view(m_key));
    if (found == m_byName.end())
        return -1;
    if (!found->second.shared)
        return found->second.first;
    m_key += '\x1f';
    m_key.append(employeeID.data(), size_t(employeeID.size()));
    const auto byId = m_byNameAndId.find(std::string_view(m_key));
    return byId == m_byNameAndId.end() ? found->second.first : byId->second;
}

qint32 EmployeeNameIndex::find(QStringView fullName, QStringView employeeID) const
{
    m_key.clear();
    appendFolded(m_key, cp1252::encode(fullName.toString()));
    return lookUp(cp1252::encode(employeeID.toString()));
}

qint32 EmployeeNameIndex::find(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID) const
{
    m_key.clear();
    appendFolded(m_key, lastName);
    m_key += ", ";
    appendFolded(m_key, firstName);
    return lookUp(employeeID);
}
