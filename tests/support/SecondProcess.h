#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/**
 * Another station, as a second process: it holds a file's lock (taken as FileLock takes it) until told to let go.
 * Construction returns once the lock is held.
 */
class LockHoldingProcess {
public:
    explicit LockHoldingProcess(const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_release[1]);
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0666);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = kFileLockByte;
            lock.l_len = 1;
            const char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLKW, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            char go = 0;
            (void)!::read(m_release[0], &go, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char held = 0;
        m_held = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHoldingProcess() { letGo(); }
    LockHoldingProcess(const LockHoldingProcess&) = delete;
    LockHoldingProcess& operator=(const LockHoldingProcess&) = delete;

    bool held() const { return m_held; }
    void letGo()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release[1]);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_held = false;
};

/** A file layer that waits between a file's open and what follows it, as a slow share does. */
class SlowShareFileSystem final : public FileSystem {
public:
    explicit SlowShareFileSystem(int waitMs) : m_waitMs(waitMs), m_before(setFileSystem(this)) {}
    ~SlowShareFileSystem() override { setFileSystem(m_before); }
    int open(const QByteArray& path, int flags, mode_t mode) override
    {
        const int fd = FileSystem::open(path, flags, mode);
        ::usleep(useconds_t(m_waitMs) * 1000);
        return fd;
    }

private:
    int m_waitMs;
    FileSystem* m_before;
};

/**
 * Another station that appends numbered lines ("<tag> 00000" and on) to a log through the file layer, as fast as
 * the lock lets it, until stopped; `waitMs` between each open and its write. A line the lock refuses is tried again
 * until it goes in: every line it counts is in the log.
 */
class AppendingProcess {
public:
    AppendingProcess(const QString& path, const QByteArray& tag, int waitMs = 0)
    {
        int counted[2];
        if (::pipe(counted) != 0 || ::pipe(m_stop) != 0)
            return;
        m_counted = counted[0];
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(counted[0]);
            ::close(m_stop[1]);
            ::fcntl(m_stop[0], F_SETFL, O_NONBLOCK);
            SlowShareFileSystem slow(waitMs);
            int lines = 0;
            for (;;) {
                char c = 0;
                if (::read(m_stop[0], &c, 1) == 0)
                    break;
                const QByteArray line = tag + ' ' + QByteArray::number(lines).rightJustified(5, '0') + "\r\n";
                while (!tryAppendToFile(path, line))
                    ::usleep(1000);
                ++lines;
                ::usleep(2000);
            }
            (void)!::write(counted[1], &lines, sizeof lines);
            ::_exit(0);
        }
        ::close(counted[1]);
        ::close(m_stop[0]);
    }
    ~AppendingProcess() { stop(); }
    AppendingProcess(const AppendingProcess&) = delete;
    AppendingProcess& operator=(const AppendingProcess&) = delete;

    /** Stops the writer after its line in hand; how many lines it wrote. */
    int stop()
    {
        if (m_pid <= 0)
            return m_lines;
        ::close(m_stop[1]);
        if (::read(m_counted, &m_lines, sizeof m_lines) != sizeof m_lines)
            m_lines = -1;
        ::close(m_counted);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return m_lines;
    }

private:
    pid_t m_pid = -1;
    int m_stop[2] = {-1, -1};
    int m_counted = -1;
    int m_lines = 0;
};
