#include "reports/LogScan.h"

#include "platform/TextFile.h"
#include "records/DateText.h"

#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

constexpr qsizetype kChunk = qsizetype(1) << 20;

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
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == ' ')
        ++from;
    while (to > from && text[to - 1] == ' ')
        --to;
    return text.sliced(from, to - from);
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
    // Read straight into our buffer: the file's own buffer would copy every byte once more.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LogOpen::Failed;
    m_buffer.resize(kChunk);
    m_pos = m_end = 0;
    m_eof = m_failed = false;
    if (!refill())
        return m_failed ? LogOpen::Failed : LogOpen::Opened;
    if (m_end >= 3 && std::memcmp(m_buffer.constData(), "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
    return LogOpen::Opened;
}

bool LogScanner::refill()
{
    if (m_eof)
        return false;
    // What is left of a line moves to the front; a line longer than the buffer makes it grow.
    const qsizetype kept = m_end - m_pos;
    if (kept > 0 && m_pos > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(kept));
    m_pos = 0;
    m_end = kept;
    if (m_buffer.size() - m_end < kChunk / 2)
        m_buffer.resize(m_buffer.size() * 2);
    const qint64 got = m_file.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got < 0) {
        m_failed = true;
        m_eof = true;
        return false;
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

bool LogScanner::next(QByteArrayView& line)
{
    for (;;) {
        const char* start = m_buffer.constData() + m_pos;
        const void* nl = std::memchr(start, '\n', size_t(m_end - m_pos));
        if (nl) {
            const char* end = static_cast<const char*>(nl);
            m_pos += end - start + 1;
            if (end > start && end[-1] == '\r')
                --end;
            line = QByteArrayView(start, end - start);
            return true;
        }
        if (!refill()) {
            if (m_failed || m_pos >= m_end)
                return false;
            // The last line has no line end.
            start = m_buffer.constData() + m_pos;
            qsizetype size = m_end - m_pos;
            if (start[size - 1] == '\r')
                --size;
            m_pos = m_end;
            line = QByteArrayView(start, size);
            return true;
        }
    }
}

namespace {

/** Up to `max` fields of `text`, blanks dropped; the count found, and in `rest` what follows the last comma read. */
int splitFields(QByteArrayView text, QByteArrayView* fields, int max, QByteArrayView* rest, bool* moreAfter)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    int count = 0;
    *moreAfter = false;
    while (count < max) {
        const char* comma = p == end ? nullptr : static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        fields[count++] = trimBlankBytes(QByteArrayView(p, (comma ? comma : end) - p));
        if (!comma)
            return count;
        p = comma + 1;
        if (count == max)
            *moreAfter = true;
    }
    if (rest)
        *rest = QByteArrayView(p, end - p);
    return count;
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
