#pragma once

#include "platform/FileSeam.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <utility>

// The file layer's reads. Every read of a file goes through one of them (or a line reader of TextFile.h, which reads
// through readAt), and so through the seam.

/** How opening a file for reading went. A file that does not exist is told apart from one that cannot be read. */
enum class FileOpen { Opened, Missing, Failed };

/**
 * One read of up to `size` bytes of the open file `fd` from byte `offset` on, an interrupted call tried again: the
 * bytes read, 0 at the file's end, or -1 with errno set.
 */
qint64 readAt(int fd, char* data, qint64 size, qint64 offset);

/**
 * Appends what the open file `fd` holds from byte `from` on to `bytes`, up to its end or `limit` bytes (-1 for no
 * limit), a chunk at a time: the growth of a file whose lock the caller holds, a head or a tail. False (errno set)
 * when a read failed; `bytes` then holds what came before the failure.
 */
bool readFrom(int fd, qint64 from, QByteArray& bytes, qint64 limit = -1);

/**
 * The whole file `path` into `bytes`, whose room is used again; false, with the system's text in `error`, when it
 * cannot be opened or read. For files that are small or wanted whole; a large file is streamed by a line reader.
 */
bool readWholeFile(const QString& path, QByteArray& bytes, QString* error = nullptr);

/**
 * A file opened for reading through the seam, closed when it goes: the descriptor that readFrom reads, and a device
 * (random access, unbuffered) for the readers that take one. A folder is no file: opening one fails.
 */
class ReadOnlyFile final : public QIODevice {
public:
    explicit ReadOnlyFile(QString path) : m_path(std::move(path)) {}
    ~ReadOnlyFile() override;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    /** Opens the file for reading whatever `mode` asks; false with errno set. */
    bool open(OpenMode mode = ReadOnly) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_path;
    int m_fd = -1;
};
