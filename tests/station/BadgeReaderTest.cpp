/*
 * Tests badge decoding and the event-driven BadgeReader built on it. It covers the hex bit rule,
 * line cleaning and per-mode decoding of buffered bytes into BadgeResult kinds: HID prox lines,
 * Casi short and long bit records, RW-400 replies and general barcode lines. It also covers the
 * ReaderBuffer cap, badge matching against an employee table, notices and port settings per mode.
 * The BadgeReader tests drive configure, received, timerFired, hold and release in sequence,
 * checking the timers each step asks for and what the buffer keeps between events.
 */
#include "station/BadgeReader.h"

#include "records/Program.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace badge;
using Kind = BadgeResult::Kind;

namespace {

// Each code is cut to a char, so values such as 255 or 233 give the raw bytes the reader modes
// expect, which string literals cannot write plainly.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out += char(c);
    return out;
}

// Only the mode and the two prox bit counts are set; every other decode setting keeps its default,
// so tests that need cut counts or noNumbers change the returned copy.
BadgeDecodeSettings mode(qint16 barCodeFlag, qint16 skipBits = 0, qint16 middleBits = 0)
{
    BadgeDecodeSettings s;
    s.mode = barCodeFlag;
    s.skipProxBits = skipBits;
    s.useProxMiddleBits = middleBits;
    return s;
}

// Runs one decode on a fresh buffer holding only `received`. When `left` is given, the buffer
// after decoding is copied out, which shows what the decoder consumed and what it kept for the
// next event.
BadgeResult handle(const QByteArray& received, const BadgeDecodeSettings& s, ReaderBuffer* left = nullptr)
{
    ReaderBuffer buffer;
    buffer.append(received);
    BadgeResult r = handleReaderBuffer(buffer, s);
    if (left)
        *left = buffer;
    return r;
}

/** A 40-byte Casi long record of 0 bits with 1 bits at the given positions (from 1). */
QByteArray casiLong(std::initializer_list<int> onePositions)
{
    QByteArray record(40, '\0');
    // Positions count from 1, so casiLong({1}) sets the first byte, which the long-record test
    // treats as a start bit outside the number.
    for (int p : onePositions)
        record[p - 1] = char(255);
    return record;
}

} // namespace

// Bits are taken high bit first across the hex digits. "1A2B" is 0001 1010 0010 1011, so skip 1
// with middle 8 takes 0011 0100 = 52, and skip 4 with middle 8 takes A2 = 162. Empty text and a
// skip past the end both give 0 and still count as ok. The 17-digit case shows a full 64-bit
// result after dropping the leading digit.
TEST(BadgeHexRule, SkipAndMiddleBits)
{
    struct Case {
        const char* text;
        int skip;
        int middle;
        quint64 number;
    } cases[] = {
        {"1A2B", 0, 16, 6699},
        {"1A2B", 4, 8, 162}, // digits A and 2
        {"1A2B", 1, 8, 52},  // low 3 bits of 1, then A, then the top bit of 2
        {"1A2B", 0, 0, 0},
        {"1A2B", 2, 4, 6}, // low 2 bits of 1 then the top 2 bits of A
        {"1A2B", 3, 0, 1}, // a skip ending inside a digit takes its rest even with no bits asked
        {"1A2B", 16, 8, 0},
        {"1A2B", 0, 9, 0x34}, // 1A then the top bit of 2
        {"FFFF", 0, 3, 7},
        {"FFFFFFFFFFFFFFFF", 0, 64, 0xFFFFFFFFFFFFFFFFull},
        {"123456789ABCDEF01", 4, 64, 0x23456789ABCDEF01ull},
        {"", 0, 16, 0},
    };
    for (const Case& c : cases) {
        const HexBadge h = hexBadgeNumber(c.text, c.skip, c.middle);
        EXPECT_TRUE(h.ok) << c.text;
        // The stream message names text, skip and middle, so a failing row in the table can be
        // found.
        EXPECT_EQ(h.number, c.number) << c.text << " skip " << c.skip << " middle " << c.middle;
    }
}

// Only 0-9 and capital A-F pass, and badIndex is the zero-based position of the first rejected
// character, e.g. the blank at 2 in "12 3". The single characters sit just outside the accepted
// ASCII ranges: '/' and ':' around the digits, '@' and 'G' around A-F, plus a byte above 127.
TEST(BadgeHexRule, OnlyDigitsAndCapitalAToFAreHex)
{
    struct Case {
        const char* text;
        qsizetype badIndex;
    } cases[] = {
        {"1a2b", 1}, {":", 0}, {"@", 0}, {"G", 0}, {"12 3", 2}, {"/", 0}, {"12\xC1", 2},
    };
    for (const Case& c : cases) {
        const HexBadge h = hexBadgeNumber(c.text, 0, 16);
        EXPECT_FALSE(h.ok) << c.text;
        EXPECT_EQ(h.badIndex, c.badIndex) << c.text;
    }
    // A bad character after the wanted bits still spoils the reading.
    EXPECT_FALSE(hexBadgeNumber("12x", 0, 4).ok);
}

// Each case shows the order of cleaning. With three start bytes, only two go and one \x02 stays. A
// line of only NUL bytes cleans to nothing.
TEST(BadgeReaderLine, CleanRemovesBlanksLineEndsAndStartBytes)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"1A2B\r\n", "1A2B"},
        {"  1A2B  \r", "1A2B "}, // blanks are trimmed before the line end goes, so one stays
        {"\x02"
         "1A2B\r\n",
         "1A2B"},
        {"\x02\x02\x02"
         "1A\r\n",
         "\x02"
         "1A"},
        {"!1A!!\r", "1A!"}, // 33 counts as a control byte, at most twice per end
        {"\r\n", ""},
        {"   \r\n", ""},
        {bytes({0, 0, 0}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanReaderLine(c.in), c.out) << c.in.toHex().constData();
}

// With 16 middle bits, "1A2B" becomes 6699. entryText keeps the cleaned hex, while code is the
// decimal text of the number. The line end lets the decoder consume everything.
TEST(BadgeReaderHid, CompleteLineGivesTheBadgeAndEmptiesTheBuffer)
{
    ReaderBuffer left;
    const BadgeResult r = handle("1A2B\r\n", mode(kHidProx, 0, 16), &left);
    EXPECT_EQ(r.kind, Kind::Number);
    EXPECT_EQ(r.number, 6699u);
    EXPECT_EQ(r.entryText, "1A2B");
    EXPECT_EQ(r.code, "6699");
    EXPECT_EQ(r.source, BadgeSource::Prox);
    EXPECT_TRUE(r.closesTestWindow);
    EXPECT_TRUE(left.isEmpty());
}

// Without a line end nothing is decoded. Three characters give Waiting and four give Partial with
// the text for display. Both keep the bytes, so the next event continues the same line.
TEST(BadgeReaderHid, IncompleteLineIsShownAndKept)
{
    ReaderBuffer left;
    EXPECT_EQ(handle("1A2", mode(kHidProx), &left).kind, Kind::Waiting);
    EXPECT_EQ(left.bytes(), "1A2");

    const BadgeResult r = handle("1A2B", mode(kHidProx), &left);
    EXPECT_EQ(r.kind, Kind::Partial);
    EXPECT_EQ(r.entryText, "1A2B");
    EXPECT_FALSE(r.closesTestWindow);
    EXPECT_EQ(left.bytes(), "1A2B");
}

// Lower case fails the hex rule, and the whole line is discarded. The notice lists the text, the
// first bad character by one-based position ('a' at index 1 is "Char  2", code 97) and then every
// byte code. With noNumbers only the first sentence remains and the ticks drop from 16 to 8.
TEST(BadgeReaderHid, LowerCaseGivesTheCommunicationsErrorByteForByte)
{
    ReaderBuffer left;
    const BadgeResult r = handle("1a2b\r", mode(kHidProx, 0, 16), &left);
    ASSERT_EQ(r.kind, Kind::Rejected);
    EXPECT_TRUE(r.closesTestWindow);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(r.entryText.isEmpty());
    EXPECT_EQ(r.notice.caption, "Communications error");
    EXPECT_EQ(r.notice.text, "Please scan your badge again.\r\n"
                             "The received text string was 1a2b\r\n"
                             "Char  2 was ascii   97\r\n"
                             "The received ascii string was:\r\n"
                             " 49  97  50  98 ");
    EXPECT_EQ(r.notice.ticks, 16);
    EXPECT_TRUE(r.notice.beep);
    EXPECT_FALSE(r.notice.timed);

    BadgeDecodeSettings quiet = mode(kHidProx, 0, 16);
    quiet.noNumbers = true;
    const BadgeResult q = handle("1a2b\r", quiet);
    EXPECT_EQ(q.notice.text, "Please scan your badge again.");
    EXPECT_EQ(q.notice.ticks, 8);
}

// The line cleans to empty text, which hexBadgeNumber would read as 0 with ok set. The HID path
// rejects it instead, so the notice has no "Char" line and an empty code list.
TEST(BadgeReaderHid, BlankLineIsACommunicationsErrorNotBadgeZero)
{
    const BadgeResult r = handle("    \r\n", mode(kHidProx));
    ASSERT_EQ(r.kind, Kind::Rejected);
    EXPECT_EQ(r.notice.text, "Please scan your badge again.\r\n"
                             "The received text string was \r\n"
                             "The received ascii string was:\r\n");
}

TEST(BadgeReaderHid, BytesAboveAsciiAreReportedByTheirCode)
{
    // Byte 233 appears as its Latin-1 character in the text line and as the code 233 in the
    // position and byte lists.
    const BadgeResult r = handle("12\xE9"
                                 "4\r\n",
                                 mode(kHidProx, 0, 16));
    ASSERT_EQ(r.kind, Kind::Rejected);
    EXPECT_TRUE(r.notice.text.contains(QString::fromUtf8("The received text string was 12\u00e94\r\n")));
    EXPECT_TRUE(r.notice.text.contains("Char  3 was ascii   233\r\n"));
    EXPECT_TRUE(r.notice.text.endsWith(" 49  50  233  52 "));
}

TEST(BadgeReaderCasi, ShortRecordGivesFourBitsPerDigit)
{
    ReaderBuffer left;
    // Four bytes make one hex digit, high bit first, with 255 a 1 and 0 a 0: 255,0,0,255 is 1001 =
    // 9 and 0,255,255,255 is 0111 = 7. So entryText is "97" and the 8 middle bits give 0x97.
    const BadgeResult r = handle(bytes({255, 0, 0, 255, 0, 255, 255, 255}), mode(kCasi, 0, 8), &left);
    ASSERT_EQ(r.kind, Kind::Number);
    EXPECT_EQ(r.entryText, "97");
    EXPECT_EQ(r.number, 0x97u);
    EXPECT_TRUE(left.isEmpty());

    // 248 is the lowest 1; a last short group has its missing low bits 0.
    EXPECT_EQ(handle(bytes({248, 247, 0, 0, 255}), mode(kCasi, 0, 8)).entryText, "88");
}

// A Casi burst is handled only when its delay has run out: one too short to be a record is noise and goes, so
// that it cannot stand in front of the next record and shift its bits.
TEST(BadgeReaderCasi, NoiseBurstIsDroppedAndTheNextRecordReadsRight)
{
    // A fixed-seed linear congruential sequence takes the top byte of each state, so the 200
    // "random" bytes are the same on every run.
    QByteArray random200;
    quint32 seed = 29;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        random200 += char(seed >> 24);
    }
    const QByteArray record = bytes({255, 0, 0, 255, 0, 255, 255, 255});
    const struct {
        const char* what;
        QByteArray noise;
        qint16 middleBits;
        Kind noiseKind;
    } cases[] = {
        {"a stray CR", "\r", 8, Kind::Ignored},
        {"three junk bytes", bytes({255, 17, 0}), 8, Kind::Ignored},
        {"three junk bytes, long record", bytes({0, 255, 255}), 31, Kind::Ignored},
        {"200 random bytes", random200, 8, Kind::Number},
        {"200 random bytes, long record", random200, 31, Kind::Number},
    };
    // Each case uses a new reader. The noise must be fully consumed when its delay fires, even
    // when, like the 200 bytes, it is long enough to decode as a Number, so the real record starts
    // on an empty buffer.
    for (const auto& c : cases) {
        BadgeReader reader;
        reader.configure(mode(kCasi, 0, c.middleBits));
        EXPECT_EQ(reader.received([&] { return c.noise; }).startTimerMs, 200) << c.what;
        EXPECT_EQ(reader.timerFired([] { return QByteArray(); }).result.kind, c.noiseKind) << c.what;
        EXPECT_TRUE(reader.buffer().isEmpty()) << c.what;

        // Middle bits above kCasiLongAbove select the 40-byte long record. Position 20 alone is
        // the lowest bit of the value multiplied by 1000000, hence 1000000.
        const QByteArray scan = c.middleBits > kCasiLongAbove ? casiLong({20}) : record;
        EXPECT_EQ(reader.received([&] { return scan; }).startTimerMs, 200) << c.what;
        const ReaderStep fired = reader.timerFired([] { return QByteArray(); });
        EXPECT_EQ(fired.result.kind, Kind::Number) << c.what;
        EXPECT_EQ(fired.result.number, c.middleBits > kCasiLongAbove ? 1000000u : 0x97u) << c.what;
    }
}

// As the cases trace, positions 2 to 20 hold one 19-bit value scaled by 1000000 and positions 21
// to 39 hold another added to it. Position 2 is 2^18 = 262144 of the first, position 39 is 1, and
// all ones give 524287 in each part.
TEST(BadgeReaderCasi, LongRecordFacilityAndCard)
{
    struct Case {
        QByteArray record;
        quint64 number;
    } cases[] = {
        {casiLong({2}), 262144ull * 1000000},
        {casiLong({39}), 1},
        {casiLong({1, 40}), 0}, // the start bit and the 40th byte are not part of the number
        {QByteArray(40, char(255)), 524287ull * 1000000 + 524287},
        {casiLong({20, 21}), 1000000 + 262144},
    };
    for (const Case& c : cases) {
        ReaderBuffer left;
        const BadgeResult r = handle(c.record, mode(kCasi, 0, 31), &left);
        ASSERT_EQ(r.kind, Kind::Number);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.code, QString::number(c.number));
        EXPECT_EQ(r.source, BadgeSource::CasiLong);
        EXPECT_TRUE(r.closesTestWindow);
        EXPECT_TRUE(left.isEmpty());
    }
    // entryText is the hex of all 40 positions (position 2 is the second bit, giving "4" and nine
    // zeros), while code is the decimal number.
    EXPECT_EQ(handle(casiLong({2}), mode(kCasi, 0, 31)).entryText, "4000000000");
    EXPECT_EQ(handle(casiLong({2}), mode(kCasi, 0, 31)).code, "262144000000");
}

// With 31 middle bits, a burst too short for a long record but more than noise is rejected and
// dropped. Both 30 and 39 bytes do this, and the notice names 44 characters. Three bytes are only
// Ignored, and 30 middle bits read the same 30 bytes as a short record.
TEST(BadgeReaderCasi, IncompleteLongRecordIsRejectedAndDropped)
{
    ReaderBuffer left;
    const BadgeResult r = handle(QByteArray(30, '\0'), mode(kCasi, 0, 31), &left);
    ASSERT_EQ(r.kind, Kind::Rejected);
    EXPECT_EQ(r.notice.caption, "Please scan again");
    EXPECT_EQ(r.notice.text, "Did not receive all 44 characters, please scan again");
    EXPECT_EQ(r.notice.ticks, 12);
    EXPECT_TRUE(r.notice.beep);
    EXPECT_FALSE(r.closesTestWindow);
    EXPECT_TRUE(left.isEmpty());

    EXPECT_EQ(handle(QByteArray(39, '\0'), mode(kCasi, 0, 31)).kind, Kind::Rejected);
    EXPECT_EQ(handle(QByteArray(3, '\0'), mode(kCasi, 0, 31)).kind, Kind::Ignored);
    // 30 middle bits still read the short record.
    EXPECT_EQ(handle(QByteArray(30, '\0'), mode(kCasi, 0, 30)).kind, Kind::Number);
}

// Replies are shown as hex of their bytes with the highest set bit cleared. Traced: "123" is 31 32
// 33, so 0x313233 loses bit 21 and gives 113233. The number is then read from entryText by the hex
// rule, as the last check in the loop confirms.
TEST(BadgeReaderRw400, Replies)
{
    struct Case {
        QByteArray reply;
        const char* entry;
    } cases[] = {
        {bytes({0, 129, 2}), "102"}, // 8102: the highest 1 bit, bit 15, is cleared
        {bytes({0, 0, 0}), "0"},
        {bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x12}), "3FFFFFFF"},                  // stops once the value passes 23 bits
        {bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}), "1"}, // over 15 bytes: first two dropped
        {bytes({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}), "7F0000"},  // 15 bytes: nothing dropped
        {"123", "113233"},
    };
    for (const Case& c : cases) {
        const BadgeResult r = handle(c.reply, mode(kRw400, 0, 32));
        ASSERT_EQ(r.kind, Kind::Number) << c.reply.toHex().constData();
        EXPECT_EQ(r.entryText, c.entry) << c.reply.toHex().constData();
        EXPECT_EQ(r.number, hexBadgeNumber(c.entry, 0, 32).number);
    }
    // With 12 middle bits, "102" reads as 0x102 = 258.
    EXPECT_EQ(handle(bytes({0, 129, 2}), mode(kRw400, 0, 12)).number, 258u);

    ReaderBuffer left;
    // Four '?' bytes are ignored and dropped, while five decode as a Number. Two bytes are too few
    // and are kept, waiting for more.
    EXPECT_EQ(handle("????", mode(kRw400), &left).kind, Kind::Ignored);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_EQ(handle("?????", mode(kRw400)).kind, Kind::Number);
    EXPECT_EQ(handle(bytes({0, 1}), mode(kRw400), &left).kind, Kind::Waiting);
    EXPECT_EQ(left.size(), 2);
}

// With use count 4 and skip count -1, the code from "ABCDEFGHIJ" is FGHI, the characters at
// zero-based offsets 5 to 8. The default counts keep the whole cleaned line, including lower case
// and '-'.
TEST(BadgeReaderGeneral, CutCodeFromCompleteLine)
{
    BadgeDecodeSettings s = mode(kGeneral);
    s.barcodeUseCount = 4;
    s.barcodeSkipCount = -1;
    ReaderBuffer left;
    const BadgeResult r = handle("ABCDEFGHIJ\r\n", s, &left);
    ASSERT_EQ(r.kind, Kind::Code);
    EXPECT_EQ(r.entryText, "ABCDEFGHIJ");
    EXPECT_EQ(r.code, "FGHI");
    EXPECT_EQ(r.source, BadgeSource::General);
    EXPECT_TRUE(r.closesTestWindow);
    EXPECT_TRUE(left.isEmpty());

    EXPECT_EQ(handle("\x02 ab-7\r\n", mode(kGeneral)).code, "ab-7");
    // Without a line end a long line is Partial. "AB\r" gives Waiting even though it has a line
    // end.
    EXPECT_EQ(handle("ABCDEFGHIJ", s).kind, Kind::Partial);
    EXPECT_EQ(handle("AB\r", s).kind, Kind::Waiting);

    // Unlike the HID mode, a blank line here is only Ignored. It still clears the buffer and
    // leaves any test window open.
    const BadgeResult blank = handle("  \r\n", s, &left);
    EXPECT_EQ(blank.kind, Kind::Ignored);
    EXPECT_FALSE(blank.closesTestWindow);
    EXPECT_TRUE(left.isEmpty());
}

// Appending past kLimit drops the oldest bytes, so the newest "BC" stay at the end and the size
// stays at kLimit. take hands back everything and empties the buffer.
TEST(BadgeReaderBuffer, NeverGrowsPastItsLimit)
{
    ReaderBuffer buffer;
    buffer.append(QByteArray(ReaderBuffer::kLimit, 'A'));
    buffer.append("BC");
    EXPECT_EQ(buffer.size(), ReaderBuffer::kLimit);
    EXPECT_TRUE(buffer.bytes().endsWith("ABC"));
    EXPECT_EQ(buffer.take().size(), ReaderBuffer::kLimit);
    EXPECT_TRUE(buffer.isEmpty());
}

// findBadgeNumber returns the first record in table order whose BadgeNumber text reads as the
// number, or -1. "000" wins for 0 over "0", " 42 " wins over "+42", "1E3" matches 1000 and the
// 20-digit maximum matches 2^64-1. Record 9 lies beyond NameCount, so 7 is not found. "A1" is no
// number, so 1 is not found either.
TEST(BadgeMatch, NumericBadgeInTableOrder)
{
    EmployeeTable table;
    table.records.resize(10);
    const char* badges[] = {"A1", "000", "0", " 42 ", "+42", "1E3", "18446744073709551615", "99999999999999999999",
                            "",   "7"};
    for (int i = 0; i < 10; ++i)
        table.records[size_t(i)].BadgeNumber = QString::fromLatin1(badges[i]);
    table.NameCount = 9; // record 9 is beyond the valid ones

    EXPECT_EQ(findBadgeNumber(table, 0), 1);
    EXPECT_EQ(findBadgeNumber(table, 42), 3);
    EXPECT_EQ(findBadgeNumber(table, 1000), 5);
    EXPECT_EQ(findBadgeNumber(table, 0xFFFFFFFFFFFFFFFFull), 6);
    EXPECT_EQ(findBadgeNumber(table, 7), -1);
    EXPECT_EQ(findBadgeNumber(table, 1), -1);

    EXPECT_TRUE(badgeTextEquals(u"12.0", 12));
    EXPECT_FALSE(badgeTextEquals(u"12.5", 12));
    EXPECT_FALSE(badgeTextEquals(u"-12", 12));
    EXPECT_FALSE(badgeTextEquals(u"12abc", 12));
    // The 2^53 case fails if the comparison rounds through a double, since both values would
    // become the same double.
    EXPECT_FALSE(badgeTextEquals(u"9007199254740993", 9007199254740992ull)); // exact over 2^53
}

TEST(BadgeMatch, CodeWithoutCaseAndFallbackRecord)
{
    EmployeeTable table;
    table.records.resize(3);
    table.records[0].EmployeeID = "G-???";
    table.records[1].BadgeNumber = "abc7";
    table.records[2].BadgeNumber = "ABC7";
    table.NameCount = 3;
    EXPECT_EQ(findBadgeCode(table, u"ABC7"), 1);
    EXPECT_EQ(findBadgeCode(table, u"ABC"), -1);

    struct Case {
        const char* id;
        qint32 index;
    } cases[] = {{"???", 0}, {"-???", 0}, {"G-???", 0}, {"????", -1}, {"G-??", -1}, {"A-B-???", -1}, {"", -1}};
    for (const Case& c : cases) {
        table.records[0].EmployeeID = QString::fromLatin1(c.id);
        EXPECT_EQ(fallbackRecord(table), c.index) << c.id;
    }
    table.records[0].EmployeeID = "???";
    table.NameCount = 0;
    EXPECT_EQ(fallbackRecord(table), -1);
}

// With badge identification on, the prox and Casi-long sources give a beeping Error alert, while
// General shows UnknownIDMessage for 16 ticks. With it off, only the prox text changes, and
// General switches to an uncaptioned, silent notice like the one expiredNotice gives for General.
TEST(BadgeNotices, NotFoundAndRefusalFormsPerReader)
{
    ScratchDir dir;
    Settings s;
    s.UnknownIDMessage = "Ask the office";

    s.UseBadgeToIdentifyFlag = kTrue;
    EXPECT_EQ(notFoundNotice(BadgeSource::Prox, s),
              (BadgeNotice{false, "Error", "Sorry, your ID was not found", 0, true, 0}));
    EXPECT_EQ(notFoundNotice(BadgeSource::CasiLong, s),
              (BadgeNotice{false, "Error", "Sorry, your badge was not found", 0, true, 0}));
    EXPECT_EQ(notFoundNotice(BadgeSource::General, s),
              (BadgeNotice{false, "ID not found", "Ask the office", 16, true, 0}));

    s.UseBadgeToIdentifyFlag = kFalse;
    EXPECT_EQ(notFoundNotice(BadgeSource::Prox, s).text, "Sorry, your name was not found.");
    EXPECT_EQ(notFoundNotice(BadgeSource::CasiLong, s).text, "Sorry, your badge was not found");
    EXPECT_EQ(notFoundNotice(BadgeSource::General, s),
              (BadgeNotice{true, "", "Sorry, your name was not found,", 0, false, 2}));

    const QString expired = "Sorry, your ID has expired, please see system administrator (leave status = X).";
    EXPECT_EQ(expiredNotice(BadgeSource::Prox), (BadgeNotice{false, "Error", expired, 0, true, 0}));
    EXPECT_EQ(expiredNotice(BadgeSource::General), (BadgeNotice{true, "", expired, 0, false, 2}));

    s.UnknownIDMessage.clear();
    // An empty UnknownIDMessage setting is replaced by some non-empty text.
    EXPECT_FALSE(unknownIdMessage(s).isEmpty());
}

// Port settings exist only for modes 2 to 5. The loop ties usesReaderPort to the same answer for
// every mode from 0 to 6.
TEST(BadgePort, SettingsPerMode)
{
    EXPECT_FALSE(proxPortSettings(0).has_value());
    EXPECT_FALSE(proxPortSettings(1).has_value());
    EXPECT_FALSE(proxPortSettings(6).has_value());

    EXPECT_EQ(*proxPortSettings(2), (ProxPortSettings{"9600,n,8,1", true, 0, true, true, 0, false, false}));
    EXPECT_EQ(*proxPortSettings(3), (ProxPortSettings{"19200,n,8,1", false, 0, true, false, 200, false, false}));
    EXPECT_EQ(*proxPortSettings(4), (ProxPortSettings{"9600,n,8,1", true, 0, true, true, 0, false, false}));
    EXPECT_EQ(*proxPortSettings(5), (ProxPortSettings{"57600,n,8,1", false, 0, false, false, 100, true, true}));
    for (qint16 m = 0; m < 7; ++m)
        EXPECT_EQ(usesReaderPort(m), proxPortSettings(m).has_value()) << m;
}

// The HID mode decodes at each receive event and never asks for a timer. The first part is
// Partial, and the line end completes and consumes it.
TEST(BadgeReaderEvents, HidLineInTwoParts)
{
    BadgeReader reader;
    reader.configure(mode(kHidProx, 0, 16));
    ReaderStep step = reader.received([] { return QByteArray("1A2B"); });
    EXPECT_EQ(step.result.kind, Kind::Partial);
    EXPECT_EQ(step.result.entryText, "1A2B");
    EXPECT_EQ(step.startTimerMs, 0);
    step = reader.received([] { return QByteArray("\r\n"); });
    EXPECT_EQ(step.result.kind, Kind::Number);
    EXPECT_EQ(step.result.number, 6699u);
    EXPECT_TRUE(reader.buffer().isEmpty());
}

// Only the first event of a Casi burst asks for the 200 ms timer. Later events add their bytes,
// return None and leave the running delay alone. When the delay fires, the bytes already read are
// decoded without calling the read function. The next byte starts a new burst.
TEST(BadgeReaderEvents, CasiDelayRunsFromTheFirstEventOfABurst)
{
    BadgeReader reader;
    reader.configure(mode(kCasi, 0, 8));
    EXPECT_EQ(reader.received([] { return bytes({255, 0, 0, 255}); }).startTimerMs, 200);
    const ReaderStep second = reader.received([] { return bytes({0, 255, 255, 255}); });
    EXPECT_EQ(second.startTimerMs, 0);
    EXPECT_EQ(second.result.kind, Kind::None);

    const ReaderStep fired = reader.timerFired([]() -> QByteArray {
        ADD_FAILURE() << "the Casi reader reads at each receive event";
        return {};
    });
    EXPECT_FALSE(fired.reopenPort);
    EXPECT_EQ(fired.result.entryText, "97");
    EXPECT_EQ(reader.received([] { return bytes({0}); }).startTimerMs, 200);
}

// The RW-400 receive event only asks for a 100 ms timer and never reads, and a second event while
// the delay runs asks for none. The read happens when the timer fires, which also asks for the
// port to be reopened.
TEST(BadgeReaderEvents, Rw400ReadsAtTheTimerAndReopens)
{
    BadgeReader reader;
    reader.configure(mode(kRw400, 0, 12));
    int reads = 0;
    const ReaderStep first = reader.received([&] {
        ++reads;
        return QByteArray();
    });
    EXPECT_EQ(first.startTimerMs, 100);
    EXPECT_EQ(reader
                  .received([&] {
                      ++reads;
                      return QByteArray();
                  })
                  .startTimerMs,
              0);
    EXPECT_EQ(reads, 0);

    const ReaderStep fired = reader.timerFired([] { return bytes({0, 129, 2}); });
    EXPECT_TRUE(fired.reopenPort);
    EXPECT_EQ(fired.result.number, 258u);
    EXPECT_TRUE(reader.buffer().isEmpty());
}

// While held, a complete reading gives None and is kept. release hands it out once, and a second
// release has nothing. For Casi the delay still fires, but its decoded record ("9" from four
// bytes) waits for the release.
TEST(BadgeReaderEvents, HeldReadingWaitsForRelease)
{
    BadgeReader reader;
    reader.configure(mode(kHidProx, 0, 16));
    reader.hold();
    EXPECT_EQ(reader.received([] { return QByteArray("1A2B\r\n"); }).result.kind, Kind::None);
    EXPECT_TRUE(reader.readingKept());
    const ReaderStep released = reader.release();
    EXPECT_EQ(released.result.number, 6699u);
    EXPECT_EQ(reader.release().result.kind, Kind::None);

    reader.configure(mode(kCasi, 0, 8));
    reader.hold();
    EXPECT_EQ(reader.received([] { return bytes({255, 0, 0, 255}); }).startTimerMs, 200);
    EXPECT_EQ(reader.timerFired([] { return QByteArray(); }).result.kind, Kind::None);
    EXPECT_EQ(reader.release().result.entryText, "9");
}

// configure drops the buffered bytes and the pending Casi delay. A later timer in HID mode gives
// None, whatever the read function would return.
TEST(BadgeReaderEvents, ConfigureStartsAfresh)
{
    BadgeReader reader;
    reader.configure(mode(kCasi));
    reader.received([] { return QByteArray("abc"); });
    EXPECT_TRUE(reader.delayPending());
    reader.configure(mode(kHidProx));
    EXPECT_TRUE(reader.buffer().isEmpty());
    EXPECT_FALSE(reader.delayPending());
    EXPECT_EQ(reader.timerFired([] { return QByteArray("1234\r"); }).result.kind, Kind::None);
}

// A burst of readings while the station answers one: whatever came meanwhile leaves only its last complete
// reading, handed out once when the hold ends; noise, partial lines and the RW-400's "no card" do not displace it.
TEST(BadgeReaderEvents, WhileHeldOnlyTheLastCompleteReadingIsKept)
{
    const QByteArray casiA = bytes({255, 0, 0, 255, 0, 255, 255, 0});   // 96
    const QByteArray casiB = bytes({255, 0, 0, 255, 0, 255, 255, 255}); // 97
    const struct {
        qint16 mode;
        qint16 middleBits;
        std::vector<QByteArray> events; // one receive event each; a timed reader's delay runs out after each
        quint64 last;
    } cases[] = {
        {kHidProx, 16, {"1A2C\r\n1A2D\r", "\n1A2E\r\n", "1A2B\r\n", "99"}, 0x1A2B},
        {kGeneral,
         0,
         {"\x02"
          "1111\r\n",
          "2222\r\n3333\r\n", "\r\n", "44"},
         3333},
        {kCasi, 8, {casiA, casiB, "\r", bytes({1, 2, 3})}, 0x97},
        {kRw400, 12, {bytes({0, 0x81, 0x03}), bytes({0, 0x81, 0x02}), "????", bytes({7})}, 0x102},
    };
    for (const auto& c : cases) {
        BadgeReader reader;
        reader.configure(mode(c.mode, 0, c.middleBits));
        reader.hold();
        // Casi and RW-400 decode only when their delay fires, so the loop fires the timer after
        // every event.
        const bool timed = c.mode == kCasi || c.mode == kRw400;
        for (const QByteArray& e : c.events) {
            EXPECT_EQ(reader.received([&] { return e; }).result.kind, Kind::None) << c.mode;
            if (timed) {
                EXPECT_EQ(reader.timerFired([&] { return e; }).result.kind, Kind::None) << c.mode;
            }
        }
        EXPECT_TRUE(reader.held());
        const ReaderStep released = reader.release();
        EXPECT_EQ(released.result.kind, c.mode == kGeneral ? Kind::Code : Kind::Number) << c.mode;
        if (c.mode == kGeneral) {
            EXPECT_EQ(released.result.code, QString::number(c.last));
        } else {
            EXPECT_EQ(released.result.number, c.last) << c.mode;
        }
        // The end of a line that came meanwhile is no reading: the next scan starts clean.
        EXPECT_TRUE(reader.buffer().isEmpty()) << c.mode;
        EXPECT_EQ(reader.release().result.kind, Kind::None) << c.mode;
    }

    // Nothing complete came: nothing to answer, and the bytes are gone.
    BadgeReader reader;
    // Only an incomplete "1A2" arrives during this hold, so release has nothing and clears it.
    reader.configure(mode(kHidProx, 0, 16));
    reader.hold();
    reader.received([] { return QByteArray("1A2"); });
    EXPECT_EQ(reader.release().result.kind, Kind::None);
    EXPECT_TRUE(reader.buffer().isEmpty());

    // A line begun before the hold and ended during it is that line, not noise.
    reader.received([] { return QByteArray("1A"); });
    reader.hold();
    reader.received([] { return QByteArray("2B\r\n"); });
    EXPECT_EQ(reader.release().result.number, 0x1A2Bu);
    // A hold that nothing arrived in leaves a line in progress alone.
    reader.received([] { return QByteArray("1A2B"); });
    reader.hold();
    EXPECT_EQ(reader.release().result.kind, Kind::None);
    EXPECT_EQ(reader.received([] { return QByteArray("\r\n"); }).result.number, 0x1A2Bu);
}

// Readings that arrive together, with no window up yet, are answered once too: by the last of them.
TEST(BadgeReaderEvents, ReadingsArrivingTogetherAreAnsweredByTheLast)
{
    // Twenty thousand complete lines arrive in one event, followed by "4711" and a partial "12".
    // They give a single Code result for the last complete line, and only the partial stays
    // buffered.
    BadgeReader reader;
    reader.configure(mode(kGeneral));
    QByteArray burst;
    for (int i = 0; i < 20000; ++i)
        burst += QByteArray::number(100000 + i) + "\r\n";
    ReaderStep step = reader.received([&] { return burst + "4711\r\n12"; });
    EXPECT_EQ(step.result.kind, Kind::Code);
    EXPECT_EQ(step.result.code, "4711");
    // What follows the last line is a reading on its way.
    EXPECT_EQ(reader.buffer().bytes(), "12");
    step = reader.received([] { return QByteArray("34\r\n"); });
    EXPECT_EQ(step.result.code, "1234");

    // Blank lines after the last reading do not hide it; a line of nothing alone still is nothing.
    EXPECT_EQ(reader.received([] { return QByteArray("5555\r\n  \r\n"); }).result.code, "5555");
    EXPECT_EQ(reader.received([] { return QByteArray("    \r\n"); }).result.kind, Kind::Ignored);

    // The HID reader the same; a line of nothing there is the communications error, unless a reading precedes it.
    reader.configure(mode(kHidProx, 0, 16));
    EXPECT_EQ(reader.received([] { return QByteArray("zzzz\r\n1A2C\r\n1A2B\r\n"); }).result.number, 0x1A2Bu);
    // The last complete line decides: "1A2B" followed by the lower-case "1a2b" is Rejected even
    // though a valid reading came first in the same event.
    EXPECT_EQ(reader.received([] { return QByteArray("1A2B\r\n1a2b\r\n"); }).result.kind, Kind::Rejected);
}
