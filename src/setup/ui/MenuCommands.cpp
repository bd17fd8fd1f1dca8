/*
 * Handlers behind the main menu's setup, records and help entries. The three configuration
 * commands open a window modally, then call SaveSettings and LayoutMainScreen whatever the
 * window's result. The two that can change the badge reader also reopen a serial reader's port.
 * The help and web commands hand paths and addresses to the desktop opener, whose answers arrive
 * later through callbacks.
 */
#include "setup/ui/MenuCommands.h"

#include "admin/NamesExchange.h"
#include "admin/ui/NamesExchangeForm.h"
#include "platform/BusyPointer.h"
#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DocumentOpener.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "reports/ui/DispForm.h"
#include "setup/HelpTexts.h"
#include "setup/ui/Configform.h"
#include "setup/ui/HelpForm.h"
#include "setup/ui/LogSortForm.h"
#include "setup/ui/SelConfigForm.h"
#include "setup/ui/UnKnowFo.h"
#include "station/ui/NameForm.h"
#include "station/ui/ProxReader.h"

namespace {

bool serialReader()
{
    // True for BarCodeFlag 2, 3, 4 or 5; any other value, including 0 and 1, counts as no serial
    // reader.
    const qint16 flag = program().settings.BarCodeFlag;
    return flag >= 2 && flag <= 5;
}

} // namespace

void mnuRunLogSort_Click(QWidget* parent)
{
    if (Dialogs::message(QStringLiteral("Run LogSort to combine and sort all the log.txt files?"),
                         Dialogs::Buttons::YesNo) == Dialogs::Button::Yes)
        ShowLogSortWindow(parent);
}

void mnuGetNames_Click(QWidget* parent)
{
    // The busy pointer lives until this function returns, so it covers the whole combine.
    BusyPointer busy;
    runNamesCombine(parent);
}

void mnuSendNames_Click()
{
    if (Dialogs::message(QStringLiteral("Are you sure you want to send the user information in the server Names.txt "
                                        "file to all all the test stations?"),
                         Dialogs::Buttons::YesNo) == Dialogs::Button::Yes)
        SendNamesToStations();
}

void mnuSelConfig_Click(NameForm& form)
{
    SelConfigForm::showModal(&form);
    // After Cancel too: the window may have changed the reader's settings before it was cancelled.
    SaveSettings();
    form.LayoutMainScreen();
    if (serialReader())
        ProxReader::attach(form)->OpenProxPort();
}

void mnuConfig_Click(NameForm& form)
{
    // The main window's Comm1 is passed as the tester port so that OK can set its DTR line; the
    // result is ignored because the settings are saved either way.
    Configform::showModal(form.Comm1, &form);
    SaveSettings();
    form.LayoutMainScreen();
    if (serialReader())
        ProxReader::attach(form)->OpenProxPort();
}

void mnuUnknownID_Click(NameForm& form)
{
    // No port is reopened here, unlike the two commands above.
    UnKnowFo::showModal(&form);
    SaveSettings();
    form.LayoutMainScreen();
}

void mnuSimpleHelp_Click(QWidget* parent)
{
    showSimpleHelp(parent);
}

void mnuNetworkHelp_Click()
{
    Program& p = program();
    p.PrintMacroName = QStringLiteral("Help.bat");
    // The viewer is shown and titled before the file is read, so a failed read leaves it open and
    // empty behind the error box.
    DispForm* viewer = DispForm::load();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    viewer->setWindowTitle(QStringLiteral("Network Help"));
    viewer->setViewerFont(1);
    const QString& path = p.settings.NetworkHelpPath;
    QStringList lines;
    if (!readTextLines(resolveFileNoCase(path), lines)) {
        Dialogs::message(QStringLiteral(" Error opening ") + path, Dialogs::Buttons::YesNoCancel);
        return;
    }
    viewer->setText(lines.join(u'\n'));
}

void mnuUserManual_Click()
{
    const QString path = testerManualPath(program().settings);
    // Opened once: a second request would open the manual twice.
    documentOpener().open(path, [path](DocumentOpener::Result result) {
        switch (result) {
        case DocumentOpener::Result::Opened:
            return;
        case DocumentOpener::Result::NotFound:
            Dialogs::message(QStringLiteral("Could not locate the file ") + path);
            return;
        case DocumentOpener::Result::Failed:
            Dialogs::message(
                QStringLiteral("Could not automaticaly open Adobe Acrobat.  Please open it manually to read ") + path);
            return;
        }
    });
}

void openWebAddress(const QString& address)
{
    // address is captured by value for the same reason, since each fallback runs after this
    // function returns.
    documentOpener().open(address, [address](DocumentOpener::Result result) {
        if (result == DocumentOpener::Result::Opened)
            return;
        auto noBrowser = [address] {
            Dialogs::message(
                QStringLiteral("Could not open browser. Please open your web browser manually and go to ") + address);
        };
        // The browser gets web addresses only, so that nothing else is ever taken for one of its options.
        const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        if (!web)
            return noBrowser();
        // The browser's answer arrives later again; only a failure to start it shows the box.
        processStarter().startOpener(QStringLiteral("x-www-browser"), {address}, [noBrowser](OpenerResult browser) {
            if (!browser.started)
                noBrowser();
        });
    });
}

void mnuCheckUpdates_Click()
{
    const Settings& s = program().settings;
    const QString address = updateAddress(s.BrandingCode);
    // The box is shown before the address is handed to the opener.
    Dialogs::message(updateMessage(s.ProgramVersion, address));
    openWebAddress(address);
}

void mnuNewProducts_Click()
{
    openWebAddress(productsAddress(program().settings.BrandingCode));
}
