#pragma once

#include "admin/UserEditor.h"
#include "admin/ui/LeaveFrame.h"
#include "admin/ui/StrapBoxes.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

/**
 * The user information editor, "Modify Names": one employee record at a time, changed, appended, inserted or
 * deleted through the records file. The decisions live in UserEditor; this window shows and collects the boxes.
 * The "Leave Status" frame holds the status and date boxes and the Update and Yearly summary buttons; the leave
 * panel adds its status buttons to LeaveButtonsLayout and connects UseBut and SummaryBut.
 */
class ModForm : public QDialog, public LeaveFrameControls, public StrapBoxes {
    Q_OBJECT
public:
    explicit ModForm(QWidget* parent = nullptr);
    ~ModForm() override;

    /** The editor window that is open, or null. */
    static ModForm* instance();
    /** Called for every new editor window, so that the leave panel can put its controls into it. */
    static void setLeavePanelBuilder(std::function<void(ModForm&)> builder);

    /** The window's Load: opens at the current person. */
    void Form_Load();
    /** Shows record EditIndex. */
    void ShowRecord();

    void UserNumScroll_Change();
    void AppendBut_Click();
    void InsertBut_Click();
    void ModifyBut_Click();
    void DeleteBut_Click();
    void CancelBut_Click();

    /** The editor's state (EditIndex, WorkingAttendance) and commands. */
    UserEditor& editor() { return m_editor; }
    /** What the boxes hold now. */
    UserFields fields() const;
    void setFields(const UserFields& fields);

    QGroupBox* UserInfoFrame = nullptr;
    QLineEdit* LastNameText = nullptr;
    QLineEdit* FirstNameText = nullptr;
    QLineEdit* GroupText = nullptr;
    QLineEdit* IDText = nullptr;
    QLineEdit* BadgeText = nullptr;
    QLineEdit* UserNumText = nullptr;
    QScrollBar* UserNumScroll = nullptr;
    QGroupBox* StrapFrame = nullptr;
    QGroupBox* CertificationFrame = nullptr;
    QLineEdit* CertificationTypeText = nullptr;
    QLineEdit* CertificationDateText = nullptr;
    QPushButton* AppendBut = nullptr;
    QPushButton* InsertBut = nullptr;
    QPushButton* ModifyBut = nullptr;
    QPushButton* DeleteBut = nullptr;
    QPushButton* CancelBut = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUserInfoControls();
    void layOutControls();
    void connectControls();
    void setScroll(int maximum, int position);
    void afterReread();

    UserEditor m_editor;
    bool m_settingScroll = false;
    bool m_rereadPending = false;
};

/** Opens the editor and returns when it is closed. */
void showUserEditor(QWidget* parent);
/** Shows the editor without blocking the caller; an editor already open is brought to the front instead. */
ModForm* openUserEditor(QWidget* parent);
