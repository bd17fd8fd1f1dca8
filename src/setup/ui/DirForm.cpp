/*
 * Shows the four directory settings in editable boxes and hands the edited texts to
 * commitDirectories on OK. The constructor builds the rows and the OK and Cancel row, then fills
 * the boxes from loadDirectoryTexts. closeWhenStored closes the window only when the commit
 * reports the texts stored.
 */
#include "setup/ui/DirForm.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "setup/DirectoriesConfig.h"
#include "setup/ui/ConfigWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DirForm::DirForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirForm"));
    setWindowTitle(QStringLiteral("Directories"));

    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call adds the next grid row: Names at 0, Log at 1, the
    // .txt reports at 2 and the .csv reports at 3.
    auto addBox = [&](QLineEdit*& box, const char* name, const char* caption) {
        QLabel* l = plainLabel(this, QString::fromLatin1(caption));
        box = makeLineEdit(this, name);
        box->setMinimumWidth(360);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    };
    addBox(NamesText, "NamesText", "Names data file Names.txt");
    addBox(LogText, "LogText", "Measurement data file Log.txt");
    addBox(ReportTxtText, "ReportTxtText", "Report .txt files");
    addBox(ReportCSVText, "ReportCSVText", "Report .csv  files");

    QLabel* noteLabel = plainLabel(this, "Normally these are left blank to use the local directory on this computer.");

    QHBoxLayout* buttons = makeOkCancelRow(this, OKBut, CancelBut);
    connect(OKBut, &QPushButton::clicked, this, &DirForm::OKBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &DirForm::CancelBut_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const DirectoryTexts t = loadDirectoryTexts(program().settings);
    NamesText->setText(t.names);
    LogText->setText(t.log);
    ReportTxtText->setText(t.reportTxt);
    ReportCSVText->setText(t.reportCsv);
}

void DirForm::OKBut_Click()
{
    // The texts go in the order the boxes were loaded: names, log, .txt reports, .csv reports. No
    // icon is given, so a refusal's box shows none.
    closeWhenStored(
        *this, commitDirectories({NamesText->text(), LogText->text(), ReportTxtText->text(), ReportCSVText->text()}));
}

void DirForm::CancelBut_Click()
{
    reject();
}

bool DirForm::showModal(QWidget* parent)
{
    return showFreshModal<DirForm>(parent);
}
