/*
 * Moves two indices inward past spaces only; an empty or all-space text gives an empty view.
 */
#include "records/Blanks.h"

QStringView trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.sliced(start, end - start);
}
