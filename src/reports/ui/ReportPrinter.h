#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

/**
 * The program's one printer for reports and the viewer. Font name, font size and orientation set here stay in
 * force for every later job of the run until set again. Each job gets its own QPrinter built from this state,
 * because a QPrinter whose job failed to start cannot be used again.
 */
class ReportPrinter {
public:
    ReportPrinter();

    /** True when the system can give this font family (by name or by a metric-compatible alias). */
    static bool fontAvailable(const QString& family);

    /** False, keeping the font, when no such font exists. */
    bool setFontName(const QString& family);
    QString fontName() const { return m_fontName; }
    /** False, keeping the size, for a size no printer takes (not above 0, not finite, absurdly large). */
    bool setFontSize(float points);
    float fontSize() const { return m_fontSize; }
    bool setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const { return m_orientation; }

    /** A printer for the printer dialog, set up as the next job would be. */
    std::unique_ptr<QPrinter> makePrinter() const;
    /** Takes the dialog's choices (printer, print-to-file name, orientation); copies are the caller's business. */
    void takeDialogChoices(const QPrinter& chosen);

    /** Every job from now on is written to a PDF file named by `nextFile` (tests); empty goes back to the printer. */
    void setPdfOutput(std::function<QString()> nextFile) { m_pdfOutput = std::move(nextFile); }
    const std::function<QString()>& pdfOutput() const { return m_pdfOutput; }

private:
    QString m_fontName;
    float m_fontSize = 7.5f;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_printerName;
    QString m_outputFileName;
    std::function<QString()> m_pdfOutput;
};

/** The program's printer. */
ReportPrinter& reportPrinter();
/** A printer as at the start of a run. */
void resetReportPrinter();

/**
 * One print job on the program's printer: lines in the printer's font, top to bottom, with a new page whenever
 * the next line would not fit. A job that is destroyed before end() is cancelled, never left half open.
 */
class PrintJob {
public:
    explicit PrintJob(const ReportPrinter& printer = reportPrinter());
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    /** False when the printer cannot start a job (no printer, no driver, output not writable). */
    bool begin();
    /** One printed line; tabs are expanded, a line wider than the page is cut at its edge. */
    bool printLine(const QString& line);
    /** Ends the job; false when it could not be finished. */
    bool end();
    /** Cancels the job. */
    void abort();

private:
    const ReportPrinter& m_state;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    qreal m_y = 0;
    qreal m_lineHeight = 0;
    qreal m_pageHeight = 0;
    qreal m_pageWidth = 0;
    bool m_active = false;
    bool m_failed = false;
};

/** One whole job of these lines on the program's printer; false when it could not be printed. */
bool printLines(const QStringList& lines);
