/*
 * Builds a modal picker over the employee table and turns the user's choice into the report
 * parameters. The constructor lays out the widgets, wires the three buttons and fills the combo
 * box at once, so a caller can still narrow the form with requireOneEmployee() before exec(). Each
 * row carries its table index and employee ID in their own data roles, and OK uses them to find
 * the same person again if the table was read anew meanwhile. Every way of closing ends in
 * leaveAnswer(), which writes name, index and ID together.
 */
#include "reports/ui/IndividualEmployeeSelectionForm.h"

#include "records/Program.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Data roles of each combo row: the record's table index and its EmployeeID, both read back by
// OKBut_Click.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
} // namespace

IndividualEmployeeSelectionForm::IndividualEmployeeSelectionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IndividualEmployeeSelectionForm"));
    setWindowTitle(QStringLiteral("Individual Employee Selection Window"));

    CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    AllBut = new QPushButton(QStringLiteral("All"), this);
    AllBut->setObjectName(QStringLiteral("AllBut"));
    OKBut = new QPushButton(QStringLiteral("OK"), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    EmployeeSelectionCombo = new QComboBox(this);
    EmployeeSelectionCombo->setObjectName(QStringLiteral("EmployeeSelectionCombo"));
    EmployeeSelectionCombo->setEditable(false);
    // Sizing to the contents would measure every name of a large table.
    EmployeeSelectionCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EmployeeSelectionCombo->setMinimumContentsLength(32);
    if (auto* view = qobject_cast<QListView*>(EmployeeSelectionCombo->view()))
        view->setUniformItemSizes(true);
    HelpLab = new QLabel(this);
    HelpLab->setObjectName(QStringLiteral("HelpLab"));
    HelpLab->setTextFormat(Qt::PlainText);
    HelpLab->setWordWrap(true);
    HelpLab->setText(QStringLiteral(
        "If a report is desired for a single employee then click the arrow in the selection box, choose the "
        "emplyee, and press the OK button.  If all employees are desired, then either click the All button or do "
        "not select any employee and click the OK button.  To cancel the report press the Cancel button."));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CancelBut);
    buttons->addStretch(1);
    buttons->addWidget(AllBut);
    buttons->addStretch(1);
    buttons->addWidget(OKBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(EmployeeSelectionCombo);
    layout->addWidget(HelpLab);
    resize(420, 200);

    connect(OKBut, &QPushButton::clicked, this, &IndividualEmployeeSelectionForm::OKBut_Click);
    connect(AllBut, &QPushButton::clicked, this, &IndividualEmployeeSelectionForm::AllBut_Click);
    connect(CancelBut, &QPushButton::clicked, this, &IndividualEmployeeSelectionForm::CancelBut_Click);

    Form_Load();
}

void IndividualEmployeeSelectionForm::Form_Load()
{
    const EmployeeTable& table = program().table;
    // Only records counted by NameCount and present in records are listed: NameCount 5 with 3
    // records gives 3, and a negative NameCount gives 0.
    const qint32 count = std::max<qint32>(0, std::min<qint32>(table.NameCount, qint32(table.records.size())));
    std::vector<qint32> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The list is alphabetical without regard to case; equal names keep the table's order.
    std::stable_sort(order.begin(), order.end(), [&table](qint32 a, qint32 b) {
        return QString::compare(table[a].FullName, table[b].FullName, Qt::CaseInsensitive) < 0;
    });
    // Filled before it is attached, so that a large table costs no signal per entry.
    auto* model = new QStandardItemModel(count, 1, EmployeeSelectionCombo);
    for (qint32 row = 0; row < count; ++row) {
        const EmployeeRecord& r = table[order[static_cast<size_t>(row)]];
        auto* item = new QStandardItem(r.FullName);
        // The index stored is the record's place in the table before sorting, not the row's place
        // in the alphabetical list.
        item->setData(order[static_cast<size_t>(row)], kIndexRole);
        item->setData(r.EmployeeID, kIdRole);
        model->setItem(row, 0, item);
    }
    EmployeeSelectionCombo->setModel(model);
    // No entry is chosen at first, so OK pressed without a choice means all employees.
    EmployeeSelectionCombo->setCurrentIndex(-1);
}

void IndividualEmployeeSelectionForm::requireOneEmployee()
{
    AllBut->setEnabled(false);
    HelpLab->setText(QStringLiteral("Click on the arrow and select an Employee."));
    // With an empty list the selection stays at -1, and OK then answers " " for all.
    if (EmployeeSelectionCombo->count() > 0)
        EmployeeSelectionCombo->setCurrentIndex(0);
}

void IndividualEmployeeSelectionForm::OKBut_Click()
{
    const int row = EmployeeSelectionCombo->currentIndex();
    const QString name = row >= 0 ? EmployeeSelectionCombo->itemText(row) : QString();
    if (name.isEmpty()) {
        // No row chosen, or a row whose name is empty, is taken as all employees.
        leaveAnswer(QStringLiteral(" "), -1);
        QDialog::accept();
        return;
    }
    // The records may have been read again while the window was open: the person is found by name and ID.
    const EmployeeTable& table = program().table;
    qint32 index = EmployeeSelectionCombo->itemData(row, kIndexRole).toInt();
    const QString id = EmployeeSelectionCombo->itemData(row, kIdRole).toString();
    // The stored index is used only while it lies inside both table bounds and still holds the
    // same name and ID; otherwise the table is searched by name and ID together.
    const bool stillThere = index >= 0 && index < table.NameCount && index < qint32(table.records.size()) &&
                            table[index].FullName == name && table[index].EmployeeID == id;
    if (!stillThere)
        index = table.find(name, id);
    if (index < 0) {
        // The employee has gone: the report is cancelled rather than run for someone else.
        leaveAnswer(QString(), -1);
        QDialog::reject();
        return;
    }
    leaveAnswer(name, index);
    QDialog::accept();
}

void IndividualEmployeeSelectionForm::AllBut_Click()
{
    leaveAnswer(QStringLiteral(" "), -1);
    QDialog::accept();
}

void IndividualEmployeeSelectionForm::CancelBut_Click()
{
    leaveAnswer(QString(), -1);
    QDialog::reject();
}

// CancelBut_Click calls QDialog::reject by its qualified name, so this override is not entered
// again.
void IndividualEmployeeSelectionForm::reject()
{
    // Esc and the close box cancel the report instead of leaving an earlier answer in force.
    CancelBut_Click();
}

void IndividualEmployeeSelectionForm::leaveAnswer(const QString& name, qint32 index)
{
    ReportParameters& report = program().report;
    report.SelectedEmployeeName = name;
    report.SelectedEmployeeIndex = index;
    // The ID goes with the name, so that the writers find this employee again, even beside a namesake.
    const EmployeeTable& table = program().table;
    // An index of -1 or one outside the table leaves the ID empty, as for All and Cancel.
    report.SelectedEmployeeID = index >= 0 && index < table.NameCount && index < qint32(table.records.size())
                                    ? table[index].EmployeeID
                                    : QString();
}
