/*
 * Checks that two setup windows lay out well on a small screen. The reader window must fit 1024
 * pixels wide once its frame is added, with its two buttons and two text boxes inside it and
 * visible. In the selection window, each listed check box must have its continuing label placed
 * just after its caption and on the same line. Each test shows the window and calls adjustSize, so
 * sizes and positions come from the laid-out window. The fixture queues no dialog answers while a
 * test runs and clears them afterwards.
 */
#include "setup/ui/ConFigReaderForm.h"
#include "setup/ui/SelConfigForm.h"

#include "platform/ui/Dialogs.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The smallest screen a station runs on, less the window manager's frame.
constexpr int kScreenWidth = 1024;
// Added to the window's width so the frame drawn around it still fits: a 1000-pixel window passes
// (1000 + 24 = 1024), and a 1001-pixel one fails.
constexpr int kFrameAllowance = 24;

class ConfigWindowLayoutTest : public ::testing::Test {
protected:
    ConfigWindowLayoutTest() { Dialogs::setNextAnswers({}); }
    ~ConfigWindowLayoutTest() override { Dialogs::clearAnswers(); }
    ScratchDir dir;
};

/** The right edge of a child in the coordinates of its window. */
int rightEdgeIn(const QWidget& window, const QWidget& child)
{
    // Maps the child's top-right point (width, 0) into window coordinates: a child 80 wide whose
    // left edge maps to 900 gives 980.
    return child.mapTo(&window, QPoint(child.width(), 0)).x();
}

TEST_F(ConfigWindowLayoutTest, ReaderWindowFitsASmallScreenWithEveryControlInside)
{
    ConFigReaderForm w;
    w.show();
    // Called after show so the width checked is what the layout asks for, not a default size.
    w.adjustSize();
    EXPECT_LE(w.width() + kFrameAllowance, kScreenWidth) << "width " << w.width();
    for (const QWidget* child :
         {static_cast<QWidget*>(w.CancelBut), static_cast<QWidget*>(w.OKBut), static_cast<QWidget*>(w.SkipCharsTextBox),
          static_cast<QWidget*>(w.ProxComPortTextBox)}) {
        // A right edge beyond the window's width means the control is cut off on the right.
        EXPECT_LE(rightEdgeIn(w, *child), w.width()) << child->objectName().toStdString();
        EXPECT_TRUE(child->isVisible()) << child->objectName().toStdString();
    }
}

TEST_F(ConfigWindowLayoutTest, SelectionWindowLabelsFollowTheirCheckBoxes)
{
    SelConfigForm w;
    w.show();
    w.adjustSize();
    // Each of these check boxes reads on in a label ("Allow employee" "to change own sick time").
    const struct {
        const QCheckBox* box;
        QString rest;
    } pairs[] = {
        {w.NoNumbersCheck, "( Do not display badge or ID numbers while scanning badges )"},
        {w.NoMonitorCheckBox, "( Will cause RS232 window to look for test data after test OK.)"},
        {w.EmployeeSelfChangeCheck, "to change own sick time"},
        {w.ShowNonRequiredStrapCheck, "of non required strap."},
        {w.ShowLastPersonCheck, "that tested"},
        {w.TestPasswordCheck, "before each test"},
    };
    const QList<QLabel*> labels = w.findChildren<QLabel*>();
    for (const auto& [box, text] : pairs) {
        const QLabel* rest = nullptr;
        for (const QLabel* l : labels)
            rest = l->text() == text ? l : rest;
        ASSERT_NE(rest, nullptr) << text.toStdString();
        // Uses the size hint rather than the current size, so a box the layout has stretched still
        // measures only to where its caption ends.
        const QRect caption = QRect(box->mapTo(&w, QPoint(0, 0)), box->sizeHint());
        const QRect label = QRect(rest->mapTo(&w, QPoint(0, 0)), rest->size());
        // Adds the label's left content margin so the gap runs to where its text starts: with a
        // caption right edge of 120 and a label left of 118 with margin 4, the gap is 2.
        const int gap = label.left() + rest->contentsMargins().left() - caption.right();
        EXPECT_GE(gap, 0) << box->objectName().toStdString();
        // At most three space widths, so the label reads on from the caption instead of standing
        // apart.
        EXPECT_LE(gap, 3 * box->fontMetrics().horizontalAdvance(u' ')) << box->objectName().toStdString();
        // Vertical centres within 2 pixels keep the caption and its label on one visual line.
        EXPECT_LE(std::abs(label.center().y() - caption.center().y()), 2) << box->objectName().toStdString();
    }
}

} // namespace
