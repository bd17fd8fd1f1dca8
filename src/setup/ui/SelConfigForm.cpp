#include "setup/ui/SelConfigForm.h"

#include "records/Program.h"
#include "setup/ui/ConFigReaderForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

SelConfigForm::SelConfigForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelConfigForm"));
    setWindowTitle(QStringLiteral("Employee selection and test configuration window"));

    ReaderFrame = new QGroupBox(QStringLiteral("Enter employee identification via"), this);
    ReaderFrame->setObjectName(QStringLiteral("ReaderFrame"));
    Option1 = option("Option1", "Keyboard", ReaderFrame);
    Option2 = option("Option2", "BarCode/Mag reader", ReaderFrame);
    Option3 = option("Option3", "HID Prox card reader", ReaderFrame);
    Option4 = option("Option4", "Casi-Rusco or Wiegand", ReaderFrame);
    Option5 = option("Option5", "General RS232 reader", ReaderFrame);
    Option6 = option("Option6", "HID RW-400 reader", ReaderFrame);
    auto* readerLayout = new QVBoxLayout(ReaderFrame);
    for (int i = 0; i < 6; ++i)
        readerLayout->addWidget(readerOption(i));

    IdentifyFrame = new QGroupBox(QStringLiteral("Identify  Employee"), this);
    IdentifyFrame->setObjectName(QStringLiteral("IdentifyFrame"));
    const char* const identifyCaptions[5] = {
        "from list of names",
        "by scanning badge number or typing name or badge number",
        "by scanning badge number or or typing badge number",
        "by scanning badge number or typing ID number or badge number",
        "by scanning badge number or typing name, ID number, or badge number",
    };
    auto* identifyLayout = new QVBoxLayout(IdentifyFrame);
    for (int i = 0; i < 5; ++i) {
        Identify[i] = new QRadioButton(QString::fromLatin1(identifyCaptions[i]), IdentifyFrame);
        Identify[i]->setObjectName(QStringLiteral("Identify_%1").arg(i));
        identifyLayout->addWidget(Identify[i]);
    }

    auto* checks = new QVBoxLayout;
    auto addCheck = [&](QCheckBox*& box, const char* name, const char* caption, const char* beside) {
        box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        // The label ends the check box's caption ("Allow employee" "to change own sick time"): it stands
        // right after it, not in a column of its own.
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(box);
        if (beside) {
            QLabel* rest = note(QString::fromLatin1(beside), this);
            rest->setObjectName(QString::fromLatin1(name) + QStringLiteral("Note"));
            rest->setContentsMargins(4, 0, 0, 0);
            line->addWidget(rest);
        }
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

    EditReaderBut = new QPushButton(QStringLiteral("Edit reader params"), this);
    EditReaderBut->setObjectName(QStringLiteral("EditReaderBut"));
    EditReaderBut->setAutoDefault(false);
    connect(EditReaderBut, &QPushButton::clicked, this, &SelConfigForm::EditReaderBut_Click);
    OKBut = new QPushButton(QStringLiteral("OK"), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    connect(OKBut, &QPushButton::clicked, this, &SelConfigForm::OKBut_Click);
    CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    CancelBut->setAutoDefault(false);
    connect(CancelBut, &QPushButton::clicked, this, &SelConfigForm::CancelBut_Click);

    auto* frames = new QHBoxLayout;
    frames->addWidget(ReaderFrame);
    frames->addWidget(IdentifyFrame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EditReaderBut);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    const SelectionChoices c = loadSelectionChoices(program().settings);
    readerOption(c.reader)->setChecked(true);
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
    return options[(index >= 0 && index < 6) ? index : 0];
}

SelectionChoices SelConfigForm::choices() const
{
    SelectionChoices c;
    c.reader = -1;
    for (int i = 0; i < 6 && c.reader < 0; ++i) {
        if (readerOption(i)->isChecked())
            c.reader = i;
    }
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
    ConFigReaderForm::showModal(this);
}

void SelConfigForm::OKBut_Click()
{
    storeSelectionChoices(choices(), program().settings);
    accept();
}

void SelConfigForm::CancelBut_Click()
{
    reject();
}

bool SelConfigForm::showModal(QWidget* parent)
{
    QPointer<SelConfigForm> w = new SelConfigForm(parent);
    const bool ok = w->exec() == QDialog::Accepted;
    delete w;
    return ok;
}
