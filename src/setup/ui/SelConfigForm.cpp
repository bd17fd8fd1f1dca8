/*
 * Builds the employee selection window from two groups of radio buttons and a column of switches,
 * fills it from the settings and stores it on OK. The reader buttons and the identify buttons each
 * sit in their own group box. showChoices and choices() translate between those buttons and the
 * indexes of a SelectionChoices, with readerOption mapping a reader index to its button. The
 * reader's own parameters are edited in a separate window, opened from the button at the left of
 * the OK row.
 */
#include "setup/ui/SelConfigForm.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "setup/ui/ConFigReaderForm.h"
#include "setup/ui/ConfigWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SelConfigForm::SelConfigForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelConfigForm"));
    setWindowTitle(QStringLiteral("Employee selection and test configuration window"));

    // The frames and check boxes must exist before they are laid out below and before showChoices
    // checks them.
    buildReaderFrame();
    buildIdentifyFrame();
    QLayout* checks = buildChecks();

    EditReaderBut = makeButton(this, "EditReaderBut", "Edit reader params");
    // Keeps Enter going to OK rather than opening the reader window.
    EditReaderBut->setAutoDefault(false);
    connect(EditReaderBut, &QPushButton::clicked, this, &SelConfigForm::EditReaderBut_Click);
    QHBoxLayout* buttons = makeOkCancelRow(this, OKBut, CancelBut, "OKBut", EditReaderBut);
    connect(OKBut, &QPushButton::clicked, this, &SelConfigForm::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &SelConfigForm::CancelBut_Click);

    auto* frames = new QHBoxLayout;
    frames->addWidget(ReaderFrame);
    frames->addWidget(IdentifyFrame, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    showChoices(loadSelectionChoices(program().settings));
}

void SelConfigForm::buildReaderFrame()
{
    ReaderFrame = makeGroupBox(this, "ReaderFrame", "Enter employee identification via");
    Option1 = makeRadioButton(ReaderFrame, "Option1", "Keyboard");
    Option2 = makeRadioButton(ReaderFrame, "Option2", "BarCode/Mag reader");
    Option3 = makeRadioButton(ReaderFrame, "Option3", "HID Prox card reader");
    Option4 = makeRadioButton(ReaderFrame, "Option4", "Casi-Rusco or Wiegand");
    Option5 = makeRadioButton(ReaderFrame, "Option5", "General RS232 reader");
    Option6 = makeRadioButton(ReaderFrame, "Option6", "HID RW-400 reader");
    auto* readerLayout = new QVBoxLayout(ReaderFrame);
    // readerOption(i) returns Option1 to Option6 for 0 to 5, so the buttons stack in index order.
    for (int i = 0; i < 6; ++i)
        readerLayout->addWidget(readerOption(i));
}

void SelConfigForm::buildIdentifyFrame()
{
    IdentifyFrame = makeGroupBox(this, "IdentifyFrame", "Identify  Employee");
    const char* const identifyCaptions[5] = {
        "from list of names",
        "by scanning badge number or typing name or badge number",
        "by scanning badge number or or typing badge number",
        "by scanning badge number or typing ID number or badge number",
        "by scanning badge number or typing name, ID number, or badge number",
    };
    auto* identifyLayout = new QVBoxLayout(IdentifyFrame);
    for (int i = 0; i < 5; ++i) {
        // Radio buttons are exclusive only among those sharing a parent, so checking an identify
        // button never unchecks a reader button.
        Identify[i] = new QRadioButton(QString::fromLatin1(identifyCaptions[i]), IdentifyFrame);
        Identify[i]->setObjectName(QStringLiteral("Identify_%1").arg(i));
        identifyLayout->addWidget(Identify[i]);
    }
}

// A line a switch: its check box, and the rest of its caption right after it.
QLayout* SelConfigForm::buildChecks()
{
    auto* checks = new QVBoxLayout;
    auto addCheck = [&](QCheckBox*& box, const char* name, const char* caption, const char* beside) {
        box = makeCheckBox(this, name, QString::fromLatin1(caption));
        // The label ends the check box's caption ("Allow employee" "to change own sick time"): it stands
        // right after it, not in a column of its own.
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(box);
        if (beside) {
            QLabel* rest = plainLabel(this, QString::fromLatin1(beside));
            // For example, the first switch's note is named "NoNumbersCheckNote".
            rest->setObjectName(QString::fromLatin1(name) + QStringLiteral("Note"));
            rest->setContentsMargins(4, 0, 0, 0);
            line->addWidget(rest);
        }
        // The stretch keeps the box and its note together at the left of the line.
        line->addStretch();
        checks->addLayout(line);
    };
    addCheck(NoNumbersCheck, "NoNumbersCheck", "Don't show numbers",
             "( Do not display badge or ID numbers while scanning badges )");
    addCheck(NoMonitorCheckBox, "NoMonitorCheckBox", "No Monitor",
             "( Will cause RS232 window to look for test data after test OK.)");
    addCheck(SimulateModeCheckBox, "SimulateModeCheckBox", "Simulate Mode:", nullptr);
    addCheck(EmployeeSelfChangeCheck, "EmployeeSelfChangeCheck", "Allow employee", "to change own sick time");
    addCheck(ShowNonRequiredStrapCheck, "ShowNonRequiredStrapCheck", "Show results", "of non required strap.");
    addCheck(ShowLastPersonCheck, "ShowLastPersonCheck", "Show last person", "that tested");
    addCheck(TestPasswordCheck, "TestPasswordCheck", "Ask for password", "before each test");
    return checks;
}

void SelConfigForm::showChoices(const SelectionChoices& c)
{
    // An out-of-range reader index checks Keyboard, through readerOption's fallback.
    readerOption(c.reader)->setChecked(true);
    // A negative identify index leaves every identify button unchecked.
    if (c.identify >= 0)
        Identify[c.identify]->setChecked(true);
    NoNumbersCheck->setChecked(c.noNumbers);
    NoMonitorCheckBox->setChecked(c.noMonitor);
    SimulateModeCheckBox->setChecked(c.simulate);
    EmployeeSelfChangeCheck->setChecked(c.selfChange);
    ShowNonRequiredStrapCheck->setChecked(c.showNonRequiredStrap);
    ShowLastPersonCheck->setChecked(c.showLastPerson);
    TestPasswordCheck->setChecked(c.testPassword);
}

QRadioButton* SelConfigForm::readerOption(int index) const
{
    QRadioButton* const options[6] = {Option1, Option2, Option3, Option4, Option5, Option6};
    // Any index outside 0 to 5 falls back to 0; for example, 6 or -1 gives Option1 rather than
    // reading past the array.
    return options[(index >= 0 && index < 6) ? index : 0];
}

SelectionChoices SelConfigForm::choices() const
{
    SelectionChoices c;
    // The loop stops at the first checked reader; if none is checked, reader stays -1.
    c.reader = -1;
    for (int i = 0; i < 6 && c.reader < 0; ++i) {
        if (readerOption(i)->isChecked())
            c.reader = i;
    }
    // Likewise for identify, where no checked button leaves the field as SelectionChoices starts
    // it.
    for (int i = 0; i < 5 && c.identify < 0; ++i) {
        if (Identify[i]->isChecked())
            c.identify = i;
    }
    c.noNumbers = NoNumbersCheck->isChecked();
    c.noMonitor = NoMonitorCheckBox->isChecked();
    c.simulate = SimulateModeCheckBox->isChecked();
    c.selfChange = EmployeeSelfChangeCheck->isChecked();
    c.showNonRequiredStrap = ShowNonRequiredStrapCheck->isChecked();
    c.showLastPerson = ShowLastPersonCheck->isChecked();
    c.testPassword = TestPasswordCheck->isChecked();
    return c;
}

void SelConfigForm::EditReaderBut_Click()
{
    // The reader window's result is not looked at, and this window's buttons are not refreshed
    // from it.
    ConFigReaderForm::showModal(this);
}

void SelConfigForm::OKBut_Click()
{
    // Unlike the general window, no icon is passed, so a refusal's box shows none; only a
    // successful store accepts the window.
    closeWhenStored(*this, storeSelectionChoices(choices(), program().settings));
}

void SelConfigForm::CancelBut_Click()
{
    reject();
}

bool SelConfigForm::showModal(QWidget* parent)
{
    // showFreshModal creates the window on the heap and deletes it after exec, and it copes with
    // the parent going away meanwhile.
    return showFreshModal<SelConfigForm>(parent);
}
