#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * The pass-label printer: one plain-text job to the system's default printer, so that a raw label-printer
 * queue receives a template's printer commands byte for byte.
 */
class LabelPrinter {
public:
    virtual ~LabelPrinter() = default;
    /**
     * Prints `lines` as one job. False when the job could not be printed; a job that failed part-way is
     * cancelled, never left open on the server, and `error` (when given) says why.
     */
    virtual bool printJob(const QStringList& lines, QString* error = nullptr) = 0;
};

/** The bytes of a job: each line in Windows-1252 followed by CR LF. */
QByteArray labelJobBytes(const QStringList& lines);

/** The default destination of the CUPS server that the client library is pointed at. */
class CupsLabelPrinter final : public LabelPrinter {
public:
    /** An empty job sends nothing: a blank job could feed a blank label. */
    bool printJob(const QStringList& lines, QString* error = nullptr) override;
    /** The server's id of the last job sent, 0 when none was created. */
    int lastJobId() const { return m_lastJobId; }

private:
    int m_lastJobId = 0;
};

/** The program's label printer: CUPS until a test installs its own. */
LabelPrinter& labelPrinter();
/** Installs `printer` (not owned); nullptr restores the CUPS printer. */
void setLabelPrinter(LabelPrinter* printer);
