#include "platform/ui/PrinterCheck.h"

#include "platform/Replaceable.h"

#include <QPrinterInfo>

bool PrinterCheck::defaultPrinterReady() const
{
    // Without a print server the default printer is null: the printer problem of the start-up.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return !printer.isNull() && !printer.printerName().isEmpty();
}

namespace {
Replaceable<PrinterCheck> g_check;
} // namespace

PrinterCheck& printerCheck()
{
    return g_check.current();
}

void setPrinterCheck(PrinterCheck* check)
{
    g_check.replace(check);
}
