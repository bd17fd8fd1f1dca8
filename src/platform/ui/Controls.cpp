/*
 * Builds the program's standard widgets, each parented to the given widget and, apart from
 * plainLabel, named through an objectName; every label shows plain text.
 */
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Sets the objectName from a Latin-1 C string and returns the same pointer, so each maker can
// build and name its control in one expression.
template <typename Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

QFont boldFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    // Goes through plainLabel so a named label gets the same plain-text format before it is named.
    return named(plainLabel(parent, text), name);
}

QLabel* plainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // Plain text stops a text that happens to look like markup from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), name);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QCheckBox(caption, parent), name);
}

QRadioButton* makeRadioButton(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QRadioButton(caption, parent), name);
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& title)
{
    return named(new QGroupBox(title, parent), name);
}
