#include "reports/ui/DialogForm.h"

#include "reports/ui/ReportPrinter.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {
DialogForm::PrinterAnswer g_printerHook;
DialogForm::FontAnswer g_fontHook;
} // namespace

DialogForm::DialogForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DialogForm"));
    setWindowTitle(QStringLiteral("DialogForm"));
}

std::optional<qint16> DialogForm::ShowPrinter()
{
    std::unique_ptr<QPrinter> printer = reportPrinter().makePrinter();
    std::optional<int> copies;
    if (g_printerHook) {
        copies = g_printerHook(*printer);
    } else {
        QPrintDialog dialog(printer.get(), parentWidget());
        // Selection and page ranges are the viewer's own business; it prints what it hands over.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() == QDialog::Accepted)
            copies = printer->copyCount();
    }
    if (!copies)
        return std::nullopt;
    reportPrinter().takeDialogChoices(*printer);
    return static_cast<qint16>(std::clamp(*copies, -32768, 32767));
}

std::optional<QFont> DialogForm::ShowFont(const QFont& initial)
{
    if (g_fontHook)
        return g_fontHook(initial);
    // The dialog lists real families only: a name such as "Courier" is found through the family that
    // fontconfig gives for it, else the dialog would open at its own default font.
    const QString resolved = QFontInfo(initial).family();
    QFont shown = initial;
    shown.setFamilies({resolved});
    QFontDialog dialog(shown, parentWidget());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont chosen = dialog.selectedFont();
    // The family the stored name stands for keeps that name.
    if (chosen.family() == resolved)
        chosen.setFamilies({initial.family()});
    return chosen;
}

void DialogForm::setPrinterDialogHook(PrinterAnswer hook)
{
    g_printerHook = std::move(hook);
}

void DialogForm::setFontDialogHook(FontAnswer hook)
{
    g_fontHook = std::move(hook);
}

std::optional<qint16> PrinterDialogCopies(QWidget* owner)
{
    DialogForm holder(owner);
    return holder.ShowPrinter();
}
