#include "setup/LogMergeLines.h"
#include "setup/LogSort.h"

using logsort::keyOf;
using logsort::lessBytes;
using logsort::mergeLines;

namespace {

bool yearInRange(QByteArrayView year)
{
    return !lessBytes(year, "1980") && !lessBytes("3000", year);
}

} // namespace

QByteArray logSortKey(QByteArrayView line)
{
    return keyOf(line).toByteArray();
}

bool logSortGoesFirst(QByteArrayView key1, QByteArrayView key2)
{
    QByteArrayView year1, year2;
    if (key1.size() >= 12 && key2.size() >= 12) {
        year1 = key1.sliced(6, 4);
        year2 = key2.sliced(6, 4);
        if (!yearInRange(year1) || !yearInRange(year2))
            year1 = year2 = {};
    }
    if (lessBytes(year1, year2))
        return true;
    if (lessBytes(year2, year1))
        return false;
    return lessBytes(key1, key2);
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
