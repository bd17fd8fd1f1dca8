#include "platform/TextFile.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

constexpr qsizetype kChunk = 1 << 16;

QHash<QString, QString>& resolvedNames()
{
    static QHash<QString, QString> cache;
    return cache;
}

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

TextLineReader::TextLineReader(const QString& path) : m_file(path) {}

TextLineReader::~TextLineReader() = default;

bool TextLineReader::open()
{
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
    m_failed = false;
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    fill();
    if (m_buffer.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    return !m_failed;
}

bool TextLineReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    const qint64 got = m_file.read(m_buffer.data() + old, kChunk);
    if (got < 0) {
        m_failed = true;
        m_eof = true;
        m_buffer.resize(old);
        m_finder.reset(m_buffer.constData(), m_buffer.size());
        return false;
    }
    m_buffer.resize(old + got);
    m_finder.reset(m_buffer.constData(), m_buffer.size());
    if (got == 0)
        m_eof = true;
    return got > 0;
}

bool TextLineReader::readLineView(QByteArrayView& line)
{
    qsizetype scanned = m_pos;
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        const qsizetype i = m_finder.next(scanned);
        // A CR at the end of the buffer may be the first half of CR LF: read on first.
        if (i >= 0 && !(data[i] == '\r' && i + 1 == size && !m_eof)) {
            line = QByteArrayView(data + m_pos, i - m_pos);
            m_pos = i + 1;
            if (data[i] == '\r' && m_pos < size && data[m_pos] == '\n')
                ++m_pos;
            return true;
        }
        scanned = size - m_pos; // relative to the buffer after fill() drops what was consumed
        if (size > 0 && data[size - 1] == '\r')
            --scanned;
        if (!fill()) {
            if (m_pos >= m_buffer.size())
                return false;
            line = QByteArrayView(m_buffer).sliced(m_pos);
            if (line.endsWith('\r'))
                line.chop(1);
            m_pos = m_buffer.size();
            return true;
        }
    }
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
    return m_eof && m_pos >= m_buffer.size();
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
