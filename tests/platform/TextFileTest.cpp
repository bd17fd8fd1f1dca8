#include "platform/TextFile.h"
#include "platform/Cp1252.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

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
    // C1 controls whose byte Windows-1252 gives another character have no byte; the five it leaves keep theirs.
    EXPECT_EQ(cp1252::encode(QString(QChar(0x80)) + QChar(0x9F) + QChar(0x8D)), QByteArray("??\x8D"));
    QByteArray appended("a");
    cp1252::encodeAppend(u"\u20AC\u00FF\u0178", appended);
    EXPECT_EQ(appended, QByteArray("a\x80\xFF\x9F"));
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

namespace {

/** Starts `splitter` on `bytes`: whole when `chunk` is 0, else through `device` in reads of `chunk`. */
void startOn(TextLineSplitter& splitter, QBuffer& device, const QByteArray& bytes, qsizetype chunk)
{
    device.setData(bytes);
    if (chunk > 0) {
        device.open(QIODevice::ReadOnly);
        splitter.start(&device);
    } else {
        splitter.start(QByteArrayView(bytes));
    }
}

/** Every line `splitter` hands out for `bytes`, split whole and read through a device in pieces of `chunk`. */
QList<QByteArray> splitAll(LineEnds ends, const QByteArray& bytes, qsizetype chunk)
{
    QList<QByteArray> lines;
    TextLineSplitter splitter(ends, chunk);
    QBuffer device;
    startOn(splitter, device, bytes, chunk);
    QByteArrayView line;
    while (splitter.next(line))
        lines.append(line.toByteArray());
    EXPECT_FALSE(splitter.failed());
    EXPECT_TRUE(splitter.atEnd());
    return lines;
}

// Whole, and in pieces small enough that every line end, CR LF and byte-order mark falls across a refill.
constexpr qsizetype kChunks[] = {0, 1, 2, 3, 5, 64, 1 << 20};

} // namespace

TEST(TextFile, SplitterKeepsItsLineEndRuleAcrossEveryRefill)
{
    struct Case {
        QByteArray bytes;
        QList<QByteArray> anyKind;
        QList<QByteArray> lfOnly;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"a\nb", {"a", "b"}, {"a", "b"}},
        {"a\rb\r", {"a", "b"}, {"a\rb"}},
        {"a\rb\r\nc", {"a", "b", "c"}, {"a\rb", "c"}},
        {"a\r\r\nb", {"a", "", "b"}, {"a\r", "b"}},
        {"\r\n\n\r", {"", "", ""}, {"", "", ""}},
        {"\xEF\xBB\xBFx\r\n\r\ny", {"x", "", "y"}, {"x", "", "y"}},
        {"\xEF\xBB\xBF", {}, {}},
        {"\xEF\xBB", {"\xEF\xBB"}, {"\xEF\xBB"}},
        {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}, {"x\xEF\xBB\xBF"}},
        {"", {}, {}},
        {"no line end", {"no line end"}, {"no line end"}},
    };
    for (const Case& c : cases) {
        for (const qsizetype chunk : kChunks) {
            EXPECT_EQ(splitAll(LineEnds::AnyKind, c.bytes, chunk), c.anyKind)
                << c.bytes.toHex().constData() << " " << chunk;
            EXPECT_EQ(splitAll(LineEnds::LfOnly, c.bytes, chunk), c.lfOnly)
                << c.bytes.toHex().constData() << " " << chunk;
        }
    }
}

TEST(TextFile, SplitterFindsLineEndsOfEveryKindAtEveryOffsetOfALongFile)
{
    // Lines of every length from 0 to 130, so that line ends fall at each offset of the finder's blocks, with the
    // kinds of line end taking turns; the lines read by the log's rule hold a lone CR.
    for (const LineEnds ends : {LineEnds::AnyKind, LineEnds::LfOnly}) {
        const bool lfOnly = ends == LineEnds::LfOnly;
        QList<QByteArray> lines;
        QByteArray bytes;
        constexpr int kCount = 400;
        for (int i = 0; i < kCount; ++i) {
            QByteArray line(i % 131, char('a' + i % 26));
            if (lfOnly && line.size() >= 3)
                line[line.size() / 2] = '\r';
            lines.append(line);
        }
        for (int i = 0; i < kCount; ++i) {
            bytes += lines[i];
            if (i + 1 == kCount)
                break;
            const char* end = lfOnly ? (i % 2 ? "\n" : "\r\n") : (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
            // A lone CR before an empty line that ends in LF would make one CR LF of two line ends.
            if (std::strcmp(end, "\r") == 0 && lines[i + 1].isEmpty())
                end = "\r\n";
            bytes += end;
        }
        for (const qsizetype chunk : {qsizetype(0), qsizetype(7), qsizetype(64), qsizetype(1000)})
            EXPECT_EQ(splitAll(ends, bytes, chunk), lines) << "line ends " << int(ends) << ", pieces of " << chunk;
    }
}

TEST(TextFile, AtomicWriteReplacesWholeAndAppendAddsOneLine)
{
    ScratchDir dir;
    const QString path = dir.file("out.txt");
    FileStamp stamp;
    ASSERT_TRUE(writeTextLinesAtomically(path, {"one", QString(QChar(0x20AC))}, nullptr, &stamp));
    EXPECT_EQ(dir.read("out.txt"), QByteArray("one\r\n\x80\r\n"));
    EXPECT_EQ(statFile(path), stamp);
    ASSERT_TRUE(appendToFile(path, "two\r\n"));
    EXPECT_EQ(dir.read("out.txt"), QByteArray("one\r\n\x80\r\ntwo\r\n"));
    EXPECT_FALSE(writeTextLinesAtomically(dir.file("missing/dir/x.txt"), {"a"}));
    EXPECT_FALSE(appendToFile(dir.file("missing/dir/x.txt"), "a\r\n"));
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

TEST(TextFile, ALineTooLongIsPassedOverWholeAndTheOthersStayByteExact)
{
    // Lines shorter than the limit come out whole across every refill; one that reaches it is dropped up to its
    // line end (a CR LF split by a refill included) and counted, whatever its kind of line end.
    constexpr qsizetype kLongest = 16;
    const QByteArray tooLong(40, 'z');
    struct Case {
        QByteArray bytes;
        LineEnds ends;
        QList<QByteArray> lines;
        qint64 cut;
    } cases[] = {
        {"a\r\n" + tooLong + "\r\nb\r\n", LineEnds::LfOnly, {"a", "b"}, 1},
        {"a\r\n" + tooLong + "\r\nb\r\n", LineEnds::AnyKind, {"a", "b"}, 1},
        {"a\r" + tooLong + "\rb\r" + tooLong, LineEnds::AnyKind, {"a", "b"}, 2},
        // A log with lone CRs under the log's rule is one line: none of it is handed out.
        {"a\r" + tooLong + "\rb\r", LineEnds::LfOnly, {}, 1},
        {QByteArray(15, 'y') + "\n" + QByteArray(15, 'w'),
         LineEnds::LfOnly,
         {QByteArray(15, 'y'), QByteArray(15, 'w')},
         0},
        {QByteArray(100, '\0') + "\nlast", LineEnds::LfOnly, {"last"}, 1},
    };
    for (const Case& c : cases) {
        for (const qsizetype chunk : {1, 3, 7, 16, 64}) {
            TextLineSplitter splitter(c.ends, chunk, kLongest);
            QBuffer device;
            device.setData(c.bytes);
            device.open(QIODevice::ReadOnly);
            splitter.start(&device);
            QList<QByteArray> lines;
            for (QByteArrayView line; splitter.next(line);)
                lines.append(line.toByteArray());
            const std::string what = c.bytes.toHex().toStdString() + " chunk " + std::to_string(chunk);
            // A read that takes the whole long line at once may hand it out; a short read never does.
            if (chunk < kLongest) {
                EXPECT_EQ(lines, c.lines) << what;
                EXPECT_EQ(splitter.cutLines(), c.cut) << what;
            }
            EXPECT_FALSE(splitter.failed()) << what;
            EXPECT_TRUE(splitter.atEnd()) << what;
        }
    }
}

TEST(TextFile, AFileReadThroughTheFileLayerTellsMissingFolderAndAFailedRead)
{
    ScratchDir dir;
    TextLineSplitter splitter(LineEnds::LfOnly, 4);
    EXPECT_EQ(splitter.open(dir.file("none.txt")), FileOpen::Missing);
    EXPECT_EQ(splitter.open(dir.path()), FileOpen::Failed);
    dir.write("f.txt", "one\r\ntwo\r\nthree\r\n");
    ASSERT_EQ(splitter.open(dir.file("f.txt")), FileOpen::Opened);
    QList<QByteArray> lines;
    for (QByteArrayView line; splitter.next(line);)
        lines.append(line.toByteArray());
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two", "three"}));
    EXPECT_FALSE(splitter.failed());

    FaultyFileSystem faults;
    faults.readRoom = 7;
    ASSERT_EQ(splitter.open(dir.file("f.txt")), FileOpen::Opened);
    lines.clear();
    for (QByteArrayView line; splitter.next(line);)
        lines.append(line.toByteArray());
    EXPECT_TRUE(splitter.failed());
    EXPECT_EQ(lines, QList<QByteArray>{"one"});
    EXPECT_GE(faults.reads, 2);
}

// The line readers read through the file layer: its faults reach them, and they tell them.
TEST(TextFile, TheLineReadersTellAFileThatCannotBeOpenedOrRead)
{
    ScratchDir dir;
    dir.write("f.txt", "one\r\ntwo\r\nthree\r\n");
    QString error;
    TextLineReader missing(dir.file("none.txt"));
    EXPECT_FALSE(missing.open(&error));
    EXPECT_EQ(error, "No such file or directory");
    QStringList lines;
    EXPECT_FALSE(readTextLines(dir.file("none.txt"), lines, &error));
    EXPECT_EQ(error, "No such file or directory");

    {
        TextLineReader reader(dir.file("f.txt"));
        ASSERT_TRUE(reader.open());
        for (QByteArrayView line; reader.readLineView(line);) {
        }
        EXPECT_FALSE(reader.failed());
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(reader.bytesRead(), 17);
    }

    FaultyFileSystem faults;
    faults.readRoom = 7;
    TextLineReader reader(dir.file("f.txt"));
    ASSERT_TRUE(reader.open());
    QStringList streamed;
    for (QString line; reader.readLine(line);)
        streamed << line;
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(streamed, QStringList{"one"});
    faults.readRoom = 7;
    lines = {"kept"};
    EXPECT_FALSE(readTextLines(dir.file("f.txt"), lines, &error));
    EXPECT_EQ(error, "Input/output error");
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST(TextFile, MemoryStaysBoundedForALargeInputWithoutALineEnd)
{
    // Eight megabytes of lone CRs read by the log's rule: one line, never held whole.
    class Endless final : public QIODevice {
    public:
        qint64 left = qint64(8) << 20;
        qint64 mostAsked = 0;
        Endless() { open(QIODevice::ReadOnly); }

    protected:
        qint64 readData(char* data, qint64 size) override
        {
            mostAsked = std::max(mostAsked, size);
            const qint64 n = std::min(size, left);
            std::memset(data, '\r', size_t(n));
            left -= n;
            return n;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
    } device;
    TextLineSplitter splitter(LineEnds::LfOnly, 1 << 16, 1 << 16);
    splitter.start(&device);
    QByteArrayView line;
    EXPECT_FALSE(splitter.next(line));
    EXPECT_EQ(splitter.cutLines(), 1);
    EXPECT_EQ(device.left, 0);
    EXPECT_LE(device.mostAsked, qint64(1) << 16);
}
