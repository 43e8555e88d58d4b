// The grid over a query: its model, following the current row, deleting and double
// clicks.
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/data/widgets/QueryTableModel.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A program folder with `rows` catalogue rows titled "t1", "t2", ... and a query listing
// them newest first, shown by a grid.
struct GridFixture {
    // Members are built in declaration order, so the folder exists before the connection and query
    // that use it, and is destroyed after them.
    ProgramFolder folder;
    DbConnection connection{QStringLiteral("Data Source=data/data.mdb")};
    DbQuery query{&connection};
    DBGrid grid;

    explicit GridFixture(int rows)
    {
        // The recursive query counts i from 1 up to `rows` and inserts one row per i. For rows = 3
        // that gives t1, t2, t3, each in state 'state'. A count below 1 still inserts t1, because
        // the first select always yields 1.
        folder.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                   "from n where i < %1) insert into QMR_TM (F_SJMC, F_ZT) "
                                   "select 't' || i, 'state' from n")
                        .arg(rows));
        // Sorting by descending f_id puts the newest row first. With 3 rows, row 0 is f_id 3,
        // titled t3.
        query.SetSQL(QStringLiteral("select * from QMR_TM order by f_id desc"));
        // F_GXSJ and F_Missing have a width of 0, so the grid sizes them itself. F_Missing names
        // no field the query returns, and its cells read as empty.
        grid.setColumns(
            {{QStringLiteral("F_id"), QStringLiteral(u"编号"), 34, Qt::AlignLeft},
             {QStringLiteral("F_SJMC"), QStringLiteral(u"题目名称"), 296, Qt::AlignLeft},
             {QStringLiteral("F_ZT"), QStringLiteral(u"是否下载"), 92, Qt::AlignHCenter},
             {QStringLiteral("F_GXSJ"), QStringLiteral(u"下载时间"), 0, Qt::AlignLeft},
             {QStringLiteral("F_Missing"), QStringLiteral("none"), 0, Qt::AlignLeft}});
        // The query is attached before it opens, so the grid's model sees the open as it happens.
        grid.setQuery(&query);
        query.Open();
        // A fixed 600×300 size shows only about a screenful of rows. readsOnlyTheRowsOnScreen
        // relies on this, and so does the double click below the last row.
        grid.resize(600, 300);
    }
    QString cell(int row, int column) const
    {
        // The display text of a null field, or of a column the query lacks, comes back as an empty
        // QString.
        return grid.model()->index(row, column).data().toString();
    }
    // Column 1 holds the title. Its centre is the point clicked to pick a row.
    QPoint centreOf(int row) const { return grid.visualRect(grid.model()->index(row, 1)).center(); }
    // The room for text in a cell: its width less the text's margin on each side.
    int textRoom(int row, int column) const
    {
        // The focus frame's horizontal margin plus one is the text margin that Qt's common style
        // leaves on each side of an item.
        const int margin =
            grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        return grid.visualRect(grid.model()->index(row, column)).width() - 2 * margin;
    }
    bool show()
    {
        grid.show();
        // Clicks and visualRect need a laid-out viewport on screen, so callers check this result
        // before going on.
        return QTest::qWaitForWindowExposed(&grid);
    }
};
} // namespace

class TestDbGrid : public QObject {
    Q_OBJECT
private slots:
    void modelStaysConsistentThroughQueryChanges();
    void showsTheColumnsAsDefined();
    void gridFollowsTheQuery();
    void queryFollowsTheGrid();
    void failedMoveKeepsTheQueryRow();
    void doubleClickActsOnTheCurrentRow();
    void readsOnlyTheRowsOnScreen();
    void columnsKeepTheUsersLayout_data();
    void columnsKeepTheUsersLayout();
    void dateColumnShowsAStoredTimeWhole_data();
    void dateColumnShowsAStoredTimeWhole();
    void columnWithoutWidthFitsTheTextsOnScreen_data();
    void columnWithoutWidthFitsTheTextsOnScreen();
};

void TestDbGrid::modelStaysConsistentThroughQueryChanges()
{
    GridFixture f(5);
    // The tester checks every signal the model emits while the query is edited, appended to,
    // deleted from, closed and reopened.
    QAbstractItemModelTester tester(f.grid.tableModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.query.MoveTo(3);
    f.query.Edit();
    // Column 2 is F_ZT, so the posted value must show at cell (3, 2).
    f.query.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    f.query.Post();
    QCOMPARE(f.cell(3, 2), QStringLiteral("x"));
    // The appended row lands last, at row 5, not where the descending order would put it.
    f.query.Append();
    f.query.SetFieldAsString(QStringLiteral("F_SJMC"), QStringLiteral("new"));
    f.query.Post();
    QCOMPARE(f.grid.model()->rowCount(), 6);
    QCOMPARE(f.cell(5, 1), QStringLiteral("new"));
    // Of the six rows, First and Delete remove row 0. MoveTo(4) then picks the last of the five
    // that are left, so two deletes leave 4 rows.
    f.query.First();
    f.query.Delete();
    f.query.MoveTo(4);
    f.query.Delete();
    QCOMPARE(f.grid.model()->rowCount(), 4);
    f.query.Close();
    QCOMPARE(f.grid.model()->rowCount(), 0);
    f.query.SetSQL(QStringLiteral("select * from QMR_TM where F_SJMC = 'none'"));
    f.query.Open();
    QCOMPARE(f.grid.model()->rowCount(), 0);
    f.grid.setColumns({});
    // With no column definitions, the model shows every field of QMR_TM.
    QCOMPARE(f.grid.model()->columnCount(), 11); // every field when none is defined
}

void TestDbGrid::showsTheColumnsAsDefined()
{
    GridFixture f(3);
    QAbstractItemModel *model = f.grid.model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral(u"编号"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral(u"是否下载"));
    QCOMPARE(f.grid.horizontalHeader()->sectionSize(1), 296);
    QCOMPARE(f.grid.horizontalHeader()->sectionSize(2), 92);
    // F_GXSJ was given a width of 0, yet its section still gets room.
    QVERIFY(f.grid.horizontalHeader()->sectionSize(3) > 0);
    const auto centred = model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    QVERIFY(centred & Qt::AlignHCenter);
    QVERIFY(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignHCenter);
    QCOMPARE(f.cell(0, 0), QStringLiteral("3")); // newest first
    QCOMPARE(f.cell(0, 1), QStringLiteral("t3"));
    QCOMPARE(f.cell(0, 3), QString()); // null
    QCOMPARE(f.cell(0, 4), QString()); // a field the query lacks
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    // The row indicator marks the current row only.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral(u"\u25B6"));
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QString());
    f.query.Next();
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString());
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral(u"\u25B6"));
}

void TestDbGrid::gridFollowsTheQuery()
{
    GridFixture f(5);
    QCOMPARE(f.grid.currentIndex().row(), 0);
    f.query.MoveTo(3);
    QCOMPARE(f.grid.currentIndex().row(), 3);
    QVERIFY(f.grid.selectionModel()->isRowSelected(3, QModelIndex()));
    QCOMPARE(f.grid.selectionModel()->selectedRows().size(), 1);
    f.query.Close();
    // Reopening moves the current row back to 0, even though row 3 was current before.
    f.query.Open(); // reopening starts at the first row again
    QCOMPARE(f.grid.currentIndex().row(), 0);
    f.query.MoveTo(4);
    // Row 4 is the last of five. Deleting it leaves row 3, the new last row, current.
    f.query.Delete();
    QCOMPARE(f.grid.currentIndex().row(), 3);
}

void TestDbGrid::queryFollowsTheGrid()
{
    GridFixture f(5);
    QVERIFY(f.show());
    // With 5 rows newest first, row 2 is t3.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.centreOf(2));
    QCOMPARE(f.query.RecNo(), 2);
    QCOMPARE(f.query.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("t3"));
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.query.RecNo(), 3);
    QVERIFY(f.grid.selectionModel()->isRowSelected(3, QModelIndex()));
}

void TestDbGrid::failedMoveKeepsTheQueryRow()
{
    GridFixture f(3);
    BoxRecorder boxes;
    QVERIFY(f.show());
    f.query.Edit();
    f.query.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    // The row being edited is t3 (row 0 of 3). Deleting it behind the query's back means the post
    // finds no row to update.
    f.folder.exec(QStringLiteral("delete from QMR_TM where F_SJMC = 't3'"));
    // Leaving the row posts its change; the post fails, so the row stays current and the
    // failure is shown, not thrown through the event loop.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.centreOf(2));
    QCOMPARE(boxes.errors().size(), 1);
    QCOMPARE(f.query.RecNo(), 0);
    QCOMPARE(f.grid.currentIndex().row(), 0);
}

void TestDbGrid::doubleClickActsOnTheCurrentRow()
{
    GridFixture f(3);
    QVERIFY(f.show());
    QList<int> rowsAtDoubleClick;
    connect(&f.grid, &DBGrid::doubleClicked, this,
            [&](const QModelIndex &) { rowsAtDoubleClick << f.query.RecNo(); });
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, f.centreOf(2));
    QCOMPARE(rowsAtDoubleClick, QList<int>({2}));
    // Below the last row: the row that is current already.
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {},
                       QPoint(20, f.grid.viewport()->height() - 5));
    QCOMPARE(rowsAtDoubleClick, QList<int>({2, 2}));
    f.query.Close();
    // With the query closed there is no current row, and RecNo reads -1.
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(rowsAtDoubleClick, QList<int>({2, 2, -1}));
}

void TestDbGrid::readsOnlyTheRowsOnScreen()
{
    GridFixture f(5000);
    QVERIFY(f.show());
    QCoreApplication::processEvents();
    const int afterFirstScreen = f.grid.tableModel()->highestRowRead();
    // Reading fewer than 100 of 5000 rows shows the model fetched only what the first screen
    // needed.
    QVERIFY2(afterFirstScreen >= 0 && afterFirstScreen < 100,
             qPrintable(QString::number(afterFirstScreen)));
    f.query.MoveTo(4990);
    QCoreApplication::processEvents();
    // rowAt returns -1 for a point outside the viewport. Getting 4990 here proves the grid
    // scrolled the current row into view.
    QVERIFY(f.grid.rowAt(f.grid.visualRect(f.grid.currentIndex()).center().y()) == 4990);
}

void TestDbGrid::columnsKeepTheUsersLayout_data()
{
    QTest::addColumn<QString>("reopen");
    QTest::newRow("closed and opened") << "same";
    QTest::newRow("opened with another text") << "filtered";
    QTest::newRow("opened on no rows") << "empty";
}

// Every reopen of the query (an exam chosen, an import) used to put the designed widths
// back over the ones the user had dragged.
void TestDbGrid::columnsKeepTheUsersLayout()
{
    QFETCH(QString, reopen);
    GridFixture f(5);
    QVERIFY(f.show());
    QHeaderView *titles = f.grid.horizontalHeader();
    QCOMPARE(titles->sectionSize(1), 296);

    // The user drags the right border of the title column 60 pixels to the right ...
    const int border = titles->sectionViewportPosition(1) + titles->sectionSize(1) - 1;
    const int y = titles->height() / 2;
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    for (int dx = 10; dx <= 60; dx += 10)
        QTest::mouseMove(titles->viewport(), QPoint(border + dx, y));
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, QPoint(border + 60, y));
    // The drag adds 60 pixels to the designed 296, giving 356.
    QCOMPARE(titles->sectionSize(1), 356);
    // ... and puts the state column first.
    titles->moveSection(titles->visualIndex(2), 0);
    const QList<int> order{2, 0, 1, 3, 4};
    // Lists the logical column at each visual place. After the move this is 2, 0, 1, 3, 4.
    auto layout = [titles] {
        QList<int> logical;
        for (int place = 0; place < titles->count(); ++place)
            logical << titles->logicalIndex(place);
        return logical;
    };
    QCOMPARE(layout(), order);

    f.query.Close();
    if (reopen == QLatin1String("filtered"))
        f.query.SetSQL(QStringLiteral("select * from QMR_TM where F_SJMC <> 't2' order by f_id"));
    else if (reopen == QLatin1String("empty"))
        f.query.SetSQL(QStringLiteral("select * from QMR_TM where 0"));
    f.query.Open();
    // After any of the three reopens, the dragged width, the untouched widths and the moved order
    // all stay.
    QCOMPARE(titles->sectionSize(1), 356);
    QCOMPARE(titles->sectionSize(0), 34);
    QCOMPARE(titles->sectionSize(2), 92);
    QCOMPARE(layout(), order);

    // New column definitions start over from their designed widths and order.
    f.grid.setColumns(f.grid.columns());
    QCOMPARE(titles->sectionSize(1), 296);
    QCOMPARE(layout(), (QList<int>{0, 1, 2, 3, 4}));
}

void TestDbGrid::dateColumnShowsAStoredTimeWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    // en_US's four-digit year and "PM" once cut the text off at 24 average characters.
    QTest::newRow("en_US") << "en_US"
                           << "12/28/2026 10:28:28 PM";
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral(u"2026/12/28 22:28:28");
    QTest::newRow("de_DE") << "de_DE"
                           << "28.12.2026 22:28:28";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "2026/12/28 22:28:28";
}

void TestDbGrid::dateColumnShowsAStoredTimeWhole()
{
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QLocale::setDefault(QLocale(locale));
    // The default goes back to C even when a check fails, so later tests do not run under this
    // locale.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    GridFixture f(1);
    // The time is written after the fixture opened the query. The query is then reopened so it
    // reads the stored text.
    f.folder.exec(QStringLiteral("update QMR_TM set F_GXSJ = '%1'").arg(stored));
    f.query.Close();
    f.query.Open();
    QVERIFY(f.show());
    const QRect cell = f.grid.visualRect(f.grid.model()->index(0, 3));
    // The whole stored text must be narrower than the cell, which includes the cell's margins.
    QVERIFY2(f.grid.fontMetrics().horizontalAdvance(stored) < cell.width(),
             qPrintable(QStringLiteral("%1 px of text in a %2 px column")
                            .arg(f.grid.fontMetrics().horizontalAdvance(stored))
                            .arg(cell.width())));
}

void TestDbGrid::columnWithoutWidthFitsTheTextsOnScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fits");
    QTest::newRow("on the first screen") << "first screen" << true;
    QTest::newRow("scrolled to, far down") << "scrolled" << true;
    QTest::newRow("written into a shown row") << "written" << true;
    QTest::newRow("in a column the user has sized: the user's width stays")
        << "user sized" << false;
}

// A time stored under another locale can be wider than the column's width for this
// locale's times: the column cut it off.
void TestDbGrid::columnWithoutWidthFitsTheTextsOnScreen()
{
    QFETCH(QString, how);
    QFETCH(bool, fits);
    // Row 0 is the newest row, t5000; row 4990 is t10.
    const QString wideRow =
        how == QLatin1String("scrolled") ? QStringLiteral("t10") : QStringLiteral("t5000");
    const int row = how == QLatin1String("scrolled") ? 4990 : 0;
    const QString wide = QStringLiteral(u"2026. 12. 28. 오후 10시 28분 28초");
    GridFixture f(5000);
    QHeaderView *titles = f.grid.horizontalHeader();
    // Every case but "written" stores the wide time before the grid is shown. "written" posts it
    // through the query into a row already on screen.
    if (how != QLatin1String("written")) {
        f.folder.exec(QStringLiteral("update QMR_TM set F_GXSJ = '%1' where F_SJMC = '%2'")
                          .arg(wide, wideRow));
        f.query.Close();
        f.query.Open();
    }
    QVERIFY(f.show());
    const int textWidth = f.grid.fontMetrics().horizontalAdvance(wide);
    if (how == QLatin1String("user sized")) {
        // A width the user has set must survive the reopen. The test expects 60 to stay, even
        // though the text does not fit.
        titles->resizeSection(3, 60); // as a drag of the title's border does
        f.query.Close();
        f.query.Open();
    } else if (how == QLatin1String("scrolled")) {
        // Before scrolling, the row holding the wide text has not been read. The column must still
        // be too narrow, so any later fit comes from showing that row.
        QTest::qWait(50);
        QVERIFY(f.grid.tableModel()->highestRowRead() < 100); // no row read ahead
        QVERIFY2(textWidth > f.textRoom(row, 3), "the column held the text before it was shown");
        f.query.MoveTo(row);
    } else if (how == QLatin1String("written")) {
        f.query.Edit();
        f.query.SetFieldAsString(QStringLiteral("F_GXSJ"), wide);
        f.query.Post();
    }
    QCOMPARE(f.cell(row, 3), wide);
    if (fits) {
        // The grid may widen the column only after the row is painted, so the check retries until
        // it holds or times out.
        QTRY_VERIFY2(textWidth <= f.textRoom(row, 3),
                     qPrintable(QStringLiteral("%1 px of text, %2 px of room")
                                    .arg(textWidth)
                                    .arg(f.textRoom(row, 3))));
    } else {
        // Painting the rows now gives the grid its chance to resize before the width is checked.
        f.grid.viewport()->repaint();
        QTest::qWait(50);
        QCOMPARE(titles->sectionSize(3), 60);
    }
}

// Builds the application object and runs each private slot as a test.
QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
