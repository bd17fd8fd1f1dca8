#include "setup/ui/HelpForm.h"

#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "reports/ui/DispForm.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HelpForm::HelpForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help.txt"));
    setAttribute(Qt::WA_DeleteOnClose);

    CloseBut = new QPushButton(QStringLiteral("Close"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    CloseBut->setDefault(true);
    CloseBut->setAutoDefault(true);
    TextBox = new QPlainTextEdit(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextBox->setReadOnly(true);
    // The box takes no Tab or Enter of its own, so Enter still reaches the default button.
    TextBox->setTabChangesFocus(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(CloseBut, 0, Qt::AlignLeft);
    layout->addWidget(TextBox, 1);
    resize(720, 560);

    connect(CloseBut, &QPushButton::clicked, this, &HelpForm::CloseBut_Click);
    CloseBut->setFocus();
}

void HelpForm::Form_Load()
{
    // The help text's columns are aligned with blanks: it needs the fixed-pitch font of the viewer's help texts.
    TextBox->setFont(viewerTextFont(TextBox->font(), 1));
    QStringList lines;
    if (!readTextLines(resolveFileNoCase(program().settings.HelpFilePath), lines)) {
        Dialogs::message(QStringLiteral(" Error opening help file"));
        return;
    }
    TextBox->setPlainText(lines.join(u'\n'));
}

void HelpForm::CloseBut_Click()
{
    close();
}

void HelpForm::keyPressEvent(QKeyEvent* event)
{
    // Close is both the default and the cancel button.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        CloseBut->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

HelpForm* showSimpleHelp(QWidget* parent)
{
    auto* help = new HelpForm(parent);
    help->show();
    help->raise();
    help->activateWindow();
    help->Form_Load();
    return help;
}
