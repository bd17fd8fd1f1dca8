/*
 * Another writer of a shared log that holds its lock, as a station does while it appends, sorts or resets it:
 *
 *   log_lock_holder LOG HOLD-MS
 *
 * Takes the log's FileLock (the log created when missing), prints "held" once it has it, keeps it for HOLD-MS and
 * then lets it go, printing "released" just before it ends. A kill lets it go too.
 */

#include "platform/FileSystem.h"

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOG HOLD-MS\n", argv[0]);
        return 2;
    }
    const QString log = QString::fromLocal8Bit(argv[1]);
    // The stations in turn hold it for moments; waiting for a free moment is what a writer does.
    FileLock lock;
    QDeadlineTimer patience(10000);
    QString why;
    FileLock::Outcome outcome = lock.tryTake(log, true, &why);
    while (outcome == FileLock::Outcome::Busy && !patience.hasExpired()) {
        QThread::msleep(5);
        outcome = lock.tryTake(log, true, &why);
    }
    if (outcome != FileLock::Outcome::Held) {
        std::fprintf(stderr, "could not take the lock of %s: %s\n", argv[1], qPrintable(why));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(unsigned(std::atoi(argv[2])));
    lock.release();
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
