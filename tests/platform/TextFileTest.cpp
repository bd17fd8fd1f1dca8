#include "platform/TextFile.h"
#include "platform/Cp1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(Cp1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1252::decode(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x81], QChar(0x0081));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    EXPECT_EQ(cp1252::encode(text), all);
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("\u4e2d")), QByteArray("?"));
}

TEST(TextFile, LineEndsOfEveryKindAndByteOrderMark)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\xEF\xBB\xBFx\r\n\r\ny", {"x", "", "y"}},
        {"a\rb\r", {"a", "b"}},
        {"", {}},
        {"no line end", {"no line end"}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(splitTextLines(c.bytes), c.lines) << c.bytes.constData();
        dir.write("f.txt", c.bytes);
        QStringList read;
        ASSERT_TRUE(readTextLines(dir.file("f.txt"), read));
        EXPECT_EQ(read, c.lines);
        TextLineReader reader(dir.file("f.txt"));
        ASSERT_TRUE(reader.open());
        QStringList streamed;
        QString line;
        while (reader.readLine(line))
            streamed << line;
        EXPECT_EQ(streamed, c.lines) << c.bytes.constData();
    }
}

TEST(TextFile, ReaderHandlesCrLfAcrossItsBufferAndLongLines)
{
    ScratchDir dir;
    const QByteArray longLine(200000, 'x');
    QByteArray bytes = QByteArray(65535, 'a') + "\r\n" + longLine + "\r\nend";
    dir.write("f.txt", bytes);
    TextLineReader reader(dir.file("f.txt"));
    ASSERT_TRUE(reader.open());
    QByteArray line;
    ASSERT_TRUE(reader.readLineBytes(line));
    EXPECT_EQ(line.size(), 65535);
    ASSERT_TRUE(reader.readLineBytes(line));
    EXPECT_EQ(line, longLine);
    ASSERT_TRUE(reader.readLineBytes(line));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(reader.readLineBytes(line));
}

TEST(TextFile, AtomicWriteReplacesWholeAndAppendAddsOneLine)
{
    ScratchDir dir;
    const QString path = dir.file("out.txt");
    FileStamp stamp;
    ASSERT_TRUE(writeTextLinesAtomically(path, {"one", QString(QChar(0x20AC))}, nullptr, &stamp));
    EXPECT_EQ(dir.read("out.txt"), QByteArray("one\r\n\x80\r\n"));
    EXPECT_EQ(statFile(path), stamp);
    ASSERT_TRUE(appendTextLine(path, "two"));
    EXPECT_EQ(dir.read("out.txt"), QByteArray("one\r\n\x80\r\ntwo\r\n"));
    EXPECT_FALSE(writeTextLinesAtomically(dir.file("missing/dir/x.txt"), {"a"}));
    EXPECT_FALSE(appendTextLine(dir.file("missing/dir/x.txt"), "a"));
}

TEST(TextFile, NamesMatchWithoutRegardToCase)
{
    ScratchDir dir;
    EXPECT_EQ(resolveInDir(dir.path(), "NAMES.TXT"), dir.file("NAMES.TXT"));
    dir.write("Names.txt", "x");
    EXPECT_EQ(resolveInDir(dir.path(), "NAMES.TXT"), dir.file("Names.txt"));
    QFile::remove(dir.file("Names.txt"));
    dir.write("names.TXT", "x");
    EXPECT_EQ(resolveInDir(dir.path(), "NAMES.TXT"), dir.file("names.TXT"));
}
