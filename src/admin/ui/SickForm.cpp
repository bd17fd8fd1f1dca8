#include "admin/ui/SickForm.h"

#include "admin/ui/LeavePanel.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/Program.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

void addRow(QGridLayout* grid, int row, const char* label, QWidget* box)
{
    auto* l = new QLabel(QString::fromLatin1(label));
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(box);
    grid->addWidget(l, row, 0);
    grid->addWidget(box, row, 1);
}

} // namespace

SickForm::SickForm(const EmployeeRecord& person, QWidget* parent) : QDialog(parent), m_editor(program().table, person)
{
    setObjectName(QStringLiteral("SickForm"));
    setWindowTitle(QStringLiteral("Modify sick and vacation time"));

    LeaveFrame = new QGroupBox(QStringLiteral("Leave Status"), this);
    LeaveFrame->setObjectName(QStringLiteral("LeaveFrame"));
    StatusText = lineEdit(LeaveFrame, "StatusText");
    StatusStartDateText = lineEdit(LeaveFrame, "StatusStartDateText");
    StatusStopDateText = lineEdit(LeaveFrame, "StatusStopDateText");
    UseBut = button(LeaveFrame, "UseBut", "&Update");
    SummaryBut = button(LeaveFrame, "SummaryBut", "&Yearly summary");
    OKBut = button(this, "OKBut", "OK");
    CancelBut = button(this, "CancelBut", "Cancel");
    HelpBut = button(this, "HelpBut", "Help");

    auto* leave = new QGridLayout(LeaveFrame);
    addRow(leave, 0, "Status =", StatusText);
    addRow(leave, 1, "Leave date from:", StatusStartDateText);
    addRow(leave, 2, "through date:", StatusStopDateText);
    LeaveButtonsLayout = new QGridLayout;
    LeaveButtonsLayout->setObjectName(QStringLiteral("LeaveButtonsLayout"));
    leave->addLayout(LeaveButtonsLayout, 0, 2, 4, 1);
    auto* leaveCommands = new QHBoxLayout;
    leaveCommands->addWidget(UseBut);
    leaveCommands->addWidget(SummaryBut);
    leave->addLayout(leaveCommands, 3, 0, 1, 2);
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
    if (!result.message.isEmpty())
        Dialogs::message(result.message, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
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
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
