#include "station/BadgeCut.h"

#include <algorithm>

QString CutBadgePart(QStringView text, qsizetype length, int useCount, int skipCount)
{
    const qsizetype len = std::clamp<qsizetype>(length, 0, text.size());
    text = text.left(len);
    const qsizetype use = useCount;
    const qsizetype skip = skipCount;
    if (use < 1 || len < use) {
        if (use < 0 && len >= -use)
            return text.left(-use).toString();
        return text.toString();
    }
    if (skip > 0 && len >= use + skip)
        return text.mid(skip, use).toString();
    if (skip < 0) {
        // Counted from the end; a code too short for the skip gives its first characters.
        const qsizetype start = std::max<qsizetype>(1, len - use + skip + 1);
        return text.mid(start - 1, use).toString();
    }
    return text.mid(len - use, use).toString();
}
