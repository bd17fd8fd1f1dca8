#pragma once

#include "setup/SelectionConfig.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLayout;
class QPushButton;
class QRadioButton;

/**
 * The employee selection and test configuration window: the identification device and mode and the station's
 * switches. It changes the settings in memory only; the command that opened it saves them.
 */
class SelConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit SelConfigForm(QWidget* parent = nullptr);

    QGroupBox* ReaderFrame;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QGroupBox* IdentifyFrame;
    QRadioButton* Identify[5];
    QCheckBox* NoNumbersCheck;
    QCheckBox* NoMonitorCheckBox;
    QCheckBox* SimulateModeCheckBox;
    QCheckBox* EmployeeSelfChangeCheck;
    QCheckBox* ShowNonRequiredStrapCheck;
    QCheckBox* ShowLastPersonCheck;
    QCheckBox* TestPasswordCheck;
    QPushButton* EditReaderBut;
    QPushButton* OKBut;
    QPushButton* CancelBut;

    void EditReaderBut_Click();
    void OKBut_Click();
    void CancelBut_Click();

    /** Opens a fresh window modally; true when it was closed with OK. */
    static bool showModal(QWidget* parent = nullptr);

private:
    void buildReaderFrame();
    void buildIdentifyFrame();
    QLayout* buildChecks();
    void showChoices(const SelectionChoices& choices);
    QRadioButton* readerOption(int index) const;
    SelectionChoices choices() const;
};
