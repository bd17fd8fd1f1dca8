#pragma once

#include "admin/ui/StrapBoxes.h"
#include "setup/UnknownIdConfig.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

/**
 * The unrecognized employee configuration window: whether unknown badges may be enrolled, what is asked, the
 * message shown and the defaults of a new record. It changes the settings in memory only.
 */
class UnKnowFo : public QDialog, public StrapBoxes {
    Q_OBJECT
public:
    explicit UnKnowFo(QWidget* parent = nullptr);

    QCheckBox* EnableUnkownCheck;
    QCheckBox* AskNameCheck;
    QCheckBox* AllowNameChangeCheck;
    QCheckBox* AllowIdChangeOnNameCheck;
    QLineEdit* UnknownIDmessageText;
    QGroupBox* DefaultsFrame;
    QLineEdit* WorkGroupText;
    QPushButton* OkBut;
    QPushButton* CancelBut;

    void OkBut_Click();
    void CancelBut_Click();

    /** Opens a fresh window modally; true when it was closed with OK. */
    static bool showModal(QWidget* parent = nullptr);

private:
    void showChoices(const UnknownIdChoices& choices);
};
