#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace blanks_detail {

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

} // namespace blanks_detail

/** The text without the blanks (spaces, not tabs) at both ends, as the program's files and logs drop them. */
QStringView trimBlanks(QStringView text);
/** Inline, as the log's readers trim fields of each of its lines. */
inline QByteArrayView trimBlanks(QByteArrayView text)
{
    return blanks_detail::trimmed(text, [](char c) { return c == ' '; });
}

/** The text without spaces and tabs at both ends: the settings file and typed folder names count a tab as blank. */
QStringView trimBlanksAndTabs(QStringView text);
