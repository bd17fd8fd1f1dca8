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
    const size_t common = size_t(std::min(a.size(), b.size()));
    const int order = common > 0 ? std::memcmp(a.data(), b.data(), common) : 0;
    return order < 0 || (order == 0 && a.size() < b.size());
}

/** The sort key of a line, as a piece of it. */
inline QByteArrayView keyOf(QByteArrayView line)
{
    QByteArrayView rest = line;
    for (int i = 0; i < 3 && !rest.isEmpty(); ++i) {
        if (const void* comma = std::memchr(rest.data(), ',', size_t(rest.size())))
            rest = rest.sliced(static_cast<const char*>(comma) + 1 - rest.data());
        rest = trimBlanks(rest);
    }
    return rest;
}

/**
 * A key with its year taken out once, so that a comparison does not look at it again: the year's four bytes in
 * their byte order, or 0 where the year does not count (a key shorter than 12 characters, or a year outside
 * "1980".."3000").
 */
struct LogKey {
    QByteArrayView key;
    quint32 year = 0;
};

inline LogKey logKeyOf(QByteArrayView key)
{
    LogKey out{key, 0};
    if (key.size() < 12)
        return out;
    const QByteArrayView year = key.sliced(6, 4);
    if (lessBytes(year, "1980") || lessBytes("3000", year))
        return out;
    for (const char c : year)
        out.year = (out.year << 8) | uchar(c);
    return out;
}

/** logSortGoesFirst over keys whose years are taken out. */
inline bool goesFirst(const LogKey& a, const LogKey& b)
{
    if (a.year != 0 && b.year != 0 && a.year != b.year)
        return a.year < b.year;
    return lessBytes(a.key, b.key);
}

/**
 * The merge over lines handed out in place: `next1` and `next2` give a view that stays valid until their next
 * call, `write` takes each output line. The rules are those of mergeLogLines.
 */
template <typename Next1, typename Next2, typename Write, typename Progress>
bool mergeLines(Next1&& next1, Next2&& next2, Write&& write, LogMergeCounts& counts, Progress&& progress)
{
    QByteArrayView line1, line2;
    LogKey key1, key2;
    // The last line written outlives the buffer it came from, so it is kept in a copy of its own.
    QByteArray last;
    bool end1 = false;
    bool end2 = false;
    const auto fill = [](auto& next, bool& end, QByteArrayView& line, LogKey& key, qint64& read) {
        while (line.isEmpty() && !end) {
            if (!next(line)) {
                end = true;
                line = {};
                break;
            }
            ++read;
            if (!line.isEmpty())
                key = logKeyOf(keyOf(line));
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
            next = goesFirst(key1, key2) ? &line1 : &line2;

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
