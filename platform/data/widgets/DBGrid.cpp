#include "platform/data/widgets/DBGrid.h"

#include "platform/data/DbQuery.h"
#include "platform/data/widgets/GridCellDelegate.h"
#include "platform/data/widgets/QueryTableModel.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/text/DateTimeText.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace {
// A column without a width of its own is at least this many average characters of the
// cells' font wide.
constexpr int DefaultColumnCharacters = 24;
} // namespace

// ...and wide enough for the widest stored date and time of the user's locale: two-digit
// day and hour, each month's name, morning and afternoon ("12/28/2000 10:28:28 PM"), drawn
// whole in the cells' font.
int DBGrid::defaultColumnWidth() const
{
    QStyleOptionViewItem cells;
    initViewItemOption(&cells);
    int widest = QFontMetrics(cells.font).averageCharWidth() * DefaultColumnCharacters;
    for (int month = 1; month <= 12; ++month) {
        for (const QTime time : {QTime(10, 28, 28), QTime(22, 28, 28)}) {
            const QString text = dateTimeText(QDateTime(QDate(2000, month, 28), time), QLocale());
            widest = std::max(widest, m_cells->textWidth(cells, text) + (showGrid() ? 1 : 0));
        }
    }
    return widest;
}

// The width the widest text of `column` on screen needs, its grid line included; 0 when no
// row is on screen.
int DBGrid::shownTextWidth(int column) const
{
    const int first = rowAt(0);
    if (first < 0)
        return 0;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    QStyleOptionViewItem cells;
    initViewItemOption(&cells);
    int widest = 0;
    for (int row = first; row <= last; ++row)
        widest = std::max(widest, m_cells->cellTextWidth(cells, m_model->index(row, column)));
    return widest + (showGrid() ? 1 : 0);
}

// Widens each column without a width of its own that the user has not sized to at least
// `atLeast` and to every text on screen: a time stored under another locale can be wider
// than the locale's own. Columns never narrow here, so scrolling does not make them jump
// back and forth.
void DBGrid::fitColumnsToShownText(int atLeast)
{
    QHeaderView *titles = horizontalHeader();
    const QList<DBGridColumn> &defined = m_model->columns();
    QScopedValueRollback<bool> sizing(m_sizingColumns, true);
    for (int i = 0; i < titles->count(); ++i) {
        if ((i < defined.size() && defined[i].width > 0) || m_userSized.contains(i))
            continue;
        const int needed = std::max(atLeast, shownTextWidth(i));
        if (titles->sectionSize(i) < needed)
            titles->resizeSection(i, needed);
    }
}

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new QueryTableModel(this)), m_cells(new GridCellDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_cells);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setWordWrap(false);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultSectionSize(defaultColumnWidth());
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);

    // The indicator column: fixed heights, so no row is read to size it.
    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setHighlightSections(false);
    indicator->setMinimumWidth(12);
    applyRowHeight();

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { onViewRowChanged(current); });
    // A reset (the query closed or opened) lays the titles out afresh: the columns get
    // back the widths and order they had before it. No width set while it lasts is the
    // user's.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        keepColumnLayout();
        m_sizingColumns = true;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_columnsDesigned || !restoreColumnLayout()) {
            placeColumns([](int place) { return place; }); // the designed order
            applyColumnWidths();
            m_userSized.clear();
        }
        m_columnsDesigned = false;
        m_sizingColumns = false;
        selectQueryRow();
    });
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_sizingColumns)
            m_userSized.insert(column);
    });
    connect(titles, &QHeaderView::sectionDoubleClicked, this,
            [this](int) { emitDoubleClickOnCurrent(); });
    connect(indicator, &QHeaderView::sectionDoubleClicked, this,
            [this](int) { emitDoubleClickOnCurrent(); });
}

void DBGrid::setQuery(DbQuery *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    // The model hears the query first, so its rows are in place when the grid follows.
    m_model->setQuery(query);
    if (query) {
        connect(query, &DbQuery::currentRowChanged, this, [this](int) { selectQueryRow(); });
        connect(query, &DbQuery::rowsRemoved, this, [this](int) { selectQueryRow(); });
    }
    selectQueryRow();
}

void DBGrid::setColumns(const QList<DBGridColumn> &columns)
{
    // New columns start with their designed widths, in their designed order.
    m_keptWidths.clear();
    m_keptOrder.clear();
    m_columnsDesigned = true;
    m_model->setColumns(columns);
}

const QList<DBGridColumn> &DBGrid::columns() const
{
    return m_model->columns();
}

void DBGrid::setTitleFont(const QFont &font)
{
    horizontalHeader()->setFont(font);
}

void DBGrid::setCellFont(const QFont &font)
{
    setFont(font);
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyRowHeight();
        // The locale's widest date and time, in the new font.
        fitColumnsToShownText(defaultColumnWidth());
    }
}

void DBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Whatever brought other texts on screen (new rows, a scroll, a stored time), the
    // columns that fit their texts are checked once the painting is done.
    if (!m_fitPending) {
        m_fitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitPending = false;
                fitColumnsToShownText();
            },
            Qt::QueuedConnection);
    }
}

void DBGrid::applyRowHeight()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void DBGrid::applyColumnWidths()
{
    const QList<DBGridColumn> &defined = m_model->columns();
    const int defaultWidth = defaultColumnWidth();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int width = i < defined.size() ? defined[i].width : 0;
        horizontalHeader()->resizeSection(i, width > 0 ? width : defaultWidth);
    }
}

// Puts column `columnAt(place)` at each place, from the left.
void DBGrid::placeColumns(const std::function<int(int place)> &columnAt)
{
    QHeaderView *titles = horizontalHeader();
    for (int place = 0; place < titles->count(); ++place) {
        const int from = titles->visualIndex(columnAt(place));
        if (from != place)
            titles->moveSection(from, place);
    }
}

void DBGrid::keepColumnLayout()
{
    const QHeaderView *titles = horizontalHeader();
    const int count = titles->count();
    if (count == 0 || m_columnsDesigned)
        return;
    m_keptWidths.resize(count);
    m_keptOrder.resize(count);
    for (int i = 0; i < count; ++i) {
        m_keptWidths[i] = titles->sectionSize(i);
        m_keptOrder[i] = titles->logicalIndex(i);
    }
}

// False when there is nothing kept for columns like these.
bool DBGrid::restoreColumnLayout()
{
    QHeaderView *titles = horizontalHeader();
    const int count = titles->count();
    if (count == 0 || count != m_keptWidths.size())
        return false;
    for (int i = 0; i < count; ++i)
        titles->resizeSection(i, m_keptWidths[i]);
    placeColumns([this](int place) { return m_keptOrder[place]; });
    return true;
}

// Puts the selection on the query's current row, without moving the query back.
void DBGrid::selectQueryRow()
{
    QScopedValueRollback<bool> following(m_following, true);
    const int row = m_query && m_query->Active() ? m_query->RecNo() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(row, std::max(0, column));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(target);
}

void DBGrid::onViewRowChanged(const QModelIndex &current)
{
    if (m_following || !current.isValid() || !m_query || !m_query->Active())
        return;
    if (current.row() != m_query->RecNo())
        Guard::run([&] { m_query->MoveTo(current.row()); });
    // A move that failed (a pending change that could not be posted) keeps the query's
    // row; the selection goes back to it.
    if (current.row() != m_query->RecNo())
        selectQueryRow();
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        Guard::run([this] {
            if (m_query && m_query->Active() && m_query->RecordCount() > 0 &&
                Application::Confirm(QStringLiteral("Delete record?")))
                m_query->Delete();
        });
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const QModelIndex clicked = indexAt(event->position().toPoint());
    if (clicked.isValid() && clicked.row() != currentIndex().row())
        selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    emitDoubleClickOnCurrent();
}

void DBGrid::emitDoubleClickOnCurrent()
{
    emit doubleClicked(currentIndex());
}
