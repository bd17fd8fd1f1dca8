/*
 * A station on a slow share, as the shared-log tests need it: appends numbered log lines to one log through the
 * file layer, each append waiting between the open and the write as a share that takes milliseconds would.
 *
 *   slow_share_writer LOG FIRST-NAME COUNT WAIT-MS PAUSE-MS [STOP-FILE]
 *
 * Line n (1 to COUNT) carries n in its right-heel reading (00.01, 00.02, ...), so that no two lines are equal.
 * An append is tried as a station tries it, 11 times about 100 ms apart. Prints "written n" or "lost n: why" for
 * each line as it ends, and stops after COUNT lines or as soon as STOP-FILE exists.
 */

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <set>

#include <fcntl.h>

namespace {

/** Waits before the first write after each open for writing, the time a slow share takes to open a file. */
class SlowShare final : public FileSystem {
public:
    explicit SlowShare(int waitMs) : m_waitMs(waitMs) {}

    int open(const QByteArray& path, int flags, mode_t mode) override
    {
        const int fd = FileSystem::open(path, flags, mode);
        if (fd >= 0 && (flags & O_ACCMODE) != O_RDONLY)
            m_opened.insert(fd);
        return fd;
    }
    qint64 write(int fd, const char* data, qint64 size) override
    {
        if (m_opened.erase(fd) > 0 && m_waitMs > 0)
            QThread::msleep(unsigned(m_waitMs));
        return FileSystem::write(fd, data, size);
    }
    int close(int fd) override
    {
        m_opened.erase(fd);
        return FileSystem::close(fd);
    }

private:
    int m_waitMs;
    std::set<int> m_opened;
};

QString lineFor(const QString& firstName, int n)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = (QStringLiteral("Slowshare, ") + firstName).leftJustified(20, u' ');
    const QString reading =
        QStringLiteral("%1.%2").arg(n / 100, 2, 10, QLatin1Char('0')).arg(n % 100, 2, 10, QLatin1Char('0'));
    return name + QStringLiteral(", ") + QStringLiteral("9-9999").leftJustified(19, u' ') + QStringLiteral(", ") +
           now.toString(QStringLiteral("MM-dd-yyyy, HH:mm:ss")) + QStringLiteral(", Wok, Lok, Rok, 05.67, 30.12, ") +
           reading;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s LOG FIRST-NAME COUNT WAIT-MS PAUSE-MS [STOP-FILE]\n", argv[0]);
        return 2;
    }
    const QString log = QString::fromLocal8Bit(argv[1]);
    const QString firstName = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    const int pauseMs = std::atoi(argv[5]);
    const QString stopFile = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    SlowShare share(std::atoi(argv[4]));
    setFileSystem(&share);

    for (int n = 1; n <= count; ++n) {
        if (!stopFile.isEmpty() && QFileInfo::exists(stopFile))
            break;
        const QByteArray bytes = lineFor(firstName, n).toLatin1() + "\r\n";
        QString error;
        bool written = false;
        for (int attempt = 0; attempt < 11 && !written; ++attempt) {
            if (attempt > 0)
                QThread::msleep(100);
            written = appendToFile(log, bytes, &error);
        }
        if (written)
            std::printf("written %d\n", n);
        else
            std::printf("lost %d: %s\n", n, qPrintable(error));
        std::fflush(stdout);
        if (pauseMs > 0)
            QThread::msleep(unsigned(pauseMs));
    }
    setFileSystem(nullptr);
    return 0;
}
