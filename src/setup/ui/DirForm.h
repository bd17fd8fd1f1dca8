#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

/**
 * The directories window: the folders of the records file, the log and the two kinds of report. Unlike the
 * other configuration windows it saves and reloads the settings itself and reads the records anew.
 */
class DirForm : public QDialog {
    Q_OBJECT
public:
    explicit DirForm(QWidget* parent = nullptr);

    QLineEdit* NamesText;
    QLineEdit* LogText;
    QLineEdit* ReportTxtText;
    QLineEdit* ReportCSVText;
    QPushButton* OKBut;
    QPushButton* CancelBut;

    void OKBut_Click();
    void CancelBut_Click();

    /** Opens a fresh window modally; true when it was closed with OK. */
    static bool showModal(QWidget* parent = nullptr);
};
