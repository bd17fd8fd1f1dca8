/*
 * Shows and stores the certification expiration settings: how many days ahead a warning is given,
 * how often it repeats, and whether users with an expired certification get in never, with a
 * password, or always. The constructor builds the boxes and three radio buttons, then fills them
 * from program().settings through certFormValues. OK passes the texts and the chosen button to
 * storeCertSettings and closes only when nothing was refused; Cancel closes without storing.
 * runCertificationSettings runs the window modally and then calls SaveSettings, whichever button
 * closed it.
 */
#include "admin/ui/CertExForm.h"

#include "admin/CertificationSettings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(parent, text);
    label->setWordWrap(true);
    return label;
}

} // namespace

CertExForm::CertExForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CertExForm"));
    setWindowTitle(QStringLiteral("Certificatiion Expiration Notification Configuration"));

    CertExEdit1 = new QLineEdit(this);
    CertExEdit1->setObjectName(QStringLiteral("CertExEdit1"));
    CertExEdit2 = new QLineEdit(this);
    CertExEdit2->setObjectName(QStringLiteral("CertExEdit2"));
    CertExEdit3 = new QLineEdit(this);
    CertExEdit3->setObjectName(QStringLiteral("CertExEdit3"));
    // Typed hidden, each character a "*", as in the password window.
    CertExEdit3->setEchoMode(QLineEdit::Password);
    CertExEdit3->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    CertExRadio1 = new QRadioButton(QStringLiteral("Never allow access to expired certificate users."), this);
    CertExRadio1->setObjectName(QStringLiteral("CertExRadio1"));
    CertExRadio2 = new QRadioButton(
        QStringLiteral("Allow Expired Certificate users entry with this password (requires keyboard)."), this);
    CertExRadio2->setObjectName(QStringLiteral("CertExRadio2"));
    CertExRadio3 =
        new QRadioButton(QStringLiteral("Always allow access to expired certificate users (default)."), this);
    CertExRadio3->setObjectName(QStringLiteral("CertExRadio3"));
    // The three buttons form one group, so checking one unchecks the others.
    auto* group = new QButtonGroup(this);
    group->addButton(CertExRadio1);
    group->addButton(CertExRadio2);
    group->addButton(CertExRadio3);

    CertExOKBut = new QPushButton(QStringLiteral("OK"), this);
    CertExOKBut->setObjectName(QStringLiteral("CertExOKBut"));
    // Enter presses Cancel, the default button. OK is kept from becoming the default when it takes
    // focus, so Enter never stores.
    CertExOKBut->setAutoDefault(false);
    CertExCancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    CertExCancelBut->setObjectName(QStringLiteral("CertExCancelBut"));
    CertExCancelBut->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(wrappedLabel(QStringLiteral("Days before the certification expiration date to give a warning "
                                                "notice . Set to -1 to disable.  Set to 30 for a 1 month advance "
                                                "notification."),
                                 this),
                    0, 0);
    grid->addWidget(CertExEdit1, 0, 1);
    grid->addWidget(wrappedLabel(QStringLiteral("Interval of days before repeating the warning notice.  Set to 7 to "
                                                "be reminded every week.  Set to 0 to be reminded each time logged "
                                                "in."),
                                 this),
                    1, 0);
    grid->addWidget(CertExEdit2, 1, 1);
    grid->addWidget(CertExRadio1, 2, 0, 1, 2);
    grid->addWidget(CertExRadio2, 3, 0);
    grid->addWidget(CertExEdit3, 3, 1);
    grid->addWidget(CertExRadio3, 4, 0, 1, 2);
    // The label column takes the extra width, so the long texts wrap there.
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CertExOKBut);
    buttons->addWidget(CertExCancelBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(620, 300);

    connect(CertExOKBut, &QPushButton::clicked, this, &CertExForm::CertExOKBut_Click);
    connect(CertExCancelBut, &QPushButton::clicked, this, &CertExForm::CertExCancelBut_Click);

    // The boxes are filled only after every widget exists.
    Form_Load();
}

void CertExForm::Form_Load()
{
    // An expiredAccess of 1 checks the Never button and 2 checks the password button; any other
    // value checks the Always button.
    const CertFormValues values = certFormValues(program().settings);
    CertExEdit1->setText(values.warningDays);
    CertExEdit2->setText(values.warningInterval);
    CertExEdit3->setText(values.expiredPassword);
    (values.expiredAccess == 1   ? CertExRadio1
     : values.expiredAccess == 2 ? CertExRadio2
                                 : CertExRadio3)
        ->setChecked(true);
}

void CertExForm::CertExOKBut_Click()
{
    CertFormValues values;
    values.warningDays = CertExEdit1->text();
    values.warningInterval = CertExEdit2->text();
    values.expiredPassword = CertExEdit3->text();
    // Always is stored as 0, so a loaded value other than 1 or 2 is saved as 0 after OK.
    values.expiredAccess = CertExRadio1->isChecked() ? 1 : CertExRadio2->isChecked() ? 2 : 0;
    const CertStoreResult result = storeCertSettings(program().settings, values);
    if (result.problem != CertStoreProblem::None) {
        // Nothing is stored; the window stays open at the box to mend.
        Dialogs::message(result.text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        // WarningDays leads to the first box and WarningInterval to the second; any other problem
        // leads to the password box. Its text is selected so that typing replaces it.
        QLineEdit* box = result.problem == CertStoreProblem::WarningDays       ? CertExEdit1
                         : result.problem == CertStoreProblem::WarningInterval ? CertExEdit2
                                                                               : CertExEdit3;
        box->setFocus();
        box->selectAll();
        return;
    }
    accept();
}

void CertExForm::CertExCancelBut_Click()
{
    reject();
}

void runCertificationSettings(QWidget* parent)
{
    // The QPointer becomes null if the dialog is destroyed during exec, for instance together with
    // its parent, and deleting a null pointer does nothing.
    QPointer<CertExForm> w = new CertExForm(parent);
    w->exec();
    delete w;
    // Runs after OK and Cancel alike.
    SaveSettings();
}
