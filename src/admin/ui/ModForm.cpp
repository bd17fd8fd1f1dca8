/*
 * Puts a window around UserEditor. Each command reads the boxes into a UserFields with fields()
 * and passes it by reference to the editor, which may rewrite it. The window then shows the result
 * through setFields or the Line box and resets the scroll bar. openEditor remembers the newest
 * open window, and leavePanelBuilder, when set, adds the leave panel to each new window.
 * m_settingScroll keeps changes the code makes to the scroll bar from counting as moves.
 * m_rereadPending merges a burst of table reloads into one refresh.
 */
#include "admin/ui/ModForm.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/NameListModel.h"
#include "records/NamesFile.h"
#include "records/Program.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Function-local statics, built on first use and shared by every editor window.
QPointer<ModForm>& openEditor()
{
    static QPointer<ModForm> form;
    return form;
}

std::function<void(ModForm&)>& leavePanelBuilder()
{
    static std::function<void(ModForm&)> builder;
    return builder;
}

bool askYesNo(const QString& question)
{
    // Any answer other than No counts as yes.
    return Dialogs::message(question, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) != Dialogs::Button::No;
}

// A label and its box in one row of a grid.
void addRow(QGridLayout* grid, int row, int column, const QString& label, QWidget* box)
{
    QLabel* l = plainLabel(nullptr, label);
    l->setBuddy(box);
    grid->addWidget(l, row, column);
    grid->addWidget(box, row, column + 1);
}

} // namespace

// The editor works on the shared table and asks its confirmations through askYesNo.
ModForm::ModForm(QWidget* parent) : QDialog(parent), m_editor(program().table, askYesNo)
{
    setObjectName(QStringLiteral("ModForm"));
    setWindowTitle(QStringLiteral("Modify Names"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    buildUserInfoControls();
    AppendBut = makeButton(this, "AppendBut", "Append");
    InsertBut = makeButton(this, "InsertBut", "Insert");
    ModifyBut = makeButton(this, "ModifyBut", "&Modify");
    DeleteBut = makeButton(this, "DeleteBut", "Delete");
    CancelBut = makeButton(this, "CancelBut", "&Cancel");
    CancelBut->setDefault(true);

    layOutControls();
    connectControls();

    // The newest window becomes the instance even if another is open; the destructor clears it
    // only while it still points here.
    openEditor() = this;
    // Without a builder the status-button grid stays empty and Update and Yearly summary do
    // nothing.
    if (leavePanelBuilder())
        leavePanelBuilder()(*this);
}

// The record's boxes in their frames: names and line, straps, leave, certification.
void ModForm::buildUserInfoControls()
{
    UserInfoFrame = makeGroupBox(this, "UserInfoFrame", "User Information");
    LastNameText = makeLineEdit(UserInfoFrame, "LastNameText");
    FirstNameText = makeLineEdit(UserInfoFrame, "FirstNameText");
    GroupText = makeLineEdit(UserInfoFrame, "GroupText");
    IDText = makeLineEdit(UserInfoFrame, "IDText");
    BadgeText = makeLineEdit(UserInfoFrame, "BadgeText");
    UserNumText = makeLineEdit(UserInfoFrame, "UserNumText");
    UserNumScroll = new QScrollBar(Qt::Vertical, UserInfoFrame);
    UserNumScroll->setObjectName(QStringLiteral("UserNumScroll"));
    // The range stays 0 to 0 until setScroll gives it the table's maximum.
    UserNumScroll->setRange(0, 0);
    UserNumScroll->setSingleStep(1);
    UserNumScroll->setPageStep(10);
    // A drag moves the record once, when it ends.
    UserNumScroll->setTracking(false);

    StrapFrame = makeGroupBox(UserInfoFrame, "StrapFrame", "Strap Parameters");
    // LowFirst orders `limits` as wrist low, wrist high, foot low, foot high, which the strap
    // grid's layout relies on.
    buildStrapBoxes(*this, StrapFrame, LimitOrder::LowFirst, "Wrist Strap?", "Foot straps?");

    buildLeaveFrame(*this, UserInfoFrame, LeaveCommandsRow::UnderAll);

    CertificationFrame = makeGroupBox(UserInfoFrame, "CertificationFrame", "Certification");
    CertificationTypeText = makeLineEdit(CertificationFrame, "CertificationTypeText");
    CertificationDateText = makeLineEdit(CertificationFrame, "CertificationDateText");
}

void ModForm::layOutControls()
{
    auto* names = new QGridLayout;
    addRow(names, 0, 0, "Last Name:", LastNameText);
    addRow(names, 1, 0, "First Name:", FirstNameText);
    addRow(names, 2, 0, "Grp:", GroupText);
    addRow(names, 2, 2, "ID:", IDText);
    addRow(names, 3, 0, "Badge:", BadgeText);
    auto* line = new QVBoxLayout;
    auto* lineLabel = new QLabel(QStringLiteral("Line"));
    lineLabel->setBuddy(UserNumText);
    line->addWidget(lineLabel);
    line->addWidget(UserNumText);
    line->addWidget(UserNumScroll, 1, Qt::AlignHCenter);

    // Limit i goes to row i % 2 and column i / 2 * 2; for example i = 3 lands in row 1, column 2,
    // with its box in column 3.
    auto* straps = new QGridLayout(StrapFrame);
    // The wrist's limits in the first column, the heels' in the second.
    for (int i = 0; i < int(limits.size()); ++i)
        addRow(straps, i % 2, i / 2 * 2, limits[i].caption, limits[i].box);
    // Each strap check box sits in row 2, under the box column of its own limits.
    straps->addWidget(WristCheck, 2, 1);
    straps->addWidget(FootCheck, 2, 3);

    auto* certification = new QGridLayout(CertificationFrame);
    addRow(certification, 0, 0, "Type", CertificationTypeText);
    addRow(certification, 1, 0, "Expiration Date", CertificationDateText);

    auto* top = new QHBoxLayout;
    top->addLayout(names, 1);
    top->addLayout(line);
    auto* info = new QVBoxLayout(UserInfoFrame);
    info->addLayout(top);
    info->addWidget(StrapFrame);
    info->addWidget(LeaveFrame);
    info->addWidget(CertificationFrame);

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {AppendBut, InsertBut, ModifyBut, DeleteBut, CancelBut})
        commands->addWidget(b);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(UserInfoFrame);
    whole->addLayout(commands);
}

void ModForm::connectControls()
{
    // setScroll raises m_settingScroll while it changes the range or value, so those changes never
    // move the record.
    connect(UserNumScroll, &QScrollBar::valueChanged, this, [this] {
        if (!m_settingScroll)
            UserNumScroll_Change();
    });
    connect(AppendBut, &QPushButton::clicked, this, &ModForm::AppendBut_Click);
    connect(InsertBut, &QPushButton::clicked, this, &ModForm::InsertBut_Click);
    connect(ModifyBut, &QPushButton::clicked, this, &ModForm::ModifyBut_Click);
    connect(DeleteBut, &QPushButton::clicked, this, &ModForm::DeleteBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &ModForm::CancelBut_Click);
    // A read by the one-second check may change the table behind the window; the scroll range and the Line box
    // follow it once that read is over.
    connect(&NameListModel::instance(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_rereadPending)
            return;
        m_rereadPending = true;
        QTimer::singleShot(0, this, [this] { afterReread(); });
    });
}

ModForm::~ModForm()
{
    // Only clears the pointer if no newer window has taken it over.
    if (openEditor() == this)
        openEditor() = nullptr;
}

ModForm* ModForm::instance()
{
    return openEditor();
}

void ModForm::setLeavePanelBuilder(std::function<void(ModForm&)> builder)
{
    leavePanelBuilder() = std::move(builder);
}

UserFields ModForm::fields() const
{
    UserFields f;
    f.LastName = LastNameText->text();
    f.FirstName = FirstNameText->text();
    f.Group = GroupText->text();
    f.ID = IDText->text();
    f.Badge = BadgeText->text();
    f.Line = UserNumText->text();
    f.WristLo = WristLoText->text();
    f.WristHi = WristHiText->text();
    f.FootLo = FootLoText->text();
    f.FootHi = FootHiText->text();
    f.WristCheck = WristCheck->isChecked();
    f.FootCheck = FootCheck->isChecked();
    f.Status = StatusText->text();
    f.StatusStartDate = StatusStartDateText->text();
    f.StatusStopDate = StatusStopDateText->text();
    f.CertificationType = CertificationTypeText->text();
    f.CertificationDate = CertificationDateText->text();
    return f;
}

void ModForm::setFields(const UserFields& f)
{
    LastNameText->setText(f.LastName);
    FirstNameText->setText(f.FirstName);
    GroupText->setText(f.Group);
    IDText->setText(f.ID);
    BadgeText->setText(f.Badge);
    UserNumText->setText(f.Line);
    WristLoText->setText(f.WristLo);
    WristHiText->setText(f.WristHi);
    FootLoText->setText(f.FootLo);
    FootHiText->setText(f.FootHi);
    WristCheck->setChecked(f.WristCheck);
    FootCheck->setChecked(f.FootCheck);
    StatusText->setText(f.Status);
    StatusStartDateText->setText(f.StatusStartDate);
    StatusStopDateText->setText(f.StatusStopDate);
    CertificationTypeText->setText(f.CertificationType);
    CertificationDateText->setText(f.CertificationDate);
}

void ModForm::setScroll(int maximum, int position)
{
    // Setting the maximum can clamp the current value and emit valueChanged; the flag makes that a
    // silent change. A position of -1 leaves the value where the new range puts it.
    m_settingScroll = true;
    UserNumScroll->setMaximum(maximum);
    if (position >= 0)
        UserNumScroll->setValue(position);
    m_settingScroll = false;
}

void ModForm::afterReread()
{
    m_rereadPending = false;
    // The editor's own commands bring the window up to date themselves.
    if (recordsBusy())
        return;
    setScroll(scrollMaximum(program().table.NameCount), -1);
    UserFields f = fields();
    // Only the Line box changes, and only when the editor finds the shown record again; the other
    // boxes keep whatever the user has typed.
    if (m_editor.findShownAgain(f))
        UserNumText->setText(f.Line);
}

void ModForm::Form_Load()
{
    setFields(m_editor.Load());
    // Passing -1 leaves the value as it is; the unguarded setValue that follows then makes the
    // move. If the value already equals the record's position, valueChanged is not emitted and no
    // move happens.
    setScroll(scrollMaximum(program().table.NameCount), -1);
    // Moving the scroll bar to the record is a move like any other (above line 32768 it stops there).
    UserNumScroll->setValue(scrollPosition(m_editor.EditIndex));
}

void ModForm::ShowRecord()
{
    setFields(m_editor.ShowRecord());
}

void ModForm::UserNumScroll_Change()
{
    UserFields f = fields();
    // The editor gets the typed boxes and may store them before moving. It reports Closed when the
    // window must close, or Refused when the store was refused and the record did not change.
    const UserEditor::Outcome outcome = m_editor.moveTo(UserNumScroll->value(), f);
    if (outcome == UserEditor::Outcome::Closed) {
        close();
        return;
    }
    setFields(f);
    // A refused store did not move: the scroll bar goes back to the record whose boxes are still typed.
    setScroll(scrollMaximum(program().table.NameCount),
              outcome == UserEditor::Outcome::Refused ? scrollPosition(m_editor.EditIndex) : -1);
}

void ModForm::ModifyBut_Click()
{
    UserFields f = fields();
    // Only a Closed outcome ends the window; otherwise the boxes keep their text and only the Line
    // box takes the editor's answer.
    if (m_editor.Modify(f) == UserEditor::Outcome::Closed) {
        close();
        return;
    }
    UserNumText->setText(f.Line);
    setScroll(scrollMaximum(program().table.NameCount), -1);
}

void ModForm::AppendBut_Click()
{
    UserFields f = fields();
    m_editor.Append(f);
    // The record's new line goes into the Line box, and the range grows with NameCount.
    UserNumText->setText(f.Line);
    setScroll(scrollMaximum(program().table.NameCount), -1);
}

void ModForm::InsertBut_Click()
{
    UserFields f = fields();
    m_editor.Insert(f);
    // Handled the same way as Append: the new line number and the new range.
    UserNumText->setText(f.Line);
    setScroll(scrollMaximum(program().table.NameCount), -1);
}

void ModForm::DeleteBut_Click()
{
    UserFields f = fields();
    // After a delete the editor fills every box with the record now shown, and the scroll bar
    // jumps to it without triggering a move.
    m_editor.Delete(f);
    setFields(f);
    setScroll(scrollMaximum(program().table.NameCount), scrollPosition(m_editor.EditIndex));
}

void ModForm::CancelBut_Click()
{
    UserFields f = fields();
    // Refused means the user kept the window, for instance to save first; it stays open with the
    // Line box updated.
    if (m_editor.ConfirmUnsavedChanges(f) == UserEditor::Outcome::Refused) {
        UserNumText->setText(f.Line);
        return;
    }
    close();
}

void ModForm::keyPressEvent(QKeyEvent* event)
{
    // Esc is the Cancel button (which first offers unsaved changes); the close box closes without asking.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The click runs CancelBut_Click. Any other key, or Esc with a modifier, gets QDialog's
        // handling.
        CancelBut->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showUserEditor(QWidget* parent)
{
    // The window lives on the stack and exec blocks until it closes; it is destroyed on return, so
    // instance() becomes null again.
    ModForm form(parent);
    form.Form_Load();
    form.exec();
}

ModForm* openUserEditor(QWidget* parent)
{
    // An open editor, modal or modeless, is reused rather than opening a second window.
    if (ModForm* open = ModForm::instance()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* form = new ModForm(parent);
    // Closing deletes the window, and its destructor clears instance().
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Form_Load();
    form->show();
    return form;
}
