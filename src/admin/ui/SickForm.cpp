/*
 * Edits one employee's leave status in a modal dialog built from the shared leave frame. Form_Load
 * loads the record through the LeaveEditor and shows its status and dates. Use and Summary work on
 * the editor's WorkingAttendance. OK hands the boxes' text to the editor, whose outcome decides
 * whether the window closes. showFor creates, loads, runs and deletes the window in one call.
 */
#include "admin/ui/SickForm.h"

#include "admin/ui/LeavePanel.h"
#include "platform/TextFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/Program.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The editor is built from the program's table and the person, and Form_Load must succeed before
// the window is shown.
SickForm::SickForm(const EmployeeRecord& person, QWidget* parent) : QDialog(parent), m_editor(program().table, person)
{
    setObjectName(QStringLiteral("SickForm"));
    setWindowTitle(QStringLiteral("Modify sick and vacation time"));

    buildLeaveFrame(*this, this, LeaveCommandsRow::UnderBoxes);
    OKBut = makeButton(this, "OKBut", "OK");
    CancelBut = makeButton(this, "CancelBut", "Cancel");
    HelpBut = makeButton(this, "HelpBut", "Help");
    // No button answers Enter here.
    for (QPushButton* b : {UseBut, SummaryBut, OKBut, CancelBut, HelpBut})
        b->setAutoDefault(false);
    addLeaveStatusButtons(LeaveFrame, LeaveButtonsLayout, StatusText, StatusStartDateText, StatusStopDateText);

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {OKBut, CancelBut, HelpBut})
        commands->addWidget(b);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(LeaveFrame);
    whole->addLayout(commands);

    connect(UseBut, &QPushButton::clicked, this, &SickForm::UseBut_Click);
    connect(SummaryBut, &QPushButton::clicked, this, &SickForm::SummaryBut_Click);
    connect(OKBut, &QPushButton::clicked, this, &SickForm::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &SickForm::CancelBut_Click);
    connect(HelpBut, &QPushButton::clicked, this, &SickForm::HelpBut_Click);
}

void SickForm::showFor(const EmployeeRecord& person, QWidget* parent)
{
    QPointer<SickForm> form = new SickForm(person, parent);
    // When loading fails, the window is never shown, only deleted.
    if (form->Form_Load())
        form->exec();
    // The owner may have gone while the window was open, taking the window with it.
    delete form.data();
}

bool SickForm::Form_Load()
{
    if (!m_editor.Load()) {
        Dialogs::message(m_editor.fullName() + QStringLiteral(" is no longer in Names.txt."), Dialogs::Buttons::Ok,
                         Dialogs::Icon::Warning);
        return false;
    }
    ShowLeaveStatus();
    return true;
}

void SickForm::ShowLeaveStatus()
{
    const EmployeeRecord& r = m_editor.record();
    StatusText->setText(r.LeaveStatus);
    StatusStartDateText->setText(FormatShortDate(r.StatusStartDate));
    StatusStopDateText->setText(FormatShortDate(r.StatusStopDate));
    // Use and Summary work on this copy of the record's attendance rather than on the record
    // itself.
    m_editor.WorkingAttendance = r.Attendance;
}

void SickForm::UseBut_Click()
{
    runLeaveUpdate(m_editor.WorkingAttendance, StatusText, StatusStartDateText, StatusStopDateText);
}

void SickForm::SummaryBut_Click()
{
    showYearlySummary(m_editor.record(), m_editor.WorkingAttendance, true);
}

void SickForm::OKBut_Click()
{
    const LeaveEditor::Result result =
        m_editor.OK(StatusText->text(), StatusStartDateText->text(), StatusStopDateText->text());
    // A message is shown for any outcome that carries one, including outcomes that close the
    // window.
    if (!result.message.isEmpty())
        Dialogs::message(result.message, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    // Only a refusal leaves the window open, with the boxes as typed.
    if (result.outcome != LeaveEditor::Outcome::Refused)
        done(QDialog::Accepted);
}

void SickForm::CancelBut_Click()
{
    done(QDialog::Rejected);
}

void SickForm::HelpBut_Click()
{
    const QString path = program().settings.LeaveHelpPath;
    QStringList lines;
    // The file is found without regard to case, but the error names the path as configured.
    if (!readTextLines(resolveFileNoCase(path), lines)) {
        Dialogs::message(QStringLiteral(" Error opening ") + path, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    showInViewerModally(QStringLiteral("Help"), lines.join(QStringLiteral("\r\n")), QStringLiteral("Help.bat"), 1);
}

void SickForm::keyPressEvent(QKeyEvent* event)
{
    // Neither OK nor Cancel answers Esc or Enter here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event keeps it from QDialog, which would reject on Esc and press the
        // default button on Enter.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
