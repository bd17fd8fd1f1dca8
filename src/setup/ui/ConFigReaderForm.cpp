/*
 * Builds the reader settings dialog from the use/skip character choices, the port row and the
 * proximity bit boxes. The constructor connects each use option to its handler, then fills every
 * control from loadReaderChoices. Checking the stored use option there runs its handler, so what
 * is enabled follows it. choices() reads the controls back, and OK hands that to
 * storeReaderChoices, closing only when it was stored.
 */
#include "setup/ui/ConFigReaderForm.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "setup/ui/ConfigWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A narrow line edit for the short counts and the port number.
QLineEdit* box(QWidget* parent, const char* name)
{
    QLineEdit* e = makeLineEdit(parent, name);
    e->setMaximumWidth(80);
    return e;
}

} // namespace

ConFigReaderForm::ConFigReaderForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConFigReaderForm"));
    setWindowTitle(QStringLiteral("Configure key board wedge and RS232 readers"));

    buildWedgeFrame();
    QLayout* portRows = buildPortRows();
    buildProxFrame();
    QHBoxLayout* buttons = makeOkCancelRow(this, OKBut, CancelBut);
    connect(OKBut, &QPushButton::clicked, this, &ConFigReaderForm::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &ConFigReaderForm::CancelBut_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WedgeFrame);
    layout->addLayout(portRows);
    layout->addWidget(ProxFrame);
    layout->addLayout(buttons);

    // Pairs each use option with its handler as a member-function pointer, so one loop can connect
    // all four.
    const std::pair<QRadioButton*, void (ConFigReaderForm::*)()> useOptions[] = {
        {OptionAll, &ConFigReaderForm::OptionAll_Click},
        {OptionFirst, &ConFigReaderForm::OptionFirst_Click},
        {OptionMiddle, &ConFigReaderForm::OptionMiddle_Click},
        {OptionLast, &ConFigReaderForm::OptionLast_Click},
    };
    for (const auto& [option, click] : useOptions) {
        // toggled fires for the option turned off as well; only the one turned on runs its
        // handler.
        connect(option, &QRadioButton::toggled, this, [this, click = click](bool on) {
            if (on)
                (this->*click)();
        });
    }

    // Must follow the connections: the option this checks runs its handler and sets which controls
    // are enabled.
    showChoices(loadReaderChoices(program().settings));
}

void ConFigReaderForm::buildWedgeFrame()
{
    WedgeFrame = makeGroupBox(this, "WedgeFrame", "Keyboard wedge and General RS232 reader parameters");

    UseFrame = makeGroupBox(WedgeFrame, "UseFrame", "Characters to use");
    OptionAll = makeRadioButton(UseFrame, "OptionAll", "all");
    OptionFirst = makeRadioButton(UseFrame, "OptionFirst", "first");
    OptionMiddle = makeRadioButton(UseFrame, "OptionMiddle", "middle");
    OptionLast = makeRadioButton(UseFrame, "OptionLast", "last");
    UseLastCharsTextBox = box(UseFrame, "UseLastCharsTextBox");
    auto* useLayout = new QGridLayout(UseFrame);
    useLayout->addWidget(OptionAll, 0, 0);
    useLayout->addWidget(OptionFirst, 1, 0);
    useLayout->addWidget(OptionMiddle, 2, 0);
    useLayout->addWidget(OptionLast, 3, 0);
    // The count box spans the First and Middle rows and is used with every option except All.
    useLayout->addWidget(UseLastCharsTextBox, 1, 1, 2, 1);

    SkipFrame = makeGroupBox(WedgeFrame, "SkipFrame", "Characters to skip");
    SkipOptionFirst = makeRadioButton(SkipFrame, "SkipOptionFirst", "first");
    SkipOptionLast = makeRadioButton(SkipFrame, "SkipOptionLast", "last");
    SkipCharsTextBox = box(SkipFrame, "SkipCharsTextBox");
    auto* skipLayout = new QGridLayout(SkipFrame);
    skipLayout->addWidget(SkipOptionFirst, 0, 0);
    skipLayout->addWidget(SkipOptionLast, 1, 0);
    skipLayout->addWidget(SkipCharsTextBox, 0, 1, 2, 1);

    auto* wedgeLayout = new QHBoxLayout(WedgeFrame);
    wedgeLayout->addWidget(UseFrame);
    wedgeLayout->addWidget(SkipFrame);
}

QLayout* ConFigReaderForm::buildPortRows()
{
    // Returned unparented; the constructor adds it to the dialog's layout.
    ProxComPortTextBox = box(this, "ProxComPortTextBox");
    // The hint goes under the port box: beside it the window grew wider than a 1024-pixel screen.
    QLabel* portHint = plainLabel(this, "( Ususlly 1-4 depending on which comm board.)  Must be a different number "
                                        "than the combo meter port.");
    portHint->setWordWrap(true);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(plainLabel(this, "Comm Port for all HID, Cassi Rusco, and general RS232 readers:"));
    portRow->addWidget(ProxComPortTextBox);
    portRow->addStretch();
    auto* portLayout = new QVBoxLayout;
    portLayout->addLayout(portRow);
    portLayout->addWidget(portHint);
    return portLayout;
}

void ConFigReaderForm::buildProxFrame()
{
    ProxFrame = makeGroupBox(this, "ProxFrame", "HID and Casi-Rusco reader parameters");
    ProxUseMiddleCharsTextBox = box(ProxFrame, "ProxUseMiddleCharsTextBox");
    ProxSkipCharsTextBox = box(ProxFrame, "ProxSkipCharsTextBox");
    auto* proxLayout = new QGridLayout(ProxFrame);
    proxLayout->addWidget(plainLabel(ProxFrame, "Use middle"), 0, 0);
    proxLayout->addWidget(ProxUseMiddleCharsTextBox, 0, 1);
    proxLayout->addWidget(plainLabel(ProxFrame, "bits"), 0, 2);
    proxLayout->addWidget(plainLabel(ProxFrame, "Skip first"), 1, 0);
    proxLayout->addWidget(ProxSkipCharsTextBox, 1, 1);
    proxLayout->addWidget(plainLabel(ProxFrame, "bits"), 1, 2);
    proxLayout->setColumnStretch(3, 1);
}

// Fills each box from its text as stored; a skip choice other than First or Last leaves both skip
// buttons unchecked.
void ConFigReaderForm::showChoices(const ReaderChoices& c)
{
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

// The skip controls are usable only with Middle.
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
    // All uses every character, so the count is forced to 0 and locked.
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
    // With no use option checked, All is read; with no skip option checked, None is read.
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
    // closeWhenStored shows any messages from the store and accepts the dialog only when it
    // succeeded.
    closeWhenStored(*this, storeReaderChoices(choices(), program().settings));
}

void ConFigReaderForm::CancelBut_Click()
{
    reject();
}

bool ConFigReaderForm::showModal(QWidget* parent)
{
    return showFreshModal<ConFigReaderForm>(parent);
}
