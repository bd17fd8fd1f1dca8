#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

/**
 * One report file, replaced whole when the run commits it through the file layer's atomic rewrite: a reader never
 * sees half a report, and a failed write leaves the old file as it was. Lines are Windows-1252 with CR LF, gathered
 * in one reused buffer of 128 KiB that is written whenever it fills.
 */
class ReportFile {
public:
    explicit ReportFile(const QString& path);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    bool open();
    bool isOpen() const { return m_open; }
    /** The file's path, its name's case as found on the disk. */
    const QString& path() const { return m_path; }
    /** One line of text, encoded. */
    void line(QStringView text);
    /** The bytes of the line being built; endLine() ends it. */
    QByteArray& bytes() { return m_out.buffer(); }
    void endLine();
    /** False once a write has failed. */
    bool ok() const { return m_ok && m_out.ok(); }
    /** Puts the file in place; false when a write or the replace failed (the old file then stays). */
    bool commit();
    /** Gives the file up: the old one stays. */
    void cancel();

private:
    void flush();
    QString m_path;
    AtomicFile m_file;
    BufferedWriter m_out;
    bool m_open = false;
    bool m_ok = true;
};

/** The two files of a run, each replaced whole; when either fails, both stay as they were. */
class ReportFilePair {
public:
    ReportFilePair(const QString& textPath, const QString& csvPath) : m_text(textPath), m_csv(csvPath) {}
    bool openText() { return m_text.open(); }
    bool openCsv() { return m_csv.open(); }
    ReportFile& text() { return m_text; }
    ReportFile& csv() { return m_csv; }
    /** Puts the opened files in place with what was written; false when a write or the replace failed. */
    bool commit();

private:
    ReportFile m_text;
    ReportFile m_csv;
};
