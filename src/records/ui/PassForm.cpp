#include "records/ui/PassForm.h"

#include "records/Passwords.h"
#include "records/Program.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PassForm::PassForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("PassForm");
    setWindowTitle("Password");
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::magenta);
    setPalette(p);
    setAutoFillBackground(true);

    PassFormLabel = new QLabel("Please enter the password.", this);
    PassFormLabel->setObjectName("PassFormLabel");
    PassFormLabel->setTextFormat(Qt::PlainText);
    PassFormLabel->setAlignment(Qt::AlignCenter);
    PassFormLabel->setWordWrap(true);
    QFont bold = PassFormLabel->font();
    bold.setBold(true);
    PassFormLabel->setFont(bold);

    PassEdit = new QLineEdit(this);
    PassEdit->setObjectName("PassEdit");
    PassEdit->setEchoMode(QLineEdit::Password);
    PassEdit->setFont(bold);
    PassEdit->setStyleSheet("QLineEdit { background: white; lineedit-password-character: 42; }");
    connect(PassEdit, &QLineEdit::textChanged, this, &PassForm::PassEdit_Change);

    PassOKBut = new QPushButton("&OK", this);
    PassOKBut->setObjectName("PassOKBut");
    // Enter in the box presses the default button, which is OK.
    PassOKBut->setDefault(true);
    connect(PassOKBut, &QPushButton::clicked, this, &PassForm::PassOKBut_Click);
    PassCancelBut = new QPushButton("&Cancel", this);
    PassCancelBut->setObjectName("PassCancelBut");
    PassCancelBut->setAutoDefault(false);
    connect(PassCancelBut, &QPushButton::clicked, this, &PassForm::PassCancelBut_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PassOKBut);
    buttons->addWidget(PassCancelBut);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PassFormLabel);
    layout->addWidget(PassEdit);
    layout->addLayout(buttons);
    resize(360, 140);

    program().EnteredPassword = kPasswordCancelMarker;
    PassEdit->setFocus();
}

void PassForm::PassEdit_Change()
{
    program().EnteredPassword = PassEdit->text();
}

void PassForm::PassOKBut_Click()
{
    // The box's own text, not the last change: another handler may have emptied EnteredPassword meanwhile.
    m_password = PassEdit->text();
    m_ok = true;
    // The marker typed as text must not read as Cancel to callers that only look at EnteredPassword.
    program().EnteredPassword = m_password == kPasswordCancelMarker ? QString() : m_password;
    done(QDialog::Accepted);
}

void PassForm::PassCancelBut_Click()
{
    m_ok = false;
    m_password.clear();
    program().EnteredPassword = kPasswordCancelMarker;
    done(QDialog::Rejected);
}

void PassForm::reject()
{
    PassCancelBut_Click();
}

void PassForm::closeEvent(QCloseEvent* event)
{
    // Closed neither by OK nor by Cancel: it counts as Cancel, and EnteredPassword keeps what it holds.
    if (isVisible()) {
        m_ok = false;
        done(QDialog::Rejected);
    }
    event->accept();
}

std::optional<QString> PassForm::ask(const QString& prompt, QWidget* parent)
{
    QPointer<PassForm> w = new PassForm(parent);
    w->PassFormLabel->setText(prompt);
    w->exec();
    std::optional<QString> result;
    if (w && !w->wasCancelled())
        result = w->password();
    delete w;
    return result;
}
