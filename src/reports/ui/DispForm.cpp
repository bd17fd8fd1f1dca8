/*
 * Shows report text in one reused viewer window and prints reports through the shared report
 * printer. load() hands out the single live viewer, kept in a guarded pointer that unload() clears
 * when the window closes or finishes, and sets up a new one's macro button and printer font.
 * showText puts a given string in the box; ShowReportFile reads a report file as Windows-1252,
 * sending large files to an external viewer and falling back to the box when that viewer fails to
 * start. A serial raised by every setText lets that delayed fallback tell whether the viewer still
 * shows its file. PrintBut prints the box's text or selection; PrintReportFile prints the report
 * file line by line.
 */
#include "reports/ui/DispForm.h"

#include "platform/BusyPointer.h"
#include "platform/Cp1252.h"
#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "reports/ui/DialogForm.h"
#include "reports/ui/ReportPrinter.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// Larger reports go to the alternate viewer: the text box becomes unusably slow long before memory runs out.
constexpr qint64 kViewerLimit = 32000;
// The most the box takes at all: 120 MB took it 6 s and 1 GB, with the window frozen meanwhile.
constexpr qint64 kBoxLimit = 16 * 1024 * 1024;

// The viewer load() reuses; QPointer nulls it if the window is deleted, and unload() clears it
// sooner, so a closing viewer is not handed out again.
QPointer<DispForm> g_open;

// The parent each new viewer is made with; a function-local static, so it exists on first use.
QPointer<QWidget>& ownerWindow()
{
    static QPointer<QWidget> owner;
    return owner;
}

// CR LF goes first, then a lone CR: "a\r\nb\rc" becomes "a\nb\nc", where the other order would
// turn each CR LF into two breaks.
QString normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

/** Starts the alternate viewer on `path`; `done` learns whether it started. */
void startAlternateViewer(const QString& path, std::function<void(bool)> done)
{
    // An absolute path, so that a report name beginning with "-" is never taken for an option.
    processStarter().startOpener(program().settings.AlternateViewerPath, {QFileInfo(path).absoluteFilePath()},
                                 [done = std::move(done)](OpenerResult r) { done(r.started); });
}

void showViewerMissing()
{
    Dialogs::message(QStringLiteral(" Could not find ") + program().settings.AlternateViewerPath +
                     QStringLiteral(". Please check the path of the alternate viewer in the Setup General "
                                    "Configuration window."));
}

QString fontSizeRefusedText(float size)
{
    return numtext::basicSingle(size) + QStringLiteral(" not accepted as a font size");
}

} // namespace

DispForm::DispForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DispForm"));
    // A closed viewer is deleted, so load() then builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    CloseBut = new QPushButton(QStringLiteral("Close"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    CloseBut->setDefault(true);
    PrintBut = new QPushButton(QStringLiteral("Print"), this);
    PrintBut->setObjectName(QStringLiteral("PrintBut"));
    PrintViaMacroBut = new QPushButton(QStringLiteral("Print via macro"), this);
    PrintViaMacroBut->setObjectName(QStringLiteral("PrintViaMacroBut"));
    TextBox = new QPlainTextEdit(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box as in every other window; Enter stays a line break.
    TextBox->setTabChangesFocus(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CloseBut);
    buttons->addWidget(PrintBut);
    buttons->addWidget(PrintViaMacroBut);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(TextBox, 1);
    resize(900, 640);

    connect(CloseBut, &QPushButton::clicked, this, &DispForm::CloseBut_Click);
    connect(PrintBut, &QPushButton::clicked, this, &DispForm::PrintBut_Click);
    connect(PrintViaMacroBut, &QPushButton::clicked, this, &DispForm::PrintViaMacroBut_Click);
    CloseBut->setFocus();
}

// Form_Load runs only for a new viewer, so the macro check and the printer font settings are made
// once per window, not on every show.
DispForm* DispForm::load()
{
    // A viewer that is unloaded but not yet deleted is never reused.
    if (g_open && !g_open->m_unloaded)
        return g_open;
    auto* viewer = new DispForm(ownerWindow());
    g_open = viewer;
    viewer->Form_Load();
    return viewer;
}

void DispForm::setOwnerWindow(QWidget* owner)
{
    ownerWindow() = owner;
}

DispForm* DispForm::openWindow()
{
    return g_open && !g_open->m_unloaded ? g_open.data() : nullptr;
}

void DispForm::Form_Load()
{
    const Program& p = program();
    const QString& macro = p.PrintMacroName;
    // The macro button shows only when PrintMacroName names a file in ProgramDir, found whatever
    // the case of its name; callers set PrintMacroName before load() for this.
    const bool macroExists = !macro.isEmpty() && QFileInfo(resolveFileNoCase(p.settings.ProgramDir + macro)).isFile();
    PrintViaMacroBut->setVisible(macroExists);

    ReportPrinter& printer = reportPrinter();
    // The warning names the font the printer keeps in place of the refused one.
    if (!printer.setFontName(p.settings.PrinterFontName)) {
        Dialogs::message(
            p.settings.PrinterFontName +
                QStringLiteral(" not accepted as a font name.  Try Courier or Courier New.  Will now use ") +
                printer.fontName(),
            Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    }
    if (!printer.setFontSize(p.settings.PrinterFontSize))
        Dialogs::message(fontSizeRefusedText(p.settings.PrinterFontSize), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

void DispForm::setViewerFont(int fontStep)
{
    const Settings& s = program().settings;
    TextBox->setFont(viewerTextFont(TextBox->font(), fontStep));
    // A size the printer refuses was reported by the load; the printer keeps the size it has.
    reportPrinter().setFontSize(s.PrinterFontSize + 2.0f * static_cast<float>(fontStep));
}

QFont viewerTextFont(const QFont& base, int fontStep)
{
    const Settings& s = program().settings;
    QFont font = base;
    if (ReportPrinter::fontAvailable(s.PrinterFontName))
        font.setFamily(s.PrinterFontName);
    const float boxSize = s.PrinterFontSize + static_cast<float>(fontStep);
    // A non-finite or non-positive size, such as a setting of 0 with step 0, leaves the base
    // font's size.
    if (std::isfinite(boxSize) && boxSize > 0.0f)
        font.setPointSizeF(boxSize);
    return font;
}

void DispForm::setText(const QString& text)
{
    // ShowReportFile's delayed fallback compares this serial to learn whether other text has
    // arrived since.
    ++m_textSerial;
    TextBox->setPlainText(normalisedLineEnds(text));
}

void DispForm::showText(const QString& caption, const QString& text, const QString& batch, int fontStep, bool modal)
{
    // Set before load(), so a new viewer's Form_Load sees the macro.
    program().PrintMacroName = batch;
    DispForm* viewer = load();
    viewer->setWindowTitle(caption);
    viewer->setViewerFont(fontStep);
    viewer->setText(text);
    if (modal) {
        viewer->exec();
    } else {
        viewer->show();
        viewer->raise();
        viewer->activateWindow();
    }
}

void DispForm::CloseBut_Click()
{
    close();
}

void DispForm::PrintBut_Click()
{
    const QTextCursor cursor = TextBox->textCursor();
    const bool selected = cursor.hasSelection();
    QString text = selected ? cursor.selectedText() : TextBox->toPlainText();
    // QTextCursor::selectedText marks line breaks with Unicode separators; they become newlines so
    // the split below yields lines.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    if (!selected) {
        Dialogs::message(QStringLiteral("To only print a portion of this file, select the portion to be printed and "
                                        "click the Print button."));
    }
    const std::optional<qint16> copies = PrinterDialogCopies(this);
    if (!copies) {
        Dialogs::message(QStringLiteral(" Cancel pressed or printer error"));
        return;
    }
    // Copies below 1, possible through the 16-bit clamp, print nothing and show no message.
    if (*copies < 1)
        return;

    // Each copy prints two blank lines, the caption, a blank line, the text's lines and a final
    // blank line.
    QStringList lines{QString(), QString(), windowTitle(), QString()};
    lines += text.split(u'\n');
    lines += QString();
    BusyPointer busy;
    for (int copy = 0; copy < *copies; ++copy) {
        // The first failing copy stops the rest.
        if (!printLines(lines)) {
            // The pointer is restored before the message rather than at the end of the scope.
            busy.restore();
            Dialogs::message(QStringLiteral(" Cancel pressed or printer error"));
            return;
        }
    }
}

void DispForm::PrintViaMacroBut_Click()
{
    const Program& p = program();
    if (p.PrintMacroName.isEmpty())
        return;
    // The site's batch file knows what to print; a failure to start it is not reported.
    processStarter().start(p.settings.ProgramDir + p.PrintMacroName);
}

void DispForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken here so the dialog's usual reject never runs: it clicks the macro button
    // when shown and otherwise does nothing, so Escape never closes the viewer.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!PrintViaMacroBut->isHidden())
            PrintViaMacroBut->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DispForm::closeEvent(QCloseEvent* event)
{
    unload();
    QDialog::closeEvent(event);
}

void DispForm::done(int result)
{
    unload();
    QDialog::done(result);
    // Outside exec() nothing else would delete a viewer closed this way.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void DispForm::unload()
{
    // Both closeEvent and done call this, so it must act once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    program().PrintMacroName.clear();
    // Only the viewer load() would hand out clears the pointer; an older, already replaced viewer
    // leaves it alone.
    if (g_open == this)
        g_open = nullptr;
}

void ShowReportFile(const QString& path, const QString& caption, const QString& header, const QString& batch,
                    int fontStep, bool landscape)
{
    program().PrintMacroName = batch;
    DispForm* viewer = DispForm::load();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    viewer->setWindowTitle(caption);
    viewer->setViewerFont(fontStep);
    // Orientation is set only when asked; otherwise the printer keeps whatever it had.
    if (landscape)
        reportPrinter().setOrientation(QPageLayout::Landscape);

    const QString file = resolveFileNoCase(path);
    ReadOnlyFile in(file);
    QByteArray bytes;
    // The checks short-circuit, so a folder, an unopenable file or one over the 16 MiB box limit
    // is never read.
    const bool read = QFileInfo(file).isFile() && in.open() && in.size() <= kBoxLimit && readFrom(in.fd(), 0, bytes);
    const qint64 size = in.size();
    in.close();
    // A UTF-8 byte order mark is dropped before the bytes are decoded as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Whatever the viewer showed before belongs to another caption: it must not pass for this file.
    viewer->setText(QString());
    // A failed read offers the external viewer; the box stays empty either way.
    if (!read) {
        const Dialogs::Button answer =
            Dialogs::message(QStringLiteral(" Error opening ") + path +
                                 QStringLiteral(" . The file may be too large. Open it with the viewer?"),
                             Dialogs::Buttons::OkCancel);
        if (answer == Dialogs::Button::Ok) {
            startAlternateViewer(file, [](bool started) {
                if (!started)
                    showViewerMissing();
            });
        }
        return;
    }
    const QString text = header + cp1252::decode(bytes);
    // Files up to 32000 bytes go straight to the box; a 40000-byte file tries the external viewer
    // first.
    if (size <= kViewerLimit) {
        viewer->setText(text);
        return;
    }
    // The box gets a large file only when the alternate viewer fails, and only while no later caller has
    // put its own text into the viewer meanwhile.
    const QPointer<DispForm> waiting = viewer;
    const quint64 serial = viewer->textSerial();
    startAlternateViewer(file, [waiting, serial, text](bool started) {
        // Still ours means the viewer is alive, is still the open one and has had no setText
        // since.
        const bool stillOurs = waiting && DispForm::openWindow() == waiting && waiting->textSerial() == serial;
        // Once the external viewer started, the box viewer closes, but only if still ours; the
        // missing-viewer message shows on failure even when the text no longer goes in.
        if (started) {
            if (stillOurs)
                waiting->close();
            return;
        }
        if (stillOurs)
            waiting->setText(text);
        showViewerMissing();
    });
}

// Prints the report text file in landscape, line by line; a refused font name or orientation is
// reported and printing goes on, while a refused size stops it.
void PrintReportFile()
{
    const Settings& s = program().settings;
    ReportPrinter& printer = reportPrinter();
    if (!printer.setFontName(s.PrinterFontName)) {
        Dialogs::message(s.PrinterFontName + QStringLiteral(" not accepted as a printer font name.  Click Setup "
                                                            "GeneralConfiguration and try Courier or Courier New"),
                         Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    }
    if (!printer.setOrientation(QPageLayout::Landscape))
        Dialogs::message(QStringLiteral(" Error setting printer orientation"));
    if (!printer.setFontSize(s.PrinterFontSize)) {
        Dialogs::message(fontSizeRefusedText(s.PrinterFontSize), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }

    BusyPointer busy;
    TextLineReader reader(resolveFileNoCase(s.ReportTxtPath));
    PrintJob job(printer);
    // Every failure after the busy pointer is up ends the job, frees the pointer and file, and
    // shows the same message.
    auto fail = [&] {
        job.abort();
        busy.restore();
        reader.close();
        Dialogs::message(QStringLiteral(" Error opening report file to print it"));
    };
    // The file is opened first, so that a missing report starts no job at all.
    if (!reader.open() || !job.begin())
        return fail();
    QString line;
    while (reader.readLine(line)) {
        if (!job.printLine(line))
            return fail();
    }
    // Separates a read error from the end of the file, which also ends the loop.
    if (reader.failed())
        return fail();
    reader.close();
    if (!job.end())
        return fail();
}
