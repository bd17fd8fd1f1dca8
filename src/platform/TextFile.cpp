/*
 * Resolves file names without regard to case, splits text into lines through TextLineSplitter, and
 * reads, splits, encodes and atomically writes whole line lists. The splitter keeps one buffer
 * with the current line at its front. next searches that buffer for a line end, fill moves the
 * unfinished line forward and appends a block, and the Found caches remember how far each end byte
 * was searched. TextLineReader is that splitter over a file, with 64 KiB blocks.
 */
#include "platform/TextFile.h"

#include "platform/Cp1252.h"
#include "platform/FileSystemInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

QHash<QString, QString>& resolvedNames()
{
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

QString resolveFileNoCase(const QString& path)
{
    // A name that exists as given is returned at once and never cached.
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
        // The first entry in listing order wins; only the last component is matched and the folder
        // part is used as given, so "./names.txt" with NAMES.TXT on disk gives "./NAMES.TXT".
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString found = dir.filePath(entry);
            cache.insert(path, found);
            return found;
        }
    }
    // A miss forgets any stale match, so a later call scans again.
    cache.remove(path);
    return path;
}

QString resolveInDir(const QString& dir, const QString& fileName)
{
    // No separator is inserted: "data/" and "x.txt" give "data/x.txt".
    return resolveFileNoCase(dir + fileName);
}

TextLineSplitter::TextLineSplitter(LineEnds ends, qsizetype chunk, qsizetype longestLine)
    : m_ends(ends), m_chunk(std::max<qsizetype>(chunk, 1)), m_longest(std::max<qsizetype>(longestLine, 1))
{
}

TextLineSplitter::~TextLineSplitter()
{
    closeFile();
}

void TextLineSplitter::closeFile()
{
    if (m_fd >= 0)
        fileSystem().close(m_fd);
    m_fd = -1;
}

void TextLineSplitter::reset()
{
    m_data = m_buffer.constData();
    m_size = m_pos = m_scan = 0;
    m_lf = m_cr = Found();
    m_cut = 0;
    m_read = 0;
    m_cutting = false;
    m_eof = m_failed = m_bomChecked = false;
}

FileOpen TextLineSplitter::open(const QString& path)
{
    closeFile();
    m_device = nullptr;
    reset();
    m_eof = true;
    FileOpen opened = FileOpen::Failed;
    m_fd = filesystem_internal::openForReading(path, &opened);
    // A failed open leaves the splitter at its end, so next gives false at once.
    m_eof = m_fd < 0;
    return opened;
}

void TextLineSplitter::start(QIODevice* device)
{
    closeFile();
    m_device = device;
    reset();
}

void TextLineSplitter::start(QByteArrayView whole)
{
    closeFile();
    m_device = nullptr;
    reset();
    m_data = whole.data();
    m_size = whole.size();
    // Marked at its end so that fill never reads, which is also why no line of bytes in memory is
    // cut.
    m_eof = true;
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
    if (m_size - m_pos >= m_longest) {
        // A line this long is no line of the program's files: passed over up to its end, its bytes dropped. A CR
        // that ends the buffer stays, as it may be the first half of the CR LF that ends the line.
        m_cutting = true;
        const bool keepCr = m_ends == LineEnds::AnyKind && m_data[m_size - 1] == '\r';
        // With longest 6 and "abcdef" unfinished, m_pos jumps to 6, so the six bytes are dropped
        // and fill keeps nothing.
        m_pos = m_scan = m_size - (keepCr ? 1 : 0);
        m_lf = m_cr = Found();
    }
    // What is left of the current line moves to the front.
    const qsizetype kept = m_size - m_pos;
    if (m_pos > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_data + m_pos, size_t(kept));
    for (Found* f : {&m_lf, &m_cr}) {
        // Offsets follow the shift; a found place before m_pos is gone with its bytes.
        f->at = f->at >= m_pos ? f->at - m_pos : -1;
        f->noneFrom -= m_pos;
        f->noneTo -= m_pos;
    }
    m_scan -= m_pos;
    m_pos = 0;
    if (m_buffer.size() < kept + m_chunk)
        m_buffer.resize(kept + m_chunk);
    const qint64 got = m_device ? m_device->read(m_buffer.data() + kept, m_chunk)
                                : readAt(m_fd, m_buffer.data() + kept, m_chunk, m_read);
    if (got < 0)
        m_failed = true;
    else
        m_read += got;
    // A read of nothing and an error both end the input; only an error sets failed.
    m_eof = got <= 0;
    // Refreshed because the resize may have moved the buffer.
    m_data = m_buffer.constData();
    m_size = kept + std::max<qint64>(got, 0);
    return got > 0;
}

inline qsizetype TextLineSplitter::find(char c, Found& found, qsizetype from) const
{
    // A place found earlier and not yet passed is reused without searching.
    if (found.at >= from)
        return found.at;
    qsizetype start = from;
    // Skips a stretch already known to lack the byte: searched from 0 to 100 with no LF, the
    // search from 40 starts at 100.
    if (found.at < 0 && found.noneFrom <= from)
        start = std::max(from, found.noneTo);
    const void* hit = start < m_size ? std::memchr(m_data + start, c, size_t(m_size - start)) : nullptr;
    if (hit) {
        found.at = static_cast<const char*>(hit) - m_data;
        return found.at;
    }
    found = {-1, from, m_size};
    return -1;
}

inline qsizetype TextLineSplitter::findEnd(qsizetype from)
{
    const qsizetype lf = find('\n', m_lf, from);
    if (m_ends == LineEnds::LfOnly)
        return lf;
    const qsizetype cr = find('\r', m_cr, from);
    // One missing end gives the other (the max of -1 and 7 is 7); when both are found, the earlier
    // wins.
    if (lf < 0 || cr < 0)
        return std::max(lf, cr);
    return std::min(lf, cr);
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
        const qsizetype end = findEnd(m_scan);
        // A CR that ends the buffer may be the first half of CR LF: read on first.
        if (end >= 0 && !(m_data[end] == '\r' && end + 1 == m_size && !m_eof)) {
            qsizetype after = end + 1;
            // CR LF is taken as one end: "a\r\nb" gives "a" and then "b".
            if (m_data[end] == '\r' && after < m_size && m_data[after] == '\n')
                ++after;
            qsizetype stop = end;
            // LfOnly drops one CR before the LF but keeps a lone CR: "a\rb\n" gives "a\rb".
            if (m_ends == LineEnds::LfOnly && end > m_pos && m_data[end - 1] == '\r')
                --stop;
            line = QByteArrayView(m_data + m_pos, stop - m_pos);
            m_pos = m_scan = after;
            // The tail of a cut line ends here; it is counted and not returned.
            if (std::exchange(m_cutting, false)) {
                ++m_cut;
                continue;
            }
            return true;
        }
        // Searching resumes at the unfinished CR or at the buffer end after the next fill.
        m_scan = end >= 0 ? end : m_size;
        if (m_eof) {
            if (std::exchange(m_cutting, false)) {
                ++m_cut;
                m_pos = m_scan = m_size;
                return false;
            }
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

TextLineReader::TextLineReader(const QString& path) : m_path(path), m_lines(LineEnds::AnyKind, qsizetype(1) << 16) {}

TextLineReader::~TextLineReader() = default;

bool TextLineReader::open(QString* error)
{
    if (m_lines.open(m_path) == FileOpen::Opened)
        return true;
    // The text comes from errno as the failed open left it.
    if (error)
        *error = filesystem_internal::errnoText(errno);
    return false;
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

void TextLineReader::close()
{
    // An empty view also puts the splitter at its end, so later reads give false.
    m_lines.start(QByteArrayView()); // lets the file go
}

bool readTextLines(const QString& path, QStringList& lines, QString* error)
{
    QByteArray bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    lines = splitTextLines(bytes);
    return true;
}

QStringList splitTextLines(const QByteArray& bytes)
{
    QStringList lines;
    // A null device makes forEachTextLine split the bytes in memory, with any line end and the
    // mark dropped.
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
    // The estimate counts one byte per character plus CR LF: ["a", "bc"] reserves 7 for
    // "a\r\nbc\r\n".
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
    // Write and commit run only when the step before succeeded.
    return file.open(error) && file.write(bytes, error) && file.commit(stampBeforeRename, error);
}

bool writeTextLinesAtomically(const QString& path, const QStringList& lines, QString* error,
                              FileStamp* stampBeforeRename)
{
    return writeFileAtomically(path, encodeTextLines(lines), error, stampBeforeRename);
}
