#include "platform/FileRead.h"

#include "platform/FileSystemInternal.h"

#include <QFileInfo>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

using filesystem_internal::errnoText;
using filesystem_internal::native;
using filesystem_internal::openForReading;

namespace {

// What one read asks for where the size of what is wanted is not known.
constexpr qint64 kReadChunk = qint64(1) << 20;

} // namespace

int filesystem_internal::openForReading(const QString& path, FileOpen* opened)
{
    const auto outcome = [opened](FileOpen o, int fd) {
        if (opened)
            *opened = o;
        return fd;
    };
    const int fd = fileSystem().open(native(path), O_RDONLY, 0);
    if (fd < 0) {
        const int error = errno;
        // A link to nothing is a file that cannot be read, not one that is missing.
        const bool missing = error == ENOENT && !QFileInfo(path).isSymLink();
        errno = error;
        return outcome(missing ? FileOpen::Missing : FileOpen::Failed, -1);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        fileSystem().close(fd);
        errno = error;
        return outcome(FileOpen::Failed, -1);
    }
    return outcome(FileOpen::Opened, fd);
}

qint64 readAt(int fd, char* data, qint64 size, qint64 offset)
{
    qint64 n = 0;
    do
        n = fileSystem().pread(fd, data, size, offset);
    while (n < 0 && errno == EINTR);
    return n;
}

bool readFrom(int fd, qint64 from, QByteArray& bytes, qint64 limit)
{
    const qsizetype start = bytes.size();
    // Room for what the file holds now and a byte more, so that its end is found without growing the buffer.
    qint64 expected = std::max<qint64>(statOpenFile(fd).size - from, 0) + 1;
    if (limit >= 0)
        expected = std::min(expected, limit);
    qint64 got = 0;
    bool ok = true;
    while (limit < 0 || got < limit) {
        if (start + got == bytes.size()) {
            qint64 more = std::max(expected - got, kReadChunk);
            if (limit >= 0)
                more = std::min(more, limit - got);
            bytes.resize(qsizetype(start + got + more));
        }
        const qint64 n = readAt(fd, bytes.data() + start + got, bytes.size() - start - got, from + got);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += n;
    }
    const int error = errno;
    bytes.resize(qsizetype(start + got)); // keeps its room
    errno = error;
    return ok;
}

bool readWholeFile(const QString& path, QByteArray& bytes, QString* error)
{
    bytes.resize(0);
    ReadOnlyFile file(path);
    if (file.open() && readFrom(file.fd(), 0, bytes))
        return true;
    if (error)
        *error = errnoText(errno);
    return false;
}

ReadOnlyFile::~ReadOnlyFile()
{
    ReadOnlyFile::close();
}

bool ReadOnlyFile::open(OpenMode)
{
    close();
    m_fd = openForReading(m_path);
    if (m_fd < 0)
        return false;
    return QIODevice::open(ReadOnly | Unbuffered);
}

void ReadOnlyFile::close()
{
    if (m_fd >= 0) {
        fileSystem().close(m_fd);
        m_fd = -1;
    }
    if (isOpen())
        QIODevice::close();
}

qint64 ReadOnlyFile::size() const
{
    return statOpenFile(m_fd).size;
}

qint64 ReadOnlyFile::readData(char* data, qint64 maxSize)
{
    // A random-access device reads where its position stands, as QBuffer does.
    return readAt(m_fd, data, maxSize, pos());
}
