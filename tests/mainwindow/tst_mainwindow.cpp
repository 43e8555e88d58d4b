/*
 * Drives the main window through StartZelvano over a throwaway program folder, with BoxRecorder
 * catching message boxes and the process end instead of letting them reach the user or end the
 * test. Each test builds its folder, fills it through fillCatalogue when it needs rows, and
 * creates the recorder before StartZelvano, so start-up sees both. cleanup then destroys the
 * application objects and puts the C locale and Qt's translations back, so no form or language
 * carries into the next test. The checks read the grid's query, the first tab's caption and the
 * database itself. The last tests follow the close path down to the files it leaves on disk.
 */
#include "main/ChangJianWenTiUnit3.h"
#include "main/DBMUnit2.h"
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/forms/QtTranslations.h"
#include "platform/forms/Timer.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>

// The main window over a real catalogue: start-up, showing, the exam filter with its
// page caption, Ctrl+Delete, the start-up failure and the close path.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void startsWithNewestHundredAndOnlyTheMainWindow();
    void showingSetsCaptionVersionAndCoversScreen();
    void firstFocusSelectsFirstExam();
    void filterAndCaption_data();
    void filterAndCaption();
    void editedSelectedNodeChangesNothingUntilReselected();
    void failingFilterKeepsCaption();
    void gridKeepsColumnsAcrossExams();
    void ctrlDeleteAsksAndDeletes_data();
    void ctrlDeleteAsksAndDeletes();
    void confirmationButtonsSpeakTheUsersLanguage_data();
    void confirmationButtonsSpeakTheUsersLanguage();
    void startupFailure_data();
    void startupFailure();
    void closePlaysAnimationThenEndsProcess();
    void endLeavesEveryChangeInDataMdb_data();
    void endLeavesEveryChangeInDataMdb();

private:
    void fillCatalogue(ProgramFolder &folder);
    // The first tab's text is the page caption that the tests compare. It puts full-width spaces
    // around the label and around the count.
    QString caption() const { return Form2->PageControl1->tabText(0); }
};

// Runs after every test function and every data row. The locale reset undoes the
// QLocale::setDefault in confirmationButtonsSpeakTheUsersLanguage, which would otherwise change
// the button texts that later tests see.
void MainWindowTest::cleanup()
{
    DestroyApplicationObjects();
    QLocale::setDefault(QLocale::c());
    QtTranslations::install(QLocale::c());
}

// Inserts all 120 rows in one statement with no F_id given, and every row has the status 下载. The
// tests below rely on the split by exam and on the newest F_id being 120.
void MainWindowTest::fillCatalogue(ProgramFolder &folder)
{
    QStringList values;
    // i % 3 == 0 holds for 3, 6, …, 120, which gives 40 rows of 高考; the other 80 rows are 公务员考试.
    for (int i = 1; i <= 120; ++i)
        values << QStringLiteral("('%1','Paper %1','%2','','','','%3')")
                      .arg(i)
                      .arg(i % 3 == 0 ? QStringLiteral(u"高考") : QStringLiteral(u"公务员考试"))
                      .arg(QStringLiteral(u"下载"));
    folder.exec(QStringLiteral(
                    "insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZFL1, F_LB, F_MS, F_ZT) values ") +
                values.join(QLatin1Char(',')));
}

// Start-up keeps only 100 of the 120 rows, newest first, so the current record is F_id 120. The
// SQL is compared character for character, double space included, so any change in how it is built
// fails here.
void MainWindowTest::startsWithNewestHundredAndOnlyTheMainWindow()
{
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QCOMPARE(Form2->ADOQuery1->SQL(),
             QStringLiteral("select top 100 * from QMR_TM  order by f_id desc"));
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 100);
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_id")), QStringLiteral("120"));
    QVERIFY(Form2->isVisible());
    // The casts give the initializer list a single element type. The window title in the failure
    // message names whichever window was visible.
    for (QWidget *w : {static_cast<QWidget *>(AddSp), static_cast<QWidget *>(GengXinChengXun),
                       static_cast<QWidget *>(Form3), static_cast<QWidget *>(ChangJianWenTi)})
        QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
    QCOMPARE(caption(), QStringLiteral(u"　　试卷列表　　"));
    QVERIFY(boxes.boxes.isEmpty());
}

// Runs on an empty catalogue. Showing the window sets the version in the title and the label,
// sizes the frame to the primary screen without maximizing it, and leaves Timer1 running for the
// checks that come after start-up.
void MainWindowTest::showingSetsCaptionVersionAndCoversScreen()
{
    ProgramFolder folder;
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Zelvano3.1"));
    QCOMPARE(Form2->Label1->text(), QStringLiteral("3.1"));
    // The frame, decorations included, is the primary screen (a desktop's window manager
    // is checked by the desktop test).
    QCOMPARE(Form2->frameGeometry(),
             QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size()));
    QVERIFY(!Form2->isMaximized());
    QVERIFY(Form2->Timer1->Enabled());
    // The version label lies under the tree, which covers it: the topmost widget at
    // each of its corners is the tree (or its viewport).
    const QRect label = Form2->Label1->geometry();
    // childAt returns the topmost widget at a point, and for the tree that is usually its
    // viewport, hence the isAncestorOf test.
    for (const QPoint &corner : {label.topLeft(), label.bottomRight()}) {
        QWidget *top = Form2->Panel2->childAt(corner);
        QVERIFY2(top && (top == Form2->TreeView1 || Form2->TreeView1->isAncestorOf(top)),
                 top ? top->metaObject()->className() : "nothing");
    }
}

// Right after start nothing is selected. Focusing the tree in the active window selects its first
// node, 公务员考试, which filters the grid to 80 rows. QTRY_VERIFY polls because the selection can
// arrive through the event loop after setFocus returns.
void MainWindowTest::firstFocusSelectsFirstExam()
{
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QVERIFY(!Form2->TreeView1->currentItem());
    QApplication::setActiveWindow(Form2);
    Form2->TreeView1->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(Form2->TreeView1->currentItem());
    QCOMPARE(Form2->TreeView1->currentItem()->text(0), QStringLiteral(u"公务员考试"));
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 80);
    QCOMPARE(caption(), QStringLiteral(u"　　公务员考试　　共计　80　套试卷"));
}

// The quote row checks that the label is matched as plain text. A label full of quotes must give 0
// rows and no error box. The newest-items label gives 100, the same count as the start-up query,
// not a match on the label.
void MainWindowTest::filterAndCaption_data()
{
    QTest::addColumn<QString>("exam");
    QTest::addColumn<int>("count");
    QTest::newRow("civil service") << QStringLiteral(u"公务员考试") << 80;
    QTest::newRow("exam without rows") << QStringLiteral(u"高考X") << 0;
    QTest::newRow("quotes match as plain text") << QStringLiteral("a' or '1'='1\"") << 0;
    QTest::newRow("newest items") << QStringLiteral(u"最新发布商品") << 100;
}

// Renames the second top-level node before selecting it, so the filter uses the node's current
// text. The caption is built from that text and the row count, the first tab stays current, and no
// box appears.
void MainWindowTest::filterAndCaption()
{
    QFETCH(QString, exam);
    QFETCH(int, count);
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QTreeWidgetItem *node = Form2->TreeView1->topLevelItem(1);
    node->setText(0, exam); // the user's label editing
    Form2->TreeView1->setCurrentItem(node);
    QCOMPARE(Form2->ADOQuery1->RecordCount(), count);
    QCOMPARE(caption(), QStringLiteral(u"　　") + exam + QStringLiteral(u"　　共计　") +
                            QString::number(count) + QStringLiteral(u"　套试卷"));
    QCOMPARE(Form2->PageControl1->currentIndex(), 0);
    QVERIFY(boxes.boxes.isEmpty());
}

// Editing the text of the node that is already selected runs no query, so the caption and the 80
// rows stay. Only selecting another node and then this one again filters on the new text: 40 rows
// of 高考.
void MainWindowTest::editedSelectedNodeChangesNothingUntilReselected()
{
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QTreeWidgetItem *first = Form2->TreeView1->topLevelItem(0);
    Form2->TreeView1->setCurrentItem(first);
    const QString before = caption();
    first->setText(0, QStringLiteral(u"高考"));
    QCOMPARE(caption(), before);
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 80);
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(1));
    Form2->TreeView1->setCurrentItem(first);
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 40);
}

// Renaming the table away makes the next filter's query fail. The failure must show one error box,
// leave the query inactive and keep the caption of the earlier node, so the caption may only be
// written after the query succeeds.
void MainWindowTest::failingFilterKeepsCaption()
{
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(0));
    const QString before = caption();
    folder.exec(QStringLiteral("alter table QMR_TM rename to QMR_TM_gone"));
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(1));
    QCOMPARE(boxes.errors().size(), 1);
    QVERIFY(!Form2->ADOQuery1->Active());
    QCOMPARE(caption(), before);
}

// The widths and order the user set must survive the query that a new selection runs. 296 is the
// title column's width after the first filter.
void MainWindowTest::gridKeepsColumnsAcrossExams()
{
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QHeaderView *titles = Form2->DBGrid1->horizontalHeader();
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(0));
    QCOMPARE(titles->sectionSize(1), 296);
    titles->resizeSection(1, 150); // as a drag of the title's border does
    // visualIndex(7) finds where logical column 7 sits before it is moved to the front.
    titles->moveSection(titles->visualIndex(7), 0);
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(1));
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 40);
    QCOMPARE(titles->sectionSize(1), 150);
    QCOMPARE(titles->logicalIndex(0), 7);
    // sectionSize takes a logical index, so this checks that column 0 kept its width of 34 after
    // column 7 moved in front of it.
    QCOMPARE(titles->sectionSize(0), 34);
}

void MainWindowTest::ctrlDeleteAsksAndDeletes_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK deletes") << true;
    QTest::newRow("Cancel keeps") << false;
}

// BoxRecorder answers the confirm box. OK removes the current row: the table goes from 120 to 119
// rows and the grid from 80 to 79. Cancel keeps both counts, and the caption is unchanged either
// way.
void MainWindowTest::ctrlDeleteAsksAndDeletes()
{
    QFETCH(bool, answer);
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    boxes.confirmAnswer = answer;
    QVERIFY(StartZelvano());
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(0));
    const QString before = caption();
    const QString id = Form2->ADOQuery1->FieldAsString(QStringLiteral("F_id"));
    Form2->DBGrid1->setFocus();
    QTest::keyClick(Form2->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.texts(Application::BoxKind::Confirm),
             QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM where F_id = ") + id),
             answer ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM")),
             answer ? QStringLiteral("119") : QStringLiteral("120"));
    QCOMPARE(Form2->DBGrid1->model()->rowCount(), answer ? 79 : 80);
    QCOMPARE(caption(), before);
    // A plain Delete is not a deletion.
    QTest::keyClick(Form2->DBGrid1, Qt::Key_Delete);
    // Still only the one confirm box, so the plain Delete asked nothing.
    QCOMPARE(boxes.boxes.size(), 1);
}

// Each row pairs a locale with the button texts that Qt's translations give for it, ampersand
// accelerators removed. C and en_US both give English.
void MainWindowTest::confirmationButtonsSpeakTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral(u"确定") << QStringLiteral(u"取消");
    QTest::newRow("C") << "C"
                       << "OK"
                       << "Cancel";
    QTest::newRow("en_US") << "en_US"
                           << "OK"
                           << "Cancel";
}

void MainWindowTest::confirmationButtonsSpeakTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    // The real box, with Qt's own words as the start-up loaded them for the user's locale.
    Application::setHook({{}, [](int) {}});
    QLocale::setDefault(QLocale(locale));
    QVERIFY(StartZelvano());
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(0));
    const QString id = Form2->ADOQuery1->FieldAsString(QStringLiteral("F_id"));

    QString text, okText, cancelText;
    // The confirm box runs its own modal loop, so keyClick does not return while the box is open.
    // This 10 ms timer fires inside that loop, reads the texts and clicks Cancel. It stops first
    // so that it leaves any later box alone.
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        watcher.stop();
        text = box->text();
        okText = box->button(QMessageBox::Ok)->text();
        cancelText = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Cancel)->click();
    });
    watcher.start();
    Form2->DBGrid1->setFocus();
    QTest::keyClick(Form2->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // Qt's words follow the locale; the program's own question never does.
    QCOMPARE(text, QStringLiteral("Delete record?"));
    QCOMPARE(okText.remove(QLatin1Char('&')), ok);
    QCOMPARE(cancelText.remove(QLatin1Char('&')), cancel);
    // Cancel was clicked, so the row is still there.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM where F_id = ") + id),
             QStringLiteral("1"));
}

// Three ways for the database to be unusable at start-up: no file, a file that is not a database,
// or a database without the catalogue table.
void MainWindowTest::startupFailure_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("no database file") << "missing";
    QTest::newRow("not a database") << "foreign";
    QTest::newRow("catalogue table missing") << "table";
}

// Each kind of damage must fail start-up with exactly one StartupError box titled Application
// Error that mentions EDatabaseError. There must be no main window and no visible top-level
// window. For a missing file, start-up must not create an empty database in its place.
void MainWindowTest::startupFailure()
{
    QFETCH(QString, damage);
    ProgramFolder folder;
    if (damage == QLatin1String("missing")) {
        QFile::remove(folder.databasePath());
        // The -wal and -shm files go too, so nothing of the old database is left for SQLite to
        // open.
        QFile::remove(folder.databasePath() + QStringLiteral("-wal"));
        QFile::remove(folder.databasePath() + QStringLiteral("-shm"));
    } else if (damage == QLatin1String("foreign")) {
        QFile::remove(folder.databasePath());
        QFile file(folder.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 'x' bytes: a file the size of a page with no SQLite header.
        file.write(QByteArray(4096, 'x'));
    } else {
        folder.exec(QStringLiteral("drop table QMR_TM"));
    }
    BoxRecorder boxes;
    QVERIFY(!StartZelvano());
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].kind, Application::BoxKind::StartupError);
    QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Application Error"));
    QVERIFY(boxes.boxes[0].text.contains(QStringLiteral("EDatabaseError")));
    QVERIFY(!Form2);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible());
    if (damage == QLatin1String("missing"))
        QVERIFY2(!QFile::exists(folder.databasePath()), "a new database was created");
}

// whileEnding records the moment the process would end. By then at least 900 ms of hide animation
// must have passed and the window must be hidden.
void MainWindowTest::closePlaysAnimationThenEndsProcess()
{
    ProgramFolder folder;
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    int ticksDuringClose = 0;
    bool closing = false;
    QTimer ticker;
    ticker.setInterval(10);
    // Adds 1 only while closing is true, that is, only during N5Click. Zero ticks means the close
    // hands no timer events to the rest of the program while it animates.
    connect(&ticker, &QTimer::timeout, this, [&] { ticksDuringClose += closing; });
    ticker.start();
    QElapsedTimer clock;
    qint64 endedAfterMs = -1;
    bool visibleAtEnd = true;
    boxes.whileEnding = [&](int) {
        endedAfterMs = clock.elapsed();
        visibleAtEnd = Form2->isVisible();
    };
    clock.start();
    closing = true;
    Form2->N5Click();
    closing = false;
    // The whole animation comes first; only then does the process end.
    QVERIFY2(endedAfterMs >= 900, qPrintable(QString::number(endedAfterMs)));
    QVERIFY(!visibleAtEnd);
    QCOMPARE(ticksDuringClose, 0);
    QCOMPARE(boxes.endedWith, QList<int>{0});
    QVERIFY(boxes.boxes.isEmpty());
}

void MainWindowTest::endLeavesEveryChangeInDataMdb_data()
{
    QTest::addColumn<bool>("heldByAnother");
    QTest::newRow("the program alone") << false;
    QTest::newRow("another program holds a write lock") << true;
}

// The process used to end with both connections open: data.mdb-wal and -shm stayed behind
// and data.mdb alone lacked the run's last changes.
void MainWindowTest::endLeavesEveryChangeInDataMdb()
{
    QFETCH(bool, heldByAnother);
    ProgramFolder folder;
    fillCatalogue(folder);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    // A change through each connection: a deleted row through the main window's, a
    // setting through the data module's.
    Form2->TreeView1->setCurrentItem(Form2->TreeView1->topLevelItem(0));
    const QString id = Form2->ADOQuery1->FieldAsString(QStringLiteral("F_id"));
    Form2->DBGrid1->setFocus();
    QTest::keyClick(Form2->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(dbm->UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"),
                              QStringLiteral("probe"), QStringLiteral("F_Val"),
                              QStringLiteral(u"值"), QStringLiteral("ok")),
             QStringLiteral("ok"));
    // In WAL mode SQLite keeps recent commits in data.mdb-wal until a checkpoint. A non-empty log
    // here means the end itself must move both changes into data.mdb.
    const QString wal = folder.databasePath() + QStringLiteral("-wal");
    const QString shm = folder.databasePath() + QStringLiteral("-shm");
    QVERIFY2(QFileInfo(wal).size() > 0, "the changes are not in the write-ahead log yet");

    // With heldByAnother, a second connection takes the write lock with begin immediate and keeps
    // it through the program's end.
    sqlite3 *other = nullptr;
    if (heldByAnother) {
        QCOMPARE(sqlite3_open(QFile::encodeName(folder.databasePath()).constData(), &other),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Shortens the hide animation to 50 ms so the 3000 ms bound measures the end itself. It is
    // restored as soon as N5Click returns.
    const int savedMs = TForm2::hideAnimationMs();
    TForm2::hideAnimationMs() = 50;
    QElapsedTimer clock;
    qint64 endedAfterMs = -1;
    boxes.whileEnding = [&](int) { endedAfterMs = clock.elapsed(); };
    clock.start();
    Form2->N5Click();
    TForm2::hideAnimationMs() = savedMs;
    QCOMPARE(boxes.endedWith, QList<int>{0});
    if (heldByAnother) {
        // The end does not wait for the lock; the other program, last to close, puts the
        // log into the file.
        QVERIFY2(endedAfterMs < 3000, qPrintable(QString::number(endedAfterMs)));
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        QCOMPARE(sqlite3_close(other), SQLITE_OK);
    }
    // Both files are gone only once every connection has closed. In the held case that is the
    // other connection, closed last after its rollback.
    QVERIFY(!QFile::exists(wal));
    QVERIFY(!QFile::exists(shm));

    // data.mdb alone, copied elsewhere as a backup would be, holds both changes.
    QTemporaryDir backup;
    const QString copy = backup.filePath(QStringLiteral("data.mdb"));
    QVERIFY(QFile::copy(folder.databasePath(), copy));
    sqlite3 *db = nullptr;
    // The copy is opened read-only, so the checks cannot write to it or add a log of their own.
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when preparing fails
    // or no row comes back. sqlite3_finalize accepts a null statement.
    auto scalar = [db](const QString &sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        QString value;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return value;
    };
    QCOMPARE(scalar(QStringLiteral("select count(*) from QMR_TM where F_id = ") + id),
             QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("119"));
    QCOMPARE(scalar(QStringLiteral("select F_Val from Conf where F_Name = 'probe'")),
             QStringLiteral(u"值"));
    sqlite3_close(db);
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
