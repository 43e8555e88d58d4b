/*
 * Tests the main window's commands by sending real mouse input and QAction triggers to a started
 * main program, then reading the effects through the fixture. The effects checked are recorded
 * boxes, opened paths and URLs, exit codes, window visibility, the main timer and the scripted
 * server's requests. Each test builds its own MainWindowFixture and seeds catalogue rows through
 * it or through SQL. The helpers find menu entries by caption and grid rows by F_id, then click
 * where a user would. A QVERIFY failure inside a helper ends only that helper.
 */
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/forms/Timer.h"
#include "settings/Settings.h"
#include "tests/commands/MainWindowFixture.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// The main window's commands: the menu bar, the grid's double click and the link label.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void menuBarIsExactlyTheTable();
    void menuCommandsThroughTheBar_data();
    void menuCommandsThroughTheBar();
    void doubleClickByState_data();
    void doubleClickByState();
    void doubleClickOnEmptyGridDoesNothing();
    void doubleClickBelowTheRowsActsOnTheCurrentRow();
    void secondDoubleClickWhileStripIsOnScreen();
    void openPaperPath_data();
    void openPaperPath();
    void linkLabelOpensMakersAddress_data();
    void linkLabelOpensMakersAddress();
    void commandsAndTheMainTimer_data();
    void commandsAndTheMainTimer();
    void showingAVisibleWindowOnlyRaisesIt_data();
    void showingAVisibleWindowOnlyRaisesIt();
};

namespace {
const QString Download = QStringLiteral(u"下载");
const QString Open = QStringLiteral(u"打开");

// This is the working directory plus "/DownLoad/" with a trailing slash, so a stored local name
// appends directly. The expected opened paths below are built the same way.
QString paperFolder()
{
    return QDir::currentPath() + QStringLiteral("/DownLoad/");
}

// Chooses an entry of the menu bar, and an item of its menu when `item` is given, with
// the mouse as a user would.
void choose(const QString &entry, const QString &item = QString())
{
    QMenuBar *bar = Form2->MainMenu1;
    QAction *entryAction = nullptr;
    // Every entry is scanned, so when captions repeat the last match wins. If nothing matches, the
    // pointer stays null and the QVERIFY2 below ends only this helper, with the caption in its
    // message.
    for (QAction *action : bar->actions())
        if (action->text() == entry)
            entryAction = action;
    QVERIFY2(entryAction, qPrintable(entry));
    // Clicks the centre of the entry's own rectangle in the bar, which opens its menu or, for an
    // entry without a menu, acts at once.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entryAction).center());
    if (item.isNull())
        return;
    QMenu *menu = entryAction->menu();
    QVERIFY(menu);
    // The menu pops up through the event loop, so the helper waits for it before reading the item
    // rectangles.
    QTRY_VERIFY(menu->isVisible());
    QAction *itemAction = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == item)
            itemAction = action;
    QVERIFY2(itemAction, qPrintable(item));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(itemAction).center());
    // Waits until the menu has closed, so the caller sees the state after the item's click.
    QTRY_VERIFY(!menu->isVisible());
}

int gridRowOf(qint64 id)
{
    const DbQuery *query = Form2->ADOQuery1;
    const int column = query->FieldIndex(QStringLiteral("F_id"));
    // Scans the query's records one by one for the F_id. The record index is used directly as the
    // grid's model row, and -1 means the id is not loaded.
    for (int row = 0; row < query->RecordCount(); ++row)
        if (query->FieldAt(row, column).toLongLong() == id)
            return row;
    return -1;
}

// Double-clicks the title cell of the row with this id, as the user would.
void doubleClickRow(qint64 id)
{
    const int row = gridRowOf(id);
    QVERIFY(row >= 0);
    DBGrid *grid = Form2->DBGrid1;
    // The double click lands at the centre of column 1 of that row.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QVERIFY(cell.isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
} // namespace

void CommandsTest::menuBarIsExactlyTheTable()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    struct Entry {
        QString caption;
        QString name;
        QList<QPair<QString, QString>> items; // caption, component name
    };
    // Bar entries are listed in display order. An entry with items names its QMenu, an entry
    // without items names its own action, and each item names its action.
    const QList<Entry> table{
        {QStringLiteral(u"文件"),
         QStringLiteral("N1"),
         {{QStringLiteral(u"退出"), QStringLiteral("N10")}}},
        {QStringLiteral(u"题库列表"), QStringLiteral("N6"), {}},
        {QStringLiteral(u"下载/打开"),
         QStringLiteral("N2"),
         {{QStringLiteral(u"下载试卷"), QStringLiteral("N11")},
          {QStringLiteral(u"打开试卷"), QStringLiteral("N12")}}},
        {QStringLiteral(u"更新"),
         QStringLiteral("N3"),
         {{QStringLiteral(u"更新题库"), QStringLiteral("N8")},
          {QStringLiteral(u"更新软件"), QStringLiteral("N9")}}},
        {QStringLiteral(u"退出系统"), QStringLiteral("N5"), {}},
    };

    // Every entry and item must be a plain, enabled, visible command. A failing check returns only
    // from this lambda, but the test is still marked as failed.
    auto plain = [](QAction *action) {
        QVERIFY2(!action->isSeparator(), qPrintable(action->text()));
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        QVERIFY2(action->icon().isNull(), qPrintable(action->text()));
        QVERIFY2(!action->isCheckable(), qPrintable(action->text()));
        QVERIFY2(action->isEnabled() && action->isVisible(), qPrintable(action->text()));
    };

    const QList<QAction *> entries = Form2->MainMenu1->actions();
    QCOMPARE(entries.size(), table.size());
    for (int i = 0; i < table.size(); ++i) {
        QAction *entry = entries[i];
        QCOMPARE(entry->text(), table[i].caption);
        plain(entry);
        if (table[i].items.isEmpty()) {
            QVERIFY(!entry->menu());
            QCOMPARE(entry->objectName(), table[i].name);
            // findChild returns the first match, so equality also shows that no earlier child
            // carries this name.
            QCOMPARE(Form2->findChild<QAction *>(table[i].name), entry);
            continue;
        }
        QMenu *menu = entry->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), table[i].name);
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), table[i].items.size());
        for (int j = 0; j < items.size(); ++j) {
            QCOMPARE(items[j]->text(), table[i].items[j].first);
            QCOMPARE(items[j]->objectName(), table[i].items[j].second);
            QCOMPARE(Form2->findChild<QAction *>(table[i].items[j].second), items[j]);
            plain(items[j]);
        }
    }
    // One menu bar, the three menus above and no pop-up menu (the bar's own overflow list,
    // shown only when the entries do not fit, is not counted).
    QCOMPARE(Form2->findChildren<QMenuBar *>().size(), 1);
    // Counts only menus whose action sits on the bar, which leaves out the bar's overflow menu.
    // With the table above, that count is three.
    int menus = 0;
    for (QMenu *menu : Form2->findChildren<QMenu *>())
        menus += entries.contains(menu->menuAction());
    QCOMPARE(menus, 3);
    // None of these widgets may offer a context menu of its own, either through a custom request
    // or through its action list.
    for (QWidget *w : {static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form2->DBGrid1),
                       static_cast<QWidget *>(Form2->TreeView1)})
        QVERIFY2(w->contextMenuPolicy() != Qt::CustomContextMenu &&
                     w->contextMenuPolicy() != Qt::ActionsContextMenu,
                 qPrintable(w->objectName()));
}

void CommandsTest::menuCommandsThroughTheBar_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("effect");
    QTest::newRow("文件/退出") << QStringLiteral(u"文件") << QStringLiteral(u"退出") << "exit";
    QTest::newRow("题库列表 acts itself")
        << QStringLiteral(u"题库列表") << QString() << "paper list";
    QTest::newRow("下载/打开/下载试卷")
        << QStringLiteral(u"下载/打开") << QStringLiteral(u"下载试卷") << "download window";
    QTest::newRow("下载/打开/打开试卷")
        << QStringLiteral(u"下载/打开") << QStringLiteral(u"打开试卷") << "open";
    QTest::newRow("更新/更新题库")
        << QStringLiteral(u"更新") << QStringLiteral(u"更新题库") << "catalogue update";
    QTest::newRow("更新/更新软件")
        << QStringLiteral(u"更新") << QStringLiteral(u"更新软件") << "software update";
    QTest::newRow("退出系统 acts itself") << QStringLiteral(u"退出系统") << QString() << "exit";
}

void CommandsTest::menuCommandsThroughTheBar()
{
    QFETCH(QString, entry);
    QFETCH(QString, item);
    QFETCH(QString, effect);
    MainWindowFixture f;
    QVERIFY(f.start());
    // A row in the open state with its file on disk gives the open command an existing file.
    f.addRow(QStringLiteral("7"), Open, QStringLiteral("seven.txt"));
    f.folder.putPaper(QStringLiteral("seven.txt"));
    QApplication::setActiveWindow(Form2);

    // A second page, so that showing the paper list is seen to switch pages.
    auto *extraPage = new QWidget;
    Form2->PageControl1->addTab(extraPage, QStringLiteral("extra"));
    Form2->PageControl1->setCurrentIndex(1);
    // The caption, the SQL and a reopen counter are captured now, so the checks afterwards can
    // show that the paper-list entry only switches back to the first page.
    const QString caption = Form2->PageControl1->tabText(0);
    const QString sql = Form2->ADOQuery1->SQL();
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);

    choose(entry, item);
    // A failed check inside choose ends only that helper, so the test stops here rather than check
    // the effects of a click that never happened.
    if (QTest::currentTestFailed())
        return;

    // Both exit commands must record exactly one ending, with code 0, and every other command must
    // record none.
    QCOMPARE(f.boxes.endedWith, effect == QLatin1String("exit") ? QList<int>{0} : QList<int>{});
    QCOMPARE(Form3->isVisible(), effect == QLatin1String("download window"));
    QCOMPARE(AddSp->isVisible(), effect == QLatin1String("catalogue update"));
    QCOMPARE(GengXinChengXun->isVisible(), effect == QLatin1String("software update"));
    QCOMPARE(f.boxes.opened, effect == QLatin1String("open")
                                 ? QStringList{paperFolder() + QStringLiteral("seven.txt")}
                                 : QStringList{});
    // Only the two update windows switch the main timer off; after an exit, the timer is not
    // checked.
    const bool stopsTimer =
        effect == QLatin1String("catalogue update") || effect == QLatin1String("software update");
    if (effect != QLatin1String("exit"))
        QCOMPARE(Form2->Timer1->Enabled(), !stopsTimer);
    if (effect == QLatin1String("paper list")) {
        QCOMPARE(Form2->PageControl1->currentIndex(), 0);
        QCOMPARE(Form2->PageControl1->tabText(0), caption);
        QCOMPARE(Form2->ADOQuery1->SQL(), sql);
        QCOMPARE(reopened.count(), 0);
    }
    // No command here may show a box or send a request.
    QVERIFY(f.boxes.boxes.isEmpty());
    QCOMPARE(f.server.requestCount(), 0);
    // Deleting the page widget also removes its tab from the tab widget.
    delete extraPage;
}

void CommandsTest::doubleClickByState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("effect");
    QTest::newRow("下载 shows the download window") << Download << "download window";
    QTest::newRow("打开 opens the file") << Open << "open";
    QTest::newRow("暂无资源") << QStringLiteral(u"暂无资源") << "nothing";
    // Only the exact state text acts: blanks around it, an empty text or a stored null all do
    // nothing.
    QTest::newRow("下载 with a trailing blank") << Download + QLatin1Char(' ') << "nothing";
    QTest::newRow("打开 with a trailing blank") << Open + QLatin1Char(' ') << "nothing";
    QTest::newRow("打开 with a leading blank") << QLatin1Char(' ') + Open << "nothing";
    QTest::newRow("empty state") << QString(QLatin1String("")) << "nothing";
    QTest::newRow("null state") << QString() << "nothing";
}

void CommandsTest::doubleClickByState()
{
    QFETCH(QString, state);
    QFETCH(QString, effect);
    MainWindowFixture f;
    QVERIFY(f.start());
    f.addRow(QStringLiteral("5"), Download);
    // The row is inserted with SQL so that the null case stores a real null in F_ZT, which the
    // quoted form could not.
    f.folder.exec(
        QStringLiteral("insert into QMR_TM (F_bh, F_ZT, F_BDWJ) values ('6', %1, 'six.txt')")
            .arg(state.isNull() ? QStringLiteral("null")
                                : QLatin1Char('\'') + state + QLatin1Char('\'')));
    f.folder.putPaper(QStringLiteral("six.txt"));
    // The direct insert bypasses addRow, so the grid's query has to be reopened by hand.
    f.reopenGrid();
    // The newest row is the one just inserted. The row whose F_id is one less is the one added
    // first.
    const qint64 id = f.folder.scalar(QStringLiteral("select max(F_id) from QMR_TM")).toLongLong();
    // Another row is current before the double click: its first click makes the row current.
    f.selectRow(id - 1);

    doubleClickRow(id);

    // The double click also makes the clicked row current, whatever its state.
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), id);
    QCOMPARE(Form3->isVisible(), effect == QLatin1String("download window"));
    QCOMPARE(f.boxes.opened, effect == QLatin1String("open")
                                 ? QStringList{paperFolder() + QStringLiteral("six.txt")}
                                 : QStringList{});
    // The download window's countdown starts at the pinned clock's present value.
    if (effect == QLatin1String("download window"))
        QCOMPARE(Form3->Countdown().start(), MainWindowFixture::now());
    QVERIFY(f.boxes.boxes.isEmpty());
    QVERIFY(Form2->Timer1->Enabled());
    QCOMPARE(f.server.requestCount(), 0);
}

void CommandsTest::doubleClickOnEmptyGridDoesNothing()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    // With no records, the click hits no row and there is no current row, so nothing may open or
    // show.
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 0);
    QTest::mouseDClick(Form2->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(f.boxes.boxes.isEmpty());
    QVERIFY(f.boxes.opened.isEmpty());
    QVERIFY(!Form3->isVisible());
}

void CommandsTest::doubleClickBelowTheRowsActsOnTheCurrentRow()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    const qint64 opened = f.addRow(QStringLiteral("1"), Open, QStringLiteral("one.txt"));
    f.folder.putPaper(QStringLiteral("one.txt"));
    f.addRow(QStringLiteral("2"), Download);
    f.selectRow(opened);
    DBGrid *grid = Form2->DBGrid1;
    // This point is five pixels above the viewport's bottom, below both rows; the check confirms
    // that no cell is there.
    const QPoint below(40, grid->viewport()->height() - 5);
    QVERIFY(!grid->indexAt(below).isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
    // With no row under the mouse, the current row decides the action: its file opens, and the
    // download row is left alone.
    QCOMPARE(f.boxes.opened, QStringList{paperFolder() + QStringLiteral("one.txt")});
    QVERIFY(!Form3->isVisible());
}

void CommandsTest::secondDoubleClickWhileStripIsOnScreen()
{
    MainWindowFixture f;
    f.server.on("/admin/VRL_BhToDown.asp?bh=102", ScriptedServer::text("papers/102.txt"));
    f.server.on("/Upload/papers/102.txt", ScriptedServer::text("paper 102"));
    QVERIFY(f.start());
    const qint64 first = f.addRow(QStringLiteral("101"), Download);
    const qint64 second = f.addRow(QStringLiteral("102"), Download);

    doubleClickRow(first);
    QVERIFY(Form3->isVisible());
    const QDateTime shown = Form3->Countdown().start();

    // Half a second later, before the strip's mark: the strip is only raised.
    f.at(500);
    doubleClickRow(second);
    QVERIFY(Form3->isVisible());
    // The countdown keeps its first start, while the grid's current row has moved to the second
    // row.
    QCOMPARE(Form3->Countdown().start(), shown);
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), second);

    // At the strip's mark the download takes the row that is current then.
    f.at(1500);
    // Runs the download window's handler by hand. The row it downloads is the one current now,
    // 102, not the one that showed the window.
    Form3->Timer1Timer();
    QCOMPARE(f.targets(),
             (QList<QByteArray>{"/admin/VRL_BhToDown.asp?bh=102", "/Upload/papers/102.txt"}));
    QVERIFY(!Form3->isVisible());
    // Only the downloaded row switches to the open state; row 101 keeps the download state in the
    // table.
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), Open);
    QCOMPARE(f.folder.scalar(QStringLiteral("select F_ZT from QMR_TM where F_id = %1").arg(first)),
             Download);

    // Now the row reads "打开": a further double click opens the file, nothing else.
    doubleClickRow(second);
    // The file opened is the last part of the answered path papers/102.txt, placed under the paper
    // folder.
    QCOMPARE(f.boxes.opened, QStringList{paperFolder() + QStringLiteral("102.txt")});
    QVERIFY(!Form3->isVisible());
    // There are still only the two download requests, so opening the file contacted no server.
    QCOMPARE(f.server.requestCount(), 2);
    QVERIFY(f.boxes.boxes.isEmpty());
}

void CommandsTest::openPaperPath_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("localName"); // null: no local name stored
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<bool>("paperOnDisk");
    QTest::newRow("downloaded paper") << Open << QStringLiteral("p1.txt") << true << true;
    QTest::newRow("no local name: the folder itself") << Download << QString() << true << false;
    QTest::newRow("empty local name") << Download << QStringLiteral("") << true << false;
    QTest::newRow("name kept as stored")
        << Open << QStringLiteral(u" 试卷 一.doc ") << true << true;
    QTest::newRow("state not looked at")
        << QStringLiteral(u"暂无资源") << QStringLiteral("x.txt") << true << true;
    QTest::newRow("missing file: nothing opens")
        << Open << QStringLiteral("p1.txt") << true << false;
    QTest::newRow("folder DownLoad missing: nothing opens")
        << Open << QStringLiteral("p1.txt") << false << false;
}

void CommandsTest::openPaperPath()
{
    QFETCH(QString, state);
    QFETCH(QString, localName);
    QFETCH(bool, withFolder);
    QFETCH(bool, paperOnDisk);
    // withFolder is passed as the folder option, so the last row runs without a DownLoad folder.
    MainWindowFixture f(ProgramFolder::Options{true, withFolder});
    QVERIFY(f.start());
    f.addRow(QStringLiteral("9"), state, localName);
    if (paperOnDisk)
        f.folder.putPaper(localName);
    // Calls the open command's handler directly, without going through the menu.
    Form2->N12Click();
    // Working directory, "/DownLoad/", the stored name, as a file:// URL; a name that
    // names nothing there opens nothing, silently.
    const bool opens = withFolder && (localName.isEmpty() || paperOnDisk);
    QCOMPARE(f.boxes.opened,
             opens ? QStringList{QDir::currentPath() + QStringLiteral("/DownLoad/") + localName}
                   : QStringList{});
    // Every path opened must go out as a local file URL, including names with blanks and non-Latin
    // names.
    for (const QUrl &url : std::as_const(f.boxes.openedUrls))
        QCOMPARE(url.scheme(), QStringLiteral("file"));
    QVERIFY(f.boxes.boxes.isEmpty());
    QVERIFY(!Form3->isVisible());
}

void CommandsTest::linkLabelOpensMakersAddress_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left click") << "left" << true;
    QTest::newRow("right click") << "right" << false;
    QTest::newRow("middle click") << "middle" << false;
    QTest::newRow("release without a press on the label") << "release only" << false;
    QTest::newRow("press on the label, release off it") << "dragged off" << false;
    QTest::newRow("press off the label, release on it") << "dragged on" << false;
}

// Any release on the label used to open the address: a right or middle click too.
void CommandsTest::linkLabelOpensMakersAddress()
{
    QFETCH(QString, gesture);
    QFETCH(bool, opens);
    MainWindowFixture f;
    // Settings is one object for the whole process, so the guard puts the saved address back even
    // when a check fails. Later tests therefore see the earlier value.
    const auto restore = qScopeGuard(
        [saved = Settings::instance().makerUrl] { Settings::instance().makerUrl = saved; });
    // The address has a query and an ampersand, and it must appear on the label and be opened
    // unchanged.
    Settings::instance().makerUrl = QStringLiteral("http://maker.test/zelvano?a=1&b=2");
    QVERIFY(f.start());
    QLabel *label = Form2->Label3;
    QCOMPARE(label->text(), QStringLiteral("http://maker.test/zelvano?a=1&b=2"));
    const QPoint inside = label->rect().center();
    // This point is twenty pixels beyond the label's bottom-right corner, outside its area.
    const QPoint outside = label->rect().bottomRight() + QPoint(20, 20);
    if (gesture == QLatin1String("left")) {
        QTest::mouseClick(label, Qt::LeftButton, {}, inside);
    } else if (gesture == QLatin1String("right")) {
        QTest::mouseClick(label, Qt::RightButton, {}, inside);
    } else if (gesture == QLatin1String("middle")) {
        QTest::mouseClick(label, Qt::MiddleButton, {}, inside);
    } else if (gesture == QLatin1String("release only")) {
        QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
    } else if (gesture == QLatin1String("dragged off")) {
        // The label keeps the mouse from its press on: the release comes to it, off its area.
        QTest::mousePress(label, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(label, Qt::LeftButton, {}, outside);
    } else {
        // The press goes to the group box, so the label receives only the release.
        QTest::mousePress(Form2->GroupBox1, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
    }
    QCOMPARE(f.boxes.opened, opens
                                 ? QStringList{QStringLiteral("http://maker.test/zelvano?a=1&b=2")}
                                 : QStringList{});
    // A right click after any of them, then a real click: exactly one more opening.
    QTest::mouseClick(label, Qt::RightButton, {}, inside);
    QTest::mouseClick(label, Qt::LeftButton, {}, inside);
    // After a gesture that opened nothing, the final left click gives the only opening. After the
    // left-click row, it gives a second one.
    QCOMPARE(f.boxes.opened.size(), opens ? 2 : 1);
    QVERIFY(f.boxes.boxes.isEmpty());
}

void CommandsTest::commandsAndTheMainTimer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("checksRun");
    // Only the download command leaves the main timer running; the two update commands switch it
    // off.
    QTest::newRow("下载试卷 leaves the checks running") << "N11" << true;
    QTest::newRow("更新题库 stops them for good") << "N8" << false;
    QTest::newRow("更新软件 stops them for good") << "N9" << false;
}

void CommandsTest::commandsAndTheMainTimer()
{
    QFETCH(QString, command);
    QFETCH(bool, checksRun);
    MainWindowFixture f;
    // Only the version question is scripted, since only the first band is reached below.
    f.server.on("/Zelvano.asp", ScriptedServer::text("3.1"));
    QVERIFY(f.start());
    // The command comes ten seconds after the main window, so the window it shows counts
    // from then and stays far from its own mark while the main window's clock is moved.
    f.at(10'000);
    QAction *action = Form2->findChild<QAction *>(command);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(Form2->Timer1->Enabled(), checksRun);
    // Closes the shown window, and the others, before the main timer is run fast.
    for (Window *w : {static_cast<Window *>(Form3), static_cast<Window *>(AddSp),
                      static_cast<Window *>(GengXinChengXun)})
        w->Close();

    // Let the main window's own timer tick quickly inside its first band.
    Form2->Timer1->SetInterval(10);
    // The clock now sits in the first band, where a tick asks the version question.
    f.at(1500);
    if (checksRun) {
        QTRY_VERIFY(f.server.requestCount() >= 1);
        f.at(3000);
        // The last request, whichever tick sent it, is the version question, and its answer leaves
        // the timer on.
        QCOMPARE(f.server.lastRequest().target, QByteArray("/Zelvano.asp"));
        QVERIFY(Form2->Timer1->Enabled());
    } else {
        // A timer of the same interval started after it has ticked three times, so the
        // main window's would have ticked by now had it been on.
        Timer probe(nullptr, 10, true);
        int probeTicks = 0;
        probe.OnTimer = [&probeTicks] { ++probeTicks; };
        QTRY_VERIFY(probeTicks >= 3);
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(!Form2->Timer1->Enabled());
        // The edit still holds its initial text, so no tick has written a countdown into it.
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("Edit1"));
    }
    QVERIFY(f.boxes.boxes.isEmpty());
}

void CommandsTest::showingAVisibleWindowOnlyRaisesIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("下载试卷") << "N11";
    QTest::newRow("更新题库") << "N8";
    QTest::newRow("更新软件") << "N9";
}

void CommandsTest::showingAVisibleWindowOnlyRaisesIt()
{
    QFETCH(QString, command);
    MainWindowFixture f;
    QVERIFY(f.start());
    // Any command other than N11 or N8 picks the software-update window and its countdown.
    Window *window = command == QLatin1String("N11")  ? static_cast<Window *>(Form3)
                     : command == QLatin1String("N8") ? static_cast<Window *>(AddSp)
                                                      : static_cast<Window *>(GengXinChengXun);
    DelayedStart &countdown = command == QLatin1String("N11")  ? Form3->Countdown()
                              : command == QLatin1String("N8") ? AddSp->Countdown()
                                                               : GengXinChengXun->Countdown();
    QAction *action = Form2->findChild<QAction *>(command);

    action->trigger();
    QVERIFY(window->isVisible());
    const QDateTime first = countdown.start();
    // The first trigger shows the window and starts its countdown at the pinned present time.
    QCOMPARE(first, MainWindowFixture::now());

    f.at(700);
    action->trigger();
    QVERIFY(window->isVisible());
    // A trigger on a window that is already visible keeps the countdown's start.
    QCOMPARE(countdown.start(), first);

    // Hidden and shown again, the window counts anew.
    window->Close();
    f.at(900);
    action->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(countdown.start(), MainWindowFixture::now());
    QVERIFY(f.boxes.boxes.isEmpty());
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
