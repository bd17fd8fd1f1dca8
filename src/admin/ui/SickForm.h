#pragma once

#include "admin/LeaveStatus.h"
#include "admin/ui/LeaveFrame.h"

#include <QDialog>

class QPushButton;

/**
 * "Modify sick and vacation time": the leave status of the employee at the test station, opened modally from
 * the test window. It reads, stores and writes the record itself, finding the employee by identity after every
 * read; OK stores, Cancel and the close box store nothing. No button is the default or the cancel button, so
 * neither Enter nor Esc closes it.
 */
class SickForm : public QDialog, public LeaveFrameControls {
    Q_OBJECT
public:
    SickForm(const EmployeeRecord& person, QWidget* parent = nullptr);

    /** Opens the leave window for `person` and returns when it has closed. */
    static void showFor(const EmployeeRecord& person, QWidget* parent);

    /** The window's Load: false (with a message) when the employee is no longer in the records. */
    bool Form_Load();
    /** The status, dates and letters of the record. */
    void ShowLeaveStatus();

    void UseBut_Click();
    void SummaryBut_Click();
    void OKBut_Click();
    void CancelBut_Click();
    void HelpBut_Click();

    LeaveEditor& editor() { return m_editor; }

    QPushButton* OKBut = nullptr;
    QPushButton* CancelBut = nullptr;
    QPushButton* HelpBut = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LeaveEditor m_editor;
};
