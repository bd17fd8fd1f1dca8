/*
 * Gives the leave frame its behaviour. Each status button writes its letter and today's date into
 * the boxes. Update hands the three boxes to UpdateAttendance, which changes the editor's
 * WorkingAttendance bytes. Yearly summary formats the current year and shows it in the report
 * viewer, modal or not. buildEditorLeavePanel has the signature ModForm::setLeavePanelBuilder
 * takes and wires all of this to one editor window.
 */
#include "admin/ui/LeavePanel.h"

#include "admin/LeaveStatus.h"
#include "admin/ui/ModForm.h"
#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/Program.h"
#include "reports/ui/DispForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Buttons fill a column top to bottom, seven to a column; the button at index 9 lands in row 2,
// column 1.
constexpr int kButtonRows = 7;

const QString& leaveBatch()
{
    static const QString batch = QStringLiteral("Leave.bat");
    return batch;
}

const QString& summaryCaption()
{
    static const QString caption = QStringLiteral("Leave Status");
    return caption;
}

} // namespace

void addLeaveStatusButtons(QWidget* owner, QGridLayout* grid, QLineEdit* status, QLineEdit* start, QLineEdit* stop)
{
    int i = 0;
    for (const LeaveStatusButton& b : kLeaveStatusButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), owner);
        button->setObjectName(QLatin1String(b.name));
        // Keeps the button from becoming the dialog's default, so Enter typed in a box does not
        // press it.
        button->setAutoDefault(false);
        grid->addWidget(button, i % kButtonRows, i / kButtonRows);
        ++i;
        // The letter is copied into the slot, but the three boxes are held as raw pointers. They
        // must live as long as `owner`, the connection's context.
        const QString letter = QString(QChar::fromLatin1(b.letter));
        QObject::connect(button, &QPushButton::clicked, owner, [letter, status, start, stop] {
            status->setText(letter);
            // SetLeaveDatesToToday
            const QString today = FormatShortDate(Clock::today());
            start->setText(today);
            stop->setText(today);
        });
    }
}

void runLeaveUpdate(QByteArray& attendance, const QLineEdit* status, const QLineEdit* start, const QLineEdit* stop)
{
    QString problem;
    // On failure only the problem text is shown; the boxes are left as typed.
    if (!UpdateAttendance(attendance, status->text(), start->text(), stop->text(), Clock::today(), &problem))
        Dialogs::message(problem, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

void showInViewerModally(const QString& caption, const QString& text, const QString& batch, int fontStep)
{
    // Only a viewer that is both visible and non-modal is hidden; a modal one is left as it is.
    if (DispForm* open = DispForm::openWindow(); open && open->isVisible() && !open->isModal())
        open->hide();
    // The batch name goes into the shared program state before the viewer is loaded and stays
    // there afterwards.
    program().PrintMacroName = batch;
    DispForm* viewer = DispForm::load();
    viewer->setWindowTitle(caption);
    viewer->setViewerFont(fontStep);
    viewer->setText(text);
    viewer->exec();
}

void showYearlySummary(const EmployeeRecord& record, const QByteArray& attendance, bool modal)
{
    // The year comes from Clock::today, so the summary always covers the current calendar year.
    const QString text = YearlySummaryText(record, attendance, Clock::today().year());
    if (modal)
        showInViewerModally(summaryCaption(), text, leaveBatch(), 0);
    else
        DispForm::showText(summaryCaption(), text, leaveBatch(), 0, false);
}

void buildEditorLeavePanel(ModForm& form)
{
    addLeaveStatusButtons(form.LeaveFrame, form.LeaveButtonsLayout, form.StatusText, form.StatusStartDateText,
                          form.StatusStopDateText);
    ModForm* f = &form;
    // Each slot captures the form pointer with the form as context, so the connections end when
    // the form is destroyed.
    QObject::connect(form.UseBut, &QPushButton::clicked, f, [f] {
        runLeaveUpdate(f->editor().WorkingAttendance, f->StatusText, f->StatusStartDateText, f->StatusStopDateText);
    });
    QObject::connect(form.SummaryBut, &QPushButton::clicked, f, [f] {
        const EmployeeTable& t = program().table;
        // Keeps the table index within 0 to NameCapacity; an EditIndex of -1 reads record 0.
        const qint32 index = std::clamp<qint32>(f->editor().EditIndex, 0, t.NameCapacity);
        showYearlySummary(t[index], f->editor().WorkingAttendance, false);
    });
}
