#pragma once

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

/**
 * The "Leave Status" frame that the user information editor and the leave window share: the status and date
 * boxes, Update and Yearly summary, and the grid that the leave panel fills with its status buttons.
 */
struct LeaveFrameControls {
    QGroupBox* LeaveFrame = nullptr;
    QLineEdit* StatusText = nullptr;
    QLineEdit* StatusStartDateText = nullptr;
    QLineEdit* StatusStopDateText = nullptr;
    QGridLayout* LeaveButtonsLayout = nullptr;
    QPushButton* UseBut = nullptr;
    QPushButton* SummaryBut = nullptr;
};

/** Where Update and Yearly summary lie: in a row of their own under the frame, or under the boxes only. */
enum class LeaveCommandsRow { UnderAll, UnderBoxes };

/** Makes the frame and its controls in `parent`, laid out with the status buttons' grid beside the boxes. */
void buildLeaveFrame(LeaveFrameControls& into, QWidget* parent, LeaveCommandsRow commands);
