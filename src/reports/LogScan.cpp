#include "reports/LogScan.h"

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/DateText.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            t[c] = static_cast<unsigned char>(c + 32);
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

} // namespace

char foldCp1252(char c)
{
    return static_cast<char>(kFold[static_cast<unsigned char>(c)]);
}

QByteArrayView trimBlankBytes(QByteArrayView text)
{
    return trimBlanks(text);
}

namespace {

/** The commas of [p, end), up to `max` of them, into `commas`; their count. */
int findCommas(const char* p, const char* const end, const char** commas, int max)
{
    CommaFinder finder(QByteArrayView(p, end - p));
    int found = 0;
    for (qsizetype at = finder.next(0); at >= 0 && found < max; at = finder.next(at + 1))
        commas[found++] = p + at;
    return found;
}

} // namespace

bool findFourCommas(QByteArrayView line, const char* commas[4])
{
    return findCommas(line.data(), line.data() + line.size(), commas, 4) == 4;
}

void LogDateLayout::remember(QByteArrayView line, const char* const commas[4])
{
    const qsizetype last = commas[3] - line.data();
    m_kept = line.size() >= kReach && last < kReach;
    if (!m_kept)
        return;
    std::memcpy(m_bytes, line.data(), size_t(kReach));
    m_commas = 0;
    for (int k = 0; k < 4; ++k)
        m_commas |= quint64(1) << (commas[k] - line.data());
    const auto through = [](qsizetype at) { return at + 1 == kReach ? ~quint64(0) : (quint64(1) << (at + 1)) - 1; };
    m_head = through(last);
    m_date = through(last - 1) & ~through(commas[2] - line.data());
}

LogScanner::LogScanner(const QString& logPath) : m_path(logPath) {}

LogOpen LogScanner::open()
{
    const QString path = resolveFileNoCase(m_path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return LogOpen::Missing;
    if (info.isDir())
        return LogOpen::Failed;
    m_file.setFileName(path);
    // Read straight into the splitter's buffer: the file's own buffer would copy every byte once more.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LogOpen::Failed;
    m_lines.start(&m_file);
    return LogOpen::Opened;
}

bool LogScanner::next(QByteArrayView& line)
{
    return m_lines.next(line);
}

LogSplit& logSplit()
{
    static LogSplit split;
    return split;
}

int logSplitThreads()
{
    const int wanted = logSplit().threads;
    if (wanted > 0)
        return wanted;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

int logStretchSlots(int threads)
{
    return 2 * std::max(threads, 1);
}

namespace {

/** What became of one stretch once read. */
struct StretchEnd {
    qint64 stretch = -1;
    bool stopped = false, failed = false, fileEnded = false;
    bool last() const { return stopped || failed || fileEnded; }
};

/** One thread's reading of stretches: its buffer, and the splitter of the stretch it holds. */
struct StretchReader {
    explicit StretchReader(LineEnds ends) : lines(ends) {}
    QByteArray buffer;
    TextLineSplitter lines;
};

StretchEnd readStretch(qint64 k, qint64 chunk, QFile& file, LineEnds ends, StretchReader& reader, int slot,
                       const std::function<bool(int, TextLineSplitter&)>& scan)
{
    StretchEnd end;
    end.stretch = k;
    QByteArrayView bytes;
    end.failed = !readLinesAt(file, chunk * k, chunk * (k + 1), ends, reader.buffer, bytes, &end.fileEnded);
    if (end.failed)
        return end;
    // A byte-order mark counts only at the log's start.
    if (k == 0)
        reader.lines.start(bytes);
    else
        reader.lines.startWithin(bytes);
    end.stopped = scan(slot, reader.lines);
    return end;
}

/** The buffers of earlier readings, so that a reading does not start on memory never touched. */
class SpareBuffers {
public:
    QByteArray take()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_spare.empty())
            return {};
        QByteArray buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }
    void giveBack(QByteArray buffer, qint64 limit)
    {
        // A buffer grown far beyond its stretch for one very long line is not worth holding on to.
        if (buffer.isEmpty() || buffer.size() > limit)
            return;
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_spare.size() < kKept)
            m_spare.push_back(std::move(buffer));
    }

private:
    static constexpr size_t kKept = 16;
    std::mutex m_lock;
    std::vector<QByteArray> m_spare;
};

SpareBuffers& spareBuffers()
{
    static SpareBuffers spare;
    return spare;
}

} // namespace

LogPass scanLogInStretches(const QString& logPath, LineEnds ends, int threads,
                           const std::function<bool(int, TextLineSplitter&)>& scan,
                           const std::function<void(int)>& merge)
{
    const QString path = resolveFileNoCase(logPath);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return LogPass::Done;
    if (info.isDir())
        return LogPass::Failed;
    // Every stretch is read by its offset, so that the threads share the one open file; straight into the
    // stretch's buffer, as the file's own buffer would copy every byte once more.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LogPass::Failed;
    const qint64 chunk = std::max<qint64>(logSplit().chunkBytes, 1);
    const int slotCount = logStretchSlots(threads);
    // A small log is not given threads it cannot use; the size is a guess only, as the log may grow.
    const int workers =
        int(std::min<qint64>(std::max(threads, 1), std::max<qint64>((file.size() + chunk - 1) / chunk, 1)));
    std::vector<std::unique_ptr<StretchReader>> readers;
    for (int w = 0; w < workers; ++w) {
        readers.push_back(std::make_unique<StretchReader>(ends));
        readers.back()->buffer = spareBuffers().take();
    }
    struct GiveBack {
        std::vector<std::unique_ptr<StretchReader>>& readers;
        qint64 limit;
        ~GiveBack()
        {
            for (auto& r : readers)
                spareBuffers().giveBack(std::move(r->buffer), limit);
        }
    } giveBack{readers, 4 * chunk + (qint64(1) << 20)};
    const auto ending = [](const StretchEnd& end) {
        return end.stopped || !end.failed ? LogPass::Done : LogPass::Failed;
    };
    if (workers == 1) {
        for (qint64 k = 0;; ++k) {
            const StretchEnd end = readStretch(k, chunk, file, ends, *readers[0], 0, scan);
            if (!end.failed)
                merge(0);
            if (end.last())
                return ending(end);
        }
    }

    // The workers take the stretches in turn, each into a slot that the calling thread has merged and freed;
    // a slow worker holds up only its own stretch.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<StretchEnd> stretchEnds(static_cast<size_t>(slotCount));
    std::vector<char> free(static_cast<size_t>(slotCount), 1);
    qint64 next = 0;
    qint64 limit = std::numeric_limits<qint64>::max();
    bool quit = false;
    const auto work = [&](StretchReader& reader) {
        for (;;) {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return quit || next >= limit || free[size_t(next % slotCount)]; });
            if (quit || next >= limit)
                return;
            const qint64 k = next++;
            const int slot = int(k % slotCount);
            free[size_t(slot)] = 0;
            guard.unlock();
            const StretchEnd end = readStretch(k, chunk, file, ends, reader, slot, scan);
            guard.lock();
            stretchEnds[size_t(slot)] = end;
            if (end.last())
                limit = std::min(limit, k + 1);
            changed.notify_all();
        }
    };
    std::vector<std::jthread> pool;
    struct Quit {
        std::mutex& lock;
        std::condition_variable& changed;
        bool& quit;
        ~Quit()
        {
            const std::lock_guard<std::mutex> guard(lock);
            quit = true;
            changed.notify_all();
        }
    };
    // Declared after the pool, so that the workers are told to quit before they are joined.
    const Quit quitOnLeaving{lock, changed, quit};
    for (int w = 0; w < workers; ++w)
        pool.emplace_back(work, std::ref(*readers[size_t(w)]));
    for (qint64 k = 0;; ++k) {
        const int slot = int(k % slotCount);
        StretchEnd end;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return stretchEnds[size_t(slot)].stretch == k; });
            end = stretchEnds[size_t(slot)];
        }
        if (!end.failed)
            merge(slot);
        if (end.last())
            return ending(end);
        const std::lock_guard<std::mutex> guard(lock);
        free[size_t(slot)] = 1;
        changed.notify_all();
    }
}

namespace {

/** [from, to) without the blanks at both ends. */
inline QByteArrayView blankTrimmed(const char* from, const char* to)
{
    while (from < to && *from == ' ')
        ++from;
    while (to > from && to[-1] == ' ')
        --to;
    return QByteArrayView(from, to - from);
}

/** Up to `max` fields of `text`, blanks dropped; the count found, and in `rest` what follows the last comma read. */
int splitFields(QByteArrayView text, QByteArrayView* fields, int max, QByteArrayView* rest, bool* moreAfter)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* commas[8];
    const int found = findCommas(p, end, commas, max);
    for (int k = 0; k < found; ++k) {
        fields[k] = blankTrimmed(p, commas[k]);
        p = commas[k] + 1;
    }
    *moreAfter = found == max;
    if (found < max) {
        fields[found] = blankTrimmed(p, end);
        return found + 1;
    }
    if (rest)
        *rest = QByteArrayView(p, end - p);
    return found;
}

} // namespace

bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record)
{
    if (line.isEmpty())
        return false;
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(line, fields, 4, &record.Rest, &more);
    if (fields[0].isEmpty() || fields[0] == "*" || count < 4 || !more)
        return false;
    record.LastName = fields[0];
    record.FirstName = fields[1];
    record.EmployeeID = fields[2];
    record.DateText = fields[3];
    return true;
}

bool splitLogFieldTail(LogFieldBytes& record)
{
    QByteArrayView fields[4];
    bool more = false;
    const int count = splitFields(record.Rest, fields, 4, nullptr, &more);
    // A record has six fields at least, eight unless it is a communication failure.
    if (count < 2)
        return false;
    const bool comFail = fields[1] == "ComFail";
    if (!comFail && count < 4)
        return false;
    record.TimeText = fields[0];
    record.WristCode = fields[1];
    record.ComFail = comFail;
    record.LeftCode = comFail ? QByteArrayView() : fields[2];
    record.RightCode = comFail ? QByteArrayView() : fields[3];
    return true;
}

bool splitLogFieldBytes(QByteArrayView line, LogFieldBytes& record)
{
    return splitLogFieldHead(line, record) && splitLogFieldTail(record);
}

char strapLetter(QByteArrayView code, char strap)
{
    if (code.size() != 3 || code[0] != strap)
        return 0;
    if (code[1] == 'o' && code[2] == 'k')
        return 'g';
    if (code[1] == 'h' && code[2] == 'i')
        return 'H';
    if (code[1] == 'l' && code[2] == 'o')
        return 'L';
    return 0;
}

QDate LogDateCache::dateOf(QByteArrayView text)
{
    if (m_filled && text == QByteArrayView(m_text))
        return m_date;
    m_text = text.toByteArray();
    // Only digits and separators make a date, and those are the same in Windows-1252 and Latin-1.
    m_date = ParseLogDate(QString::fromLatin1(text));
    m_filled = true;
    return m_date;
}
