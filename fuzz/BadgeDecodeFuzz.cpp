#include "station/BadgeCut.h"
#include "station/BadgeReader.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool allHex(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

bool allHex(QByteArrayView text)
{
    return allHex(QString::fromLatin1(text));
}

/**
 * What must hold for every result, whatever the bytes were. What stays in the buffer after a reading is not fixed:
 * a line reader keeps the bytes after the line it took, and a held reader keeps what arrived meanwhile.
 */
void checkResult(const BadgeResult& r, const BadgeReader& reader)
{
    using Kind = BadgeResult::Kind;
    check(reader.buffer().size() <= ReaderBuffer::kLimit);
    switch (r.kind) {
    case Kind::Number:
        check(r.closesTestWindow);
        check(r.code == QString::number(r.number));
        check(allHex(r.entryText));
        break;
    case Kind::Code:
        check(r.closesTestWindow && !r.code.isEmpty() && !r.entryText.isEmpty());
        break;
    case Kind::Rejected:
        check(r.notice.caption == "Communications error" || r.notice.caption == "Please scan again");
        check(r.closesTestWindow == (r.notice.caption == "Communications error"));
        break;
    case Kind::Ignored:
        break;
    case Kind::Partial:
        check(!reader.buffer().isEmpty());
        break;
    case Kind::Waiting:
        check(reader.buffer().size() < 4);
        break;
    case Kind::None:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    BadgeDecodeSettings s;
    s.mode = static_cast<qint16>(2 + data[0] % 4);
    s.skipProxBits = static_cast<qint16>(static_cast<int8_t>(data[1]));
    s.useProxMiddleBits = static_cast<qint16>(data[2] % 80);
    s.barcodeUseCount = static_cast<qint16>(static_cast<int8_t>(data[3]));
    s.barcodeSkipCount = static_cast<qint16>(static_cast<int8_t>(data[4]));
    s.noNumbers = (data[5] & 1) != 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 6), static_cast<qsizetype>(size - 6));

    // The whole input as one reading, in every mode: a complete HID line decodes or gives the error.
    for (qint16 mode = badge::kHidProx; mode <= badge::kRw400; ++mode) {
        BadgeDecodeSettings m = s;
        m.mode = mode;
        ReaderBuffer buffer;
        buffer.append(rest);
        const BadgeResult r = handleReaderBuffer(buffer, m);
        if (mode == badge::kHidProx && rest.size() >= 4 && rest.size() <= ReaderBuffer::kLimit &&
            badge::endsLine(rest)) {
            // The reader takes the first line; the bytes after it wait for the next reading.
            ReaderBuffer lines;
            lines.append(rest);
            const bool valid = allHex(badge::cleanReaderLine(lines.takeLine()));
            check(r.kind == (valid ? BadgeResult::Kind::Number : BadgeResult::Kind::Rejected));
            if (!valid)
                check(r.notice.caption == "Communications error" && r.notice.text.startsWith("Please scan"));
        }
    }

    // The same bytes as a stream of receive and delay events; each chunk is led by its length.
    BadgeReader reader;
    reader.configure(s);
    qsizetype at = 0;
    while (at < rest.size()) {
        const qsizetype len = std::min<qsizetype>(static_cast<unsigned char>(rest[at]) % 64, rest.size() - at - 1);
        const QByteArray chunk = rest.mid(at + 1, len);
        at += 1 + len;
        const bool timer = (len & 1) != 0;
        if (at % 7 == 0)
            reader.hold();
        ReaderStep step = timer ? reader.timerFired([&] { return chunk; }) : reader.received([&] { return chunk; });
        checkResult(step.result, reader);
        if (reader.held() && at % 3 == 0) {
            step = reader.release();
            checkResult(step.result, reader);
        }
    }

    // The pure pieces on raw bytes.
    const HexBadge hex = badge::hexBadgeNumber(rest, s.skipProxBits, s.useProxMiddleBits);
    check(hex.ok == (rest.isEmpty() || allHex(rest)));
    check(allHex(badge::casiHexDigits(rest)) || rest.isEmpty());
    check(badge::casiLongBadgeNumber(rest) <= 524287ull * 1000000 + 524287);
    check(allHex(badge::rw400Digits(rest)));
    (void)badge::communicationsErrorText(rest, hex.badIndex, s.noNumbers);
    const QString text = QString::fromLatin1(rest);
    const QString cut = CutBadgePart(text, text.size(), s.barcodeUseCount, s.barcodeSkipCount);
    check(text.contains(cut));
    return 0;
}
