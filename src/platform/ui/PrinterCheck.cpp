#include "platform/ui/PrinterCheck.h"

#include <QPrinterInfo>

bool PrinterCheck::defaultPrinterReady() const
{
    // Without a print server the default printer is null: the printer problem of the start-up.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return !printer.isNull() && !printer.printerName().isEmpty();
}

namespace {
PrinterCheck g_real;
PrinterCheck* g_check = &g_real;
} // namespace

PrinterCheck& printerCheck()
{
    return *g_check;
}

void setPrinterCheck(PrinterCheck* check)
{
    g_check = check ? check : &g_real;
}
