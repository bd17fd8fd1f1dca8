/*
 * Finds the employee meant by a typed or wedge-scanned entry and words the not-found message.
 * Badge and ID are compared against the cut text from typedEntryCut, the name against the whole
 * typed text, and isCodeLike chooses between the badge and the name messages.
 */
#include "station/TypedEntry.h"

#include "station/BadgeCut.h"
#include "station/BadgeDecode.h"

#include <algorithm>

const char* const kAttendanceExpiredText =
    "Sorry, your ID has expired, please see system administrator (leave status = X).";

namespace {

bool wedgeStation(const Settings& s)
{
    return s.BarCodeFlag == 0 || s.BarCodeFlag == 1;
}

bool sameText(const QString& a, const QString& b)
{
    // The length test skips the compare for texts that cannot be equal.
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

qint32 findTypedEntry(const EmployeeTable& table, const Settings& s, const QString& cut, const QString& typed)
{
    const bool byBadge = wedgeStation(s) || s.UseBadgeToIdentifyFlag != 0;
    const bool byID = s.TypeIDAllowed != 0;
    const bool byName = s.TypeNameAllowed != 0;
    // Bounded by both counts, so a NameCount above the loaded records is never indexed.
    const qint32 count = std::min<qint32>(table.NameCount, static_cast<qint32>(table.records.size()));
    for (qint32 i = 0; i < count; ++i) {
        const EmployeeRecord& r = table[i];
        if (byBadge && sameText(r.BadgeNumber, cut))
            return i;
        if (byID && sameText(badgeFromID(r.EmployeeID), cut))
            return i;
        if (byName && sameText(r.FullName, typed))
            return i;
    }
    return -1;
}

QString typedEntryCut(const QString& typed, const Settings& s)
{
    if (!wedgeStation(s))
        return typed;
    return CutBadgePart(typed, typed.size(), s.BarcodeUseCount, s.BarcodeSkipCount);
}

bool isCodeLike(const QString& cut, const QString& typed)
{
    // A full name is stored as "Last, First", so text with ", " is taken as a name even when it
    // holds digits.
    if (typed.contains(QStringLiteral(", ")))
        return false;
    return std::any_of(cut.begin(), cut.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

NotFoundText typedNotFoundText(const Settings& s, bool codeLike)
{
    const QString incorrect = QStringLiteral("Incorrect entry");
    // At badge-only stations, "12x" gives the badge message, while "Lee" is told that names are
    // not accepted.
    if (s.TypeNameAllowed == 0 && s.UseBadgeToIdentifyFlag != 0) {
        if (codeLike)
            return {QStringLiteral("Badge# not found"), badge::unknownIdMessage(s)};
        return {incorrect, QStringLiteral("Sorry, names are not accepted, please enter your badge#")};
    }
    if (codeLike)
        return {incorrect, QStringLiteral("Sorry, your Badge# was not found")};
    return {incorrect, QStringLiteral("Sorry, your name was not found")};
}
