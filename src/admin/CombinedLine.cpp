#include "admin/CombinedLine.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "records/NumberText.h"
#include "records/RecordFields.h"
#include "records/RecordRules.h"

namespace {

// Fields end where the records reader ends them.
using recordfields::nextComma;

constexpr qsizetype kNamePartWidth = 21;
constexpr int kFlagComma = 14; // the update flag is the field after the 14th comma of the rest

QString decodeBytes(QByteArrayView bytes)
{
    return cp1252::decode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

/**
 * The rest of a line as kept: without its leading blanks and, with `flagComma` >= 0, its update flag written as
 * " 0" behind that comma and the bytes from `resumeAt` on (nothing when `resumeAt` < 0) behind it. The blanks all
 * lie before the flag's comma, so dropping them first gives what dropping them last would. `scratch` is memory
 * used again from line to line.
 */
QString keptRestOfBytes(QByteArrayView rest, QByteArray& scratch, qsizetype flagComma = -1, qsizetype resumeAt = -1)
{
    qsizetype blanks = 0;
    while (blanks < rest.size() && rest[blanks] == ' ')
        ++blanks;
    scratch.clear();
    if (flagComma < 0) {
        scratch.append(rest.sliced(blanks));
    } else {
        scratch.append(rest.sliced(blanks, flagComma + 1 - blanks));
        scratch.append(" 0");
        if (resumeAt >= 0)
            scratch.append(rest.sliced(resumeAt));
    }
    return cp1252::decode(scratch);
}

} // namespace

bool isNamesCommentLine(QStringView line)
{
    for (const QChar c : line) {
        if (c.isSpace())
            continue;
        return isCommentMark(c.unicode());
    }
    return false;
}

std::optional<CombinedRecord> parseServerNamesLine(QByteArrayView line, qsizetype index, QByteArray& scratch)
{
    const qsizetype lastEnd = nextComma(line, 0);
    if (lastEnd < 1)
        return std::nullopt;
    // The first character that is not a space lies before the first comma, so this much tells a comment.
    const QString lastText = decodeBytes(line.first(lastEnd));
    if (isNamesCommentLine(lastText))
        return std::nullopt;
    const QStringView last = trimBlanks(lastText);
    if (last.isEmpty())
        return std::nullopt;
    CombinedRecord record;
    record.LastName = last.toString();
    record.FirstName = QStringLiteral("zzz");
    record.EmployeeID = QLatin1Char(' ') + QString::number(index);

    qsizetype pos = lastEnd + 1;
    QString* fields[] = {&record.FirstName, &record.EmployeeID};
    for (QString* field : fields) {
        const qsizetype end = nextComma(line, pos);
        const QByteArrayView value = trimBlanks(end < 0 ? line.sliced(pos) : line.sliced(pos, end - pos));
        if (end < 0) {
            if (!value.isEmpty())
                *field = decodeBytes(value);
            return record;
        }
        if (value.isEmpty())
            return record;
        *field = decodeBytes(value);
        pos = end + 1;
    }

    const QByteArrayView rest = line.sliced(pos);
    qsizetype flagComma = -1;
    for (int k = 0; k < kFlagComma && (k == 0 || flagComma >= 0); ++k)
        flagComma = nextComma(rest, flagComma + 1);
    if (flagComma >= 0 && flagComma + 2 < rest.size() && rest[flagComma + 2] >= '0' && rest[flagComma + 2] <= '9')
        record.RestOfLine = keptRestOfBytes(rest, scratch, flagComma, flagComma + 3);
    else
        record.RestOfLine = keptRestOfBytes(rest, scratch);
    return record;
}

QString StationNamesLine::keptRest(QByteArray& scratch) const
{
    return keptRestOfBytes(rest, scratch, flagComma, resumeAt);
}

bool parseStationNamesLine(QByteArrayView line, StationNamesLine& out)
{
    const qsizetype lastEnd = nextComma(line, 0);
    if (lastEnd < 1)
        return false;
    const qsizetype firstEnd = nextComma(line, lastEnd + 1);
    const qsizetype idEnd = firstEnd < 0 ? -1 : nextComma(line, firstEnd + 1);
    if (idEnd < 0)
        return false;
    // The first character that is not a space lies before the first comma, so this much tells a comment.
    const QString head = cp1252::decode(QByteArray::fromRawData(line.data(), idEnd));
    if (isNamesCommentLine(head))
        return false;
    const QStringView text(head);
    const QStringView last = trimBlanks(text.left(lastEnd));
    const QStringView first = trimBlanks(text.mid(lastEnd + 1, firstEnd - lastEnd - 1));
    const QStringView id = trimBlanks(text.mid(firstEnd + 1, idEnd - firstEnd - 1));
    if (last.isEmpty() || first.isEmpty() || id.isEmpty())
        return false;
    out.LastName = last.toString();
    out.FirstName = first.toString();
    out.EmployeeID = id.toString();
    out.rest = line.sliced(idEnd + 1);
    out.updated = false;
    out.flagComma = -1;
    out.resumeAt = -1;
    qsizetype flagComma = -1;
    for (int k = 0; k < kFlagComma; ++k) {
        flagComma = nextComma(out.rest, flagComma + 1);
        if (flagComma < 0)
            return true;
    }
    const qsizetype flagEnd = nextComma(out.rest, flagComma + 1);
    const QByteArrayView flagBytes =
        flagEnd < 0 ? out.rest.sliced(flagComma + 1) : out.rest.sliced(flagComma + 1, flagEnd - flagComma - 1);
    const QString flagText = cp1252::decode(QByteArray::fromRawData(flagBytes.data(), flagBytes.size()));
    const QStringView flag = trimBlanks(flagText);
    if (numtext::isNumber(flag)) {
        out.updated = numtext::leadingNumber(flag) != 0.0;
        out.flagComma = flagComma;
        out.resumeAt = flagEnd;
    }
    return true;
}

void FormatCombinedRecord(QByteArray& out, const CombinedRecord& record)
{
    // One character is one byte, so the name part's width counts bytes.
    const qsizetype lineStart = out.size();
    cp1252::encodeAppend(record.LastName, out);
    out += ", ";
    cp1252::encodeAppend(record.FirstName, out);
    out += ", ";
    if (out.size() - lineStart < kNamePartWidth)
        out.append(kNamePartWidth - (out.size() - lineStart), ' ');
    cp1252::encodeAppend(record.EmployeeID, out);
    out += ", ";
    cp1252::encodeAppend(record.RestOfLine, out);
}
