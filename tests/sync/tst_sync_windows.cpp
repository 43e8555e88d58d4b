/*
 * Drives the two sync strips end to end against a ScriptedServer held by SyncFixture: Form3
 * downloads the paper for the grid's current row, and AddSp fetches new catalogue records and
 * imports them. Each test builds a SyncFixture and scripts answers by request target. It then uses
 * tickAtMark to show the strip and run its timer handler at the countdown's first mark. Finally it
 * checks the request count, the files under `DownLoad`, the QMR_TM rows, Form2's grid query and
 * the recorded boxes. Helpers in the anonymous namespace build request targets and repeatable
 * bytes, and wrap an HTTP client's work callbacks so the progress events can be read afterwards.
 */
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Gbk.h"
#include "tests/sync/SyncFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <utility>

namespace {
using Server = ScriptedServer;

// The paper number is appended as given, so an empty number gives a target ending in `bh=`.
QByteArray pathTarget(const QByteArray &paperNumber)
{
    return "/admin/VRL_BhToDown.asp?bh=" + paperNumber;
}

// The path is GBK-encoded so that the route matches the bytes the client sends for a non-ASCII
// file path.
QByteArray fileTarget(const QString &path)
{
    return "/Upload/" + Gbk::encode(path);
}

// Every byte is written, so Qt::Uninitialized leaves nothing undefined. Adding i / 256 makes
// blocks differ: byte 0 is 0, while byte 256 is (33536 + 1) & 0xff = 1, so a shifted copy compares
// unequal.
QByteArray someBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 256) & 0xff);
    return bytes;
}

// Shows the window and runs the tick at which its countdown meets the first mark, as the
// timer would (guarded).
template <typename W> void tickAtMark(W *window)
{
    window->Show();
    // Moves the fixture clock to 1500 ms after the countdown's start, which is the moment the
    // handler then sees.
    SyncFixture::atMs(window->Countdown().start(), 1500);
    Guard::run([window] { window->Timer1Timer(); });
}

// A tick of `timer` as the event loop delivers it at this moment: none while it is off.
void tickIfOn(Timer *timer)
{
    // No tick is run while the timer is off, matching Qt, which delivers no ticks to a stopped
    // timer.
    if (timer->Enabled())
        Guard::run(timer->OnTimer);
}

// Records the work events of a client while passing them on.
QStringList &recordWork(HttpClient *client, QStringList &log)
{
    // The earlier handlers are captured by value and called after logging, so the window's own bar
    // updates still happen. `log` is captured by reference and must outlive the client's use of
    // these callbacks.
    auto begin = client->OnWorkBegin;
    auto work = client->OnWork;
    client->OnWorkBegin = [begin, &log](qint64 n) {
        log << QStringLiteral("begin %1").arg(n);
        begin(n);
    };
    client->OnWork = [work, &log](qint64 n) {
        log << QStringLiteral("work %1").arg(n);
        work(n);
    };
    return log;
}

// The download time the fixture's pinned clock and locale (en_US) give at the mark, 1.5 s
// after a showing at 10:00:00.
const QString TimeAtMark = QStringLiteral("3/14/2026 10:00:01 AM");

// Builds the expected row text for a marked download, in the bar-separated form the tests compare
// with `f.row`.
QString marked(const QString &paperNumber, const QString &localName,
               const QString &time = TimeAtMark)
{
    return paperNumber + QStringLiteral(u"|打开|") + time + QLatin1Char('|') + localName;
}
} // namespace

// Every test builds its own SyncFixture and reaches the windows through Form2, Form3 and AddSp.
class SyncWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Paper download.
    void downloadSavesFileAndMarksRow();
    void downloadSavesNameNearTheLengthLimit();
    void downloadByRealTimer();
    void emptyPathMarksNoResource();
    void gridWithoutRowAddsRow_data();
    void gridWithoutRowAddsRow();
    void failedDownloadWritesNothing_data();
    void failedDownloadWritesNothing();
    void emptyBodySavesEmptyFile();
    void rowHeldWhileTheGridChanges_data();
    void rowHeldWhileTheGridChanges();

    // Catalogue update and import.
    void lastPaperNumber_data();
    void lastPaperNumber();
    void importsThreeRecords();
    void answerWithoutRecords_data();
    void answerWithoutRecords();
    void failedPostKeepsEarlierRows();
    void failedRequestKeepsStripAndTimer();
    void markWhileCompletionBoxIsOpenImportsNothingMore();
    void answerWithoutLengthKeepsBarStill();

    // Both strips.
    void repeatedMarkWhileRequestWaits_data();
    void repeatedMarkWhileRequestWaits();
};

// ---- Paper download ----------------------------------------------------------------------

void SyncWindowsTest::downloadSavesFileAndMarksRow()
{
    SyncFixture f;
    f.addRow(QStringLiteral("6"));
    // The row added last becomes the grid's current one, so the download asks for paper number 7
    // and not 6.
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString path = QStringLiteral(u"2024/会计试卷.doc");
    const QByteArray paper = someBytes(100'000);
    f.server.on(pathTarget("7"), Server::text(Gbk::encode(path)));
    f.server.on(fileTarget(path), Server::text(paper));
    QStringList work;
    // The download's progress events are logged from this point on.
    recordWork(Form3->IdHTTP1, work);

    tickAtMark(Form3);

    // The strip's text shows the countdown as it stands at the mark.
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("0:00:28"));
    // Two requests are made: the path for the paper number, then the file at that path.
    QCOMPARE(f.server.requestCount(), 2);
    // The file is saved by the part of the path after the first slash, without the `2024` folder.
    QFile saved(f.folder.file(QStringLiteral(u"DownLoad/会计试卷.doc")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), paper);
    // The row is marked with the status, the time of the mark and the local name.
    QCOMPARE(f.row(id), marked(QStringLiteral("7"), QStringLiteral(u"会计试卷.doc")));
    // The grid shows the change at once.
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), id);
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"打开"));
    QVERIFY(Form3->isHidden());
    QVERIFY(!Form3->Timer1->Enabled());
    // After the download, AntiFreeze's `OnlyWhenIdle` is left off.
    QVERIFY(!AntiFreeze::inForce()->OnlyWhenIdle);
    QVERIFY(f.boxes.boxes.isEmpty());
    // The bar runs over the path answer, then again over the file.
    const int pathSize = int(Gbk::encode(path).size());
    // Each response first reports its total in begin and then its progress, so the log holds the
    // path answer's size and then the paper's.
    QCOMPARE(work.first(), QStringLiteral("begin %1").arg(pathSize));
    QCOMPARE(work.at(1), QStringLiteral("work %1").arg(pathSize));
    QCOMPARE(work.at(2), QStringLiteral("begin %1").arg(paper.size()));
    QCOMPARE(work.last(), QStringLiteral("work %1").arg(paper.size()));
    QCOMPARE(Form3->ProgressBar1->Max(), paper.size());
    QCOMPARE(Form3->ProgressBar1->Position(), paper.size());
}

void SyncWindowsTest::downloadSavesNameNearTheLengthLimit()
{
    // A name of 250 bytes on disk failed to save once the temporary file's name repeated
    // it whole, and a failed download is silent: the strip simply stayed on screen.
    SyncFixture f;
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString name = QString(82, QChar(u'卷')) + QStringLiteral(".pdf");
    // 82 × 3 + 4 = 250 UTF-8 bytes.
    QCOMPARE(name.toUtf8().size(), 250);
    const QByteArray paper = "%PDF-1.4\n" + someBytes(1000);
    f.server.on(pathTarget("7"), Server::text(Gbk::encode(QStringLiteral("2024/") + name)));
    f.server.on(fileTarget(QStringLiteral("2024/") + name), Server::text(paper));

    tickAtMark(Form3);

    QVERIFY(Form3->isHidden());
    QFile saved(f.folder.file(QStringLiteral("DownLoad/") + name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), paper);
    QCOMPARE(f.row(id), marked(QStringLiteral("7"), name));
    // Only `DownLoad` and the paper exist afterwards, so no temporary file is left.
    QCOMPARE(f.files(),
             (QStringList{QStringLiteral("DownLoad"), QStringLiteral("DownLoad/") + name}));
}

void SyncWindowsTest::downloadByRealTimer()
{
    SyncFixture f;
    // Here Timer1 drives the download itself, so the test waits with QTRY instead of calling the
    // handler.
    SyncFixture::clockFollowsTicks(Form3->Timer1);
    const qint64 id = f.addRow(QStringLiteral("7"));
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text("paper"));

    Form3->Show();
    // QTRY keeps processing events and retries the check for up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(Form3->isHidden(), 5000);
    QCOMPARE(
        f.folder.rows(QStringLiteral("select F_ZT, F_BDWJ from QMR_TM where F_id = %1").arg(id)),
        QStringList{QStringLiteral(u"打开|p.doc")});
    QVERIFY(!Form3->Timer1->Enabled());

    // Shown again, it downloads again about a second later.
    f.server.on("/Upload/a/p.doc", Server::text("paper 2"));
    Form3->Show();
    // Four requests in all means the second showing made its own path and file requests.
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(), 4, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(Form3->isHidden(), 5000);
    QFile saved(f.folder.file(QStringLiteral("DownLoad/p.doc")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("paper 2"));
}

void SyncWindowsTest::emptyPathMarksNoResource()
{
    SyncFixture f;
    f.folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_ZT, F_GXSJ, F_BDWJ) values "
                                 "('7', '打开', '2025/1/2 3:04:05', 'old.doc')"));
    // The grid is reopened so that it holds the inserted row, which then becomes current.
    f.reopenGrid();
    const qint64 id = Form2->ADOQuery1->CurrentRowId();
    f.server.on(pathTarget("7"), Server::text(""));

    tickAtMark(Form3);

    // An empty path answer only changes the status: the earlier time and local file stay, and no
    // file request is made.
    QCOMPARE(f.row(id), QStringLiteral(u"7|暂无资源|2025/1/2 3:04:05|old.doc"));
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY(Form3->isHidden());
    QVERIFY(!Form3->Timer1->Enabled());
    QCOMPARE(f.files(), QStringList{QStringLiteral("DownLoad")});
}

void SyncWindowsTest::gridWithoutRowAddsRow_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expected");
    // With an empty grid, the path request carries an empty number and a new row is added. An
    // empty answer sets only the status, while a saved file also sets the time and the name.
    QTest::newRow("empty answer") << QByteArray() << QStringLiteral(u"|暂无资源||");
    QTest::newRow("saved file") << QByteArray("x/p.doc") << QStringLiteral("|%1|%2|p.doc");
}

void SyncWindowsTest::gridWithoutRowAddsRow()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);
    SyncFixture f;
    f.server.on(pathTarget(""), Server::text(path));
    f.server.on("/Upload/" + path, Server::text("paper"));

    tickAtMark(Form3);

    QCOMPARE(f.server.requests().first().target, pathTarget(""));
    QCOMPARE(f.rowCount(), 1);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(QStringLiteral(u"打开"), TimeAtMark);
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh, F_ZT, F_GXSJ, F_BDWJ from QMR_TM")),
             QStringList{expected});
    // The added row leaves the number, title and subject null.
    QCOMPARE(f.folder.scalar(QStringLiteral("select count(*) from QMR_TM where F_bh is null and "
                                            "F_SJMC is null and F_KM is null")),
             QStringLiteral("1"));
    QVERIFY(Form3->isHidden());
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 1);
}

void SyncWindowsTest::failedDownloadWritesNothing_data()
{
    QTest::addColumn<Server::Script>("pathAnswer");
    QTest::addColumn<Server::Script>("fileAnswer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("paperFolder");
    // The refused-name rows default to 2 requests because the file is still fetched and only its
    // save is refused.
    const auto refusedName = [](const char *name, const QByteArray &path, int requests = 2) {
        QTest::newRow(name) << Server::text(path) << Server::text("paper") << requests << true;
    };
    refusedName("parent component", "a/../x.doc");
    refusedName("parent component behind backslashes", "a/b\\..\\..\\x.doc");
    // The name is taken after the first slash, so `a//tmp/x.doc` yields `/tmp/x.doc`, a leading
    // slash.
    refusedName("leading slash", "a//tmp/x.doc");
    refusedName("leading backslash", "a/\\x.doc");
    refusedName("drive", "a/C:x.doc");
    refusedName("stream", "a/x.doc:s");
    refusedName("empty name", "a/");
    refusedName("missing subfolder", "a/b/x.doc");
    // The client refuses a line break in a request; either way nothing is written.
    refusedName("line break", "a/x.doc\r\n", 1);

    QTest::newRow("path request refused")
        << Server::answer(404, {}, "missing") << Server::text("x") << 1 << true;
    QTest::newRow("file request refused")
        << Server::text("a/p.doc") << Server::answer(404, {}, "missing") << 2 << true;
    // A redirect is not followed: there is no third request to `/elsewhere`, and nothing is saved.
    QTest::newRow("file request redirected")
        << Server::text("a/p.doc") << Server::answer(302, {{"Location", "/elsewhere"}}, "") << 2
        << true;
    // The head promises 1000 bytes, but only 500 arrive before the connection closes.
    QTest::newRow("truncated file")
        << Server::text("a/p.doc")
        << Server::Script{Server::send(Server::head(200, {{"Content-Length", "1000"}}) +
                                       QByteArray(500, 'x')),
                          Server::close()}
        << 2 << true;
    // Fetched, then not saved.
    QTest::newRow("no paper folder")
        << Server::text("a/p.doc") << Server::text("paper") << 2 << false;
}

void SyncWindowsTest::failedDownloadWritesNothing()
{
    QFETCH(Server::Script, pathAnswer);
    QFETCH(Server::Script, fileAnswer);
    QFETCH(int, requests);
    QFETCH(bool, paperFolder);
    SyncFixture f({true, paperFolder});
    const qint64 id = f.addRow(QStringLiteral("7"));
    // The row text is snapshotted so the test can show that a failed download leaves the row
    // unchanged.
    const QString before = f.row(id);
    f.server.on(pathTarget("7"), pathAnswer);
    // Every target other than the path request gets the file answer, whatever path the client asks
    // for.
    f.server.otherwise(fileAnswer);

    tickAtMark(Form3);

    QCOMPARE(f.server.requestCount(), requests);
    QCOMPARE(f.files(), paperFolder ? QStringList{QStringLiteral("DownLoad")} : QStringList());
    QCOMPARE(f.row(id), before);
    // A failure keeps the strip on screen with its timer stopped, shows no box, and leaves the
    // grid's query in Browse.
    QVERIFY(Form3->isVisible());
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(f.boxes.boxes.isEmpty());
    QCOMPARE(Form2->ADOQuery1->state(), DbQuery::State::Browse);

    // Shown while on screen: no new countdown, no further download.
    const QDateTime start = Form3->Countdown().start();
    // The clock is moved 5 s on, so a restarted countdown would have a different start.
    SyncFixture::atMs(start, 5000);
    Form3->Show();
    QCOMPARE(Form3->Countdown().start(), start);
    QVERIFY(!Form3->Timer1->Enabled());
}

void SyncWindowsTest::emptyBodySavesEmptyFile()
{
    SyncFixture f;
    QFile old(f.folder.file(QStringLiteral("DownLoad/p.doc")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier download");
    // An earlier download of the same name exists and must be emptied by the new, empty body.
    old.close();
    const qint64 id = f.addRow(QStringLiteral("7"));
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text(""));

    tickAtMark(Form3);

    QCOMPARE(QFileInfo(old.fileName()).size(), 0);
    QCOMPARE(f.files(),
             (QStringList{QStringLiteral("DownLoad"), QStringLiteral("DownLoad/p.doc")}));
    QCOMPARE(f.row(id), marked(QStringLiteral("7"), QStringLiteral("p.doc")));
    QVERIFY(Form3->isHidden());
}

void SyncWindowsTest::rowHeldWhileTheGridChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rowMarked");       // else counted as a failed download
    QTest::addColumn<QStringList>("gridRows"); // "F_bh|F_ZT", in the grid's order
    QTest::addColumn<QString>("gridCurrent");  // F_bh of the grid's current row
    // The grid stays where the user went, and shows the change at once.
    QTest::newRow("the grid moves to the other row")
        << "move" << true << QStringList{QStringLiteral(u"2|打开"), QStringLiteral(u"1|下载")}
        << QStringLiteral("1");
    // Another exam is chosen: the query no longer holds the download's row.
    QTest::newRow("the query reopens without the row")
        << "filter" << true << QStringList{QStringLiteral(u"1|下载")} << QStringLiteral("1");
    // The result has no row to go to: no row is added or changed, the file stays saved and
    // the strip stays on screen, as after any failed download.
    QTest::newRow("the row is deleted")
        << "delete" << false << QStringList{QStringLiteral(u"2|下载"), QStringLiteral(u"1|下载")}
        << QStringLiteral("2");
}

void SyncWindowsTest::rowHeldWhileTheGridChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, rowMarked);
    QFETCH(QStringList, gridRows);
    QFETCH(QString, gridCurrent);
    SyncFixture f;
    const qint64 other =
        f.addRow(QStringLiteral("1"), QStringLiteral(u"下载"), QStringLiteral("x"));
    const qint64 id = f.addRow(QStringLiteral("2"), QStringLiteral(u"下载"), QStringLiteral("y"));
    const QString otherBefore = f.row(other);
    const QByteArray paper = someBytes(4000);
    f.server.on(pathTarget("2"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text(paper));
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), id);

    // The change comes while the file streams in.
    auto begin = Form3->IdHTTP1->OnWorkBegin;
    Form3->IdHTTP1->OnWorkBegin = [&, begin](qint64 total) {
        begin(total);
        // The path answer `a/p.doc` is 7 bytes and the paper 4000, so the change fires only when
        // the file's transfer begins.
        if (total != paper.size())
            return;
        if (change == QLatin1String("move"))
            Form2->ADOQuery1->MoveTo(1);
        else if (change == QLatin1String("filter"))
            Form2->FilterCatalogue(QStringLiteral("x"));
        else
            f.folder.exec(QStringLiteral("delete from QMR_TM where F_id = %1").arg(id));
    };
    tickAtMark(Form3);

    if (rowMarked) {
        QCOMPARE(f.row(id), marked(QStringLiteral("2"), QStringLiteral("p.doc")));
        QCOMPARE(f.rowCount(), 2);
        QVERIFY(Form3->isHidden());
    } else {
        QCOMPARE(f.rowCount(), 1);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form3->Timer1->Enabled());
    }
    QCOMPARE(f.row(other), otherBefore);
    // In every case the file was fetched and saved before the row was looked up.
    QVERIFY(QFile::exists(f.folder.file(QStringLiteral("DownLoad/p.doc"))));
    QVERIFY(f.boxes.boxes.isEmpty());
    QStringList shown;
    DbQuery *grid = Form2->ADOQuery1;
    // The rows are read in the grid's own order, paired as `F_bh|F_ZT`.
    for (int r = 0; r < grid->RecordCount(); ++r)
        shown << grid->FieldAt(r, grid->FieldIndex(QStringLiteral("F_bh"))) + QLatin1Char('|') +
                     grid->FieldAt(r, grid->FieldIndex(QStringLiteral("F_ZT")));
    QCOMPARE(shown, gridRows);
    QCOMPARE(grid->FieldAsString(QStringLiteral("F_bh")), gridCurrent);
}

// ---- Catalogue update and import ---------------------------------------------------------

void SyncWindowsTest::lastPaperNumber_data()
{
    QTest::addColumn<QStringList>("numbers"); // "null" inserts a null
    QTest::addColumn<QString>("last");
    // An empty catalogue, like a null or empty number below, gives `1`.
    QTest::newRow("empty catalogue") << QStringList() << QStringLiteral("1");
    // The maximum is taken in text order, where `99` sorts after `100`.
    QTest::newRow("text order puts 99 before 100")
        << QStringList{QStringLiteral("100"), QStringLiteral("99")} << QStringLiteral("99");
    QTest::newRow("the newest row does not hold it")
        << QStringList{QStringLiteral("99"), QStringLiteral("100"), QStringLiteral("5")}
        << QStringLiteral("99");
    QTest::newRow("null number") << QStringList{QStringLiteral("null")} << QStringLiteral("1");
    QTest::newRow("empty number") << QStringList{QString()} << QStringLiteral("1");
    QTest::newRow("untrimmed") << QStringList{QStringLiteral(" 7 ")} << QStringLiteral(" 7 ");
    QTest::newRow("Chinese") << QStringList{QStringLiteral(u"甲5")} << QStringLiteral(u"甲5");
}

void SyncWindowsTest::lastPaperNumber()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, last);
    SyncFixture f;
    for (const QString &n : numbers)
        f.folder.exec(
            QStringLiteral("insert into QMR_TM (F_bh) values (%1)")
                .arg(n == QLatin1String("null") ? n : QLatin1Char('\'') + n + QLatin1Char('\'')));
    QCOMPARE(AddSp->LastPaperNumber(), last);
    // Reading the last number leaves AddSp's query open.
    QVERIFY(AddSp->ADOQuery1->Active());

    // The request carries it as GBK bytes.
    f.server.otherwise(Server::text(""));
    tickAtMark(AddSp);
    // The request carries the last number as GBK bytes.
    QCOMPARE(f.server.lastRequest().target, "/admin/VRL_UpCount.asp?id=" + Gbk::encode(last));
}

void SyncWindowsTest::importsThreeRecords()
{
    SyncFixture f;
    f.addRow(QStringLiteral("100"));
    // The highest number in text order is `99`, so the update request asks for `id=99`.
    f.addRow(QStringLiteral("99"));
    // Splitting gives three records, since the trailing separator adds none. The second holds
    // quote characters and a multi-line F_MS, and the third only has an F_id after an ideographic
    // space.
    const QString answer = QStringLiteral(
        u"<tr>\r\n<F_id>101</F_id><F_SJMC>会计试卷</F_SJMC><F_KM>会计从业</F_KM>"
        u"<F_ZFL1>财经法规</F_ZFL1><F_LB>真题</F_LB><F_MS>说明</F_MS>\r\n"
        u"<tr><F_MS> two\r\nlines </F_MS><F_id>102</F_id><F_SJMC>it's'); drop table QMR_TM;--"
        u"</F_SJMC>\r\n<tr>\u3000<F_id>103</F_id>\r\n<tr>\r\n");
    f.server.on("/admin/VRL_UpCount.asp?id=99", Server::text(Gbk::encode(answer)));
    // Each `opened` signal of the grid's query is counted here.
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);
    const QString gridSql = Form2->ADOQuery1->SQL();

    tickAtMark(AddSp);

    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载3套试卷")});
    QVERIFY(f.boxes.errors().isEmpty());
    QCOMPARE(AddSp->MemoText(), answer);
    // `F_id > 2` skips the two rows added before. Each record's F_id becomes F_bh, the status is
    // set to 下载, and the last three columns stay null, shown as 1.
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh, F_SJMC, F_KM, F_ZFL1, F_LB, F_MS, F_ZT, "
                                          "F_BZ is null, F_GXSJ is null, F_BDWJ is null "
                                          "from QMR_TM where F_id > 2 order by F_id")),
             (QStringList{
                 QStringLiteral(u"101|会计试卷|会计从业|财经法规|真题|说明|下载|1|1|1"),
                 QStringLiteral(u"102|it's'); drop table QMR_TM;--|||| two\r\nlines |下载|1|1|1"),
                 QStringLiteral(u"103||||||下载|1|1|1")}));
    QCOMPARE(reopened.count(), 1);
    // The import reopens the grid exactly once, with its SQL unchanged.
    QCOMPARE(Form2->ADOQuery1->SQL(), gridSql);
    // 2 earlier rows plus 3 imported ones give 5, and the grid goes back to its first record.
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 5);
    QCOMPARE(Form2->ADOQuery1->RecNo(), 0);
    QVERIFY(AddSp->isHidden());
    QVERIFY(!AddSp->Timer1->Enabled());
}

void SyncWindowsTest::answerWithoutRecords_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("reopens"); // of the main window's query
    // An empty answer means there is nothing newer, so nothing is imported and the grid is not
    // reopened. A blank answer holding only a separator counts as an import of zero records and
    // does reopen it.
    QTest::newRow("empty answer: already current")
        << QByteArray() << QStringLiteral(u"系统已经是最新版本了！") << 0;
    QTest::newRow("blank answer: an import of nothing")
        << QByteArray(" \r\n<tr>\r\n") << QStringLiteral(u"系统已升级完成，共下载0套试卷") << 1;
}

void SyncWindowsTest::answerWithoutRecords()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(int, reopens);
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::text(answer));
    AddSp->SetMemoText(QStringLiteral("previous"));
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);

    tickAtMark(AddSp);

    QCOMPARE(f.boxes.messages(), QStringList{message});
    QVERIFY(f.boxes.errors().isEmpty());
    // The answer is ASCII, so Latin-1 decoding equals what the memo shows, and the memo's earlier
    // text is replaced.
    QCOMPARE(AddSp->MemoText(), QString::fromLatin1(answer));
    QCOMPARE(f.rowCount(), 0);
    QCOMPARE(reopened.count(), reopens);
    QVERIFY(AddSp->isHidden());
    QVERIFY(!AddSp->Timer1->Enabled());
}

void SyncWindowsTest::failedPostKeepsEarlierRows()
{
    SyncFixture f;
    // This trigger makes the database abort the insert of number 3 with the message `refused`.
    f.folder.exec(QStringLiteral("create trigger refuse_third before insert on QMR_TM "
                                 "when new.F_bh = '3' begin select raise(abort, 'refused'); end"));
    f.server.on(
        "/admin/VRL_UpCount.asp?id=1",
        Server::text("<F_id>1</F_id><tr><F_id>2</F_id><tr><F_id>3</F_id><tr><F_id>4</F_id>"));
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);

    tickAtMark(AddSp);

    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh from QMR_TM order by F_id")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(f.boxes.messages().isEmpty());
    QCOMPARE(f.boxes.errors().size(), 1);
    QVERIFY2(f.boxes.errors().first().contains(QLatin1String("refused")),
             qPrintable(f.boxes.errors().first()));
    // After a failed insert, one error box carries the database message, the grid is not reopened,
    // and the strip stays visible with its timer off.
    QCOMPARE(reopened.count(), 0);
    QVERIFY(AddSp->isVisible());
    QVERIFY(!AddSp->Timer1->Enabled());
}

void SyncWindowsTest::failedRequestKeepsStripAndTimer()
{
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::answer(404, {}, "no"));
    AddSp->SetMemoText(QStringLiteral("previous"));

    tickAtMark(AddSp);

    // A failed request shows the status line as an error and leaves the memo, the strip and its
    // timer as they were.
    QCOMPARE(f.boxes.errors(), QStringList{QStringLiteral("HTTP/1.1 404 Not Found.")});
    QVERIFY(f.boxes.messages().isEmpty());
    QCOMPARE(AddSp->MemoText(), QStringLiteral("previous"));
    QVERIFY(AddSp->isVisible());
    QVERIFY(AddSp->Timer1->Enabled());

    // The next mark, 58.5 s after the showing, tries again.
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::text(""));
    SyncFixture::atMs(AddSp->Countdown().start(), 58'500);
    // The handler is called directly at 58.5 s to show that the second mark makes a new request.
    Guard::run([] { AddSp->Timer1Timer(); });
    QCOMPARE(f.server.requestCount(), 2);
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QVERIFY(AddSp->isHidden());
}

void SyncWindowsTest::markWhileCompletionBoxIsOpenImportsNothingMore()
{
    SyncFixture f;
    f.server.otherwise(Server::text("<F_id>5</F_id>"));
    // While the completion box is open, the countdown reaches its later mark and the event
    // loop delivers whatever tick the strip's timer has due.
    bool ticked = false;
    f.boxes.whileOpen = [&ticked](const BoxRecorder::Box &) {
        // `std::exchange` returns the old value, so only the first box to open runs this body.
        if (std::exchange(ticked, true))
            return;
        SyncFixture::atMs(AddSp->Countdown().start(), 58'500);
        // The timer is already off when the completion box opens, so no second request is made.
        tickIfOn(AddSp->Timer1);
    };

    tickAtMark(AddSp);

    QVERIFY(ticked);
    QCOMPARE(f.server.requestCount(), 1);
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh from QMR_TM")),
             QStringList{QStringLiteral("5")});
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")});
    QVERIFY(AddSp->isHidden());
}

void SyncWindowsTest::answerWithoutLengthKeepsBarStill()
{
    SyncFixture f;
    // The 70000 trailing blanks make the body long. `untilClose` sends it without a length, ending
    // it by closing the connection.
    const QByteArray answer = "<F_id>5</F_id>" + QByteArray(70'000, ' ');
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::untilClose(answer));
    QStringList work;
    recordWork(AddSp->IdHTTP1, work);
    // The position is set first so that the checks below show it was reset.
    AddSp->ProgressBar1->SetPosition(60);

    tickAtMark(AddSp);

    // With an unknown length the client reports a total of 0, and the bar's range becomes 0..0
    // with position 0.
    QCOMPARE(work.first(), QStringLiteral("begin 0"));
    QVERIFY(work.size() > 1);
    QCOMPARE(AddSp->ProgressBar1->Min(), 0);
    QCOMPARE(AddSp->ProgressBar1->Max(), 0);
    QCOMPARE(AddSp->ProgressBar1->Position(), 0);
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")});
    // The memo holds the whole answer, and because it is ASCII, its size equals the byte count.
    QCOMPARE(AddSp->MemoText().size(), answer.size());
}

// ---- Both strips --------------------------------------------------------------------------

void SyncWindowsTest::repeatedMarkWhileRequestWaits_data()
{
    QTest::addColumn<QString>("strip");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("rows"); // "F_bh|F_ZT" by F_id
    QTest::addColumn<QStringList>("messages");
    // The download makes the path and file requests and marks row 7. The catalogue update makes
    // one request and adds row 8.
    QTest::newRow("paper download")
        << "download" << 2 << QStringList{QStringLiteral(u"7|打开")} << QStringList();
    QTest::newRow("catalogue update")
        << "catalogue" << 1 << QStringList{QStringLiteral(u"7|下载"), QStringLiteral(u"8|下载")}
        << QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")};
}

void SyncWindowsTest::repeatedMarkWhileRequestWaits()
{
    QFETCH(QString, strip);
    QFETCH(int, requests);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    SyncFixture f;
    f.addRow(QStringLiteral("7"));
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text(someBytes(4000)));
    // Number 7 is the only row, so the catalogue update asks for `id=7`.
    f.server.on("/admin/VRL_UpCount.asp?id=7", Server::text("<F_id>8</F_id>"));
    // Both strips share the ServerStrip base, so the test below runs the same way for either one.
    ServerStrip *window = strip == QLatin1String("download") ? static_cast<ServerStrip *>(Form3)
                                                             : static_cast<ServerStrip *>(AddSp);

    // 58.5 s after the showing, the mark comes again while the first answer is being read.
    QString textAtRepeat;
    bool timerOnAfterRepeat = false;
    bool repeated = false;
    auto begin = window->IdHTTP1->OnWorkBegin;
    // Only the first transfer start is used: the clock jumps to 58.5 s and the timer's own handler
    // runs while the first answer is still being read.
    window->IdHTTP1->OnWorkBegin = [&, begin](qint64 total) {
        begin(total);
        if (std::exchange(repeated, true))
            return;
        SyncFixture::atMs(window->Countdown().start(), 58'500);
        Guard::run(window->Timer1->OnTimer);
        textAtRepeat = window->Edit1->text();
        timerOnAfterRepeat = window->Timer1->Enabled();
    };
    // tickAtMark is a template, so each branch calls it with the concrete window type rather than
    // the ServerStrip pointer.
    if (window == AddSp)
        tickAtMark(AddSp);
    else
        tickAtMark(Form3);

    QVERIFY(repeated);
    QCOMPARE(textAtRepeat, QStringLiteral("0:00:28"));
    // The repeat only wrote the text: the timer runs on until the request returns.
    QVERIFY(timerOnAfterRepeat);
    QCOMPARE(f.server.requestCount(), requests);
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh, F_ZT from QMR_TM order by F_id")), rows);
    QCOMPARE(f.boxes.messages(), messages);
    QVERIFY(f.boxes.errors().isEmpty());
    // Once the request has returned, the timer is off and the strip is hidden.
    QVERIFY(!window->Timer1->Enabled());
    QVERIFY(window->isHidden());
}

QTEST_MAIN(SyncWindowsTest)
#include "tst_sync_windows.moc"
