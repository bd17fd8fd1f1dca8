#include "platform/Blanks.h"

namespace {

template <typename View, typename IsBlank> View trimmed(View text, IsBlank isBlank)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

QStringView trimBlanks(QStringView text)
{
    return trimmed(text, [](QChar c) { return c == u' '; });
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    return trimmed(text, [](char c) { return c == ' '; });
}

QStringView trimBlanksAndTabs(QStringView text)
{
    return trimmed(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}
