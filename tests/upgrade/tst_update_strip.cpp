// The software-update strip against the scripted version server: its layout and the
// three outcomes of its check (same version, another version, a failing request).
#include "main/IndexUnit2.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "settings/Settings.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <memory>

// Tests the strip against a fake clock, calling the strip's timer handler by hand through tickAt.
// Each test gets new forms, a new box recorder and a new scripted server.
class UpdateStrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void sameVersionIsReportedAndTheStripHides();
    void anotherVersionStartsTheUpgraderAndEndsTheProgram_data();
    void anotherVersionStartsTheUpgraderAndEndsTheProgram();
    void failingRequestShowsTheErrorAndKeepsCounting();
    void tickWhileItsRequestWaitsOnlyWritesTheText();

private:
    // One tick of the strip's timer, `ms` after its showing, run as the timer runs it.
    void tickAt(qint64 ms)
    {
        // The fake clock reads `ms` after m_start, so the handler sees exactly that much time
        // since the showing; for example, 1'500 lands in the countdown's first band.
        m_now = m_start.addMSecs(ms);
        // Guard::run wraps the call the way the timer's own slot is wrapped, so a thrown request
        // failure ends up as an error box in the recorder.
        Guard::run([] { GengXinChengXun->Timer1Timer(); });
        // Later real ticks see a time that meets no mark.
        m_now = m_start.addMSecs(10'500);
    }

    // Only offsets from this instant matter to the tests.
    QDateTime m_start = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    QDateTime m_now;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<ScriptedServer> m_server;
};

void UpdateStrip::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The strip's time source is replaced by m_now, so only tickAt moves the time the strip sees.
    DelayedStart::clock() = [this] { return m_now; };
    // A fixed locale keeps any locale-dependent text the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void UpdateStrip::init()
{
    m_now = m_start;
    m_folder = std::make_unique<ProgramFolder>();
    m_boxes = std::make_unique<BoxRecorder>();
    m_server = std::make_unique<ScriptedServer>();
    // Set before the forms are created, so the strip's request goes to this test's server.
    Settings::instance().versionServer = m_server->address();
    Form2 = new TForm2;
    GengXinChengXun = new TGengXinChengXun;
    Form2->Show();
    // The main window's own timer is switched off so it cannot act on its own during a test.
    Form2->Timer1->SetEnabled(false);
    // The clock is reset after setup so each test starts at offset zero.
    m_now = m_start;
}

void UpdateStrip::cleanup()
{
    // Objects are deleted in the reverse order of their creation; both globals are set to null so
    // the next init starts clean.
    delete GengXinChengXun;
    GengXinChengXun = nullptr;
    delete Form2;
    Form2 = nullptr;
    m_server.reset();
    m_boxes.reset();
    m_folder.reset();
}

void UpdateStrip::layout()
{
    TGengXinChengXun *strip = GengXinChengXun;
    QCOMPARE(strip->size(), QSize(747, 49));
    QVERIFY(strip->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(strip->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(strip->findChild<QLineEdit *>(QStringLiteral("Edit1"))->geometry(),
             QRect(488, 16, 121, 22));
    QCOMPARE(strip->findChild<ProgressBar *>(QStringLiteral("ProgressBar1"))->geometry(),
             QRect(0, 0, 747, 49));
    // The strip's timer stays off until Show, which switches it on.
    QVERIFY(!strip->Timer1->Enabled());

    strip->Show();
    QVERIFY(strip->Edit1->isVisible());
    QCOMPARE(strip->Edit1->text(), QStringLiteral("Edit1"));
    QVERIFY(strip->Timer1->Enabled());
    QCOMPARE(strip->ProgressBar1->Max(), 100);
    QCOMPARE(strip->ProgressBar1->Position(), 0);
    // The edit box lies over the bar.
    QCOMPARE(strip->childAt(500, 20), static_cast<QWidget *>(strip->Edit1));
}

void UpdateStrip::sameVersionIsReportedAndTheStripHides()
{
    m_server->on("/Zelvano.asp", ScriptedServer::text("3.1"));
    GengXinChengXun->Show();
    // 1.5 s after the showing lies in the first band, so this tick makes the one version request.
    tickAt(1'500);

    QCOMPARE(m_boxes->messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QVERIFY(!GengXinChengXun->isVisible());
    QVERIFY(!GengXinChengXun->Timer1->Enabled());
    // The countdown text stays at the value shown when the check stopped the timer.
    QCOMPARE(GengXinChengXun->Edit1->text(), QStringLiteral("0:00:28"));
    QVERIFY(m_boxes->started.isEmpty());
    QVERIFY(m_boxes->endedWith.isEmpty());
    QCOMPARE(m_server->requestCount(), 1);
}

void UpdateStrip::anotherVersionStartsTheUpgraderAndEndsTheProgram_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("startSucceeds");
    QTest::newRow("a newer version") << QByteArray("3.2") << true;
    // Only an answer that is exactly "3.1" counts as the same version: a trailing line break, a
    // leading blank or an empty answer each count as another version.
    QTest::newRow("the same version followed by a line break") << QByteArray("3.1\r\n") << true;
    QTest::newRow("a blank before the same version") << QByteArray(" 3.1") << true;
    QTest::newRow("the empty text") << QByteArray() << true;
    // Even when the upgrader fails to start, the program still ends with code 0 and shows no box.
    QTest::newRow("the upgrader cannot be started") << QByteArray("3.2") << false;
}

void UpdateStrip::anotherVersionStartsTheUpgraderAndEndsTheProgram()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, startSucceeds);
    m_server->on("/Zelvano.asp", ScriptedServer::text(answer));
    // The upgrader is started while the main window is still there: closing it first
    // would end the process before the upgrader runs.
    QStringList started;
    // The first hook ignores URLs. The second records each program start, and adds a marker entry
    // if the main window had already closed or the program had already ended at that moment.
    Shell::setHook({[](const QUrl &) {},
                    [this, &started, startSucceeds](const QString &name) {
                        started << name;
                        if (!Form2->isVisible() || !m_boxes->endedWith.isEmpty())
                            started << QStringLiteral("after the main window closed");
                        return startSucceeds;
                    }});
    GengXinChengXun->Show();
    tickAt(1'500);

    QCOMPARE(started, QStringList{QStringLiteral("Upgrading.exe")});
    QVERIFY(!Form2->isVisible());
    // The program ended exactly once, with exit code 0.
    QCOMPARE(m_boxes->endedWith, QList<int>{0});
    QVERIFY(m_boxes->boxes.isEmpty());
    QVERIFY(!GengXinChengXun->Timer1->Enabled());
}

void UpdateStrip::failingRequestShowsTheErrorAndKeepsCounting()
{
    m_server->on("/Zelvano.asp", ScriptedServer::answer(404, {}, "no such page"));
    GengXinChengXun->Show();
    tickAt(1'500);

    // The error text is the status line plus a full stop; the response body does not appear in it.
    QCOMPARE(m_boxes->errors(), QStringList{QStringLiteral("HTTP/1.1 404 Not Found.")});
    QVERIFY(GengXinChengXun->isVisible());
    QVERIFY(GengXinChengXun->Timer1->Enabled());
    QVERIFY(m_boxes->started.isEmpty());
    QVERIFY(m_boxes->endedWith.isEmpty());

    // The later band of the countdown checks again.
    m_server->on("/Zelvano.asp", ScriptedServer::text("3.1"));
    // 58.5 s lies in the later band, so the check runs again, now against a server answering
    // "3.1".
    tickAt(58'500);
    QCOMPARE(m_boxes->messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QVERIFY(!GengXinChengXun->isVisible());
}

void UpdateStrip::tickWhileItsRequestWaitsOnlyWritesTheText()
{
    m_server->on("/Zelvano.asp", ScriptedServer::text("3.1"));
    // A tick at the later mark arrives while the check's answer is being read.
    QString textAtRepeat;
    bool timerOnAtRepeat = false;
    // The strip's existing handler is kept and called first, so its own work-begin handling still
    // runs before the extra tick.
    auto begin = GengXinChengXun->IdHTTP1->OnWorkBegin;
    GengXinChengXun->IdHTTP1->OnWorkBegin = [&, begin](qint64 total) {
        if (begin)
            begin(total);
        // This tick lands at the later mark while the first request is still open; it should only
        // update the text, not send a second request.
        tickAt(58'500);
        textAtRepeat = GengXinChengXun->Edit1->text();
        timerOnAtRepeat = GengXinChengXun->Timer1->Enabled();
    };
    GengXinChengXun->Show();
    tickAt(1'500);

    // Expected text at the re-entrant tick: "0:00:28", the same value the strip shows once a check
    // has stopped it.
    QCOMPARE(textAtRepeat, QStringLiteral("0:00:28"));
    QVERIFY(timerOnAtRepeat);
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_boxes->messages(), QStringList{QStringLiteral(u"系统已经是最新版本了！")});
    QVERIFY(m_boxes->errors().isEmpty());
    QVERIFY(!GengXinChengXun->isVisible());
}

QTEST_MAIN(UpdateStrip)
#include "tst_update_strip.moc"
