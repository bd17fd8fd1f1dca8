/*
 * Turns the bytes of serial badge readers into hexadecimal digits, badge numbers and message
 * notices, and looks up badges in the employee table. Every function works only from its arguments
 * and the settings passed in, with no state of its own. The reader code calls cleanReaderLine or
 * the Casi and RW-400 converters first, then hexBadgeNumber, then the find functions and the
 * notices.
 */
#include "station/BadgeDecode.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "records/NumberText.h"
#include "records/StringTable.h"

namespace badge {

namespace {

// Separates the lines of the communications error text.
const QString kCrLf = QStringLiteral("\r\n");

// Maps char to 0-255 so bytes above 127 never compare as negative; the tests against 33 and 248
// depend on this.
int code(char c)
{
    return static_cast<unsigned char>(c);
}

// Lower-case a-f also return -1, so hexBadgeNumber reports them as the bad character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool casiBit(char c)
{
    return code(c) >= 248;
}

} // namespace

// The range is inclusive: kHidProx 2 through kRw400 5 are true, and 0, 1 or 6 are false.
bool usesReaderPort(qint16 barCodeFlag)
{
    return barCodeFlag >= kHidProx && barCodeFlag <= kRw400;
}

bool endsLine(QByteArrayView bytes)
{
    return !bytes.isEmpty() && (bytes.back() == '\r' || bytes.back() == '\n');
}

// Example: "\x02AB12\r\n" becomes "AB12". The trailing pass drops at most the two line-end bytes,
// and the leading pass drops the start byte but stops at 'A'. The begin<end guards let a line that
// is all control bytes end up empty instead of overrunning.
QByteArray cleanReaderLine(QByteArrayView line)
{
    line = trimBlanks(line);
    qsizetype begin = 0;
    qsizetype end = line.size();
    for (int i = 0; i < 2; ++i)
        if (end > begin && code(line[end - 1]) <= 33)
            --end;
    for (int i = 0; i < 2; ++i)
        if (end > begin && code(line[begin]) <= 33)
            ++begin;
    return line.sliced(begin, end - begin).toByteArray();
}

// Trace for "1F3" with skip 4 and middle 8: '1' is skipped whole, 'F' gives 15, and '3' gives
// 15*16+3 = 243. With skip 2, 'F' keeps only its low two bits, 3. Digits after the middle bits run
// out are ignored but still checked.
HexBadge hexBadgeNumber(QByteArrayView digits, int skipBits, int middleBits)
{
    HexBadge out;
    int s = skipBits;
    int t = middleBits;
    quint64 v = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int a = hexValue(digits[i]);
        // A bad character anywhere rejects the whole text, even past the bits in use; badIndex is
        // counted from 0.
        if (a < 0)
            return {false, 0, i};
        if (s >= 4) {
            v = 0;
            s -= 4;
        } else if (s >= 1) {
            // The skip ends inside this digit: its remaining low bits are taken whole.
            const int kept = 4 - s;
            v = static_cast<quint64>(a) & ((1u << kept) - 1);
            t -= kept;
            s = 0;
        } else if (t >= 4) {
            v = v * 16 + static_cast<quint64>(a);
            t -= 4;
        } else if (t >= 1) {
            // Takes only the top t bits of the last digit; with t=2 and 'B' (1011), v is shifted
            // by 2 and 2 is added.
            v = (v << t) + (static_cast<quint64>(a) >> (4 - t));
            t = 0;
        }
    }
    out.number = v;
    return out;
}

QByteArray casiHexDigits(QByteArrayView record)
{
    QByteArray out;
    out.reserve((record.size() + 3) / 4);
    // A final group shorter than 4 bytes is filled with 0 bits at the low end; [255,0,0,255] gives
    // '9'.
    for (qsizetype i = 0; i < record.size(); i += 4) {
        int digit = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            digit <<= 1;
            if (i + k < record.size() && casiBit(record[i + k]))
                digit |= 1;
        }
        out += "0123456789ABCDEF"[digit];
    }
    return out;
}

quint64 casiLongBadgeNumber(QByteArrayView record)
{
    // Reads 19 bytes as bits, most significant first.
    auto field = [&](qsizetype first) {
        quint64 value = 0;
        for (qsizetype i = first; i < first + 19; ++i)
            value = value * 2 + ((i < record.size() && casiBit(record[i])) ? 1 : 0);
        return value;
    };
    // Byte 0 is the record's start bit; facility and card follow with 19 bits each.
    return field(1) * 1000000 + field(20);
}

bool isRw400NoCard(QByteArrayView reply)
{
    return reply == QByteArrayView("????");
}

QByteArray rw400Digits(QByteArrayView reply)
{
    // A reply longer than 15 bytes loses its first two bytes.
    if (reply.size() > 15)
        reply = reply.sliced(2);
    while (!reply.isEmpty() && reply.front() == '\0')
        reply = reply.sliced(1);
    quint32 v = 0;
    for (char c : reply) {
        // The loop stops once v exceeds 23 bits, so v stays at or below 0x7FFFFFFF, bit 31 is
        // never set, and the search from bit 30 covers every set bit.
        if (v > 0x7FFFFF)
            break;
        v = v * 256 + static_cast<quint32>(code(c));
    }
    // Example: bytes 01 23 45 give 0x12345, and clearing bit 16 leaves "2345". A value of 0 gives
    // "0".
    for (int bit = 30; bit >= 0; --bit) {
        if (v & (1u << bit)) {
            v &= ~(1u << bit);
            break;
        }
    }
    return QByteArray::number(v, 16).toUpper();
}

QString communicationsErrorText(QByteArrayView text, qsizetype badIndex, bool noNumbers)
{
    QString out = QStringLiteral("Please scan your badge again.");
    if (noNumbers)
        return out;
    out += kCrLf + QStringLiteral("The received text string was ") + cp1252::decode(text.toByteArray());
    // The position is shown counted from 1: bad index 2 in "12G4" gives "Char 3 was ascii  71".
    if (badIndex >= 0 && badIndex < text.size())
        out += kCrLf + QStringLiteral("Char ") + numtext::basicInt(badIndex + 1) + QStringLiteral(" was ascii  ") +
               numtext::basicInt(code(text[badIndex]));
    out += kCrLf + QStringLiteral("The received ascii string was:") + kCrLf;
    for (char c : text)
        out += numtext::basicInt(code(c)) + u' ';
    return out;
}

BadgeNotice communicationsErrorNotice(QByteArrayView text, qsizetype badIndex, bool noNumbers)
{
    BadgeNotice n;
    n.caption = QStringLiteral("Communications error");
    n.text = communicationsErrorText(text, badIndex, noNumbers);
    // At a quarter second per tick, this is 2 s with noNumbers and 4 s without.
    n.ticks = noNumbers ? 8 : 16;
    n.beep = true;
    return n;
}

BadgeNotice incompleteRecordNotice()
{
    BadgeNotice n;
    n.caption = QStringLiteral("Please scan again");
    n.text = QStringLiteral("Did not receive all 44 characters, please scan again");
    n.ticks = 12;
    n.beep = true;
    return n;
}

// Tries the setting first, then the string table, then the built-in sentence.
QString unknownIdMessage(const Settings& settings)
{
    if (!settings.UnknownIDMessage.isEmpty())
        return settings.UnknownIDMessage;
    const QString fromTable = stringText(strings::IdNotFound);
    return fromTable.isEmpty() ? QStringLiteral("Sorry your ID was not found.  Please contact your supervisor.")
                               : fromTable;
}

BadgeNotice notFoundNotice(BadgeSource source, const Settings& settings)
{
    const bool byBadge = settings.UseBadgeToIdentifyFlag != 0;
    BadgeNotice n;
    // Prox and CasiLong leave ticks at 0, so the window's own time applies. Only General without
    // badge identification uses the timed form, with no caption and no beep.
    switch (source) {
    case BadgeSource::Prox:
        n.caption = QStringLiteral("Error");
        n.text = byBadge ? QStringLiteral("Sorry, your ID was not found")
                         : QStringLiteral("Sorry, your name was not found.");
        n.beep = true;
        break;
    case BadgeSource::CasiLong:
        n.caption = QStringLiteral("Error");
        n.text = QStringLiteral("Sorry, your badge was not found");
        n.beep = true;
        break;
    case BadgeSource::General:
        if (byBadge) {
            n.caption = QStringLiteral("ID not found");
            n.text = unknownIdMessage(settings);
            n.ticks = 16;
            n.beep = true;
        } else {
            n.timed = true;
            n.text = QStringLiteral("Sorry, your name was not found,");
            n.seconds = 2;
        }
        break;
    }
    return n;
}

BadgeNotice expiredNotice(BadgeSource source)
{
    BadgeNotice n;
    n.text = QStringLiteral("Sorry, your ID has expired, please see system administrator (leave status = X).");
    if (source == BadgeSource::General) {
        n.timed = true;
        n.seconds = 2;
    } else {
        n.caption = QStringLiteral("Error");
        n.beep = true;
    }
    return n;
}

bool badgeTextEquals(QStringView badgeText, quint64 number)
{
    const QStringView t = badgeText.trimmed();
    // "+007" matches 7, and surrounding blanks are ignored.
    qsizetype i = (!t.isEmpty() && t[0] == u'+') ? 1 : 0;
    if (i < t.size()) {
        // Plain digits, the usual form, are compared exactly over all 64 bits.
        quint64 value = 0;
        bool overflow = false;
        qsizetype k = i;
        for (; k < t.size() && t[k] >= u'0' && t[k] <= u'9'; ++k) {
            const quint64 d = t[k].unicode() - u'0';
            // This is true exactly when value*10+d would pass 2^64-1. For example,
            // "18446744073709551616" then fails instead of wrapping around to 0.
            if (value > (~quint64(0) - d) / 10)
                overflow = true;
            value = value * 10 + d;
        }
        // A character that is not a digit ends the loop early, so texts such as "12.0" go on to
        // the double comparison.
        if (k == t.size())
            return !overflow && value == number;
    }
    // Other number forms ("1E3", "12.0") are compared as doubles, which is exact only up to 2^53.
    if (!numtext::isNumber(t) || number > (quint64(1) << 53))
        return false;
    return numtext::leadingNumber(t) == static_cast<double>(number);
}

qint32 findBadgeNumber(const EmployeeTable& table, quint64 number)
{
    // The count is bound by both NameCount and the records, so neither is read past; a NameCount
    // of 0 or less finds nothing. The first match wins, so a duplicate badge resolves to the
    // lowest index.
    const qint32 count = std::min<qint32>(table.NameCount, static_cast<qint32>(table.records.size()));
    for (qint32 i = 0; i < count; ++i)
        if (badgeTextEquals(table[i].BadgeNumber, number))
            return i;
    return -1;
}

qint32 findBadgeCode(const EmployeeTable& table, QStringView code)
{
    const qint32 count = std::min<qint32>(table.NameCount, static_cast<qint32>(table.records.size()));
    for (qint32 i = 0; i < count; ++i)
        if (QStringView(table[i].BadgeNumber).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint32 fallbackRecord(const EmployeeTable& table)
{
    if (table.NameCount < 1 || table.records.empty())
        return -1;
    const QString& id = table[0].EmployeeID;
    const qsizetype dash = id.indexOf(u'-');
    const QStringView afterDash = dash < 0 ? QStringView(id) : QStringView(id).sliced(dash + 1);
    return afterDash == u"???" ? 0 : -1;
}

} // namespace badge
