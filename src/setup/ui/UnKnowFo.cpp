/*
 * Builds the window for unrecognized employees, fills it from the program settings when it is
 * constructed, and on OK gathers every box into an UnknownIdChoices that it passes to
 * storeUnknownIdChoices. The strap limit boxes and the wrist and foot checks come from the
 * StrapBoxes base. Cancel only rejects, so nothing is written.
 */
#include "setup/ui/UnKnowFo.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "setup/UnknownIdConfig.h"
#include "setup/ui/ConfigWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

UnKnowFo::UnKnowFo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UnKnowFo"));
    setWindowTitle(QStringLiteral("UnRecognized Employee Configuration Window"));

    EnableUnkownCheck = makeCheckBox(this, "EnableUnkownCheck", "Allow unrecognized employee IDs to be added");
    AskNameCheck = makeCheckBox(this, "AskNameCheck", "Ask for new name on new Badges");
    AllowNameChangeCheck = makeCheckBox(this, "AllowNameChangeCheck", "Allow for name change on old Badges");
    AllowIdChangeOnNameCheck =
        makeCheckBox(this, "AllowIdChangeOnNameCheck", "Allow for new Badge# change on old name");
    UnknownIDmessageText = makeLineEdit(this, "UnknownIDmessageText");
    // A starting width only; showChoices replaces it with one fitted to the loaded message.
    UnknownIDmessageText->setMinimumWidth(360);

    DefaultsFrame = makeGroupBox(this, "DefaultsFrame", "Default values");
    // The grid below places limits, WristCheck and FootCheck, which this call sets up, so it has
    // to run before the grid is filled.
    buildStrapBoxes(*this, DefaultsFrame, LimitOrder::HighFirst);
    WorkGroupText = makeLineEdit(DefaultsFrame, "WorkGroupText");
    auto* defaults = new QGridLayout(DefaultsFrame);
    // Row 0 holds the note across all four columns, so the limit rows start at grid row 1.
    defaults->addWidget(plainLabel(DefaultsFrame, "(Set limits to DIP to automatically read test box settings.)"), 0, 0,
                        1, 4);
    // The wrist's limits on the left, the heels' on the right; the high limits in the first row.
    for (int row = 0; row < 2; ++row) {
        for (int strap = 0; strap < 2; ++strap) {
            // The index is strap*2+row, so strap 1, row 1 is limits[3]. It goes to grid row 2,
            // with its label in column 2 and its box in column 3.
            const StrapBoxes::Limit& limit = limits.at(size_t(strap) * 2 + size_t(row));
            defaults->addWidget(plainLabel(DefaultsFrame, limit.caption), row + 1, strap * 2);
            defaults->addWidget(limit.box, row + 1, strap * 2 + 1);
        }
    }
    defaults->addWidget(WristCheck, 3, 0, 1, 2);
    defaults->addWidget(FootCheck, 3, 2, 1, 2);
    defaults->addWidget(plainLabel(DefaultsFrame, "Work group prefix"), 4, 0);
    defaults->addWidget(WorkGroupText, 4, 1);

    QHBoxLayout* buttons = makeOkCancelRow(this, OkBut, CancelBut, "OkBut");
    connect(OkBut, &QPushButton::clicked, this, &UnKnowFo::OkBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &UnKnowFo::CancelBut_Click);

    auto* message = new QHBoxLayout;
    message->addWidget(plainLabel(this, "Unknown ID message"));
    message->addWidget(UnknownIDmessageText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EnableUnkownCheck);
    layout->addWidget(AskNameCheck);
    layout->addWidget(AllowNameChangeCheck);
    layout->addWidget(AllowIdChangeOnNameCheck);
    layout->addLayout(message);
    layout->addWidget(DefaultsFrame);
    layout->addLayout(buttons);

    // The settings are read only here, once, so an open window does not follow later changes to
    // them.
    showChoices(loadUnknownIdChoices(program().settings));
}

void UnKnowFo::showChoices(const UnknownIdChoices& c)
{
    EnableUnkownCheck->setChecked(c.enableUnknown);
    AskNameCheck->setChecked(c.askName);
    AllowNameChangeCheck->setChecked(c.allowNameChange);
    AllowIdChangeOnNameCheck->setChecked(c.allowIdChange);
    UnknownIDmessageText->setText(c.message);
    // A line box puts its cursor after the text it is given, and a long message would show only its end;
    // the box is made wide enough for a message of a usual length to be read whole.
    UnknownIDmessageText->setCursorPosition(0);
    // For example, a message 500 pixels wide asks for 524 and keeps it. An empty message asks for
    // 24 and gets 360, and a very long one stops at 640.
    const int messageWidth = UnknownIDmessageText->fontMetrics().horizontalAdvance(c.message) + 24;
    UnknownIDmessageText->setMinimumWidth(std::clamp(messageWidth, 360, 640));
    WorkGroupText->setText(c.workGroup);
    WristHiText->setText(c.wristHi);
    WristLoText->setText(c.wristLo);
    FootHiText->setText(c.footHi);
    FootLoText->setText(c.footLo);
    WristCheck->setChecked(c.wristRequired);
    FootCheck->setChecked(c.footRequired);
}

void UnKnowFo::OkBut_Click()
{
    UnknownIdChoices c;
    c.enableUnknown = EnableUnkownCheck->isChecked();
    c.askName = AskNameCheck->isChecked();
    c.allowNameChange = AllowNameChangeCheck->isChecked();
    c.allowIdChange = AllowIdChangeOnNameCheck->isChecked();
    c.message = UnknownIDmessageText->text();
    c.wristHi = WristHiText->text();
    c.wristLo = WristLoText->text();
    c.footHi = FootHiText->text();
    c.footLo = FootLoText->text();
    c.wristRequired = WristCheck->isChecked();
    c.footRequired = FootCheck->isChecked();
    c.workGroup = WorkGroupText->text();
    // The texts are passed exactly as typed, the limits included. Whether the window closes is
    // left to closeWhenStored, which gets the result of storing.
    closeWhenStored(*this, storeUnknownIdChoices(c, program().settings));
}

void UnKnowFo::CancelBut_Click()
{
    // Nothing is stored on this path, so the settings keep the values the window showed when it
    // opened.
    reject();
}

bool UnKnowFo::showModal(QWidget* parent)
{
    // Each call constructs a new window, so the constructor reloads the current settings every
    // time the window is shown.
    return showFreshModal<UnKnowFo>(parent);
}
