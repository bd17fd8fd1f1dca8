#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

/**
 * The certification expiration settings: warning days, warning interval and the access of employees whose
 * certification has expired. Modal; it changes the settings in memory on OK only, and never shows a stored
 * password (the box shows a fixed mask instead).
 */
class CertExForm : public QDialog {
    Q_OBJECT
public:
    explicit CertExForm(QWidget* parent = nullptr);

    QLineEdit* CertExEdit1;
    QLineEdit* CertExEdit2;
    QRadioButton* CertExRadio1;
    QRadioButton* CertExRadio2;
    QLineEdit* CertExEdit3;
    QRadioButton* CertExRadio3;
    QPushButton* CertExOKBut;
    QPushButton* CertExCancelBut;

    void Form_Load();
    void CertExOKBut_Click();
    void CertExCancelBut_Click();
};

/**
 * The Setup menu's "Certification Configuration" once its check passed: the window, then the settings file
 * written whichever button closed it.
 */
void runCertificationSettings(QWidget* parent);
