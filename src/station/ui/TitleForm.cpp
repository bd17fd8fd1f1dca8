/*
 * Builds the title window: a gradient background, a version line and a supplier block chosen by
 * the BrandingCode setting, an OK button and a 5-second single-shot timer. OK, the timer, a click
 * on the background and most keys all end it with Accepted. showTitleWindow picks TitleOrvane for
 * code 5 and otherwise this form, runs it modally and deletes it afterwards.
 */
#include "station/ui/TitleForm.h"

#include "platform/ui/Controls.h"
#include "records/Program.h"
#include "station/ui/TitleOrvane.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One supplier's texts, one for each label, plus the point size of the firm name.
struct VendorBlock {
    const char* firm;
    const char* slogan;
    const char* street;
    const char* town;
    const char* phoneFax;
    const char* rights;
    int firmPointSize;
};

// The maker's own block, then those of the editions 2 to 5; the texts are this program's configuration.
const VendorBlock kMakerBlock{"Kestrova",
                              "ESD Test Equipment",
                              "100 Tester Way",
                              "Anytown",
                              "Tel. 555-0100     Fax 555-0101",
                              "Copyright Kestrova. All rights reserved.",
                              20};
// Indexed by BrandingCode - 2 for codes 2 to 5.
const VendorBlock kEditionBlocks[] = {
    {"Kestrova Service Partner", "ESD Test Systems and Service", "12 Service Road", "Anytown",
     "Tel. 555-0120     Fax 555-0121", "Copyright Kestrova. All rights reserved.", 16},
    {"Kestrova Reseller", "Static Control Products", "34 Market Street", "Anytown", "Tel. 555-0130     Fax 555-0131",
     "Copyright Kestrova. All rights reserved.", 18},
    {"Kestrova OEM Edition", "ESD Protection Test Log", "56 Industry Park", "Anytown", "Tel. 555-0140     Fax 555-0141",
     "Copyright Kestrova. All rights reserved.", 16},
    {"Orvane", "Orvane 750 ESD Test Systems", "200 Meter Road", "Anytown", "Tel. 555-0150     Fax 555-0151",
     "Copyright Orvane. All rights reserved.", 20},
};

// Each label is centred and appended, so the call order sets the vertical order.
QLabel* addLabel(QWidget* parent, QVBoxLayout* layout, const char* name)
{
    QLabel* l = makeLabel(parent, name);
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
    return l;
}

// Only the firm name changes font: bold, at the block's point size.
void fillBlock(TitleForm* w, const VendorBlock& b)
{
    w->Label7->setText(b.firm);
    QFont big = w->Label7->font();
    big.setPointSize(b.firmPointSize);
    big.setBold(true);
    w->Label7->setFont(big);
    w->Label3->setText(b.slogan);
    w->Label2->setText(b.street);
    w->Label4->setText(b.town);
    w->Label5->setText(b.phoneFax);
    w->Label6->setText(b.rights);
}

} // namespace

TitleForm::TitleForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TitleForm");
    setWindowTitle("GRINTALLO TEST LOG");
    QPalette p = palette();
    // The gradient runs down 360 px; below that the end colour continues.
    QLinearGradient background(0, 0, 0, 360);
    background.setColorAt(0, QColor(225, 240, 255));
    background.setColorAt(1, QColor(150, 190, 230));
    p.setBrush(QPalette::Window, background);
    setPalette(p);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    Label1 = addLabel(this, layout, "Label1");
    QFont title = Label1->font();
    title.setPointSize(14);
    title.setBold(true);
    Label1->setFont(title);
    layout->addSpacing(16);
    Label7 = addLabel(this, layout, "Label7");
    Label3 = addLabel(this, layout, "Label3");
    Label2 = addLabel(this, layout, "Label2");
    Label4 = addLabel(this, layout, "Label4");
    Label5 = addLabel(this, layout, "Label5");
    layout->addSpacing(12);
    Label6 = addLabel(this, layout, "Label6");
    layout->addSpacing(12);

    Command1 = new QPushButton("Ok", this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &TitleForm::Command1_Click);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);

    // Fires once after 5000 ms unless the dialog ends sooner.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TitleForm::Timer1_Timer);
    Timer1->start();

    // Codes 2 to 5 pick an edition block and add a letter after "s": code 3 gives
    // kEditionBlocks[1] and the suffix "sc", and code 2 gives "sb". Any other code gives the
    // maker's block and just "s".
    const int code = program().settings.BrandingCode;
    QString version = "Grintallo Test Log Ver " + program().settings.ProgramVersion + "s";
    if (code >= 2 && code <= 5) {
        fillBlock(this, kEditionBlocks[code - 2]);
        version += QChar('b' + (code - 2));
    } else {
        fillBlock(this, kMakerBlock);
    }
    Label1->setText(version);
    setMinimumWidth(420);
}

void TitleForm::Command1_Click()
{
    done(QDialog::Accepted);
}

// If the dialog ends first, the timer goes when showTitleWindow deletes the dialog, its parent.
void TitleForm::Timer1_Timer()
{
    Timer1->stop();
    done(QDialog::Accepted);
}

void TitleForm::mousePressEvent(QMouseEvent* event)
{
    // Only the background: a click on a label reaches the window too, since labels take no clicks.
    if (!childAt(event->position().toPoint())) {
        Command1_Click();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TitleForm::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc go to the OK button; any other key closes only when the window itself has the focus.
    const QWidget* focus = focusWidget();
    const bool navigation =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
    // Example: with no focus widget, or the dialog itself focused, a key such as A closes the
    // dialog; with the button focused it goes to QDialog.
    if (!navigation && (!focus || focus == this)) {
        Command1_Click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Clicking OK rather than rejecting makes Esc end the dialog with Accepted too.
        Command1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showTitleWindow(QWidget* parent)
{
    // The QPointer reads null if the dialog is destroyed during exec, and deleting it then does
    // nothing.
    QPointer<QDialog> w;
    if (program().settings.BrandingCode == 5)
        w = new TitleOrvane(parent);
    else
        w = new TitleForm(parent);
    w->exec();
    delete w;
}
