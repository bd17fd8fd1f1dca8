#pragma once

/** The start-up check of the default printer; tests install one with a fixed answer. */
class PrinterCheck {
public:
    virtual ~PrinterCheck() = default;
    /**
     * True when the system has a default printer with a name. Nothing is printed: the print system
     * offers no printer font to ask for, and a test page at every start would waste paper.
     */
    virtual bool defaultPrinterReady() const;
};

PrinterCheck& printerCheck();
/** Null restores the real check. */
void setPrinterCheck(PrinterCheck* check);
