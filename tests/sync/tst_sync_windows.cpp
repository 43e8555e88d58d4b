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

namespace {
using Server = ScriptedServer;

QByteArray pathTarget(const QByteArray &paperNumber)
{
    return "/admin/VRL_BhToDown.asp?bh=" + paperNumber;
}

QByteArray fileTarget(const QString &path)
{
    return "/Upload/" + Gbk::encode(path);
}

QByteArray someBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 256) & 0xff);
    return bytes;
}

// A file answer that arrives in two halves with a pause between, so that the test can act
// while the download waits.
Server::Script slowly(const QByteArray &body, int pauseMs = 600)
{
    const qsizetype half = body.size() / 2;
    return Server::trickle(Server::head(200, {{"Content-Length", QByteArray::number(body.size())}}),
                           {body.left(half), body.mid(half)}, pauseMs);
}

// Shows the window and runs the tick at which its countdown meets the first mark, as the
// timer would (guarded).
template <typename W> void tickAtMark(W *window)
{
    window->Show();
    SyncFixture::atMs(window->Countdown().start(), 1500);
    Guard::run([window] { window->Timer1Timer(); });
}

// Records the work events of a client while passing them on.
QStringList &recordWork(HttpClient *client, QStringList &log)
{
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

QString marked(const QString &paperNumber, const QString &localName,
               const QString &time = TimeAtMark)
{
    return paperNumber + QStringLiteral(u"|打开|") + time + QLatin1Char('|') + localName;
}
} // namespace

class SyncWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Paper download.
    void downloadSavesFileAndMarksRow();
    void downloadByRealTimer();
    void emptyPathMarksNoResource();
    void gridWithoutRowAddsRow_data();
    void gridWithoutRowAddsRow();
    void refusedNameWritesNothing_data();
    void refusedNameWritesNothing();
    void failedTransferWritesNothing_data();
    void failedTransferWritesNothing();
    void missingPaperFolderFailsSilently();
    void emptyBodySavesEmptyFile();
    void rowHeldWhileGridMoves();
    void rowHeldWhileQueryReopens();
    void rowDeletedMeanwhileCountsAsFailed();
    void repeatedMarkStartsNoSecondDownload();

    // Catalogue update and import.
    void lastPaperNumber_data();
    void lastPaperNumber();
    void importsThreeRecords();
    void emptyAnswerReportsCurrent();
    void blankAnswerImportsNothing();
    void failedPostKeepsEarlierRows();
    void failedRequestKeepsStripAndTimer();
    void repeatedMarkSendsNoSecondRequest();
    void answerWithoutLengthKeepsBarStill();
};

// ---- Paper download ----------------------------------------------------------------------

void SyncWindowsTest::downloadSavesFileAndMarksRow()
{
    SyncFixture f;
    f.addRow(QStringLiteral("6"));
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString path = QStringLiteral(u"2024/会计试卷.doc");
    const QByteArray paper = someBytes(100'000);
    f.server.on(pathTarget("7"), Server::text(Gbk::encode(path)));
    f.server.on(fileTarget(path), Server::text(paper));
    QStringList work;
    recordWork(Form3->IdHTTP1, work);

    tickAtMark(Form3);

    QCOMPARE(Form3->Edit1->text(), QStringLiteral("0:00:28"));
    QCOMPARE(f.server.requestCount(), 2);
    QFile saved(f.folder.file(QStringLiteral(u"DownLoad/会计试卷.doc")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), paper);
    QCOMPARE(f.row(id), marked(QStringLiteral("7"), QStringLiteral(u"会计试卷.doc")));
    // The grid shows the change at once.
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), id);
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"打开"));
    QVERIFY(Form3->isHidden());
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(!AntiFreeze::inForce()->OnlyWhenIdle);
    QVERIFY(f.boxes.boxes.isEmpty());
    // The bar runs over the path answer, then again over the file.
    const int pathSize = int(Gbk::encode(path).size());
    QCOMPARE(work.first(), QStringLiteral("begin %1").arg(pathSize));
    QCOMPARE(work.at(1), QStringLiteral("work %1").arg(pathSize));
    QCOMPARE(work.at(2), QStringLiteral("begin %1").arg(paper.size()));
    QCOMPARE(work.last(), QStringLiteral("work %1").arg(paper.size()));
    QCOMPARE(Form3->ProgressBar1->Max(), paper.size());
    QCOMPARE(Form3->ProgressBar1->Position(), paper.size());
}

void SyncWindowsTest::downloadByRealTimer()
{
    SyncFixture f;
    SyncFixture::clockFollowsTicks(Form3->Timer1);
    const qint64 id = f.addRow(QStringLiteral("7"));
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text("paper"));

    Form3->Show();
    QTRY_VERIFY_WITH_TIMEOUT(Form3->isHidden(), 5000);
    QCOMPARE(
        f.folder.rows(QStringLiteral("select F_ZT, F_BDWJ from QMR_TM where F_id = %1").arg(id)),
        QStringList{QStringLiteral(u"打开|p.doc")});
    QVERIFY(!Form3->Timer1->Enabled());

    // Shown again, it downloads again about a second later.
    f.server.on("/Upload/a/p.doc", Server::text("paper 2"));
    Form3->Show();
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
    f.reopenGrid();
    const qint64 id = Form2->ADOQuery1->CurrentRowId();
    f.server.on(pathTarget("7"), Server::text(""));

    tickAtMark(Form3);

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
    QCOMPARE(f.folder.scalar(QStringLiteral("select count(*) from QMR_TM where F_bh is null and "
                                            "F_SJMC is null and F_KM is null")),
             QStringLiteral("1"));
    QVERIFY(Form3->isHidden());
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 1);
}

void SyncWindowsTest::refusedNameWritesNothing_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("requests");
    QTest::newRow("parent component") << QByteArray("a/../x.doc") << 2;
    QTest::newRow("parent component behind backslashes") << QByteArray("a/b\\..\\..\\x.doc") << 2;
    QTest::newRow("leading slash") << QByteArray("a//tmp/x.doc") << 2;
    QTest::newRow("leading backslash") << QByteArray("a/\\x.doc") << 2;
    QTest::newRow("drive") << QByteArray("a/C:x.doc") << 2;
    QTest::newRow("stream") << QByteArray("a/x.doc:s") << 2;
    QTest::newRow("empty name") << QByteArray("a/") << 2;
    QTest::newRow("missing subfolder") << QByteArray("a/b/x.doc") << 2;
    // The client refuses a line break in a request; either way nothing is written.
    QTest::newRow("line break") << QByteArray("a/x.doc\r\n") << 1;
}

void SyncWindowsTest::refusedNameWritesNothing()
{
    QFETCH(QByteArray, path);
    QFETCH(int, requests);
    SyncFixture f;
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString before = f.row(id);
    f.server.on(pathTarget("7"), Server::text(path));
    f.server.otherwise(Server::text("paper"));

    tickAtMark(Form3);

    QCOMPARE(f.server.requestCount(), requests);
    QCOMPARE(f.files(), QStringList{QStringLiteral("DownLoad")});
    QCOMPARE(f.row(id), before);
    QVERIFY(Form3->isVisible());
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(f.boxes.boxes.isEmpty());
    QCOMPARE(Form2->ADOQuery1->state(), DbQuery::State::Browse);
}

void SyncWindowsTest::failedTransferWritesNothing_data()
{
    QTest::addColumn<Server::Script>("pathAnswer");
    QTest::addColumn<Server::Script>("fileAnswer");
    QTest::newRow("path request refused")
        << Server::answer(404, {}, "missing") << Server::text("x");
    QTest::newRow("file request refused")
        << Server::text("a/p.doc") << Server::answer(404, {}, "missing");
    QTest::newRow("file request redirected")
        << Server::text("a/p.doc") << Server::answer(302, {{"Location", "/elsewhere"}}, "");
    QTest::newRow("truncated file")
        << Server::text("a/p.doc")
        << Server::Script{
               Server::send(Server::head(200, {{"Content-Length", "1000"}}) + QByteArray(500, 'x')),
               Server::close()};
}

void SyncWindowsTest::failedTransferWritesNothing()
{
    QFETCH(Server::Script, pathAnswer);
    QFETCH(Server::Script, fileAnswer);
    SyncFixture f;
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString before = f.row(id);
    f.server.on(pathTarget("7"), pathAnswer);
    f.server.on("/Upload/a/p.doc", fileAnswer);

    tickAtMark(Form3);

    QCOMPARE(f.files(), QStringList{QStringLiteral("DownLoad")});
    QCOMPARE(f.row(id), before);
    QVERIFY(Form3->isVisible());
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(f.boxes.boxes.isEmpty());
}

void SyncWindowsTest::missingPaperFolderFailsSilently()
{
    SyncFixture f({true, false});
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString before = f.row(id);
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", Server::text("paper"));

    tickAtMark(Form3);

    QCOMPARE(f.server.requestCount(), 2); // fetched, then not saved
    QVERIFY(f.files().isEmpty());
    QCOMPARE(f.row(id), before);
    QVERIFY(Form3->isVisible());
    QVERIFY(f.boxes.boxes.isEmpty());

    // Shown while on screen: no new countdown, no further download.
    const QDateTime start = Form3->Countdown().start();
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

void SyncWindowsTest::rowHeldWhileGridMoves()
{
    SyncFixture f;
    const qint64 other = f.addRow(QStringLiteral("1"));
    const qint64 id = f.addRow(QStringLiteral("2"));
    const QString otherBefore = f.row(other);
    f.server.on(pathTarget("2"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", slowly(someBytes(4000)));
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), id);

    // The user moves to the other row while the file streams in.
    QTimer::singleShot(150, Form2, [] { Form2->ADOQuery1->MoveTo(1); });
    tickAtMark(Form3);

    QCOMPARE(f.row(id), marked(QStringLiteral("2"), QStringLiteral("p.doc")));
    QCOMPARE(f.row(other), otherBefore);
    QCOMPARE(Form2->ADOQuery1->CurrentRowId(), other); // the grid stays where the user went
    QCOMPARE(Form2->ADOQuery1->FieldAt(
                 0, Form2->ADOQuery1->FieldNames().indexOf(QStringLiteral("F_ZT"))),
             QStringLiteral(u"打开"));
    QVERIFY(Form3->isHidden());
}

void SyncWindowsTest::rowHeldWhileQueryReopens()
{
    SyncFixture f;
    const qint64 other =
        f.addRow(QStringLiteral("1"), QStringLiteral(u"下载"), QStringLiteral("x"));
    const qint64 id = f.addRow(QStringLiteral("2"), QStringLiteral(u"下载"), QStringLiteral("y"));
    const QString otherBefore = f.row(other);
    f.server.on(pathTarget("2"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", slowly(someBytes(4000)));

    // Another exam is chosen: the query no longer holds the download's row.
    QTimer::singleShot(150, Form2, [] { Form2->FilterCatalogue(QStringLiteral("x")); });
    tickAtMark(Form3);

    QCOMPARE(Form2->ADOQuery1->RecordCount(), 1);
    QCOMPARE(f.row(id), marked(QStringLiteral("2"), QStringLiteral("p.doc")));
    QCOMPARE(f.row(other), otherBefore);
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"下载"));
    QCOMPARE(f.rowCount(), 2);
    QVERIFY(Form3->isHidden());
}

void SyncWindowsTest::rowDeletedMeanwhileCountsAsFailed()
{
    SyncFixture f;
    const qint64 other = f.addRow(QStringLiteral("1"));
    const qint64 id = f.addRow(QStringLiteral("2"));
    const QString otherBefore = f.row(other);
    f.server.on(pathTarget("2"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", slowly(someBytes(4000)));

    QTimer::singleShot(150, Form2, [&f, id] {
        f.folder.exec(QStringLiteral("delete from QMR_TM where F_id = %1").arg(id));
    });
    tickAtMark(Form3);

    // The result has no row to go to: no row is added or changed, the file stays saved and
    // the strip stays on screen, as after any failed download.
    QCOMPARE(f.rowCount(), 1);
    QCOMPARE(f.row(other), otherBefore);
    QVERIFY(QFile::exists(f.folder.file(QStringLiteral("DownLoad/p.doc"))));
    QVERIFY(Form3->isVisible());
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(f.boxes.boxes.isEmpty());
}

void SyncWindowsTest::repeatedMarkStartsNoSecondDownload()
{
    SyncFixture f;
    const qint64 id = f.addRow(QStringLiteral("7"));
    f.server.on(pathTarget("7"), Server::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", slowly(someBytes(4000), 2500));

    QString textAtRepeat;
    bool timerOnAfterRepeat = false;
    QTimer::singleShot(300, Form3, [&textAtRepeat, &timerOnAfterRepeat] {
        // 58.5 s after the showing: the mark again, while the file still streams in. The
        // window's own timer also ticks meanwhile, at the same pinned time.
        SyncFixture::atMs(Form3->Countdown().start(), 58'500);
        Form3->Timer1Timer();
        textAtRepeat = Form3->Edit1->text();
        timerOnAfterRepeat = Form3->Timer1->Enabled();
    });
    tickAtMark(Form3);

    QCOMPARE(textAtRepeat, QStringLiteral("0:00:28"));
    // The repeat only wrote the text: the timer runs on until the download returns.
    QVERIFY(timerOnAfterRepeat);
    QCOMPARE(f.server.requestCount(), 2);
    // The download time is read when the download returns, under the moved clock.
    QCOMPARE(f.row(id), marked(QStringLiteral("7"), QStringLiteral("p.doc"),
                               QStringLiteral("3/14/2026 10:00:58 AM")));
    QVERIFY(!Form3->Timer1->Enabled());
    QVERIFY(Form3->isHidden());
}

// ---- Catalogue update and import ---------------------------------------------------------

void SyncWindowsTest::lastPaperNumber_data()
{
    QTest::addColumn<QStringList>("numbers"); // "null" inserts a null
    QTest::addColumn<QString>("last");
    QTest::newRow("empty catalogue") << QStringList() << QStringLiteral("1");
    QTest::newRow("text order puts 99 before 100")
        << QStringList{QStringLiteral("100"), QStringLiteral("99")} << QStringLiteral("99");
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
    QVERIFY(AddSp->ADOQuery1->Active());

    // The request carries it as GBK bytes.
    f.server.otherwise(Server::text(""));
    tickAtMark(AddSp);
    QCOMPARE(f.server.lastRequest().target, "/admin/VRL_UpCount.asp?id=" + Gbk::encode(last));
}

void SyncWindowsTest::importsThreeRecords()
{
    SyncFixture f;
    f.addRow(QStringLiteral("100"));
    f.addRow(QStringLiteral("99"));
    const QString answer = QStringLiteral(
        u"<tr>\r\n<F_id>101</F_id><F_SJMC>会计试卷</F_SJMC><F_KM>会计从业</F_KM>"
        u"<F_ZFL1>财经法规</F_ZFL1><F_LB>真题</F_LB><F_MS>说明</F_MS>\r\n"
        u"<tr><F_MS> two\r\nlines </F_MS><F_id>102</F_id><F_SJMC>it's'); drop table QMR_TM;--"
        u"</F_SJMC>\r\n<tr>\u3000<F_id>103</F_id>\r\n<tr>\r\n");
    f.server.on("/admin/VRL_UpCount.asp?id=99", Server::text(Gbk::encode(answer)));
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);
    const QString gridSql = Form2->ADOQuery1->SQL();

    tickAtMark(AddSp);

    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载3套试卷")});
    QVERIFY(f.boxes.errors().isEmpty());
    QCOMPARE(AddSp->MemoText(), answer);
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh, F_SJMC, F_KM, F_ZFL1, F_LB, F_MS, F_ZT, "
                                          "F_BZ is null, F_GXSJ is null, F_BDWJ is null "
                                          "from QMR_TM where F_id > 2 order by F_id")),
             (QStringList{
                 QStringLiteral(u"101|会计试卷|会计从业|财经法规|真题|说明|下载|1|1|1"),
                 QStringLiteral(u"102|it's'); drop table QMR_TM;--|||| two\r\nlines |下载|1|1|1"),
                 QStringLiteral(u"103||||||下载|1|1|1")}));
    QCOMPARE(reopened.count(), 1);
    QCOMPARE(Form2->ADOQuery1->SQL(), gridSql);
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 5);
    QCOMPARE(Form2->ADOQuery1->RecNo(), 0);
    QVERIFY(AddSp->isHidden());
    QVERIFY(!AddSp->Timer1->Enabled());
}

void SyncWindowsTest::emptyAnswerReportsCurrent()
{
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::text(""));
    AddSp->SetMemoText(QStringLiteral("previous"));

    tickAtMark(AddSp);

    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QCOMPARE(AddSp->MemoText(), QString());
    QCOMPARE(f.rowCount(), 0);
    QVERIFY(AddSp->isHidden());
    QVERIFY(!AddSp->Timer1->Enabled());
}

void SyncWindowsTest::blankAnswerImportsNothing()
{
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::text(" \r\n<tr>\r\n"));
    QSignalSpy reopened(Form2->ADOQuery1, &DbQuery::opened);

    tickAtMark(AddSp);

    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载0套试卷")});
    QCOMPARE(f.rowCount(), 0);
    QCOMPARE(reopened.count(), 1);
    QVERIFY(AddSp->isHidden());
}

void SyncWindowsTest::failedPostKeepsEarlierRows()
{
    SyncFixture f;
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

    QCOMPARE(f.boxes.errors(), QStringList{QStringLiteral("HTTP/1.1 404 Not Found.")});
    QVERIFY(f.boxes.messages().isEmpty());
    QCOMPARE(AddSp->MemoText(), QStringLiteral("previous"));
    QVERIFY(AddSp->isVisible());
    QVERIFY(AddSp->Timer1->Enabled());

    // The next mark, 58.5 s after the showing, tries again.
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::text(""));
    SyncFixture::atMs(AddSp->Countdown().start(), 58'500);
    Guard::run([] { AddSp->Timer1Timer(); });
    QCOMPARE(f.server.requestCount(), 2);
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QVERIFY(AddSp->isHidden());
}

void SyncWindowsTest::repeatedMarkSendsNoSecondRequest()
{
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", slowly("<F_id>5</F_id>", 2500));
    QString textAtRepeat;
    QTimer::singleShot(300, AddSp, [&textAtRepeat] {
        SyncFixture::atMs(AddSp->Countdown().start(), 58'500);
        Guard::run([] { AddSp->Timer1Timer(); });
        textAtRepeat = AddSp->Edit1->text();
    });

    tickAtMark(AddSp);

    QCOMPARE(textAtRepeat, QStringLiteral("0:00:28"));
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY(f.boxes.errors().isEmpty());
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")});
    QCOMPARE(f.rowCount(), 1);
}

void SyncWindowsTest::answerWithoutLengthKeepsBarStill()
{
    SyncFixture f;
    const QByteArray answer = "<F_id>5</F_id>" + QByteArray(70'000, ' ');
    f.server.on("/admin/VRL_UpCount.asp?id=1", Server::untilClose(answer));
    QStringList work;
    recordWork(AddSp->IdHTTP1, work);
    AddSp->ProgressBar1->SetPosition(60);

    tickAtMark(AddSp);

    QCOMPARE(work.first(), QStringLiteral("begin 0"));
    QVERIFY(work.size() > 1);
    QCOMPARE(AddSp->ProgressBar1->Min(), 0);
    QCOMPARE(AddSp->ProgressBar1->Max(), 0);
    QCOMPARE(AddSp->ProgressBar1->Position(), 0);
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")});
    QCOMPARE(AddSp->MemoText().size(), answer.size());
}

QTEST_MAIN(SyncWindowsTest)
#include "tst_sync_windows.moc"
