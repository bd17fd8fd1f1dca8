#include "platform/TextFile.h"
#include "platform/Cp1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <cstring>
#include <functional>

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

TEST(TextFile, ReadsOneAfterAnotherAndOneWithinAnotherKeepTheirOwnLines)
{
    // The buffer a read leaves behind serves the next: none of its bytes may show in a shorter file read after it,
    // and a read started while another is at work must not take the buffer from under it.
    const auto linesOf = [](const QByteArray& bytes, const std::function<void()>& withinFirstLine = {}) {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        QList<QByteArray> lines;
        EXPECT_TRUE(forEachTextLine(&device, {}, [&](QByteArrayView line) {
            if (lines.isEmpty() && withinFirstLine)
                withinFirstLine();
            lines.append(line.toByteArray());
            return true;
        }));
        return lines;
    };
    const QByteArray longLine(3 << 20, 'y');
    const QByteArray big = "first\r\n" + QByteArray(1 << 20, 'x') + "\r\n" + longLine + "\nlast";
    const QList<QByteArray> bigLines = {"first", QByteArray(1 << 20, 'x'), longLine, "last"};
    EXPECT_EQ(linesOf(big), bigLines);
    EXPECT_EQ(linesOf("ab"), QList<QByteArray>{"ab"});
    EXPECT_EQ(linesOf("a\r"), QList<QByteArray>{"a"});
    QList<QByteArray> inner;
    EXPECT_EQ(linesOf(big, [&] { inner = linesOf(big); }), bigLines);
    EXPECT_EQ(inner, bigLines);
    EXPECT_EQ(linesOf("c\nd"), (QList<QByteArray>{"c", "d"}));
}

namespace {

/**
 * The lines of the file read as readLinesAt's parts of `piece` bytes, one after another until a part says the file
 * ends in it, as a reader splits them.
 */
QList<QByteArray> splitInParts(QFile& file, LineEnds ends, qint64 piece)
{
    QList<QByteArray> lines;
    QByteArray buffer;
    bool ended = false;
    for (qint64 k = 0; !ended; ++k) {
        QByteArrayView part;
        EXPECT_TRUE(readLinesAt(file, k * piece, (k + 1) * piece, ends, buffer, part, &ended));
        EXPECT_EQ(ended, file.size() <= (k + 1) * piece) << k;
        TextLineSplitter splitter(ends);
        if (k == 0)
            splitter.start(part);
        else
            splitter.startWithin(part);
        for (QByteArrayView line; splitter.next(line);)
            lines.append(line.toByteArray());
    }
    return lines;
}

} // namespace

TEST(TextFile, PartsReadByOffsetSplitIntoTheLinesOfTheWholeFile)
{
    // Every part boundary falls inside a CR LF, just after a lone CR, inside a byte-order mark or a long line.
    const QByteArray cases[] = {
        "a\r\nb\r\n",
        "a\rb\r\nc\r",
        "a\r\r\nb\n\n\rc",
        "\r\n\n\r",
        "\xEF\xBB\xBFx\r\n\xEF\xBB\xBFy\n",
        "short\r\n" + QByteArray(300, 'L') + "\r\nx\ry",
        "",
        "no line end",
    };
    ScratchDir dir;
    for (const QByteArray& bytes : cases) {
        dir.write("f.txt", bytes);
        QFile file(dir.file("f.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        for (const LineEnds ends : {LineEnds::AnyKind, LineEnds::LfOnly}) {
            const QList<QByteArray> whole = splitAll(ends, bytes, 0);
            for (const qint64 piece : {1, 2, 3, 5, 64, 1000})
                EXPECT_EQ(splitInParts(file, ends, piece), whole)
                    << bytes.toHex().constData() << " ends " << int(ends) << " piece " << piece;
        }
    }
    // A file that has grown since its size was taken is read to its new end by the last part.
    dir.write("g.txt", "one\r\ntwo\r\n");
    QFile grown(dir.file("g.txt"));
    ASSERT_TRUE(grown.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray buffer;
    QByteArrayView part;
    ASSERT_TRUE(readLinesAt(grown, 4, kToFileEnd, LineEnds::AnyKind, buffer, part));
    EXPECT_EQ(part, "two\r\n");
    ASSERT_TRUE(readLinesAt(grown, 0, 3, LineEnds::AnyKind, buffer, part));
    EXPECT_EQ(part, "one\r\n");
    ASSERT_TRUE(readLinesAt(grown, 6, 8, LineEnds::AnyKind, buffer, part));
    EXPECT_TRUE(part.isEmpty());
    // The part that holds the file's last byte says so, and none before it; a line longer than the read-ahead too.
    dir.write("l.txt", "one\r\ntwo\r\n" + QByteArray(100000, 'x'));
    QFile longer(dir.file("l.txt"));
    ASSERT_TRUE(longer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    bool ended = true;
    ASSERT_TRUE(readLinesAt(longer, 6, 11, LineEnds::AnyKind, buffer, part, &ended));
    EXPECT_EQ(part.size(), 100000);
    EXPECT_FALSE(ended);
    ASSERT_TRUE(readLinesAt(longer, 11, 100010, LineEnds::AnyKind, buffer, part, &ended));
    EXPECT_TRUE(part.isEmpty());
    EXPECT_TRUE(ended);
}

TEST(TextFile, SkippedLinesAreTheOnesTheSkipAcceptsAndNoOther)
{
    // Lines starting with "s" are passed over by skipLines between calls of next(); the others must all come out,
    // whole, across every refill and kind of line end. Where the buffer holds the whole input, next() hands out no
    // line the skip accepts.
    QByteArray bytes;
    QList<QByteArray> kept;
    for (int i = 0; i <= 300; ++i) {
        const QByteArray line = (i % 4 == 0 ? "k" : "s") + QByteArray(i % 70, char('a' + i % 26));
        if (line.startsWith('k'))
            kept.append(line);
        bytes += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    for (const qsizetype chunk : kChunks) {
        TextLineSplitter splitter(LineEnds::AnyKind, chunk);
        QBuffer device;
        startOn(splitter, device, bytes, chunk);
        QList<QByteArray> out, handed;
        for (QByteArrayView line; splitter.next(line);) {
            handed.append(line.toByteArray());
            if (!line.startsWith('s'))
                out.append(line.toByteArray());
            splitter.skipLines([](QByteArrayView next) { return next.startsWith('s'); });
        }
        EXPECT_EQ(out, kept) << chunk;
        if (chunk == 0 || chunk >= bytes.size()) {
            EXPECT_EQ(handed, kept) << chunk;
        }
    }
}
