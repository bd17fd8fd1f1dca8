#pragma once

#include "admin/ui/StrapBoxes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/**
 * "Change all limits": sets chosen strap limits and strap requirements on every employee record at once. It
 * starts from the first record's values; only the values whose "Use this setting" box is ticked are applied.
 * Modeless, one at a time.
 */
class LimitsForm : public QDialog, public StrapBoxes {
    Q_OBJECT
public:
    explicit LimitsForm(QWidget* parent = nullptr);

    QCheckBox* ChangeWristHiCheck;
    QCheckBox* ChangeWristLoCheck;
    QCheckBox* ChangeFootHiCheck;
    QCheckBox* ChangeFootLoCheck;
    QCheckBox* ChangeWristStrapCheck;
    QCheckBox* ChangeFootStrapCheck;
    QPushButton* SetDefaultsBut;
    QPushButton* OKBut;
    QPushButton* CancelBut;

    void Form_Load();
    void ChangeCheck_Click();
    void SetDefaultsBut_Click();
    void OKBut_Click();
    void CancelBut_Click();

    /** The window now open, or null. */
    static LimitsForm* openWindow();
};

/** The Setup menu's "Change All Limits" once its check passed: shows the window, or brings the open one forward. */
void runChangeAllLimits(QWidget* parent);
