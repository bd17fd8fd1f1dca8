/*
 * Builds the general configuration window as a grid of captioned boxes, fills it from the
 * program's settings and writes it back on OK. The constructor lays out the rows, then showChoices
 * copies a GeneralChoices loaded from the settings into the boxes. OKBut_Click gathers them again
 * through choices(), hands them to storeGeneralChoices and lets closeWhenStored decide whether the
 * window closes. The font name is never typed: it sits in a label that only the font chooser
 * changes. The tester port is never deleted here, and only its DTR line is touched, and only after
 * a successful store.
 */
#include "setup/ui/Configform.h"

#include "platform/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "reports/ui/DialogForm.h"
#include "setup/ui/ConfigWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Configform::Configform(SerialPort* testerPort, QWidget* parent) : QDialog(parent), m_testerPort(testerPort)
{
    setObjectName(QStringLiteral("Configform"));
    setWindowTitle(QStringLiteral("Configuration Window"));

    CompanyNameTextBox = makeLineEdit(this, "CompanyNameTextBox");
    ComPortTextBox = makeLineEdit(this, "ComPortTextBox");
    PrinterFontSizeTextBox = makeLineEdit(this, "PrinterFontSizeTextBox");
    PrinterFontNameLabel = makeLabel(this, "PrinterFontNameLabel");
    ChangeFontNameBut = makeButton(this, "ChangeFontNameBut", "Change Font Name");
    // Without auto-default this button never becomes the one that Enter presses while it has
    // focus.
    ChangeFontNameBut->setAutoDefault(false);
    IgnoreWorkGroupTextBox = makeLineEdit(this, "IgnoreWorkGroupTextBox");
    TagText = makeLineEdit(this, "TagText");
    PasswordExpirationTimeText = makeLineEdit(this, "PasswordExpirationTimeText");
    AltViewerText = makeLineEdit(this, "AltViewerText");
    RetestTimeText = makeLineEdit(this, "RetestTimeText");
    WelcomeText = makeLineEdit(this, "WelcomeText");
    ScanBadgeText = makeLineEdit(this, "ScanBadgeText");
    AllowOfflineTestingCheck = makeCheckBox(this, "AllowOfflineTestingCheck", "Allow offline testing");
    ShowFailedExceptionsCheck =
        makeCheckBox(this, "ShowFailedExceptionsCheck", "Show failures only on exception reports.");
    OKBut = makeButton(this, "OKBut", "OK");
    CancelBut = makeButton(this, "CancelBut", "Cancel");

    QLayout* grid = layOutRows();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(grid);
    whole->addLayout(buttons);

    // Needs every box made above, since showChoices writes into each of them.
    showChoices(loadGeneralChoices(program().settings));

    connect(ChangeFontNameBut, &QPushButton::clicked, this, &Configform::ChangeFontNameBut_Click);
    connect(OKBut, &QPushButton::clicked, this, &Configform::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &Configform::CancelBut_Click);
}

// A row a setting: its caption, its box and what the box takes.
QLayout* Configform::layOutRows()
{
    // One entry per row, in screen order; a null label leaves column 0 empty (the two check
    // boxes), and a null note leaves column 2 empty.
    const struct {
        const char* label;
        QWidget* control;
        const char* note;
    } rows[] = {
        {"Company Name:", CompanyNameTextBox, nullptr},
        {"Comm Port:", ComPortTextBox, "( Usually 1-4 depending on which comm board.)"},
        {"Printer Font Size:", PrinterFontSizeTextBox, "( Typically 7.5 , and set Landscape mode for monthly report.)"},
        {"Printer Font Name:", PrinterFontNameLabel, nullptr},
        {"Ignore workgroup:", IgnoreWorkGroupTextBox, "(The workgroup ID that will be ignored by exception reports.)"},
        {"Print a tag of type:", TagText,
         "( Prints a tag when an employee passes, 0 for none, 1 for S600,                      2 for generic.)"},
        {"Password expire time:", PasswordExpirationTimeText, "( minutes.  0 = infinite.)"},
        {"Alt. viewer program", AltViewerText, nullptr},
        {"Max retest time:", RetestTimeText, "( seconds.  0 = infinite.)"},
        {"Welcome message", WelcomeText, nullptr},
        {"Scan badge message", ScanBadgeText, nullptr},
        {nullptr, AllowOfflineTestingCheck, "( Will not charge battery and will allow unauthorized door entry)"},
        {nullptr, ShowFailedExceptionsCheck, nullptr},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& r : rows) {
        if (r.label) {
            QLabel* label = plainLabel(this, QString::fromLatin1(r.label));
            label->setBuddy(r.control);
            grid->addWidget(label, row, 0);
        }
        grid->addWidget(r.control, row, 1);
        // The font name row carries the change button in column 2 instead of a note, which is why
        // that row's note is null.
        if (r.control == PrinterFontNameLabel)
            grid->addWidget(ChangeFontNameBut, row, 2);
        else if (r.note)
            grid->addWidget(plainLabel(this, QString::fromLatin1(r.note)), row, 2);
        // Rows run from 0 to 12, one per table entry, whether or not it has a caption.
        ++row;
    }
    return grid;
}

// The inverse of choices(), which reads the same thirteen fields back; a field added to
// GeneralChoices needs a line in both.
void Configform::showChoices(const GeneralChoices& c)
{
    CompanyNameTextBox->setText(c.companyName);
    ComPortTextBox->setText(c.comPort);
    PrinterFontSizeTextBox->setText(c.printerFontSize);
    PrinterFontNameLabel->setText(c.printerFontName);
    IgnoreWorkGroupTextBox->setText(c.ignoreWorkGroup);
    TagText->setText(c.tagType);
    PasswordExpirationTimeText->setText(c.passwordExpiration);
    AltViewerText->setText(c.altViewer);
    RetestTimeText->setText(c.retestTime);
    WelcomeText->setText(c.welcome);
    ScanBadgeText->setText(c.scanBadge);
    AllowOfflineTestingCheck->setChecked(c.allowOfflineTesting);
    ShowFailedExceptionsCheck->setChecked(c.showFailedExceptions);
}

// The window lives on the stack only for the exec, which blocks until OK, Cancel or the close box
// ends it.
bool Configform::showModal(SerialPort* testerPort, QWidget* parent)
{
    Configform form(testerPort, parent);
    return form.exec() == QDialog::Accepted;
}

// Every text box is returned exactly as typed; no conversion happens here.
GeneralChoices Configform::choices() const
{
    GeneralChoices c;
    c.companyName = CompanyNameTextBox->text();
    c.comPort = ComPortTextBox->text();
    c.printerFontSize = PrinterFontSizeTextBox->text();
    c.printerFontName = PrinterFontNameLabel->text();
    c.ignoreWorkGroup = IgnoreWorkGroupTextBox->text();
    c.tagType = TagText->text();
    c.passwordExpiration = PasswordExpirationTimeText->text();
    c.altViewer = AltViewerText->text();
    c.retestTime = RetestTimeText->text();
    c.welcome = WelcomeText->text();
    c.scanBadge = ScanBadgeText->text();
    c.allowOfflineTesting = AllowOfflineTestingCheck->isChecked();
    c.showFailedExceptions = ShowFailedExceptionsCheck->isChecked();
    return c;
}

void Configform::ChangeFontNameBut_Click()
{
    Dialogs::message(QStringLiteral("Please enter the printer Font Name (Courier or fixed width font) for the report. "
                                    "Setup printer for landscape mode."));
    const Settings& s = program().settings;
    // The chooser starts from the stored settings, not from the label, so a name picked earlier in
    // this window but not yet stored is not its starting point.
    QFont initial(s.PrinterFontName);
    // A stored size of 0 or less keeps the font's default size; for example, 7.5 starts the
    // chooser at 7.5 points.
    if (s.PrinterFontSize > 0)
        initial.setPointSizeF(s.PrinterFontSize);
    DialogForm dialogs(this);
    const std::optional<QFont> chosen = dialogs.ShowFont(initial);
    // Both a cancelled chooser (no value) and a font with an empty family end here, and the label
    // keeps its text.
    if (!chosen || chosen->family().isEmpty()) {
        Dialogs::message(QStringLiteral(" Cancel pressed or error"));
        return;
    }
    // Only the name is taken; the size stays that of its own box.
    PrinterFontNameLabel->setText(chosen->family());
}

void Configform::OKBut_Click()
{
    Settings& s = program().settings;
    // storeGeneralChoices writes into the live settings s and reports in outcome whether it did.
    const ConfigOutcome outcome = storeGeneralChoices(choices(), s);
    // Accepting here only ends the modal loop once this handler returns, so the DTR step still
    // runs. It reads s after the store, so the line follows the stored value: AllowOfflineTesting
    // 0 raises DTR and any other value lowers it. A refusal, or a null or closed port, leaves the
    // line untouched.
    closeWhenStored(*this, outcome, Dialogs::Icon::Warning);
    // The tester powers the door and charges its battery through DTR; offline testing keeps it off.
    if (outcome.stored && m_testerPort && m_testerPort->isOpen())
        m_testerPort->setDtr(s.AllowOfflineTesting == 0);
}

void Configform::CancelBut_Click()
{
    // Nothing is stored, and the DTR line keeps its state.
    done(QDialog::Rejected);
}
