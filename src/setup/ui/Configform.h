#pragma once

#include "setup/GeneralConfig.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class SerialPort;

/**
 * "Configuration Window": thirteen general settings of the station and the reports. OK stores them in memory
 * (the command that opened the window saves them) and makes the DTR line of the open tester port follow "Allow
 * offline testing" at once; Cancel and the close box store nothing.
 */
class Configform : public QDialog {
    Q_OBJECT
public:
    /** `testerPort` is the main window's tester port, whose DTR line OK sets while it is open; may be null. */
    explicit Configform(SerialPort* testerPort, QWidget* parent = nullptr);

    /** Opens a fresh window modally; true when it was closed with OK. */
    static bool showModal(SerialPort* testerPort, QWidget* parent = nullptr);

    void ChangeFontNameBut_Click();
    void OKBut_Click();
    void CancelBut_Click();

    QLineEdit* CompanyNameTextBox = nullptr;
    QLineEdit* ComPortTextBox = nullptr;
    QLineEdit* PrinterFontSizeTextBox = nullptr;
    QLabel* PrinterFontNameLabel = nullptr;
    QPushButton* ChangeFontNameBut = nullptr;
    QLineEdit* IgnoreWorkGroupTextBox = nullptr;
    QLineEdit* TagText = nullptr;
    QLineEdit* PasswordExpirationTimeText = nullptr;
    QLineEdit* AltViewerText = nullptr;
    QLineEdit* RetestTimeText = nullptr;
    QLineEdit* WelcomeText = nullptr;
    QLineEdit* ScanBadgeText = nullptr;
    QCheckBox* AllowOfflineTestingCheck = nullptr;
    QCheckBox* ShowFailedExceptionsCheck = nullptr;
    QPushButton* OKBut = nullptr;
    QPushButton* CancelBut = nullptr;

private:
    QLayout* layOutRows();
    void showChoices(const GeneralChoices& choices);
    GeneralChoices choices() const;

    SerialPort* m_testerPort;
};
