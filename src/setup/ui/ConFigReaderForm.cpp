#include "setup/ui/ConFigReaderForm.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* option(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* box(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(80);
    return e;
}

QLabel* label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ConFigReaderForm::ConFigReaderForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConFigReaderForm"));
    setWindowTitle(QStringLiteral("Configure key board wedge and RS232 readers"));

    WedgeFrame = new QGroupBox(QStringLiteral("Keyboard wedge and General RS232 reader parameters"), this);
    WedgeFrame->setObjectName(QStringLiteral("WedgeFrame"));

    UseFrame = new QGroupBox(QStringLiteral("Characters to use"), WedgeFrame);
    UseFrame->setObjectName(QStringLiteral("UseFrame"));
    OptionAll = option("OptionAll", "all", UseFrame);
    OptionFirst = option("OptionFirst", "first", UseFrame);
    OptionMiddle = option("OptionMiddle", "middle", UseFrame);
    OptionLast = option("OptionLast", "last", UseFrame);
    UseLastCharsTextBox = box("UseLastCharsTextBox", UseFrame);
    auto* useLayout = new QGridLayout(UseFrame);
    useLayout->addWidget(OptionAll, 0, 0);
    useLayout->addWidget(OptionFirst, 1, 0);
    useLayout->addWidget(OptionMiddle, 2, 0);
    useLayout->addWidget(OptionLast, 3, 0);
    useLayout->addWidget(UseLastCharsTextBox, 1, 1, 2, 1);

    SkipFrame = new QGroupBox(QStringLiteral("Characters to skip"), WedgeFrame);
    SkipFrame->setObjectName(QStringLiteral("SkipFrame"));
    SkipOptionFirst = option("SkipOptionFirst", "first", SkipFrame);
    SkipOptionLast = option("SkipOptionLast", "last", SkipFrame);
    SkipCharsTextBox = box("SkipCharsTextBox", SkipFrame);
    auto* skipLayout = new QGridLayout(SkipFrame);
    skipLayout->addWidget(SkipOptionFirst, 0, 0);
    skipLayout->addWidget(SkipOptionLast, 1, 0);
    skipLayout->addWidget(SkipCharsTextBox, 0, 1, 2, 1);

    auto* wedgeLayout = new QHBoxLayout(WedgeFrame);
    wedgeLayout->addWidget(UseFrame);
    wedgeLayout->addWidget(SkipFrame);

    ProxComPortTextBox = box("ProxComPortTextBox", this);
    // The hint goes under the port box: beside it the window grew wider than a 1024-pixel screen.
    auto* portHint = label("( Ususlly 1-4 depending on which comm board.)  Must be a different number than the "
                           "combo meter port.",
                           this);
    portHint->setWordWrap(true);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(label("Comm Port for all HID, Cassi Rusco, and general RS232 readers:", this));
    portRow->addWidget(ProxComPortTextBox);
    portRow->addStretch();
    auto* portLayout = new QVBoxLayout;
    portLayout->addLayout(portRow);
    portLayout->addWidget(portHint);

    ProxFrame = new QGroupBox(QStringLiteral("HID and Casi-Rusco reader parameters"), this);
    ProxFrame->setObjectName(QStringLiteral("ProxFrame"));
    ProxUseMiddleCharsTextBox = box("ProxUseMiddleCharsTextBox", ProxFrame);
    ProxSkipCharsTextBox = box("ProxSkipCharsTextBox", ProxFrame);
    auto* proxLayout = new QGridLayout(ProxFrame);
    proxLayout->addWidget(label("Use middle", ProxFrame), 0, 0);
    proxLayout->addWidget(ProxUseMiddleCharsTextBox, 0, 1);
    proxLayout->addWidget(label("bits", ProxFrame), 0, 2);
    proxLayout->addWidget(label("Skip first", ProxFrame), 1, 0);
    proxLayout->addWidget(ProxSkipCharsTextBox, 1, 1);
    proxLayout->addWidget(label("bits", ProxFrame), 1, 2);
    proxLayout->setColumnStretch(3, 1);

    OKBut = new QPushButton(QStringLiteral("OK"), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    connect(OKBut, &QPushButton::clicked, this, &ConFigReaderForm::OKBut_Click);
    CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    CancelBut->setAutoDefault(false);
    connect(CancelBut, &QPushButton::clicked, this, &ConFigReaderForm::CancelBut_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WedgeFrame);
    layout->addLayout(portLayout);
    layout->addWidget(ProxFrame);
    layout->addLayout(buttons);

    connect(OptionAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionAll_Click();
    });
    connect(OptionFirst, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionFirst_Click();
    });
    connect(OptionMiddle, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionMiddle_Click();
    });
    connect(OptionLast, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionLast_Click();
    });

    const ReaderChoices c = loadReaderChoices(program().settings);
    UseLastCharsTextBox->setText(c.useCountText);
    SkipCharsTextBox->setText(c.skipCountText);
    switch (c.use) {
    case UseChoice::All:
        OptionAll->setChecked(true);
        break;
    case UseChoice::First:
        OptionFirst->setChecked(true);
        break;
    case UseChoice::Middle:
        OptionMiddle->setChecked(true);
        break;
    case UseChoice::Last:
        OptionLast->setChecked(true);
        break;
    }
    if (c.skip == SkipChoice::First)
        SkipOptionFirst->setChecked(true);
    else if (c.skip == SkipChoice::Last)
        SkipOptionLast->setChecked(true);
    ProxComPortTextBox->setText(c.portText);
    ProxSkipCharsTextBox->setText(c.skipBitsText);
    ProxUseMiddleCharsTextBox->setText(c.useMiddleBitsText);
}

void ConFigReaderForm::enableSkip(bool enabled)
{
    SkipFrame->setEnabled(enabled);
    SkipOptionFirst->setEnabled(enabled);
    SkipOptionLast->setEnabled(enabled);
    SkipCharsTextBox->setEnabled(enabled);
}

void ConFigReaderForm::OptionAll_Click()
{
    enableSkip(false);
    UseLastCharsTextBox->setText(QStringLiteral("0"));
    UseLastCharsTextBox->setEnabled(false);
}

void ConFigReaderForm::OptionFirst_Click()
{
    enableSkip(false);
    UseLastCharsTextBox->setEnabled(true);
}

void ConFigReaderForm::OptionMiddle_Click()
{
    enableSkip(true);
    UseLastCharsTextBox->setEnabled(true);
}

void ConFigReaderForm::OptionLast_Click()
{
    enableSkip(false);
    UseLastCharsTextBox->setEnabled(true);
}

ReaderChoices ConFigReaderForm::choices() const
{
    ReaderChoices c;
    if (OptionFirst->isChecked())
        c.use = UseChoice::First;
    else if (OptionMiddle->isChecked())
        c.use = UseChoice::Middle;
    else if (OptionLast->isChecked())
        c.use = UseChoice::Last;
    else
        c.use = UseChoice::All;
    c.skip = SkipOptionLast->isChecked()    ? SkipChoice::Last
             : SkipOptionFirst->isChecked() ? SkipChoice::First
                                            : SkipChoice::None;
    c.useCountText = UseLastCharsTextBox->text();
    c.skipCountText = SkipCharsTextBox->text();
    c.portText = ProxComPortTextBox->text();
    c.useMiddleBitsText = ProxUseMiddleCharsTextBox->text();
    c.skipBitsText = ProxSkipCharsTextBox->text();
    return c;
}

void ConFigReaderForm::OKBut_Click()
{
    const ConfigOutcome out = storeReaderChoices(choices(), program().settings);
    for (const QString& text : out.messages)
        Dialogs::message(text);
    // A refused box keeps the window open so that it can be corrected; the settings are unchanged.
    if (out.stored)
        accept();
}

void ConFigReaderForm::CancelBut_Click()
{
    reject();
}

bool ConFigReaderForm::showModal(QWidget* parent)
{
    QPointer<ConFigReaderForm> w = new ConFigReaderForm(parent);
    const bool ok = w->exec() == QDialog::Accepted;
    delete w;
    return ok;
}
