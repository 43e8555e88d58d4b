#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/forms/Timer.h"
#include "tests/commands/MainWindowFixture.h"
#include "tests/support/publisher/SampleCatalogue.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The whole main road against the sample publisher, the way a newcomer walks it.
class MainRoadTest : public QObject {
    Q_OBJECT
private slots:
    void newPapersUpdateDownloadOpen();
};

namespace {
// Runs one tick of `countdown`'s window at `ms` after its showing.
void at(const DelayedStart &countdown, qint64 ms)
{
    MainWindowFixture::now() = countdown.start().addMSecs(ms);
}

void doubleClickPaper(int paperNumber)
{
    DbQuery *query = Form2->ADOQuery1;
    const int column = query->FieldIndex(QStringLiteral("F_bh"));
    int row = -1;
    for (int r = 0; r < query->RecordCount(); ++r)
        if (query->FieldAt(r, column) == QString::number(paperNumber))
            row = r;
    QVERIFY(row >= 0);
    const QRect cell = Form2->DBGrid1->visualRect(Form2->DBGrid1->model()->index(row, 1));
    QTest::mouseDClick(Form2->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
}
} // namespace

void MainRoadTest::newPapersUpdateDownloadOpen()
{
    MainWindowFixture f;
    f.server.respond(&SampleCatalogue::answer);
    QVERIFY(f.start());

    // A few seconds after the start: the new-paper notice, and the checks stop.
    f.tick(1500);
    f.tick(4500);
    QCOMPARE(f.boxes.messages(),
             QStringList{QStringLiteral(u"有新试卷了，请注意更新，点击\"更新题库\"！")});
    QVERIFY(!Form2->Timer1->Enabled());

    // "更新题库" fetches the six sample papers into the grid.
    Form2->N8->trigger();
    QVERIFY(AddSp->isVisible());
    at(AddSp->Countdown(), 1500);
    AddSp->Timer1Timer();
    QCOMPARE(f.boxes.messages().value(1), QStringLiteral(u"系统已升级完成，共下载6套试卷"));
    QVERIFY(!AddSp->isVisible());
    QCOMPARE(Form2->ADOQuery1->RecordCount(), 6);
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh, F_SJMC, F_KM, F_ZT from QMR_TM where "
                                          "F_bh = '1003'")),
             QStringList{QStringLiteral(u"1003|2024年普通高等学校招生全国统一考试数学|高考|下载")});

    // A double click downloads a paper at the strip's mark ...
    doubleClickPaper(1005);
    QVERIFY(Form3->isVisible());
    at(Form3->Countdown(), 1500);
    Form3->Timer1Timer();
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"打开"));
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_BDWJ")), QStringLiteral("1005.txt"));
    QFile paper(f.folder.file(QStringLiteral("DownLoad/1005.txt")));
    QVERIFY(paper.open(QIODevice::ReadOnly));
    // Saved as served: UTF-8 with a byte-order mark, which the desktop's viewer reads right.
    const QByteArray saved = paper.readAll();
    QVERIFY(saved.startsWith("\xEF\xBB\xBF"));
    QVERIFY(QString::fromUtf8(saved.mid(3))
                .startsWith(QStringLiteral(u"2025年公务员考试行测模拟卷（一）")));

    // ... and a second double click opens it.
    doubleClickPaper(1005);
    QCOMPARE(f.boxes.opened,
             QStringList{QDir::currentPath() + QStringLiteral("/DownLoad/1005.txt")});

    // The paper without a file is marked so.
    doubleClickPaper(1006);
    at(Form3->Countdown(), 1500);
    Form3->Timer1Timer();
    QCOMPARE(Form2->ADOQuery1->FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"暂无资源"));
    QVERIFY(f.boxes.errors().isEmpty());
}

QTEST_MAIN(MainRoadTest)
#include "tst_mainroad.moc"
