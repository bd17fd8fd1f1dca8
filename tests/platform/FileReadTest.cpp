/*
 * Tests the reading helpers that go through the replaceable FileSystem layer. readWholeFile reads
 * into a caller's buffer and can return an error text. readFrom appends from an offset, optionally
 * up to a limit, and ReadOnlyFile acts as a device over one descriptor. FaultyFileSystem counts
 * reads and fails chosen ones. GrowingFileSystem installs itself while it lives and appends a line
 * to its file just before the first read, so a read must keep going to the real end.
 */
#include "platform/FileRead.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

/** The system's file calls, with a station that appends `line` to `path` as the first read of it begins. */
class GrowingFileSystem final : public FileSystem {
public:
    GrowingFileSystem(QString path, QByteArray line)
        : m_path(std::move(path)), m_line(std::move(line)), m_before(setFileSystem(this))
    {
    }
    ~GrowingFileSystem() override { setFileSystem(m_before); }
    qint64 pread(int fd, char* data, qint64 size, qint64 offset) override
    {
        // std::exchange empties the line, so it is appended only once, at the first pread.
        if (!m_line.isEmpty()) {
            QFile file(m_path);
            EXPECT_TRUE(file.open(QIODevice::Append));
            file.write(std::exchange(m_line, {}));
        }
        return FileSystem::pread(fd, data, size, offset);
    }

private:
    QString m_path;
    QByteArray m_line;
    FileSystem* m_before;
};

} // namespace

TEST(FileRead, AWholeFileOrTheReasonItCouldNotBeRead)
{
    ScratchDir dir;
    dir.write("f.txt", "one\r\ntwo\r\n");
    QDir(dir.path()).mkpath("folder");
    // The faulty layer matches files by canonical path, so the unreadable entry is resolved the
    // same way.
    const QString unreadable = QFileInfo(dir.file("f.txt")).canonicalFilePath();
    const struct {
        const char* name;
        QString path;
        bool faulty;
        bool read;
        QString error;
    } cases[] = {
        {"a file", dir.file("f.txt"), false, true, {}},
        {"a missing file", dir.file("none.txt"), false, false, "No such file or directory"},
        {"a folder", dir.file("folder"), false, false, "Is a directory"},
        {"a file whose reads fail", dir.file("f.txt"), true, false, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFileSystem fs;
        if (c.faulty)
            fs.unreadable = {unreadable};
        // The buffer starts non-empty to show that a successful read replaces its contents rather
        // than appending.
        QByteArray bytes = "left from before";
        QString error;
        EXPECT_EQ(readWholeFile(c.path, bytes, &error), c.read);
        // The error is the system's text for the failing call, and it stays empty on success.
        EXPECT_EQ(error, c.error);
        if (c.read) {
            EXPECT_EQ(bytes, "one\r\ntwo\r\n");
            EXPECT_GE(fs.reads, 1); // through the seam
        }
    }
}

TEST(FileRead, TheBufferOfAWholeFileIsUsedAgainForTheNext)
{
    ScratchDir dir;
    dir.write("large.txt", QByteArray(100000, 'x'));
    dir.write("small.txt", "small\r\n");
    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(dir.file("large.txt"), bytes));
    // The address of the large read's storage is kept; the small read must reuse that same
    // allocation.
    const char* room = bytes.constData();
    ASSERT_TRUE(readWholeFile(dir.file("small.txt"), bytes));
    EXPECT_EQ(bytes, "small\r\n");
    EXPECT_EQ(bytes.constData(), room);
}

TEST(FileRead, FromAnOffsetUpToALimitOrTheEnd)
{
    ScratchDir dir;
    dir.write("f.txt", "0123456789");
    ReadOnlyFile file(dir.file("f.txt"));
    ASSERT_TRUE(file.open());
    const struct {
        qint64 from;
        qint64 limit;
        QByteArray got;
    } cases[] = {
        {0, -1, "0123456789"}, {4, -1, "456789"}, {4, 3, "456"}, {8, 5, "89"}, {10, -1, ""}, {20, -1, ""}, {0, 0, ""},
    };
    // readFrom appends. A limit of -1 means to the end, and 0 reads nothing. An offset at or past
    // the end reads nothing yet still succeeds. From 8 with limit 5, only the two remaining bytes
    // come back.
    for (const auto& c : cases) {
        QByteArray bytes = "before:";
        EXPECT_TRUE(readFrom(file.fd(), c.from, bytes, c.limit)) << c.from << " " << c.limit;
        EXPECT_EQ(bytes, "before:" + c.got) << c.from << " " << c.limit;
    }
}

TEST(FileRead, WhatAFileGainsWhileItIsReadIsReadToo)
{
    ScratchDir dir;
    dir.write("LOG.TXT", "one\r\n");
    ReadOnlyFile file(dir.file("LOG.TXT"));
    ASSERT_TRUE(file.open());
    // Three million bytes arrive after the file was opened and just as reading starts, and all of
    // them must be read.
    GrowingFileSystem fs(dir.file("LOG.TXT"), QByteArray(3000000, 'g'));
    QByteArray bytes;
    ASSERT_TRUE(readFrom(file.fd(), 0, bytes));
    EXPECT_EQ(bytes, "one\r\n" + QByteArray(3000000, 'g'));
}

TEST(FileRead, AFailedReadKeepsWhatCameBeforeIt)
{
    ScratchDir dir;
    dir.write("f.txt", QByteArray(5000, 'x'));
    ReadOnlyFile file(dir.file("f.txt"));
    ASSERT_TRUE(file.open());
    FaultyFileSystem fs;
    // Reads fail with EIO once 1200 bytes are through; readFrom returns false, leaves errno set
    // and keeps those bytes.
    fs.readRoom = 1200;
    QByteArray bytes;
    errno = 0;
    EXPECT_FALSE(readFrom(file.fd(), 0, bytes));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(bytes, QByteArray(1200, 'x'));
}

TEST(FileRead, AReadOnlyFileIsADeviceThatReadsThroughTheSeamWhereItStands)
{
    ScratchDir dir;
    dir.write("f.txt", "one\r\ntwo\r\nthree\r\n");
    QDir(dir.path()).mkpath("folder");
    // Opening a missing file or a folder fails.
    EXPECT_FALSE(ReadOnlyFile(dir.file("none.txt")).open());
    EXPECT_FALSE(ReadOnlyFile(dir.file("folder")).open());

    FaultyFileSystem fs;
    ReadOnlyFile file(dir.file("f.txt"));
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.size(), 17);
    EXPECT_EQ(file.read(5), "one\r\n");
    ASSERT_TRUE(file.seek(10));
    EXPECT_EQ(file.readAll(), "three\r\n");
    EXPECT_EQ(file.pos(), 17);
    // Both reads went through the layer.
    EXPECT_GE(fs.reads, 2);
    ASSERT_TRUE(file.seek(0));
    fs.unreadable = {QFileInfo(dir.file("f.txt")).canonicalFilePath()};
    char byte = 0;
    // Once the layer refuses the file, a byte read reports -1.
    EXPECT_EQ(file.read(&byte, 1), -1);
    file.close();
    // close releases the descriptor and sets fd back to -1.
    EXPECT_EQ(file.fd(), -1);
}
