/*
 * Converts between Windows-1252 bytes and text through tables built once. A decode maps each byte
 * through a 256-entry array. An encode looks up characters below U+0100 in an array and all others
 * in a map of the 32 high-range characters, giving '?' when none matches.
 */
#include "platform/Cp1252.h"

#include <array>
#include <unordered_map>

namespace {

// 0x80..0x9F; the bytes Windows leaves unassigned keep their own value as a C1 control.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Built on first use; the entry at index i maps back to byte 0x80 + i, so 0x0081 gives byte 0x81.
const std::unordered_map<char16_t, char>& reverseHigh()
{
    static const auto table = [] {
        std::unordered_map<char16_t, char> map;
        for (int i = 0; i < 32; ++i)
            map.emplace(kHigh[i], static_cast<char>(0x80 + i));
        return map;
    }();
    return table;
}

// Every byte's character, so that a decode is one look-up a byte.
const std::array<char16_t, 256> kDecoded = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = b >= 0x80 && b < 0xA0 ? kHigh[size_t(b - 0x80)] : char16_t(b);
    return table;
}();

/** The byte of every character below U+0100: its own, except the C1 controls Windows-1252 does not keep. */
const std::array<char, 256>& encodedLow()
{
    static const auto table = [] {
        std::array<char, 256> bytes{};
        const auto& high = reverseHigh();
        for (int c = 0; c < 256; ++c) {
            const auto it = high.find(char16_t(c));
            // For 0x80 to 0x9F only the reverse map counts: U+0081 keeps byte 0x81, while U+0080
            // has no entry and becomes '?', since byte 0x80 decodes to U+20AC.
            bytes[size_t(c)] = c < 0x80 || c >= 0xA0 ? static_cast<char>(c) : it != high.end() ? it->second : '?';
        }
        return bytes;
    }();
    return table;
}

} // namespace

namespace cp1252 {

QString decode(const QByteArray& bytes)
{
    // One character per byte, so the text is sized once and filled without growing.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(kDecoded[static_cast<unsigned char>(bytes[i])]);
    return text;
}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    encodeAppend(text, bytes);
    return bytes;
}

void encodeAppend(QStringView text, QByteArray& out)
{
    // Grown by one byte per UTF-16 unit, so a surrogate pair finds no entry and gives two '?'.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    const auto& low = encodedLow();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x100) {
            to[i] = low[c];
        } else {
            const auto& map = reverseHigh();
            const auto it = map.find(c);
            to[i] = it != map.end() ? it->second : '?';
        }
    }
}

} // namespace cp1252
