#pragma once

#include <QFont>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls every window builds in code, each given its name as its objectName so that tests find it. A label
// shows plain text: names, typed texts and tester bytes are never markup.

/** `family` at `points`, bold. */
QFont boldFont(const QString& family, double points);

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = {});
/** A label without a name: the caption beside a box. */
QLabel* plainLabel(QWidget* parent, const QString& text);
QLineEdit* makeLineEdit(QWidget* parent, const char* name);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption);
QRadioButton* makeRadioButton(QWidget* parent, const char* name, const QString& caption);
QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& title);
