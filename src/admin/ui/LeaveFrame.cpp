/*
 * Builds the "Leave Status" group box into a LeaveFrameControls. Three captioned boxes go in a
 * grid, an empty grid for status buttons goes beside them, and Update and Yearly summary go in a
 * row below. The commands argument changes only how far that grid and that row stretch.
 */
#include "admin/ui/LeaveFrame.h"

#include "platform/ui/Controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void buildLeaveFrame(LeaveFrameControls& c, QWidget* parent, LeaveCommandsRow commands)
{
    c.LeaveFrame = makeGroupBox(parent, "LeaveFrame", "Leave Status");
    c.StatusText = makeLineEdit(c.LeaveFrame, "StatusText");
    c.StatusStartDateText = makeLineEdit(c.LeaveFrame, "StatusStartDateText");
    c.StatusStopDateText = makeLineEdit(c.LeaveFrame, "StatusStopDateText");
    c.UseBut = makeButton(c.LeaveFrame, "UseBut", "&Update");
    c.SummaryBut = makeButton(c.LeaveFrame, "SummaryBut", "&Yearly summary");

    auto* grid = new QGridLayout(c.LeaveFrame);
    const std::pair<const char*, QLineEdit*> rows[] = {{"Status =", c.StatusText},
                                                       {"Leave date from:", c.StatusStartDateText},
                                                       {"through date:", c.StatusStopDateText}};
    int row = 0;
    for (const auto& [caption, box] : rows) {
        // The label is made without a parent; adding it to the grid's frame gives it one.
        QLabel* label = plainLabel(nullptr, caption);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    // Nothing fills this grid here; addLeaveStatusButtons places the status buttons into it.
    c.LeaveButtonsLayout = new QGridLayout;
    c.LeaveButtonsLayout->setObjectName(QStringLiteral("LeaveButtonsLayout"));
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(c.UseBut);
    commandRow->addWidget(c.SummaryBut);
    // UnderAll puts the button grid over rows 0 to 2 and the command row across all three columns.
    // UnderBoxes runs the grid down through row 3, so the command row spans only columns 0 and 1.
    if (commands == LeaveCommandsRow::UnderAll) {
        grid->addLayout(c.LeaveButtonsLayout, 0, 2, 3, 1);
        grid->addLayout(commandRow, 3, 0, 1, 3);
    } else {
        grid->addLayout(c.LeaveButtonsLayout, 0, 2, 4, 1);
        grid->addLayout(commandRow, 3, 0, 1, 2);
    }
}
