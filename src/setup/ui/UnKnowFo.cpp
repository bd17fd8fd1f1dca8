#include "setup/ui/UnKnowFo.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "setup/UnknownIdConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QCheckBox* check(const char* name, const char* caption, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit* box(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

UnKnowFo::UnKnowFo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UnKnowFo"));
    setWindowTitle(QStringLiteral("UnRecognized Employee Configuration Window"));

    EnableUnkownCheck = check("EnableUnkownCheck", "Allow unrecognized employee IDs to be added", this);
    AskNameCheck = check("AskNameCheck", "Ask for new name on new Badges", this);
    AllowNameChangeCheck = check("AllowNameChangeCheck", "Allow for name change on old Badges", this);
    AllowIdChangeOnNameCheck = check("AllowIdChangeOnNameCheck", "Allow for new Badge# change on old name", this);
    UnknownIDmessageText = box("UnknownIDmessageText", this);
    UnknownIDmessageText->setMinimumWidth(360);

    DefaultsFrame = new QGroupBox(QStringLiteral("Default values"), this);
    DefaultsFrame->setObjectName(QStringLiteral("DefaultsFrame"));
    WristHiText = box("WristHiText", DefaultsFrame);
    WristLoText = box("WristLoText", DefaultsFrame);
    FootHiText = box("FootHiText", DefaultsFrame);
    FootLoText = box("FootLoText", DefaultsFrame);
    WristCheck = check("WristCheck", "Wrist strap required?", DefaultsFrame);
    FootCheck = check("FootCheck", "Foot straps required?", DefaultsFrame);
    WorkGroupText = box("WorkGroupText", DefaultsFrame);
    auto* defaults = new QGridLayout(DefaultsFrame);
    defaults->addWidget(label("(Set limits to DIP to automatically read test box settings.)", DefaultsFrame), 0, 0, 1,
                        4);
    defaults->addWidget(label("Wrist Hi Megs:", DefaultsFrame), 1, 0);
    defaults->addWidget(WristHiText, 1, 1);
    defaults->addWidget(label("Foot Hi Megs:", DefaultsFrame), 1, 2);
    defaults->addWidget(FootHiText, 1, 3);
    defaults->addWidget(label("Wrist Low Megs:", DefaultsFrame), 2, 0);
    defaults->addWidget(WristLoText, 2, 1);
    defaults->addWidget(label("Foot Low Megs:", DefaultsFrame), 2, 2);
    defaults->addWidget(FootLoText, 2, 3);
    defaults->addWidget(WristCheck, 3, 0, 1, 2);
    defaults->addWidget(FootCheck, 3, 2, 1, 2);
    defaults->addWidget(label("Work group prefix", DefaultsFrame), 4, 0);
    defaults->addWidget(WorkGroupText, 4, 1);

    OkBut = new QPushButton(QStringLiteral("OK"), this);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    OkBut->setDefault(true);
    connect(OkBut, &QPushButton::clicked, this, &UnKnowFo::OkBut_Click);
    CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    CancelBut->setAutoDefault(false);
    connect(CancelBut, &QPushButton::clicked, this, &UnKnowFo::CancelBut_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBut);
    buttons->addWidget(CancelBut);

    auto* message = new QHBoxLayout;
    message->addWidget(label("Unknown ID message", this));
    message->addWidget(UnknownIDmessageText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EnableUnkownCheck);
    layout->addWidget(AskNameCheck);
    layout->addWidget(AllowNameChangeCheck);
    layout->addWidget(AllowIdChangeOnNameCheck);
    layout->addLayout(message);
    layout->addWidget(DefaultsFrame);
    layout->addLayout(buttons);

    const UnknownIdChoices c = loadUnknownIdChoices(program().settings);
    EnableUnkownCheck->setChecked(c.enableUnknown);
    AskNameCheck->setChecked(c.askName);
    AllowNameChangeCheck->setChecked(c.allowNameChange);
    AllowIdChangeOnNameCheck->setChecked(c.allowIdChange);
    UnknownIDmessageText->setText(c.message);
    // A line box puts its cursor after the text it is given, and a long message would show only its end;
    // the box is made wide enough for a message of a usual length to be read whole.
    UnknownIDmessageText->setCursorPosition(0);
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
    const ConfigOutcome out = storeUnknownIdChoices(c, program().settings);
    for (const QString& text : out.messages)
        Dialogs::message(text);
    if (out.stored)
        accept();
}

void UnKnowFo::CancelBut_Click()
{
    reject();
}

bool UnKnowFo::showModal(QWidget* parent)
{
    QPointer<UnKnowFo> w = new UnKnowFo(parent);
    const bool ok = w->exec() == QDialog::Accepted;
    delete w;
    return ok;
}
