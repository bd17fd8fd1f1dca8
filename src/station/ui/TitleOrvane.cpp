/*
 * Builds the title window for branding code 5. It works like TitleForm, but every supplier text is
 * fixed here, the gradient is green, and the version ends in "a". It has no mouse or key handlers,
 * so besides OK and the 5-second timer only QDialog's own key handling can end it, and Esc there
 * rejects.
 */
#include "station/ui/TitleOrvane.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The label is centred and appended, so the call order sets the vertical order.
QLabel* addLabel(QWidget* parent, QVBoxLayout* layout, const char* name, const char* text)
{
    QLabel* l = makeLabel(parent, name, text);
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
    return l;
}

} // namespace

TitleOrvane::TitleOrvane(QWidget* parent) : QDialog(parent)
{
    setObjectName("TitleOrvane");
    setWindowTitle("GRINTALLO TEST LOG");
    QPalette p = palette();
    // The gradient runs down 420 px, the window's larger block of lines taking more height than
    // TitleForm's.
    QLinearGradient background(0, 0, 0, 420);
    background.setColorAt(0, QColor(235, 245, 235));
    background.setColorAt(1, QColor(160, 205, 170));
    p.setBrush(QPalette::Window, background);
    setPalette(p);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    // The version line starts out empty and is filled from the settings at the end of the
    // constructor.
    Label13 = addLabel(this, layout, "Label13", "");
    QFont title = Label13->font();
    title.setPointSize(14);
    title.setBold(true);
    Label13->setFont(title);
    layout->addSpacing(16);
    Label1 = addLabel(this, layout, "Label1", "Orvane");
    QFont big = Label1->font();
    big.setPointSize(20);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = addLabel(this, layout, "Label2", "Orvane 750 ESD Test Systems");
    Label3 = addLabel(this, layout, "Label3", "200 Meter Road");
    Label4 = addLabel(this, layout, "Label4", "Anytown");
    Label5 = addLabel(this, layout, "Label5", "Tel. 555-0150     Fax 555-0151");
    Label6 = addLabel(this, layout, "Label6", "sales@orvane.example");
    Label7 = addLabel(this, layout, "Label7", "www.orvane.example");
    layout->addSpacing(8);
    Label8 = addLabel(this, layout, "Label8", "Wrist strap and heel strap testers");
    Label9 = addLabel(this, layout, "Label9", "Ask for our grounding monitors and test stations");
    layout->addSpacing(8);
    Label10 = addLabel(this, layout, "Label10", "Copyright Orvane. All rights reserved.");
    layout->addSpacing(12);

    Command1 = new QPushButton("Ok", this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &TitleOrvane::Command1_Click);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TitleOrvane::Timer1_Timer);
    Timer1->start();

    // For example, version 3.2 shows "Ver 3.2a".
    Label13->setText("Grintallo Test Log Ver " + program().settings.ProgramVersion + "a");
    setMinimumWidth(420);
}

void TitleOrvane::Command1_Click()
{
    done(QDialog::Accepted);
}

void TitleOrvane::Timer1_Timer()
{
    // The timer fires once; stopping it is harmless either way.
    Timer1->stop();
    done(QDialog::Accepted);
}
