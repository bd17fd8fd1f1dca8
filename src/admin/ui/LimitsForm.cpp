/*
 * Applies chosen strap limits and strap requirements to every record at once. The constructor
 * builds the shared strap boxes, adds a "Use this setting" box beside each value and calls
 * Form_Load, which copies in the first record's values and disables OK. OK gathers only the ticked
 * values into an AllLimitsChoice, asks for confirmation and hands it to ChangeAllLimits. Cancel
 * rereads the names file. g_open keeps the window to one at a time.
 */
#include "admin/ui/LimitsForm.h"

#include "admin/ChangeAllLimits.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// QPointer turns null once deleteLater has destroyed the window, so the next runChangeAllLimits
// makes a fresh one.
QPointer<LimitsForm> g_open;

QCheckBox* useThisSetting(QWidget* parent, const char* name)
{
    return makeCheckBox(parent, name, "Use this setting");
}

} // namespace

LimitsForm::LimitsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("LimitsForm"));
    setWindowTitle(QStringLiteral("Change all limits"));

    // HighFirst fixes the order of `limits`: wrist high, wrist low, foot high, foot low. The grid
    // pairs those boxes with the use boxes in that same order.
    buildStrapBoxes(*this, this, LimitOrder::HighFirst);
    ChangeWristHiCheck = useThisSetting(this, "ChangeWristHiCheck");
    ChangeWristLoCheck = useThisSetting(this, "ChangeWristLoCheck");
    ChangeFootHiCheck = useThisSetting(this, "ChangeFootHiCheck");
    ChangeFootLoCheck = useThisSetting(this, "ChangeFootLoCheck");
    ChangeWristStrapCheck = useThisSetting(this, "ChangeWristStrapCheck");
    ChangeFootStrapCheck = useThisSetting(this, "ChangeFootStrapCheck");

    SetDefaultsBut = makeButton(this, "SetDefaultsBut", "Use default combo tester limits");
    // Enter presses "Use default combo tester limits". OK and Cancel are kept from becoming
    // default when they take focus.
    SetDefaultsBut->setDefault(true);
    OKBut = makeButton(this, "OKBut", "OK");
    OKBut->setAutoDefault(false);
    CancelBut = makeButton(this, "CancelBut", "Cancel");
    CancelBut->setAutoDefault(false);

    // A row a setting: its value, then its "Use this setting" box; the limits first, in the order they were made.
    auto* grid = new QGridLayout;
    int row = 0;
    // A null caption is for the two strap check boxes, which carry their own text. Every use box
    // gets the same slot that enables OK.
    const auto addRow = [&](const char* caption, QWidget* value, QCheckBox* use) {
        if (caption)
            grid->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(use, row, 2);
        connect(use, &QCheckBox::clicked, this, &LimitsForm::ChangeCheck_Click);
        ++row;
    };
    QCheckBox* const limitUses[] = {ChangeWristHiCheck, ChangeWristLoCheck, ChangeFootHiCheck, ChangeFootLoCheck};
    // limits[i] pairs with limitUses[i]; the captions shown come from `limits`.
    for (size_t i = 0; i < limits.size(); ++i)
        addRow(limits[i].caption, limits[i].box, limitUses[i]);
    addRow(nullptr, WristCheck, ChangeWristStrapCheck);
    addRow(nullptr, FootCheck, ChangeFootStrapCheck);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SetDefaultsBut);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(SetDefaultsBut, &QPushButton::clicked, this, &LimitsForm::SetDefaultsBut_Click);
    connect(OKBut, &QPushButton::clicked, this, &LimitsForm::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &LimitsForm::CancelBut_Click);

    // The values come from the table at the time the window is built.
    Form_Load();
}

LimitsForm* LimitsForm::openWindow()
{
    return g_open;
}

void LimitsForm::Form_Load()
{
    const EmployeeTable& table = program().table;
    // An empty table still has its first place, holding a fresh record's values.
    const EmployeeRecord first = table.records.empty() ? EmployeeRecord() : table.records.front();
    WristHiText->setText(limitBoxText(first.WristMax));
    WristLoText->setText(limitBoxText(first.WristMin));
    FootHiText->setText(limitBoxText(first.FootMax));
    FootLoText->setText(limitBoxText(first.FootMin));
    // -1 ticks the box and any other value leaves it clear; OK writes back -1 or 0.
    WristCheck->setChecked(first.WristEnable == -1);
    FootCheck->setChecked(first.FootEnable == -1);
    for (QCheckBox* use : {ChangeWristHiCheck, ChangeWristLoCheck, ChangeFootHiCheck, ChangeFootLoCheck,
                           ChangeWristStrapCheck, ChangeFootStrapCheck})
        use->setChecked(false);
    // OK stays off until a use box is clicked. Clicking one enables it whether the click ticks the
    // box or clears it.
    OKBut->setEnabled(false);
}

void LimitsForm::ChangeCheck_Click()
{
    OKBut->setEnabled(true);
}

void LimitsForm::SetDefaultsBut_Click()
{
    // Only the values change. No use box is ticked, so nothing is applied unless the user ticks
    // them.
    for (QLineEdit* box : {WristHiText, WristLoText, FootHiText, FootLoText})
        box->setText(QStringLiteral("DipSw"));
    WristCheck->setChecked(true);
    FootCheck->setChecked(true);
    Dialogs::message(QStringLiteral("Setting the limits to DipSw will automatically use the limits that are set into "
                                    "the combo meter DIP switches."));
}

void LimitsForm::OKBut_Click()
{
    AllLimitsChoice choice;
    // Member pointers let one loop fill any of the four optional limits in the choice;
    // choice.*l.value writes the matching field.
    const struct {
        QCheckBox* use;
        QLineEdit* box;
        const char* label;
        std::optional<float> AllLimitsChoice::*value;
    } limits[] = {
        {ChangeWristHiCheck, WristHiText, "Wrist Hi Megs:", &AllLimitsChoice::wristMax},
        {ChangeWristLoCheck, WristLoText, "Wrist Low Megs:", &AllLimitsChoice::wristMin},
        {ChangeFootHiCheck, FootHiText, "Foot Hi Megs:", &AllLimitsChoice::footMax},
        {ChangeFootLoCheck, FootLoText, "Foot Low Megs:", &AllLimitsChoice::footMin},
    };
    for (const auto& l : limits) {
        if (!l.use->isChecked())
            continue;
        // Only ticked rows are read. The first one that cannot be converted stops OK, puts the
        // focus on its box and applies nothing.
        const std::optional<float> value = limitFromBox(l.box->text());
        if (!value) {
            // The records file could not hold it; every record keeps its limit.
            Dialogs::message(QLatin1String(l.label) + QStringLiteral(" holds a number too large for a limit."),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
            l.box->setFocus();
            return;
        }
        choice.*l.value = value;
    }
    if (ChangeWristStrapCheck->isChecked())
        choice.wristEnable = WristCheck->isChecked() ? qint16(-1) : qint16(0);
    if (ChangeFootStrapCheck->isChecked())
        choice.footEnable = FootCheck->isChecked() ? qint16(-1) : qint16(0);

    // Answering Cancel leaves the window open with everything as typed.
    if (Dialogs::message(QStringLiteral(" Are you sure you want to change the limits?"), Dialogs::Buttons::OkCancel) !=
        Dialogs::Button::Ok)
        return;
    ChangeAllLimits(choice);
    // Finishing the dialog emits finished, which schedules the window's deletion and so clears
    // g_open.
    done(QDialog::Accepted);
}

void LimitsForm::CancelBut_Click()
{
    // The names file is read into the table again before the window finishes.
    ReadNamesFile();
    done(QDialog::Rejected);
}

void runChangeAllLimits(QWidget* parent)
{
    // A second request raises and activates the window already open instead of building another.
    if (g_open) {
        g_open->raise();
        g_open->activateWindow();
        return;
    }
    auto* w = new LimitsForm(parent);
    // Esc, the close box, OK and Cancel all finish the dialog; a window opened again is a fresh one.
    QObject::connect(w, &QDialog::finished, w, &QObject::deleteLater);
    g_open = w;
    w->show();
}
