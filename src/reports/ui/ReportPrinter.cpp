/*
 * Keeps the program's printer settings (font, size, orientation, printer or PDF file) in one
 * ReportPrinter created on first use, and prints plain text lines through PrintJob. A job is built
 * from a ReportPrinter, opened with begin(), fed with printLine() and closed with end(); a job
 * still active when destroyed is aborted. Lines run down the page at the font's line spacing, and
 * a new page starts when the next line would not fit. printLines() is that whole sequence for one
 * list of lines.
 */
#include "reports/ui/ReportPrinter.h"

#include "platform/ui/PrintSubmission.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// Far beyond any printer's largest size; a value this big is a typing error, not a font size.
constexpr float kLargestFontSize = 1000.0f;

/** The family the font system falls back to for a name it does not know at all. */
QString fallbackFamily()
{
    return QFontInfo(QFont(QStringLiteral("\x01-no-such-font-\x01"))).family();
}

ReportPrinter* g_printer = nullptr;

} // namespace

ReportPrinter::ReportPrinter()
{
    const QString courier = QStringLiteral("Courier");
    // Courier when the font system knows it or an alias for it, otherwise the system's fixed-pitch
    // family.
    m_fontName = fontAvailable(courier) ? courier : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

bool ReportPrinter::fontAvailable(const QString& family)
{
    if (family.trimmed().isEmpty())
        return false;
    if (QFontDatabase::hasFamily(family))
        return true;
    // The font system answers every name with some font; an alias such as "Courier" resolves to its
    // metric-compatible substitute, an unknown name only to the general fallback.
    return QFontInfo(QFont(family)).family() != fallbackFamily();
}

bool ReportPrinter::setFontName(const QString& family)
{
    if (!fontAvailable(family))
        return false;
    m_fontName = family;
    return true;
}

bool ReportPrinter::setFontSize(float points)
{
    // Non-finite, zero, negative or oversized values are refused and the previous size stays.
    if (!std::isfinite(points) || points <= 0.0f || points > kLargestFontSize)
        return false;
    m_fontSize = points;
    return true;
}

bool ReportPrinter::setOrientation(QPageLayout::Orientation orientation)
{
    m_orientation = orientation;
    return true;
}

std::unique_ptr<QPrinter> ReportPrinter::makePrinter() const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An output file name takes precedence over a printer name; with neither set, QPrinter's
    // default printer is used.
    if (!m_outputFileName.isEmpty())
        printer->setOutputFileName(m_outputFileName);
    else if (!m_printerName.isEmpty())
        printer->setPrinterName(m_printerName);
    printer->setPageOrientation(m_orientation);
    printer->setFullPage(false);
    return printer;
}

void ReportPrinter::takeDialogChoices(const QPrinter& chosen)
{
    m_printerName = chosen.printerName();
    // Only PDF output keeps its file name; a native printer choice clears it, so makePrinter then
    // uses the printer name.
    m_outputFileName = chosen.outputFormat() == QPrinter::PdfFormat ? chosen.outputFileName() : QString();
    m_orientation = chosen.pageLayout().orientation();
}

ReportPrinter& reportPrinter()
{
    if (!g_printer) {
        g_printer = new ReportPrinter;
        // The printer is freed when the application object is destroyed, and the pointer is
        // cleared so a later call builds a new one.
        qAddPostRoutine([] {
            delete g_printer;
            g_printer = nullptr;
        });
    }
    return *g_printer;
}

void resetReportPrinter()
{
    // Every setting goes back to that of a newly constructed printer, including the Courier or
    // fixed-pitch font choice.
    reportPrinter() = ReportPrinter();
}

PrintJob::PrintJob(const ReportPrinter& printer) : m_state(printer) {}

PrintJob::~PrintJob()
{
    if (m_active)
        abort();
}

bool PrintJob::begin()
{
    m_printer = m_state.makePrinter();
    // When the state supplies a PDF output, the name it returns replaces the target, printed in
    // the stored orientation.
    if (m_state.pdfOutput()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_state.pdfOutput()());
        m_printer->setPageOrientation(m_state.orientation());
    }
    // Each job prints once: copies are separate jobs, so a count left by the dialog must not multiply them.
    m_printer->setCopyCount(1);
    m_painter = std::make_unique<QPainter>();
    // On failure the job stays inactive, so end() returns false and the destructor does nothing.
    if (!m_painter->begin(m_printer.get()))
        return false;
    QFont font(m_state.fontName());
    font.setPointSizeF(m_state.fontSize());
    m_painter->setFont(font);
    m_lineHeight = QFontMetricsF(m_painter->font(), m_printer.get()).lineSpacing();
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    m_pageWidth = page.width();
    m_pageHeight = page.height();
    m_y = 0;
    m_active = true;
    m_failed = false;
    return true;
}

bool PrintJob::printLine(const QString& line)
{
    if (!m_active || m_failed)
        return false;
    // The m_y > 0 test keeps at least one line on every page, even a line taller than the page.
    if (m_y > 0 && m_y + m_lineHeight > m_pageHeight) {
        if (!m_printer->newPage()) {
            m_failed = true;
            return false;
        }
        m_y = 0;
    }
    m_painter->drawText(QRectF(0, m_y, m_pageWidth, m_lineHeight),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs, line);
    m_y += m_lineHeight;
    return true;
}

bool PrintJob::end()
{
    if (!m_active)
        return false;
    if (m_failed) {
        abort();
        return false;
    }
    m_active = false;
    const bool ended = m_painter->end();
    if (!ended || m_printer->printerState() == QPrinter::Error)
        return false;
    // PDF output counts as done once the painter has ended; native jobs also need
    // lastPrintJobAccepted().
    return m_printer->outputFormat() != QPrinter::NativeFormat || lastPrintJobAccepted();
}

void PrintJob::abort()
{
    if (!m_active)
        return;
    // Marked inactive first, so a second abort() or the destructor does not repeat it.
    m_active = false;
    m_printer->abort();
    m_painter->end();
}

bool printLines(const QStringList& lines)
{
    PrintJob job;
    if (!job.begin())
        return false;
    for (const QString& line : lines) {
        // A failed line returns at once; the job is still active, so its destructor aborts it.
        if (!job.printLine(line))
            return false;
    }
    return job.end();
}
