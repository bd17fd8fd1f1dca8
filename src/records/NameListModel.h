#pragma once

#include <QAbstractListModel>
#include <QString>

/**
 * The main window's name list over the program-wide table: entry i is " " + (i + 1) right-aligned in five
 * characters + ". " + FullName. Texts are made when shown, so a refill of 100001 names costs nothing; the
 * row count is taken at each refill, so an editor changing NameCount in between does not move the list.
 */
class NameListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    /** The one list of the program, refilled by FillNameList. */
    static NameListModel& instance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /** Takes the table's NameCount records anew. */
    void refill();
    /** The list text of table index `index` (also for searching the list). */
    static QString entryText(qint32 index);

signals:
    /** Select entry 0 and run the list's selection handling; sent by FillNameList when there is a record. */
    void selectFirstEntryRequested();

private:
    NameListModel() = default;
    int m_rows = 0;
};
