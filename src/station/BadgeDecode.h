#pragma once

#include "records/EmployeeTable.h"
#include "records/Settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

/** A text read as a hexadecimal badge number. */
struct HexBadge {
    bool ok = true;
    quint64 number = 0;
    /** Position (from 0) of the first character that is not 0-9 or A-F; -1 when there is none. */
    qsizetype badIndex = -1;
};

/** A message of the reader paths: the message window or ShowTimedMessage, with its exact form. */
struct BadgeNotice {
    /** True: ShowTimedMessage for `seconds`; false: the message window, opened anew. */
    bool timed = false;
    QString caption;
    QString text;
    /** Quarter-second ticks of the message window; 0 leaves the window's own time (3 s at a reader station). */
    int ticks = 0;
    bool beep = false;
    int seconds = 0;

    bool operator==(const BadgeNotice&) const = default;
};

/** Which reader path produced a badge: each has its own not-found and refusal forms. */
enum class BadgeSource { Prox, CasiLong, General };

/**
 * What the serial badge readers' bytes mean, decided from the bytes alone. One byte is one character
 * (codes 0 to 255); the windows show such texts through the Windows-1252 table.
 */
namespace badge {

/** The values of BarCodeFlag that have a reader on the reader port. */
constexpr qint16 kHidProx = 2;
constexpr qint16 kCasi = 3;
constexpr qint16 kGeneral = 4;
constexpr qint16 kRw400 = 5;

/** True for the reader modes that open the reader port (2 to 5). */
bool usesReaderPort(qint16 barCodeFlag);

/** UseProxMiddleBits above this reads the Casi reader's 44-bit record instead of the short one. */
constexpr int kCasiLongAbove = 30;
/** A 44-bit Casi record is decoded from this many bytes; fewer is an incomplete record. */
constexpr qsizetype kCasiLongMinimum = 40;

/** True when the last byte is CR or LF: an HID or general RS-232 line is complete. */
bool endsLine(QByteArrayView bytes);

/**
 * A received line made ready to read: blanks trimmed at both ends, then up to two trailing and then up
 * to two leading characters with a code of 33 or less removed (the line end and a reader's start byte).
 */
QByteArray cleanReaderLine(QByteArrayView line);

/**
 * The hexadecimal badge number rule: the `middleBits` bits that follow the first `skipBits` bits of the
 * code, most significant first; a skip that ends inside a digit takes the rest of that digit whole. Only
 * 0-9 and capital A-F are digits. Bits beyond 64 fall off the top. Both counts 0 give 0.
 */
HexBadge hexBadgeNumber(QByteArrayView digits, int skipBits, int middleBits);

/** A Casi record as hexadecimal digits: 4 bytes per digit, first byte the highest bit, a byte of 248 or more a 1. */
QByteArray casiHexDigits(QByteArrayView record);

/**
 * The 44-bit Casi record's badge number: after the first byte, 19 bits of facility code and 19 bits of
 * card number, giving facility × 1000000 + card. Bytes missing at the end count as 0 bits.
 */
quint64 casiLongBadgeNumber(QByteArrayView record);

/** True for the RW-400's reply "????" (no card), which is dropped. */
bool isRw400NoCard(QByteArrayView reply);

/**
 * The RW-400 reply as the upper-case hexadecimal text of its card value: a reply longer than 15 bytes
 * loses its first two, leading 0 bytes are dropped, bytes are taken while the value fits 23 bits, and the
 * highest 1 bit among bits 30 to 0 is cleared.
 */
QByteArray rw400Digits(QByteArrayView reply);

/**
 * The communications error text: "Please scan your badge again." and, unless `noNumbers`, the received
 * text, the bad character's position and code, and the codes of all characters (each with a leading blank).
 * With `badIndex` -1 (nothing readable was received) the position line is left out.
 */
QString communicationsErrorText(QByteArrayView text, qsizetype badIndex, bool noNumbers);

BadgeNotice communicationsErrorNotice(QByteArrayView text, qsizetype badIndex, bool noNumbers);
BadgeNotice incompleteRecordNotice();
/** The not-found message of a reader path, from UseBadgeToIdentifyFlag and UnknownIDMessage. */
BadgeNotice notFoundNotice(BadgeSource source, const Settings& settings);
/** The refusal of a person whose attendance letter for today is "X", in the reader path's form. */
BadgeNotice expiredNotice(BadgeSource source);

/** UnknownIDMessage, or the string table's text when the setting is empty. */
QString unknownIdMessage(const Settings& settings);

/** True when `badgeText` is a number equal in value to `number` ("000" equals 0). */
bool badgeTextEquals(QStringView badgeText, quint64 number);

/** The first valid record whose BadgeNumber is a number equal to `number`; -1 for none. */
qint32 findBadgeNumber(const EmployeeTable& table, quint64 number);
/** The first valid record whose BadgeNumber equals `code` without regard to case; -1 for none. */
qint32 findBadgeCode(const EmployeeTable& table, QStringView code);
/** Record 0 when its ID after the first "-" is exactly "???" (a catch-all for unknown codes); else -1. */
qint32 fallbackRecord(const EmployeeTable& table);

} // namespace badge
