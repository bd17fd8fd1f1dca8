/*
 * Creates the four strap limit line edits and the two checks, filling a StrapBoxes through
 * pointers to its members. limits records the creation order. With HighFirst, each strap's high
 * box comes first, so limits holds WristHi, WristLo, FootHi, FootLo.
 */
#include "admin/ui/StrapBoxes.h"

#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QLineEdit>

#include <utility>

void buildStrapBoxes(StrapBoxes& b, QWidget* parent, LimitOrder order, const QString& wristCaption,
                     const QString& footCaption)
{
    struct Box {
        QLineEdit* StrapBoxes::*member;
        const char* name;
        const char* caption;
    };
    Box boxes[] = {
        {&StrapBoxes::WristLoText, "WristLoText", "Wrist Low Megs:"},
        {&StrapBoxes::WristHiText, "WristHiText", "Wrist Hi Megs:"},
        {&StrapBoxes::FootLoText, "FootLoText", "Foot Low Megs:"},
        {&StrapBoxes::FootHiText, "FootHiText", "Foot Hi Megs:"},
    };
    if (order == LimitOrder::HighFirst) {
        std::swap(boxes[0], boxes[1]);
        std::swap(boxes[2], boxes[3]);
    }
    for (size_t i = 0; i < std::size(boxes); ++i) {
        QLineEdit* box = makeLineEdit(parent, boxes[i].name);
        // Each box lands both in its named member and in limits at its position.
        b.*boxes[i].member = box;
        b.limits[i] = {box, boxes[i].caption};
    }
    b.WristCheck = makeCheckBox(parent, "WristCheck", wristCaption);
    b.FootCheck = makeCheckBox(parent, "FootCheck", footCaption);
}
