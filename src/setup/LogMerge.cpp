/*
 * Adapts logsort's in-place merge to callbacks that fill and take owned byte arrays. Each input
 * reads into its own held buffer, which the merge sees as a view until the next read from that
 * input. Each output line is copied into out before output is called. An empty progress callback
 * is skipped.
 */
#include "setup/LogMergeLines.h"
#include "setup/LogSort.h"

using logsort::keyOf;
using logsort::mergeLines;

QByteArray logSortKey(QByteArrayView line)
{
    return keyOf(line).toByteArray();
}

bool logSortGoesFirst(QByteArrayView key1, QByteArrayView key2)
{
    return logsort::goesFirst(logsort::logKeyOf(key1), logsort::logKeyOf(key2));
}

bool mergeLogLines(const LogLineSource& input1, const LogLineSource& input2, const LogLineSink& output,
                   LogMergeCounts& counts, const std::function<void(const LogMergeCounts&)>& progress)
{
    QByteArray held1, held2, out;
    const auto from = [](const LogLineSource& input, QByteArray& held) {
        return [&input, &held](QByteArrayView& line) {
            if (!input(held))
                return false;
            line = held;
            return true;
        };
    };
    return mergeLines(
        from(input1, held1), from(input2, held2),
        [&](QByteArrayView line) {
            out = line.toByteArray();
            return output(out);
        },
        counts,
        [&progress](const LogMergeCounts& c) {
            if (progress)
                progress(c);
        });
}
