/*
 * Builds a magenta password window with a bold prompt, a hidden-typed entry box and OK and Cancel
 * buttons, and records which way it was closed. OK keeps the typed text and sets m_ok; Cancel,
 * Escape and closing from the title bar all leave m_ok false. ask() runs a fresh window modally
 * and reads its result before deleting it.
 */
#include "records/ui/PassForm.h"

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

    PassOKBut = new QPushButton("&OK", this);
    PassOKBut->setObjectName("PassOKBut");
    // Enter in the box presses the default button, which is OK.
    PassOKBut->setDefault(true);
    connect(PassOKBut, &QPushButton::clicked, this, &PassForm::PassOKBut_Click);
    PassCancelBut = new QPushButton("&Cancel", this);
    PassCancelBut->setObjectName("PassCancelBut");
    // Without auto-default, giving Cancel the focus does not take the default role from OK, so
    // Enter still means OK.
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

    PassEdit->setFocus();
}

void PassForm::PassOKBut_Click()
{
    // Taken before done() so that password() still holds the text after exec() returns.
    m_password = PassEdit->text();
    m_ok = true;
    done(QDialog::Accepted);
}

void PassForm::PassCancelBut_Click()
{
    m_ok = false;
    // Cleared so that a cancelled window never hands back typed text.
    m_password.clear();
    done(QDialog::Rejected);
}

void PassForm::reject()
{
    // Escape and any other reject take Cancel's path, so the text is cleared there too.
    PassCancelBut_Click();
}

void PassForm::closeEvent(QCloseEvent* event)
{
    // Closed neither by OK nor by Cancel: it counts as Cancel.
    if (isVisible()) {
        m_ok = false;
        done(QDialog::Rejected);
    }
    event->accept();
}

std::optional<QString> PassForm::ask(const QString& prompt, QWidget* parent)
{
    // The guard goes null if the window is destroyed during exec(), leaving the result empty, and
    // deleting null does nothing.
    QPointer<PassForm> w = new PassForm(parent);
    w->PassFormLabel->setText(prompt);
    w->exec();
    std::optional<QString> result;
    if (w && !w->wasCancelled())
        result = w->password();
    delete w;
    return result;
}
