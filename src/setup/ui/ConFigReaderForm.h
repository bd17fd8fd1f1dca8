#pragma once

#include "setup/SelectionConfig.h"

#include <QDialog>

class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

/**
 * The reader window: how much of a scanned or typed code is used, the badge reader's port and the bits taken
 * from proximity and Wiegand cards. It changes the settings in memory only.
 */
class ConFigReaderForm : public QDialog {
    Q_OBJECT
public:
    explicit ConFigReaderForm(QWidget* parent = nullptr);

    QGroupBox* WedgeFrame;
    QGroupBox* UseFrame;
    QRadioButton* OptionAll;
    QRadioButton* OptionFirst;
    QRadioButton* OptionMiddle;
    QRadioButton* OptionLast;
    QLineEdit* UseLastCharsTextBox;
    QGroupBox* SkipFrame;
    QRadioButton* SkipOptionFirst;
    QRadioButton* SkipOptionLast;
    QLineEdit* SkipCharsTextBox;
    QLineEdit* ProxComPortTextBox;
    QGroupBox* ProxFrame;
    QLineEdit* ProxUseMiddleCharsTextBox;
    QLineEdit* ProxSkipCharsTextBox;
    QPushButton* OKBut;
    QPushButton* CancelBut;

    void OptionAll_Click();
    void OptionFirst_Click();
    void OptionMiddle_Click();
    void OptionLast_Click();
    void OKBut_Click();
    void CancelBut_Click();

    /** Opens a fresh window modally; true when it was closed with OK. */
    static bool showModal(QWidget* parent = nullptr);

private:
    void buildWedgeFrame();
    QLayout* buildPortRows();
    void buildProxFrame();
    void showChoices(const ReaderChoices& choices);
    void enableSkip(bool enabled);
    ReaderChoices choices() const;
};
