#pragma once

#include <QString>

#include <array>

class QCheckBox;
class QLineEdit;
class QWidget;

/**
 * The strap limits of an employee as boxes: the wrist's and the heels' low and high limits, and whether each strap
 * is required. The user information editor shows one record's; change all limits and the defaults of new badges
 * set them for many.
 */
struct StrapBoxes {
    QLineEdit* WristLoText = nullptr;
    QLineEdit* WristHiText = nullptr;
    QLineEdit* FootLoText = nullptr;
    QLineEdit* FootHiText = nullptr;
    QCheckBox* WristCheck = nullptr;
    QCheckBox* FootCheck = nullptr;

    /** A limit box with the caption of its label. */
    struct Limit {
        QLineEdit* box = nullptr;
        const char* caption = nullptr;
    };
    /** The four limit boxes in the order they were made, which the tab key follows: the wrist's two, the heels'. */
    std::array<Limit, 4> limits{};
};

/** Which of a strap's two limits comes first. */
enum class LimitOrder { LowFirst, HighFirst };

/** Makes the boxes in `parent`, and the two checks captioned `wristCaption` and `footCaption`; the window lays them
 * out. */
void buildStrapBoxes(StrapBoxes& into, QWidget* parent, LimitOrder order,
                     const QString& wristCaption = QStringLiteral("Wrist strap required?"),
                     const QString& footCaption = QStringLiteral("Foot straps required?"));
