/*
 * Text trims that pass blanks_detail::trimmed a test of which characters count as blank.
 */
#include "platform/Blanks.h"

QStringView trimBlanks(QStringView text)
{
    return blanks_detail::trimmed(text, [](QChar c) { return c == u' '; });
}

QStringView trimBlanksAndTabs(QStringView text)
{
    return blanks_detail::trimmed(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}
