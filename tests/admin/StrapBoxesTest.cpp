/*
 * Checks that buildStrapBoxes puts the wrist and foot limit boxes in tab order according to the
 * LimitOrder it is given. It also checks that each limit keeps its own caption, that the boxes are
 * parented to the window, and that the check boxes carry the given texts.
 */
#include "admin/ui/StrapBoxes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The names of the strap boxes in the order the tab key visits them.
QStringList tabOrder(QWidget& window)
{
    QStringList names;
    // Follows the focus chain from the window until it comes back around to the window, collecting
    // the object name of each widget it passes.
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        names << w->objectName();
    return names;
}

} // namespace

TEST(StrapBoxes, TheLimitOrderIsTheTabOrderAndEachLimitKeepsItsCaption)
{
    struct {
        LimitOrder order;
        QStringList tabs;
        QStringList captions;
    } const cases[] = {
        {LimitOrder::LowFirst,
         {"WristLoText", "WristHiText", "FootLoText", "FootHiText", "WristCheck", "FootCheck"},
         {"Wrist Low Megs:", "Wrist Hi Megs:", "Foot Low Megs:", "Foot Hi Megs:"}},
        {LimitOrder::HighFirst,
         {"WristHiText", "WristLoText", "FootHiText", "FootLoText", "WristCheck", "FootCheck"},
         {"Wrist Hi Megs:", "Wrist Low Megs:", "Foot Hi Megs:", "Foot Low Megs:"}},
    };
    // Runs both orders. In each, the check boxes come after all four limit boxes and the captions
    // follow the limit order.
    for (const auto& c : cases) {
        QWidget window;
        StrapBoxes boxes;
        buildStrapBoxes(boxes, &window, c.order, "W?", "F?");
        EXPECT_EQ(tabOrder(window), c.tabs);
        QStringList captions;
        for (const StrapBoxes::Limit& l : boxes.limits) {
            EXPECT_EQ(l.box->parentWidget(), &window);
            captions << QString::fromLatin1(l.caption);
        }
        EXPECT_EQ(captions, c.captions);
        // The first entry of limits must be the first tab stop.
        EXPECT_EQ(boxes.limits[0].box->objectName(), c.tabs[0]);
        EXPECT_EQ(boxes.WristCheck->text(), "W?");
        EXPECT_EQ(boxes.FootCheck->text(), "F?");
    }
}
