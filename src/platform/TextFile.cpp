#include "platform/TextFile.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

constexpr qsizetype kChunk = 1 << 16;

QHash<QString, QString>& resolvedNames()
{
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

namespace {
FileStamp stampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    return stamp;
}
} // namespace

FileStamp statFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return {};
    return stampOf(st);
}

FileStamp statOpenFile(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return stampOf(st);
}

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
        return false;
    }
    m_buffer.resize(old + got);
    if (got == 0)
        m_eof = true;
    return got > 0;
}

bool TextLineReader::readLineBytes(QByteArray& line)
{
    qsizetype scanned = m_pos;
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        for (qsizetype i = scanned; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            // A CR at the end of the buffer may be the first half of CR LF: read on first.
            if (c == '\r' && i + 1 == size && !m_eof)
                break;
            line = QByteArray(data + m_pos, i - m_pos);
            m_pos = i + 1;
            if (c == '\r' && m_pos < size && data[m_pos] == '\n')
                ++m_pos;
            return true;
        }
        scanned = size - m_pos; // relative to the buffer after fill() drops what was consumed
        if (size > 0 && data[size - 1] == '\r')
            --scanned;
        if (!fill()) {
            if (m_pos >= m_buffer.size())
                return false;
            line = m_buffer.mid(m_pos);
            if (line.endsWith('\r'))
                line.chop(1);
            m_pos = m_buffer.size();
            return true;
        }
    }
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

QStringList splitTextLines(const QByteArray& raw)
{
    QByteArrayView bytes(raw);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.append(cp1252::decode(bytes.sliced(start, i - start).toByteArray()));
            if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < size)
        lines.append(cp1252::decode(bytes.sliced(start).toByteArray()));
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
    QSaveFile file(path);
    // Shared folders where no new file may be created still get the write, in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (stampBeforeRename)
        *stampBeforeRename = statOpenFile(file.handle());
    if (!file.commit()) {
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = cp1252::encode(line) + "\r\n";
    // Unbuffered, so that the line reaches the file as one write.
    const bool ok = file.write(bytes) == bytes.size();
    if (!ok && error)
        *error = file.errorString();
    file.close();
    return ok;
}
