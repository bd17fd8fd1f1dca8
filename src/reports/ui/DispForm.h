#pragma once

#include <QDialog>
#include <QString>

class QFont;
class QPlainTextEdit;
class QPushButton;

/**
 * The viewer of reports, the whole log and help texts: one window for the whole program. While it is open every
 * caller gets the same window; once closed it is gone, and the next caller gets a fresh one, whose load decides
 * again whether "Print via macro" is offered.
 *
 * A caller sets PrintMacroName, calls load(), sets the caption, setViewerFont() and the text, and shows the
 * window with show() or exec(). The window deletes itself when it closes (after exec() returns, for a modal use).
 */
class DispForm : public QDialog {
    Q_OBJECT
public:
    /** The open viewer, or a new one loaded now (the load reads PrintMacroName and sets the printer's font). */
    static DispForm* load();
    /** The viewer now open, or null. */
    static DispForm* openWindow();
    /** The window every new viewer opens over (the main window), set where the program is wired; none unset. */
    static void setOwnerWindow(QWidget* owner);

    /**
     * The text box font (PrinterFontName, PrinterFontSize + fontStep) and the printer's font size
     * (PrinterFontSize + 2 * fontStep): step 0 for reports, 1 for help texts and the whole log.
     */
    void setViewerFont(int fontStep);
    /** The text shown (line ends of any kind). */
    void setText(const QString& text);
    /** Counts the texts set, so that a caller that waits can tell whether another caller's text came meanwhile. */
    quint64 textSerial() const { return m_textSerial; }

    /** A caller's whole use: batch file, caption, font step and text, shown modally or not. */
    static void showText(const QString& caption, const QString& text, const QString& batch, int fontStep, bool modal);

    QPushButton* CloseBut = nullptr;
    QPushButton* PrintBut = nullptr;
    QPushButton* PrintViaMacroBut = nullptr;
    QPlainTextEdit* TextBox = nullptr;

    void CloseBut_Click();
    void PrintBut_Click();
    void PrintViaMacroBut_Click();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit DispForm(QWidget* parent);
    void Form_Load();
    void unload();

    bool m_unloaded = false;
    quint64 m_textSerial = 0;
};

/** `base` in PrinterFontName (unchanged when there is no such font) at PrinterFontSize + fontStep points. */
QFont viewerTextFont(const QFont& base, int fontStep);

/**
 * Shows a report file in the viewer, without blocking: caption, a header put before the file's text, the print
 * batch file, the font step (1 for the whole log) and, for the monthly report, landscape printing from now on.
 * A file above 32000 bytes goes to the alternate viewer, which gets its path as one argument; the viewer closes
 * once that has started, and shows the file when it cannot start (also when it exits with a failure within its
 * wait). A file above 16 MB is not put into the box: the user is asked whether the alternate viewer should open it.
 */
void ShowReportFile(const QString& path, const QString& caption, const QString& header, const QString& batch,
                    int fontStep, bool landscape);

/** Prints the monthly report text file as one landscape job, without showing it. */
void PrintReportFile();
