#include "reports/LogScan.h"

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/DateText.h"

#include <QFileInfo>

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

} // namespace

char foldCp1252(char c)
{
    return static_cast<char>(kFold[static_cast<unsigned char>(c)]);
}

QByteArrayView trimBlankBytes(QByteArrayView text)
{
    return trimBlanks(text);
}

bool findFourCommas(QByteArrayView line, const char* commas[4])
{
    const char* at = line.data();
    const char* const end = at + line.size();
    int found = 0;
#ifdef __SSE2__
    // The fields before the date are short: sixteen bytes are compared at a time where the processor can.
    const __m128i comma = _mm_set1_epi8(',');
    for (; found < 4 && end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        for (auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma))); mask != 0 && found < 4;
             mask &= mask - 1)
            commas[found++] = at + __builtin_ctz(mask);
    }
#endif
    for (; found < 4 && at < end; ++at)
        if (*at == ',')
            commas[found++] = at;
    return found == 4;
}

void LogDateLayout::remember(QByteArrayView line, const char* const commas[4])
{
    const qsizetype last = commas[3] - line.data();
    m_kept = line.size() >= kReach && last < kReach;
    if (!m_kept)
        return;
    std::memcpy(m_bytes, line.data(), size_t(kReach));
    m_commas = 0;
    for (int k = 0; k < 4; ++k)
        m_commas |= quint64(1) << (commas[k] - line.data());
    const auto through = [](qsizetype at) { return at + 1 == kReach ? ~quint64(0) : (quint64(1) << (at + 1)) - 1; };
    m_head = through(last);
    m_date = through(last - 1) & ~through(commas[2] - line.data());
}

LogScanner::LogScanner(const QString& logPath) : m_path(logPath) {}

LogOpen LogScanner::open()
{
    const QString path = resolveFileNoCase(m_path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return LogOpen::Missing;
    if (info.isDir())
        return LogOpen::Failed;
    m_file.setFileName(path);
    // Read straight into the splitter's buffer: the file's own buffer would copy every byte once more.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LogOpen::Failed;
    m_lines.start(&m_file);
    return LogOpen::Opened;
}

bool LogScanner::next(QByteArrayView& line)
{
    return m_lines.next(line);
}

namespace {

/** The commas of [p, end), up to `max` of them, into `commas`; their count. */
int findCommas(const char* p, const char* const end, const char** commas, int max)
{
    int found = 0;
#ifdef __SSE2__
    // A log line's fields are short: sixteen bytes are compared at a time where the processor can.
    const __m128i comma = _mm_set1_epi8(',');
    for (; found < max && end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        for (auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma))); mask != 0 && found < max;
             mask &= mask - 1)
            commas[found++] = p + __builtin_ctz(mask);
    }
#endif
    for (; found < max && p < end; ++p)
        if (*p == ',')
            commas[found++] = p;
    return found;
}

/** [from, to) without the blanks at both ends. */
inline QByteArrayView blankTrimmed(const char* from, const char* to)
{
    while (from < to && *from == ' ')
        ++from;
    while (to > from && to[-1] == ' ')
        --to;
    return QByteArrayView(from, to - from);
}

/** Up to `max` fields of `text`, blanks dropped; the count found, and in `rest` what follows the last comma read. */
int splitFields(QByteArrayView text, QByteArrayView* fields, int max, QByteArrayView* rest, bool* moreAfter)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* commas[8];
    const int found = findCommas(p, end, commas, max);
    for (int k = 0; k < found; ++k) {
        fields[k] = blankTrimmed(p, commas[k]);
        p = commas[k] + 1;
    }
    *moreAfter = found == max;
    if (found < max) {
        fields[found] = blankTrimmed(p, end);
        return found + 1;
    }
    if (rest)
        *rest = QByteArrayView(p, end - p);
    return found;
}

} // namespace

bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record)
{
    if (line.isEmpty())
        return false;
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(line, fields, 4, &record.Rest, &more);
    if (fields[0].isEmpty() || fields[0] == "*" || count < 4 || !more)
        return false;
    record.LastName = fields[0];
    record.FirstName = fields[1];
    record.EmployeeID = fields[2];
    record.DateText = fields[3];
    return true;
}

bool splitLogFieldTail(LogFieldBytes& record)
{
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(record.Rest, fields, 4, nullptr, &more);
    // A record has six fields at least, eight unless it is a communication failure.
    if (count < 2)
        return false;
    const bool comFail = fields[1] == "ComFail";
    if (!comFail && count < 4)
        return false;
    record.TimeText = fields[0];
    record.WristCode = fields[1];
    record.ComFail = comFail;
    record.LeftCode = comFail ? QByteArrayView() : fields[2];
    record.RightCode = comFail ? QByteArrayView() : fields[3];
    return true;
}

bool splitLogFieldBytes(QByteArrayView line, LogFieldBytes& record)
{
    return splitLogFieldHead(line, record) && splitLogFieldTail(record);
}

char strapLetter(QByteArrayView code, char strap)
{
    if (code.size() != 3 || code[0] != strap)
        return 0;
    if (code[1] == 'o' && code[2] == 'k')
        return 'g';
    if (code[1] == 'h' && code[2] == 'i')
        return 'H';
    if (code[1] == 'l' && code[2] == 'o')
        return 'L';
    return 0;
}

QDate LogDateCache::dateOf(QByteArrayView text)
{
    if (m_filled && text == QByteArrayView(m_text))
        return m_date;
    m_text = text.toByteArray();
    // Only digits and separators make a date, and those are the same in Windows-1252 and Latin-1.
    m_date = ParseLogDate(QString::fromLatin1(text));
    m_filled = true;
    return m_date;
}
