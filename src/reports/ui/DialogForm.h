#pragma once

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QPrinter;

/**
 * The hidden holder of the printer dialog and the font dialog; it is created for a use and never shown.
 * Cancel in either dialog reaches the caller as "no answer". Tests install hooks that answer in place of the
 * dialogs, so no test ever opens one.
 */
class DialogForm : public QWidget {
    Q_OBJECT
public:
    explicit DialogForm(QWidget* parent = nullptr);

    /**
     * The printer dialog on the program's printer. The printer chosen there stays the program's printer. Gives
     * the number of copies (a 16-bit number), or nothing when the dialog was cancelled or failed.
     */
    std::optional<qint16> ShowPrinter();
    /** The font dialog, starting at `initial`; the font chosen, or nothing for Cancel. */
    std::optional<QFont> ShowFont(const QFont& initial);

    /** Answers the printer dialog: copies, or nothing for Cancel; it may change the printer it is given. */
    using PrinterAnswer = std::function<std::optional<int>(QPrinter&)>;
    using FontAnswer = std::function<std::optional<QFont>(const QFont&)>;
    /** An empty hook shows the real dialog again. */
    static void setPrinterDialogHook(PrinterAnswer hook);
    static void setFontDialogHook(FontAnswer hook);
};

/** The printer dialog through a fresh holder: the copies chosen, or nothing when cancelled or failing. */
std::optional<qint16> PrinterDialogCopies(QWidget* owner = nullptr);
