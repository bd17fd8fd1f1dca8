#pragma once

#include <QString>

class NameForm;
class QWidget;

/**
 * The main menu's commands that open the administration and configuration windows, the log sort and the records
 * exchange, and the Help menu's commands. Each runs once its menu entry's administrator check (where it has one)
 * passed.
 */

/** "Run LogSort", after its question. */
void mnuRunLogSort_Click(QWidget* parent);
/** "Add new names entered from test stations": the combine under the hourglass, then the records read again. */
void mnuGetNames_Click(QWidget* parent);
/** "Send user information to test stations", after its question. */
void mnuSendNames_Click();
/** "Employee selection Configuration": the window, then the settings written, the screen laid out again and a
 *  serial badge reader's port opened again, whichever button closed it. */
void mnuSelConfig_Click(NameForm& form);
/** General configuration, then the settings saved, the screen laid out and a serial reader's port opened again. */
void mnuConfig_Click(NameForm& form);
/** "Unknown ID Configuration": the window, then the settings written and the screen laid out again. */
void mnuUnknownID_Click(NameForm& form);

/** "Simple Help": HELP.TXT in its own window. */
void mnuSimpleHelp_Click(QWidget* parent);
/** "Network help": NETWORK.TXT in the viewer. */
void mnuNetworkHelp_Click();
/** "User manual help": the edition's tester manual with the desktop's program for it. */
void mnuUserManual_Click();
/** "Check for software updates": the version and the address in a box, then the page. */
void mnuCheckUpdates_Click();
/** "Check for new products": the page. */
void mnuNewProducts_Click();

/**
 * Opens a web address with the desktop's opener, then with the system's browser; when neither takes it (one that
 * exits with a failure within its wait did not take it), a box gives the address so that the user can type it.
 * Returns at once: the fallbacks follow as the openers answer.
 */
void openWebAddress(const QString& address);
