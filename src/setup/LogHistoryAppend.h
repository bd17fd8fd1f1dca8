#pragma once

#include "platform/FileSystem.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QString>

/**
 * A station's history, appended to while its lines are merged and cut back should the merge fail. Every append
 * begins on a line of its own, even after a history that a kill left cut in the middle of a line.
 */
class LogHistoryAppend {
public:
    LogHistoryAppend() = default;
    LogHistoryAppend(const LogHistoryAppend&) = delete;
    LogHistoryAppend& operator=(const LogHistoryAppend&) = delete;
    ~LogHistoryAppend()
    {
        if (m_fd >= 0)
            fileSystem().close(m_fd);
    }

    /** `alreadyThere`: the bytes of what is to be appended that the history already ends with (see add). */
    bool open(const QString& path, qint64 alreadyThere)
    {
        m_path = path;
        m_skip = alreadyThere;
        m_existed = QFileInfo::exists(path);
        m_fd = openForAppend(path);
        if (m_fd < 0)
            return false;
        m_before = statOpenFile(m_fd).size;
        m_out.start();
        if (m_skip == 0 && endsInsideLine(m_fd))
            m_out.buffer().append("\r\n", 2);
        return true;
    }
    bool add(QByteArrayView line)
    {
        if (m_skip > 0) {
            // A line that an interrupted append already wrote, whole or in part: only the part missing goes on.
            const qint64 size = line.size() + 2;
            if (m_skip >= size) {
                m_skip -= size;
                return true;
            }
            const QByteArray whole = line.toByteArray() + "\r\n";
            m_out.buffer().append(whole.constData() + m_skip, whole.size() - m_skip);
            m_skip = 0;
            return m_out.flushIfFull();
        }
        return m_out.addLine(line);
    }
    /** Writes what is left and syncs the history. */
    bool finish() { return m_out.flush() && fileSystem().fsync(m_fd) == 0; }
    /** Cuts the history back to what it held before. */
    void takeBack()
    {
        if (m_fd < 0)
            return;
        if (m_existed)
            fileSystem().ftruncate(m_fd, m_before);
        else
            removeFile(m_path);
    }

private:
    QString m_path;
    int m_fd = -1;
    BufferedWriter m_out{[this](QByteArrayView bytes) { return writeAllBytes(m_fd, bytes); }};
    qint64 m_before = 0;
    qint64 m_skip = 0;
    bool m_existed = false;
};
