/*
 * Shows the valid employee records as a flat Qt list of numbered names. refill resets the model to
 * the table's current count, and rows past that count give no data.
 */
#include "records/NameListModel.h"

#include "records/Program.h"

#include <algorithm>

NameListModel& NameListModel::instance()
{
    // Never destroyed: the windows may still hold it while the application shuts down.
    static NameListModel* const model = new NameListModel;
    return *model;
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    return entryText(index.row());
}

void NameListModel::refill()
{
    const EmployeeTable& table = program().table;
    beginResetModel();
    // The count is clamped to the slots already made, so no row points past the records vector.
    m_rows = static_cast<int>(std::clamp<qint64>(table.NameCount, 0, static_cast<qint64>(table.records.size())));
    endResetModel();
}

QString NameListModel::entryText(qint32 index)
{
    const EmployeeTable& table = program().table;
    if (index < 0 || (index > table.NameCapacity && static_cast<size_t>(index) >= table.records.size()))
        return {};
    // The number is one-based and padded to five places after a leading blank, so index 41 gives
    // four blanks, "42. ", then the name.
    return u' ' + QString::number(index + 1).rightJustified(5, u' ') + QStringLiteral(". ") + table[index].FullName;
}
