#include "platform/TextFile.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kChunk = 1 << 16;
constexpr qsizetype kLineSlack = 1 << 14; // more than most lines of any of the program's files

QHash<QString, QString>& resolvedNames()
{
    static QHash<QString, QString> cache;
    return cache;
}

// The buffer the thread's last splitter read into. A fresh one of a megabyte is handed out by the kernel page by
// page, at a fault for each 4 KB, on every read; a splitter takes this one instead and gives it back when done. A
// splitter started while another is at work finds none and makes its own.
QByteArray& spareLineBuffer()
{
    thread_local QByteArray spare;
    return spare;
}

// A buffer grown far beyond its chunk for one very long line is not worth holding on to.
constexpr qsizetype kSpareLimit = 4 * TextLineSplitter::kDefaultChunk;

} // namespace

QString resolveFileNoCase(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    auto& cache = resolvedNames();
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd() && QFileInfo::exists(*cached))
        return *cached;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString wanted = info.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString found = dir.filePath(entry);
            cache.insert(path, found);
            return found;
        }
    }
    cache.remove(path);
    return path;
}

QString resolveInDir(const QString& dir, const QString& fileName)
{
    return resolveFileNoCase(dir + fileName);
}

quint64 LineEndFinder::endsIn(qsizetype block) const
{
    const char* p = m_data + block;
    const qsizetype n = std::min(kBlock, m_size - block);
    const bool anyKind = m_ends == LineEnds::AnyKind;
#ifdef __SSE2__
    if (n == kBlock) {
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8(anyKind ? '\r' : '\n');
        quint64 mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
            mask |= quint64(unsigned(_mm_movemask_epi8(hit))) << (16 * k);
        }
        return mask;
    }
#endif
    quint64 mask = 0;
    for (qsizetype k = 0; k < n; ++k)
        if (p[k] == '\n' || (anyKind && p[k] == '\r'))
            mask |= quint64(1) << k;
    return mask;
}

TextLineSplitter::TextLineSplitter(LineEnds ends, qsizetype chunk)
    : m_finder(ends), m_ends(ends), m_chunk(std::max<qsizetype>(chunk, 1))
{
}

TextLineSplitter::~TextLineSplitter()
{
    QByteArray& spare = spareLineBuffer();
    if (m_chunk == kDefaultChunk && m_buffer.size() > spare.size() && m_buffer.size() <= kSpareLimit &&
        m_buffer.isDetached())
        spare = std::move(m_buffer);
}

void TextLineSplitter::start(QIODevice* device)
{
    m_device = device;
    // Only splitters of the usual chunk share it, so that one of a small chunk still reads in small pieces.
    if (m_buffer.isEmpty() && m_chunk == kDefaultChunk)
        m_buffer = std::exchange(spareLineBuffer(), QByteArray());
    m_data = m_buffer.constData();
    m_size = m_pos = m_scan = 0;
    m_eof = m_failed = m_bomChecked = false;
    m_finder.reset(m_data, 0);
}

void TextLineSplitter::start(QByteArrayView whole)
{
    m_device = nullptr;
    m_data = whole.data();
    m_size = whole.size();
    m_pos = m_scan = 0;
    m_eof = true;
    m_failed = m_bomChecked = false;
    m_finder.reset(m_data, m_size);
}

void TextLineSplitter::startWithin(QByteArrayView part)
{
    start(part);
    m_bomChecked = true;
}

bool TextLineSplitter::fill()
{
    if (m_eof)
        return false;
    // What is left of the current line moves to the front; a line longer than the buffer makes it grow.
    const qsizetype kept = m_size - m_pos;
    if (m_pos > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_data + m_pos, size_t(kept));
    m_scan -= m_pos;
    m_pos = 0;
    if (m_buffer.size() - kept < m_chunk)
        m_buffer.resize(std::max(kept + m_chunk, 2 * m_buffer.size()));
    const qint64 got = m_device->read(m_buffer.data() + kept, m_buffer.size() - kept);
    if (got < 0)
        m_failed = true;
    m_eof = got <= 0;
    m_data = m_buffer.constData();
    m_size = kept + std::max<qint64>(got, 0);
    m_finder.reset(m_data, m_size);
    return got > 0;
}

bool TextLineSplitter::next(QByteArrayView& line)
{
    for (;;) {
        if (m_failed)
            return false;
        if (!m_bomChecked) {
            if (m_size < 3 && !m_eof) {
                fill();
                continue;
            }
            m_bomChecked = true;
            if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
                m_pos = m_scan = 3;
        }
        const qsizetype end = m_finder.next(m_scan);
        if (end >= 0 && m_ends == LineEnds::LfOnly) {
            const qsizetype stop = end > m_pos && m_data[end - 1] == '\r' ? end - 1 : end;
            line = QByteArrayView(m_data + m_pos, stop - m_pos);
            m_pos = m_scan = end + 1;
            return true;
        }
        // A CR that ends the buffer may be the first half of CR LF: read on first.
        if (end >= 0 && !(m_data[end] == '\r' && end + 1 == m_size && !m_eof)) {
            line = QByteArrayView(m_data + m_pos, end - m_pos);
            m_pos = end + 1;
            if (m_data[end] == '\r' && m_pos < m_size && m_data[m_pos] == '\n')
                ++m_pos;
            m_scan = m_pos;
            return true;
        }
        m_scan = end >= 0 ? end : m_size;
        if (m_eof) {
            if (m_pos >= m_size)
                return false;
            // The last line has no line end; for LfOnly a CR before the end of the file is still dropped.
            qsizetype stop = m_size;
            if (m_ends == LineEnds::LfOnly && m_data[stop - 1] == '\r')
                --stop;
            line = QByteArrayView(m_data + m_pos, stop - m_pos);
            m_pos = m_scan = m_size;
            return true;
        }
        fill();
    }
}

bool readLinesAt(QFile& file, qint64 from, qint64 to, LineEnds ends, QByteArray& buffer, QByteArrayView& lines,
                 bool* endsByTo)
{
    lines = {};
    const int fd = file.handle();
    // The byte before `from` tells whether a line starts there.
    const qint64 base = from > 0 ? from - 1 : 0;
    qint64 have = 0; // the bytes from `base` in the buffer
    bool end = false;
    bool failed = false;
    // True when the byte at `offset` is in the buffer, read on up to it (in large pieces) when needed.
    const auto reach = [&](qint64 offset) {
        while (base + have <= offset && !end) {
            const qint64 want = std::max<qint64>(offset - base - have + 1, kChunk);
            if (buffer.size() < have + want)
                buffer.resize(qsizetype(std::max<qint64>(have + want, 2 * qint64(buffer.size()))));
            ssize_t got = 0;
            do
                got = ::pread(fd, buffer.data() + have, size_t(want), off_t(base + have));
            while (got < 0 && errno == EINTR);
            if (got < 0)
                failed = true;
            end = got <= 0;
            have += std::max<ssize_t>(got, 0);
        }
        return base + have > offset;
    };
    // The first line start at or after `at`: the file's start, or just past a line end (CR LF is one).
    const auto lineStartFrom = [&](qint64 at) {
        if (at == 0)
            return qint64(0);
        for (qint64 p = at - 1;; ++p) {
            if (!reach(p))
                return base + have;
            const char c = buffer.at(qsizetype(p - base));
            if (c == '\n')
                return p + 1;
            if (c == '\r' && ends == LineEnds::AnyKind && (!reach(p + 1) || buffer.at(qsizetype(p + 1 - base)) != '\n'))
                return p + 1;
        }
    };
    // The bytes up to `to` come in one read, with a little more so that the last line seldom needs a second.
    if (to != kToFileEnd)
        reach(to + kLineSlack);
    if (endsByTo)
        *endsByTo = to == kToFileEnd || base + have <= to;
    const qint64 first = lineStartFrom(from);
    qint64 last = first;
    if (first < to) {
        if (to == kToFileEnd) {
            while (reach(base + have)) {
            }
            last = base + have;
        } else {
            last = lineStartFrom(to);
        }
    }
    if (failed)
        return false;
    lines = QByteArrayView(buffer.constData() + (first - base), last - first);
    return true;
}

TextLineReader::TextLineReader(const QString& path) : m_file(path), m_lines(LineEnds::AnyKind, kChunk) {}

TextLineReader::~TextLineReader() = default;

bool TextLineReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_lines.start(&m_file);
    return true;
}

bool TextLineReader::readLineView(QByteArrayView& line)
{
    return m_lines.next(line);
}

bool TextLineReader::readLineBytes(QByteArray& line)
{
    QByteArrayView view;
    if (!readLineView(view))
        return false;
    line = view.toByteArray();
    return true;
}

bool TextLineReader::readLine(QString& line)
{
    QByteArray bytes;
    if (!readLineBytes(bytes))
        return false;
    line = cp1252::decode(bytes);
    return true;
}

bool TextLineReader::atEnd() const
{
    return m_lines.atEnd();
}

QString TextLineReader::errorString() const
{
    return m_file.errorString();
}

void TextLineReader::close()
{
    m_file.close();
}

bool readTextLines(const QString& path, QStringList& lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    lines = splitTextLines(bytes);
    return true;
}

QStringList splitTextLines(const QByteArray& bytes)
{
    QStringList lines;
    forEachTextLine(nullptr, bytes, [&lines](QByteArrayView line) {
        lines.append(cp1252::decode(line.toByteArray()));
        return true;
    });
    return lines;
}

QByteArray encodeTextLines(const QStringList& lines)
{
    QByteArray out;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    out.reserve(total);
    for (const QString& line : lines) {
        out += cp1252::encode(line);
        out += "\r\n";
    }
    return out;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, FileStamp* stampBeforeRename)
{
    AtomicFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit(stampBeforeRename)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeTextLinesAtomically(const QString& path, const QStringList& lines, QString* error,
                              FileStamp* stampBeforeRename)
{
    return writeFileAtomically(path, encodeTextLines(lines), error, stampBeforeRename);
}

bool appendTextLine(const QString& path, const QString& line, QString* error)
{
    return appendToFile(path, cp1252::encode(line) + "\r\n", error);
}
