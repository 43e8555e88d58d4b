/*
 * Drives the FAQ editor window TChangJianWenTi together with Tdbm on a prepared database, the way
 * a user would: show the window, type, click the save button, show it again. BoxRecorder captures
 * message and error boxes, so each result is checked as box texts plus the rows left in Conf and
 * GXLog. The Editor fixture makes the objects in the program's order and also stores the editor
 * and module in the globals ChangJianWenTi and dbm. The expected rows show that a save writes the
 * memo into Conf and keeps one pending GXLog row filled from the webList titles.
 */
#include "tests/faq/FaqEditorTest.h"

#include "main/ChangJianWenTiUnit3.h"
#include "main/DBMUnit2.h"
#include "main/IndexUnit2.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Window.h"
#include "settings/Settings.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The text of the box shown after a successful save.
const QString Saved = u"保存成功！"_s;
// Shown as a message box, not an error box, when the FAQ text cannot be written (see
// failedTextWriteStillWritesLog).
const QString Failed = u"数据更新失败"_s;
// Ordering by F_id keeps the list stable. Fields come back joined by '|'.
const QString LogRows =
    u"select F_id, F_spid, F_spmc, F_WZMC, F_SFGX, F_Biao from GXLog order by F_id"_s;
// Reads the stored FAQ text straight from the file, bypassing the editor.
const QString FaqText = u"select F_Val from Conf where F_Name = '常见问题'"_s;

// A log row as the editor writes it.
QString written(int id, const QString &title)
{
    // Fixed fields plus the id and the webList title. For example, written(2, "三") gives
    // "2|常见问题|更新：常见问题|三|未更新|Conf_peizhi_ChangJianWenTi".
    return u"%1|常见问题|更新：常见问题|%2|未更新|Conf_peizhi_ChangJianWenTi"_s.arg(id).arg(title);
}

// The objects the editor lives among, made in the program's order: a main window first,
// then the editor, then the data module.
struct Editor {
    // Members are built in declaration order. The database exists before any window is made, and
    // boxes are captured before anything can show one.
    ProgramFolder folder;
    BoxRecorder boxes;
    Window mainWindow;
    // Made in the constructor and deleted in the destructor.
    TChangJianWenTi *editor;
    Tdbm *module;

    explicit Editor(const QStringList &fixture = {}, ProgramFolder::Options options = {})
        : folder(options)
    {
        for (const QString &sql : fixture)
            folder.exec(sql);
        mainWindow.resize(800, 700);
        // The globals point at the same objects as the fields.
        ChangJianWenTi = editor = new TChangJianWenTi;
        dbm = module = new Tdbm;
    }
    ~Editor()
    {
        // The module is deleted first, the reverse of the order of creation.
        delete module;
        delete editor;
    }
    void reshow()
    {
        // Checked to be hidden, so that the Show that follows is a new showing, which loads the
        // memo again.
        editor->Close();
        QVERIFY(!editor->isVisible());
        editor->Show();
    }
};
} // namespace

void FaqEditorTest::layoutBeforeFirstShowing()
{
    Editor e;
    TChangJianWenTi *w = e.editor;
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), u"常见问题"_s);
    // The window stays on top and keeps its frame.
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w->windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(w->font().pixelSize(), 14);

    auto *memo = w->findChild<QPlainTextEdit *>(u"Memo1"_s);
    QCOMPARE(memo, w->Memo1);
    QCOMPARE(memo->toPlainText(), u"Memo1"_s);
    // The memo spans the whole width at a fixed height of 497, above the button at y 523.
    QCOMPARE(memo->geometry(), QRect(0, 0, w->width(), 497));
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto *button = w->findChild<QPushButton *>(u"Button1"_s);
    QCOMPARE(button, w->Button1);
    QCOMPARE(button->text(), u"保存常见问题"_s);
    QCOMPARE(button->geometry(), QRect(182, 523, 153, 33));
    // With tabChangesFocus, Tab leaves the memo instead of inserting a tab. The loop skips the
    // memo's own children and widgets without Tab focus, and the first real stop must be the
    // button.
    QVERIFY(memo->tabChangesFocus());
    QWidget *next = memo->nextInFocusChain();
    while (next != w && (memo->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    QCOMPARE(next, button);
    QCOMPARE(w->findChild<DbQuery *>(u"ADOQuery1"_s), w->ADOQuery1);

    // Shown, the memo keeps the full width when the window is resized.
    w->Show();
    // After showing, a resize widens the memo but keeps its 497 height.
    w->resize(600, 650);
    QCOMPARE(memo->geometry(), QRect(0, 0, 600, 497));
}

void FaqEditorTest::queryRunsOnDataModuleConnection()
{
    Editor e;
    // The editor was made before the module, yet its query runs on the module's connection, and
    // making both does not connect.
    QCOMPARE(e.editor->ADOQuery1->Connection(), e.module->ADOConnection1);
    QVERIFY(e.editor->ADOQuery1->SQL().isEmpty());
    QVERIFY(!e.module->ADOConnection1->Connected());
}

void FaqEditorTest::showLoadsStoredText_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored text") << QStringList{u"UPDATE Conf SET F_Val = '问：怎样下载？'"_s}
                                 << u"问：怎样下载？"_s;
    // A missing FAQ row gives an empty memo instead of the design text 'Memo1'.
    QTest::newRow("no FAQ row: empty memo") << QStringList{u"DELETE FROM Conf"_s} << QString();
    QTest::newRow("null text: empty memo")
        << QStringList{u"UPDATE Conf SET F_Val = NULL"_s} << QString();
    // Stored CR LF comes back as LF in the memo, and the blank line is kept.
    QTest::newRow("several lines")
        << QStringList{u"UPDATE Conf SET F_Val = 'a\r\nb\r\n\r\nc'"_s} << u"a\nb\n\nc"_s;
}

void FaqEditorTest::showLoadsStoredText()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, expected);
    Editor e(fixture);
    e.editor->Show();
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->Memo1->toPlainText(), expected);
    // A successful load shows no box of any kind.
    QVERIFY(e.boxes.boxes.isEmpty());

    // What was typed and not saved is replaced at the next showing.
    e.editor->Memo1->selectAll();
    QTest::keyClicks(e.editor->Memo1, u"typed"_s);
    QVERIFY(e.editor->Memo1->toPlainText() != expected);
    e.reshow();
    QCOMPARE(e.editor->Memo1->toPlainText(), expected);
    // Showing only reads. The DELETE fixture still has zero Conf rows and every other fixture has
    // one, so a lookup never adds a row.
    QCOMPARE(e.folder.rows(u"select count(*) from Conf"_s).value(0),
             fixture.first().startsWith(u"DELETE"_s) ? u"0"_s : u"1"_s);
}

void FaqEditorTest::failedLookupStillShowsWindow()
{
    // With no Conf table the lookup at showing fails. The window still appears with its design
    // text, and exactly one error box reports the failure.
    Editor e({u"DROP TABLE Conf"_s});
    e.editor->Show();
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->Memo1->toPlainText(), u"Memo1"_s);
    QCOMPARE(e.boxes.errors().size(), 1);
    QVERIFY(e.boxes.messages().isEmpty());
}

void FaqEditorTest::save_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QStringList>("expectedLog");

    const QString title = u"INSERT INTO webList (F_Title) VALUES ('%1')"_s;
    const QString log = u"INSERT INTO GXLog (F_spid, F_spmc, F_WZMC, F_SFGX, F_Biao) "
                        u"VALUES ('旧', '%1', 'old', %2, 'oldBiao')"_s;
    const QString faqItem = u"更新：常见问题"_s;
    const QStringList threeTitles{title.arg(u"一"_s), title.arg(u"二"_s), title.arg(u"三"_s)};

    // With no webList titles, a save writes no log row and leaves an existing pending row
    // untouched.
    QTest::newRow("empty webList writes no log row") << QStringList{} << QStringList{};
    QTest::newRow("empty webList leaves a pending row alone")
        << QStringList{log.arg(faqItem, u"'未更新'"_s)}
        << QStringList{u"1|旧|更新：常见问题|old|未更新|oldBiao"_s};
    // Every title ends up in the same single row, so the last title '三' is the one that remains.
    QTest::newRow("three titles, no pending row: one row with the last title")
        << threeTitles << QStringList{written(1, u"三"_s)};
    // A pending row (未更新) for the FAQ item is reused. Every field of row 1 is rewritten, F_spid
    // and F_Biao included.
    QTest::newRow("pending row is overwritten, none added")
        << QStringList{log.arg(faqItem, u"'未更新'"_s)} + threeTitles
        << QStringList{written(1, u"三"_s)};
    // A row already in the 已更新 state is not pending, so it is kept and a new row is added after
    // it.
    QTest::newRow("done row stays, a new pending row is appended")
        << QStringList{log.arg(faqItem, u"'已更新'"_s)} + threeTitles
        << QStringList{u"1|旧|更新：常见问题|old|已更新|oldBiao"_s, written(2, u"三"_s)};
    // A NULL state does not match the pending state either, so row 2 is appended.
    QTest::newRow("null state is not pending")
        << QStringList{log.arg(faqItem, u"NULL"_s)} + threeTitles
        << QStringList{u"1|旧|更新：常见问题|old||oldBiao"_s, written(2, u"三"_s)};
    // The item text differs only in its colon (':' against '：'), so the match is on the exact
    // text.
    QTest::newRow("another item's pending row is not taken")
        << QStringList{log.arg(u"更新:常见问题"_s, u"'未更新'"_s)} + threeTitles
        << QStringList{u"1|旧|更新:常见问题|old|未更新|oldBiao"_s, written(2, u"三"_s)};
    // Only the first pending row in order is rewritten; the second keeps its old values.
    QTest::newRow("several pending rows: only the first is written")
        << QStringList{log.arg(faqItem, u"'未更新'"_s), log.arg(faqItem, u"'未更新'"_s)} +
               threeTitles
        << QStringList{written(1, u"三"_s), u"2|旧|更新：常见问题|old|未更新|oldBiao"_s};
    // The last title is NULL, so the row's title field ends up empty.
    QTest::newRow("null title reads as empty")
        << QStringList{title.arg(u"一"_s), u"INSERT INTO webList (F_Title) VALUES (NULL)"_s}
        << QStringList{written(1, QString())};
}

void FaqEditorTest::save()
{
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, expectedLog);
    Editor e(fixture);
    e.editor->Show();
    e.editor->Memo1->setPlainText(u"新的常见问题"_s);

    // The save runs from a real mouse click on the button.
    QTest::mouseClick(e.editor->Button1, Qt::LeftButton);

    // One success box and no error. The window stays open with the text.
    QCOMPARE(e.boxes.messages(), QStringList{Saved});
    QVERIFY(e.boxes.errors().isEmpty());
    QCOMPARE(e.folder.rows(LogRows), expectedLog);
    QCOMPARE(e.folder.scalar(FaqText), u"新的常见问题"_s);
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->Memo1->toPlainText(), u"新的常见问题"_s);

    // Saving again while the row is pending writes into the same row.
    e.editor->Memo1->setPlainText(u"再改"_s);
    // The second save finds the row the first one wrote, still 未更新, and rewrites it, so the log is
    // unchanged.
    QTest::mouseClick(e.editor->Button1, Qt::LeftButton);
    QCOMPARE(e.boxes.messages(), (QStringList{Saved, Saved}));
    QCOMPARE(e.folder.rows(LogRows), expectedLog);
    QCOMPARE(e.folder.scalar(FaqText), u"再改"_s);
}

void FaqEditorTest::textRoundTripsUnchanged()
{
    Editor e;
    e.editor->Show();
    e.editor->Memo1->clear();
    // Keys and Return are typed, then one line is inserted with a no-break space, so typing and
    // direct insertion are both covered.
    QTest::keyClicks(e.editor->Memo1, u"it's \"quoted\""_s);
    QTest::keyClick(e.editor->Memo1, Qt::Key_Return);
    QTest::keyClicks(e.editor->Memo1, u"'; DROP TABLE Conf; --"_s);
    QTest::keyClick(e.editor->Memo1, Qt::Key_Return);
    QTest::keyClick(e.editor->Memo1, Qt::Key_Return);
    e.editor->Memo1->insertPlainText(u"第四行\u00a0末"_s);
    const QString stored = u"it's \"quoted\"\r\n'; DROP TABLE Conf; --\r\n\r\n第四行\u00a0末"_s;
    // MemoText joins the memo's lines with CR LF. The two Returns in a row make the empty third
    // line.
    QCOMPARE(e.editor->MemoText(), stored);

    e.editor->Button1->click();
    QCOMPARE(e.boxes.messages(), QStringList{Saved});
    QCOMPARE(e.folder.scalar(FaqText), stored);

    e.reshow();
    // After a save and a new showing, the memo gives back the same stored text, CR LF included.
    QCOMPARE(e.editor->MemoText(), stored);
}

void FaqEditorTest::unEditedTextIsWrittenBackAsRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("afterTyping"); // "!" typed at the end of the memo
    // Each row holds what is stored and what is written back once "!" has been typed at the end.
    QTest::newRow("lone LF") << u"a\nb"_s << u"a\r\nb!"_s;
    QTest::newRow("lone CR") << u"a\rb"_s << u"a\r\nb!"_s;
    // Every line end becomes CR LF once the memo is edited. The trailing newline puts "!" on a
    // line of its own.
    QTest::newRow("mixed line ends") << u"a\r\nb\nc\rd\n"_s << u"a\r\nb\r\nc\r\nd\r\n!"_s;
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\r\nb!"_s;
}

void FaqEditorTest::unEditedTextIsWrittenBackAsRead()
{
    // Shown and saved unchanged, a text with lone LF or CR came back with CR LF.
    QFETCH(QString, stored);
    QFETCH(QString, afterTyping);
    // The stored text goes straight inside the UPDATE's quotes; none of these rows contains a
    // quote.
    Editor e({u"UPDATE Conf SET F_Val = '%1'"_s.arg(stored)});
    QCOMPARE(e.folder.scalar(FaqText), stored);
    e.editor->Show();
    e.editor->Button1->click();
    // A save without an edit writes the stored bytes back, lone LF or CR kept.
    QCOMPARE(e.folder.scalar(FaqText), stored);

    // Shown again, still the same bytes.
    e.reshow();
    e.editor->Button1->click();
    QCOMPARE(e.folder.scalar(FaqText), stored);

    // Once the user has edited the memo, its lines go back joined by CR LF.
    e.editor->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.editor->Memo1, u"!"_s);
    e.editor->Button1->click();
    QCOMPARE(e.folder.scalar(FaqText), afterTyping);
    // All three saves report success.
    QCOMPARE(e.boxes.messages(), (QStringList{Saved, Saved, Saved}));
}

void FaqEditorTest::savingWithoutConfRowMakesTextReadable()
{
    // Saved without a FAQ row, the text used to land in a row without key: reported as
    // saved, never shown again, and one more such row per save.
    Editor e({u"DELETE FROM Conf"_s});
    e.editor->Show();
    // With no FAQ row the memo starts empty.
    QCOMPARE(e.editor->Memo1->toPlainText(), QString());
    e.editor->Memo1->setPlainText(u"首次"_s);
    e.editor->Button1->click();
    e.reshow();
    // The first save must have made a keyed row, because the new showing reads the text back.
    QCOMPARE(e.editor->Memo1->toPlainText(), u"首次"_s);
    e.editor->Memo1->setPlainText(u"第二次"_s);
    e.editor->Button1->click();

    QCOMPARE(e.boxes.messages(), (QStringList{Saved, Saved}));
    // After two saves there is one Conf row, holding the key and the second text.
    QCOMPARE(e.folder.rows(u"select F_Name, F_Val from Conf"_s), QStringList{u"常见问题|第二次"_s});
}

void FaqEditorTest::failedTextWriteStillWritesLog()
{
    // Renaming F_Val breaks both the lookup at showing and the text write, while webList and GXLog
    // stay intact.
    Editor e({u"ALTER TABLE Conf RENAME COLUMN F_Val TO F_Other"_s,
              u"INSERT INTO webList (F_Title) VALUES ('标题')"_s});
    e.editor->Show();
    QCOMPARE(e.boxes.errors().size(), 1); // the lookup at showing
    e.editor->Memo1->setPlainText(u"不能写"_s);
    e.editor->Button1->click();

    // The failed text write appears as the Failed message, not as a second error box, and the log
    // row is still written.
    QCOMPARE(e.boxes.messages(), QStringList{Failed});
    QCOMPARE(e.boxes.errors().size(), 1);
    QCOMPARE(e.folder.rows(LogRows), QStringList{written(1, u"标题"_s)});
}

void FaqEditorTest::failureInLogWriteEndsSave_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("logQuery");
    QTest::addColumn<QStringList>("expectedLog");
    const QString titles = u"INSERT INTO webList (F_Title) VALUES ('一'), ('二')"_s;
    QTest::newRow("webList missing: no log row")
        << QStringList{u"DROP TABLE webList"_s} << LogRows << QStringList{};
    // Checked through sqlite_master, so any GXLog table that the save created would show up.
    QTest::newRow("GXLog missing: no log table made")
        << QStringList{titles, u"DROP TABLE GXLog"_s}
        << u"select name from sqlite_master where name like 'GXLog%'"_s << QStringList{};
    // The second turn's post is refused: the first turn's row stays as written.
    QTest::newRow("second post refused")
        << QStringList{titles, u"DROP TABLE GXLog"_s,
                       u"CREATE TABLE GXLog (F_id INTEGER PRIMARY KEY AUTOINCREMENT, F_spid TEXT, "
                       u"F_spmc TEXT, F_WZMC TEXT CHECK (F_WZMC <> '二'), F_SFGX TEXT, "
                       u"F_Biao TEXT)"_s}
        << LogRows << QStringList{written(1, u"一"_s)};
}

void FaqEditorTest::failureInLogWriteEndsSave()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, logQuery);
    QFETCH(QStringList, expectedLog);
    Editor e(fixture);
    e.editor->Show();
    e.editor->Memo1->setPlainText(u"文本"_s);
    e.editor->Button1->click();

    // The log failure gives one error box and no success message, but the FAQ text written before
    // it stays stored.
    QCOMPARE(e.boxes.errors().size(), 1);
    QVERIFY(e.boxes.messages().isEmpty());
    QCOMPARE(e.folder.scalar(FaqText), u"文本"_s);
    QCOMPARE(e.folder.rows(logQuery), expectedLog);

    // The next save starts afresh on both queries.
    e.editor->Button1->click();
    // The second save raises a second error and adds nothing to the log.
    QCOMPARE(e.boxes.errors().size(), 2);
    QCOMPARE(e.folder.rows(logQuery), expectedLog);
}

void FaqEditorTest::shownThroughMainWindow()
{
    ProgramFolder folder;
    folder.exec(u"UPDATE Conf SET F_Val = '问：试卷下载后在哪里？\r\n答：在程序目录的 DownLoad "
                u"文件夹里，双击“打开”即可用关联的程序打开。\r\n\r\n问：怎样更新题库？\r\n答："
                u"选择菜单“更新题库”。'"_s);
    BoxRecorder boxes;
    // Nothing here may reach a real server.
    Settings::instance().catalogueServer = "127.0.0.1:9";
    Settings::instance().versionServer = "127.0.0.1:9";

    // Made in the program's order, through the globals the program's own code uses.
    Form2 = new TForm2;
    ChangJianWenTi = new TChangJianWenTi;
    dbm = new Tdbm;
    Form2->Show();
    // Timer1 is turned off right after showing, so it cannot fire while the test runs.
    Form2->Timer1->SetEnabled(false);
    QVERIFY(!Form2->ADOConnection1->ConnectionString().isEmpty());
    // Showing the main window leaves the data module unconnected.
    QVERIFY(!dbm->ADOConnection1->Connected());

    // Clicking the main window's entry shows the editor, and its lookup opens the connection.
    Form2->ButtonImage7Click();
    QVERIFY(ChangJianWenTi->isVisible());
    QVERIFY(dbm->ADOConnection1->Connected());
    // The stored CR LF arrives in the memo as LF.
    QVERIFY(ChangJianWenTi->Memo1->toPlainText().startsWith(u"问：试卷下载后在哪里？\n"_s));
    const QRect over = Form2->frameGeometry();
    const QRect editor = ChangJianWenTi->frameGeometry();
    // Centred over the main window (its frame changes by a few pixels once shown).
    QVERIFY(qAbs(editor.center().x() - over.center().x()) <= 4);
    QVERIFY(qAbs(editor.center().y() - over.center().y()) <= 4);
    QVERIFY(boxes.boxes.isEmpty());

    // Set to hold the windows on screen for a screenshot.
    if (const int holdMs = qEnvironmentVariableIntValue("ZELVANO_HOLD_MS"); holdMs > 0)
        QTest::qWait(holdMs);

    // Deleted in the reverse of the order of creation, and Form2 is set back to null.
    delete dbm;
    delete ChangJianWenTi;
    delete Form2;
    Form2 = nullptr;
}
