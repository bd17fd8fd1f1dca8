#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

/**
 * The employee picker of the report commands: one employee, all employees, or Cancel. Its buttons leave the
 * answer in the report parameters (SelectedEmployeeName, SelectedEmployeeID, SelectedEmployeeIndex) and close
 * the window: a name, its ID and its table index, " " and -1 for all, "" and -1 for Cancel. Closing it any other way
 * counts as Cancel.
 *
 * Constructing it is its load (the list is filled from the employee table), so that a caller may narrow it
 * before exec().
 */
class IndividualEmployeeSelectionForm : public QDialog {
    Q_OBJECT
public:
    explicit IndividualEmployeeSelectionForm(QWidget* parent = nullptr);

    /** The attendance report's form: "All" cannot be pressed and the first name is chosen. */
    void requireOneEmployee();

    QPushButton* CancelBut = nullptr;
    QPushButton* AllBut = nullptr;
    QPushButton* OKBut = nullptr;
    QComboBox* EmployeeSelectionCombo = nullptr;
    QLabel* HelpLab = nullptr;

    void OKBut_Click();
    void AllBut_Click();
    void CancelBut_Click();

    void reject() override;

private:
    void Form_Load();
    void leaveAnswer(const QString& name, qint32 index);
};
