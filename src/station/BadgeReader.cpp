#include "station/BadgeReader.h"

#include "platform/Cp1252.h"
#include "station/BadgeCut.h"

using namespace badge;

std::optional<ProxPortSettings> proxPortSettings(qint16 barCodeFlag)
{
    ProxPortSettings p;
    switch (barCodeFlag) {
    case kHidProx:
        p.portSettings = QStringLiteral("9600,n,8,1");
        p.handleOnReceive = true;
        return p;
    case kCasi:
        p.portSettings = QStringLiteral("19200,n,8,1");
        // A 0 bit arrives as any byte below 248, the null byte included.
        p.discardNull = false;
        p.delayMs = 200;
        return p;
    case kGeneral:
        p.portSettings = QStringLiteral("9600,n,8,1");
        p.handleOnReceive = true;
        return p;
    case kRw400:
        p.portSettings = QStringLiteral("57600,n,8,1");
        p.discardNull = false;
        p.readOnReceive = false;
        p.delayMs = 100;
        p.readOnTimer = true;
        p.reopenOnTimer = true;
        return p;
    default:
        return std::nullopt;
    }
}

BadgeDecodeSettings BadgeDecodeSettings::from(const Settings& settings)
{
    BadgeDecodeSettings s;
    s.mode = settings.BarCodeFlag;
    s.skipProxBits = settings.SkipProxBits;
    s.useProxMiddleBits = settings.UseProxMiddleBits;
    s.barcodeUseCount = settings.BarcodeUseCount;
    s.barcodeSkipCount = settings.BarcodeSkipCount;
    s.noNumbers = settings.NoNumbersFlag != 0;
    return s;
}

void ReaderBuffer::append(QByteArrayView bytes)
{
    m_bytes.append(bytes);
    if (m_bytes.size() > kLimit)
        m_bytes.remove(0, m_bytes.size() - kLimit);
}

QByteArray ReaderBuffer::take()
{
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    return out;
}

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

/** Where the first complete line ends, its run of line ends included; -1 while none has ended. */
qsizetype firstLineEnd(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Line ends left over from the reading before belong to this one (a CR LF split between two events).
    while (i < n && isLineEnd(bytes[i]))
        ++i;
    while (i < n && !isLineEnd(bytes[i]))
        ++i;
    if (i == n)
        return endsLine(bytes) ? n : -1;
    while (i < n && isLineEnd(bytes[i]))
        ++i;
    return i;
}

} // namespace

QByteArray ReaderBuffer::takeLine()
{
    const qsizetype end = firstLineEnd(m_bytes);
    if (end < 0)
        return {};
    if (end == m_bytes.size())
        return take();
    QByteArray line = m_bytes.left(end);
    m_bytes.remove(0, end);
    return line;
}

bool ReaderBuffer::hasLine() const
{
    return firstLineEnd(m_bytes) >= 0;
}

namespace {

using Kind = BadgeResult::Kind;

BadgeResult waiting()
{
    BadgeResult r;
    r.kind = Kind::Waiting;
    return r;
}

BadgeResult partial(const ReaderBuffer& buffer)
{
    BadgeResult r;
    r.kind = Kind::Partial;
    r.entryText = cp1252::decode(buffer.bytes());
    return r;
}

BadgeResult ignored()
{
    BadgeResult r;
    r.kind = Kind::Ignored;
    return r;
}

/** The common end of the HID, Casi short and RW-400 readings: the entry text read as a hexadecimal badge. */
BadgeResult hexReading(const QByteArray& text, const BadgeDecodeSettings& s)
{
    BadgeResult r;
    r.source = BadgeSource::Prox;
    r.closesTestWindow = true;
    if (text.isEmpty()) {
        // Nothing but blanks and control bytes: a reading of nothing must not identify badge 0.
        r.kind = Kind::Rejected;
        r.notice = communicationsErrorNotice(text, -1, s.noNumbers);
        return r;
    }
    const HexBadge hex = hexBadgeNumber(text, s.skipProxBits, s.useProxMiddleBits);
    if (!hex.ok) {
        r.kind = Kind::Rejected;
        r.notice = communicationsErrorNotice(text, hex.badIndex, s.noNumbers);
        return r;
    }
    r.kind = Kind::Number;
    r.entryText = QString::fromLatin1(text);
    r.number = hex.number;
    r.code = QString::number(hex.number);
    return r;
}

BadgeResult handleHid(ReaderBuffer& buffer, const BadgeDecodeSettings& s)
{
    if (buffer.size() < 4)
        return waiting();
    if (!buffer.hasLine())
        return partial(buffer);
    return hexReading(cleanReaderLine(buffer.takeLine()), s);
}

BadgeResult handleCasi(ReaderBuffer& buffer, const BadgeDecodeSettings& s)
{
    if (buffer.size() < 4) {
        // Handled only once its delay has run out: a burst this short is noise, and left to grow it would stand
        // in front of the next record and shift its bits.
        buffer.clear();
        return ignored();
    }
    if (!s.casiLongRecord())
        return hexReading(casiHexDigits(buffer.take()), s);
    BadgeResult r;
    if (buffer.size() < kCasiLongMinimum) {
        // A partial record would only spoil the next scan's bytes.
        buffer.clear();
        r.kind = Kind::Rejected;
        r.notice = incompleteRecordNotice();
        return r;
    }
    const QByteArray record = buffer.take();
    r.kind = Kind::Number;
    r.source = BadgeSource::CasiLong;
    r.closesTestWindow = true;
    r.entryText = QString::fromLatin1(casiHexDigits(record));
    r.number = casiLongBadgeNumber(record);
    r.code = QString::number(r.number);
    return r;
}

BadgeResult handleRw400(ReaderBuffer& buffer, const BadgeDecodeSettings& s)
{
    if (buffer.size() < 3)
        return waiting();
    const QByteArray reply = buffer.take();
    if (isRw400NoCard(reply))
        return ignored();
    return hexReading(rw400Digits(reply), s);
}

BadgeResult handleGeneral(ReaderBuffer& buffer, const BadgeDecodeSettings& s)
{
    if (buffer.size() < 4)
        return waiting();
    if (!buffer.hasLine())
        return partial(buffer);
    const QString text = cp1252::decode(cleanReaderLine(buffer.takeLine()));
    if (text.isEmpty()) {
        // A blank line names nobody; as a code it would match or enrol an empty badge.
        return ignored();
    }
    BadgeResult r;
    r.kind = Kind::Code;
    r.source = BadgeSource::General;
    r.closesTestWindow = true;
    r.entryText = text;
    r.code = CutBadgePart(text, text.size(), s.barcodeUseCount, s.barcodeSkipCount);
    return r;
}

} // namespace

BadgeResult handleReaderBuffer(ReaderBuffer& buffer, const BadgeDecodeSettings& settings)
{
    switch (settings.mode) {
    case kHidProx:
        return handleHid(buffer, settings);
    case kCasi:
        return handleCasi(buffer, settings);
    case kGeneral:
        return handleGeneral(buffer, settings);
    case kRw400:
        return handleRw400(buffer, settings);
    default:
        return {};
    }
}

BadgeResult lastReading(ReaderBuffer& buffer, const BadgeDecodeSettings& settings)
{
    BadgeResult last;
    for (;;) {
        BadgeResult r = handleReaderBuffer(buffer, settings);
        const bool taken = r.kind != Kind::None && r.kind != Kind::Waiting && r.kind != Kind::Partial;
        if (r.answered() || !last.answered())
            last = std::move(r);
        if (!taken || buffer.isEmpty())
            return last;
    }
}

void BadgeReader::configure(const BadgeDecodeSettings& settings)
{
    m_settings = settings;
    m_buffer.clear();
    m_kept.reset();
    m_delayPending = false;
    m_arrivedWhileHeld = false;
}

void BadgeReader::keepLastComplete()
{
    BadgeResult r = lastReading(m_buffer, m_settings);
    if (r.answered())
        m_kept = std::move(r);
}

ReaderStep BadgeReader::received(const ReadWaiting& readWaiting)
{
    ReaderStep step;
    const std::optional<ProxPortSettings> port = proxPortSettings(m_settings.mode);
    if (!port || port->readOnReceive) {
        const QByteArray bytes = readWaiting();
        m_buffer.append(bytes);
        m_arrivedWhileHeld = m_arrivedWhileHeld || (m_held && !bytes.isEmpty());
    }
    if (!port)
        return step;
    if (port->handleOnReceive) {
        if (m_held)
            keepLastComplete();
        else
            step.result = lastReading(m_buffer, m_settings);
    } else if (port->delayMs > 0 && !m_delayPending) {
        // The delay runs from the first event of a burst; later events do not restart it.
        m_delayPending = true;
        step.startTimerMs = port->delayMs;
    }
    return step;
}

ReaderStep BadgeReader::timerFired(const ReadWaiting& readWaiting)
{
    ReaderStep step;
    m_delayPending = false;
    const std::optional<ProxPortSettings> port = proxPortSettings(m_settings.mode);
    if (!port || port->delayMs == 0)
        return step;
    if (port->readOnTimer) {
        m_buffer.append(readWaiting());
        step.reopenPort = port->reopenOnTimer;
    }
    if (m_held) {
        // The burst is one reading, kept only when it is whole; a burst too short to be one is noise.
        keepLastComplete();
        m_buffer.clear();
        return step;
    }
    step.result = lastReading(m_buffer, m_settings);
    return step;
}

ReaderStep BadgeReader::release(const ReadWaiting& readWaiting)
{
    ReaderStep step;
    m_held = false;
    const std::optional<ProxPortSettings> port = proxPortSettings(m_settings.mode);
    if (!port)
        return step;
    if (port->readOnReceive && readWaiting) {
        const QByteArray bytes = readWaiting();
        m_buffer.append(bytes);
        m_arrivedWhileHeld = m_arrivedWhileHeld || !bytes.isEmpty();
    }
    if (port->handleOnReceive) {
        keepLastComplete();
        // The end of a line that came in while held is not a reading: left in front, it would spoil the next.
        if (m_arrivedWhileHeld)
            m_buffer.clear();
    } else if (port->delayMs > 0 && !m_buffer.isEmpty() && !m_delayPending) {
        // Bytes fetched now start their own delay, as a receive event would have.
        m_delayPending = true;
        step.startTimerMs = port->delayMs;
    }
    m_arrivedWhileHeld = false;
    if (m_kept) {
        step.result = std::move(*m_kept);
        m_kept.reset();
    }
    return step;
}
