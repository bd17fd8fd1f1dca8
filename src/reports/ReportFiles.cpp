#include "reports/ReportFiles.h"

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <QFileInfo>

ReportFile::ReportFile(const QString& path)
    : m_path(resolveFileNoCase(path)), m_file(m_path),
      // Large enough that the writes are few, small enough that a fresh process touches few pages and the bytes
      // stay in the cache between the line and the write.
      m_out([this](QByteArrayView bytes) { return m_file.write(bytes); }, qsizetype(1) << 17)
{
}

bool ReportFile::open()
{
    m_out.start();
    // A folder of the report's name is no report file, whatever the rename would make of it.
    m_ok = m_open = !QFileInfo(m_path).isDir() && m_file.open();
    return m_ok;
}

void ReportFile::line(QStringView text)
{
    cp1252::encodeAppend(text, m_out.buffer());
    endLine();
}

void ReportFile::endLine()
{
    // Every line of a report ends here: two bytes put in place rather than appended.
    QByteArray& out = m_out.buffer();
    const qsizetype at = out.size();
    out.resize(at + 2);
    out.data()[at] = '\r';
    out.data()[at + 1] = '\n';
    m_out.flushIfFull();
}

void ReportFile::flush()
{
    m_out.flush();
}

bool ReportFile::commit()
{
    if (!m_open)
        return false;
    flush();
    m_open = false;
    if (!ok()) {
        m_file.cancel();
        return false;
    }
    return m_file.commit();
}

void ReportFile::cancel()
{
    if (m_open)
        m_file.cancel();
    m_open = false;
}

bool ReportFilePair::commit()
{
    // Either file failed: both stay as they were.
    const bool ok = (!m_text.isOpen() || m_text.ok()) && (!m_csv.isOpen() || m_csv.ok());
    if (!ok) {
        m_text.cancel();
        m_csv.cancel();
        return false;
    }
    bool done = true;
    if (m_text.isOpen())
        done = m_text.commit() && done;
    if (m_csv.isOpen())
        done = m_csv.commit() && done;
    return done;
}
