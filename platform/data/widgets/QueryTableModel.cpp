/*
 * Presents a query as a flat table model: columns come from the set definitions or, when there are
 * none and the query is active, from its field names, and cells are read from the query only
 * inside data(). Query signals drive the model: open, close and destruction reset it through
 * rebuild(); row insert and remove signals become begin/end pairs; a current-row change refreshes
 * only the vertical-header sections of the old and new rows. rebuild() also maps each shown column
 * to a field index once, so data() does no name lookup.
 */
#include "platform/data/widgets/QueryTableModel.h"

#include "platform/data/DbQuery.h"

namespace {
// The row indicator: the mark beside the current row.
const QString CurrentRowMark = QStringLiteral(u"\u25B6");

Qt::Alignment withVerticalCentre(Qt::Alignment alignment)
{
    // A vertical flag is added only when none is given: AlignRight becomes
    // AlignRight|AlignVCenter, AlignRight|AlignTop stays as it is.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    return alignment;
}
} // namespace

QueryTableModel::QueryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setQuery(DbQuery *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &DbQuery::opened, this, [this] { rebuild(); });
        connect(query, &DbQuery::closed, this, [this] { rebuild(); });
        // A QPointer is already null when destroyed is emitted, so rebuild() then finds no query
        // and shows no rows.
        connect(query, &DbQuery::destroyed, this, [this] { rebuild(); });
        connect(query, &DbQuery::currentRowChanged, this,
                [this](int row) { onCurrentRowChanged(row); });
        connect(query, &DbQuery::rowDataChanged, this, [this](int row) {
            // Rows outside the known count are ignored, as is any row while no columns are shown,
            // since index(row, -1) would be invalid.
            if (row >= 0 && row < m_rowCount && !m_shown.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_shown.size()) - 1));
        });
        connect(query, &DbQuery::rowAboutToBeInserted, this,
                [this](int row) { beginInsertRows(QModelIndex(), row, row); });
        // The count grows only after the query has added the row, so rowCount() matches what the
        // view expects between begin and end; each signal counts as one row.
        connect(query, &DbQuery::rowsInserted, this, [this](int) {
            ++m_rowCount;
            endInsertRows();
        });
        connect(query, &DbQuery::rowAboutToBeRemoved, this, [this](int row) {
            beginRemoveRows(QModelIndex(), row, row);
            // Removing the marked row clears the mark; removing a row above it moves the mark up,
            // e.g. removing row 2 turns mark 5 into 4.
            if (m_markedRow == row)
                m_markedRow = -1;
            else if (m_markedRow > row)
                --m_markedRow;
        });
        connect(query, &DbQuery::rowsRemoved, this, [this](int) {
            --m_rowCount;
            endRemoveRows();
        });
    }
    rebuild();
}

void QueryTableModel::setColumns(const QList<DBGridColumn> &columns)
{
    m_columns = columns;
    rebuild();
}

// Takes the query's fields and rows afresh (after open, close or new columns).
void QueryTableModel::rebuild()
{
    // Every member below changes inside the reset, so views never read a half-built column list.
    beginResetModel();
    const bool active = m_query && m_query->Active();
    m_shown = m_columns;
    if (m_shown.isEmpty() && active) {
        for (const QString &name : m_query->FieldNames())
            m_shown.append(DBGridColumn{name, name, 0, Qt::AlignLeft});
    }
    m_fieldOfColumn.clear();
    for (const DBGridColumn &column : std::as_const(m_shown))
        m_fieldOfColumn.push_back(active ? m_query->FieldIndex(column.fieldName) : -1);
    m_rowCount = active ? m_query->RecordCount() : 0;
    m_markedRow = active ? m_query->RecNo() : -1;
    m_highestRowRead = -1;
    endResetModel();
}

void QueryTableModel::onCurrentRowChanged(int row)
{
    const int old = m_markedRow;
    m_markedRow = row;
    // Moving from row 3 to 7 refreshes header sections 3 and 7; -1 or a row past the count is
    // skipped.
    if (old >= 0 && old < m_rowCount)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rowCount)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_shown.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // data() is const, so the high-water mark is mutable.
        m_highestRowRead = std::max(m_highestRowRead, index.row());
        const int field = m_fieldOfColumn[size_t(index.column())];
        // A column with no field, or a query that has gone, shows an empty string.
        return field < 0 || !m_query ? QString() : m_query->FieldAt(index.row(), field);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(withVerticalCentre(m_shown[index.column()].alignment));
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_shown.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_shown[section].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(withVerticalCentre(m_shown[section].alignment));
        return QVariant();
    }
    if (section < 0 || section >= m_rowCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == m_markedRow ? CurrentRowMark : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Shown, chosen, never edited in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
