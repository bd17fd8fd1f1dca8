#pragma once

#include "platform/Blanks.h"
#include "setup/LogSort.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

// The merge's rules over lines handed out in place, shared by mergeLogLines and the run's file merge.
namespace logsort {

inline constexpr qint64 kProgressEvery = 100;

/** Byte order by unsigned character code, as the keys are compared. */
inline bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}

/** The sort key of a line, as a piece of it. */
inline QByteArrayView keyOf(QByteArrayView line)
{
    QByteArrayView t = line;
    for (int i = 0; i < 3; ++i) {
        if (t.isEmpty())
            break;
        const qsizetype comma = t.indexOf(',');
        if (comma >= 0)
            t = t.sliced(comma + 1);
        t = trimBlanks(t);
    }
    return t;
}

/**
 * The merge over lines handed out in place: `next1` and `next2` give a view that stays valid until their next
 * call, `write` takes each output line. The rules are those of mergeLogLines.
 */
template <typename Next1, typename Next2, typename Write, typename Progress>
bool mergeLines(Next1&& next1, Next2&& next2, Write&& write, LogMergeCounts& counts, Progress&& progress)
{
    QByteArrayView line1, line2, key1, key2;
    // The last line written outlives the buffer it came from, so it is kept in a copy of its own.
    QByteArray last;
    bool end1 = false;
    bool end2 = false;
    const auto fill = [](auto& next, bool& end, QByteArrayView& line, QByteArrayView& key, qint64& read) {
        while (line.isEmpty() && !end) {
            if (!next(line)) {
                end = true;
                line = {};
                break;
            }
            ++read;
            if (!line.isEmpty())
                key = keyOf(line);
        }
    };
    for (;;) {
        fill(next1, end1, line1, key1, counts.read1);
        fill(next2, end2, line2, key2, counts.read2);
        if (line1.isEmpty() && line2.isEmpty())
            return true;

        // A line repeating the last one written goes before any comparison, so a record present in both
        // inputs is written once. An empty key is ordered like any other, which puts it first and keeps
        // the merge moving.
        QByteArrayView* next;
        if (line2.isEmpty())
            next = &line1;
        else if (line1.isEmpty())
            next = &line2;
        else if (line1 == QByteArrayView(last))
            next = &line1;
        else if (line2 == QByteArrayView(last))
            next = &line2;
        else
            next = logSortGoesFirst(key1, key2) ? &line1 : &line2;

        if (*next == QByteArrayView(last)) {
            const bool first = !counts.duplicatesDropped;
            counts.duplicatesDropped = true;
            if (first)
                progress(counts);
        } else {
            if (!write(*next))
                return false;
            last.resize(next->size());
            std::memcpy(last.data(), next->data(), size_t(next->size()));
            ++counts.written;
            if (counts.written % kProgressEvery == 0)
                progress(counts);
        }
        *next = {};
    }
}

} // namespace logsort
