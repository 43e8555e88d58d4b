// The upgrader's window in-process against the scripted version server: layout, the
// hint, the upgrade step's outcomes and ending a running transfer. (The releases it must
// refuse are one table in the hostile publisher's release test.)
#include "platform/forms/Application.h"
#include "platform/forms/ProgressBar.h"
#include "platform/net/HttpClient.h"
#include "settings/Settings.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"
#include "tests/upgrade/UpgraderFixture.h"
#include "upgrader/ReleaseSignature.h"
#include "upgrader/Unit1.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <sys/resource.h>

// Registers the script type with Qt's meta-type system, so Script values can be held in a
// QVariant.
Q_DECLARE_METATYPE(ScriptedServer::Script)

namespace {
// The path the upgrader fetches. Tests script the server's answer here, and the successful run
// checks that this was the last request.
const QByteArray ReleasePath = "/orvani/down/pro/Zelvano.t";
const QByteArray OldExecutable = "the old executable";
// The last log line after any failed transfer. It ends with the support contact that initTestCase
// stores in the settings.
const QString ErrorLine = QStringLiteral(u"升级程序出错!,联系QQ：") + QStringLiteral("12345");

// 70000 bytes is well past the 4 KiB file-size limit in the failed-write test. The ELF-style
// header lets verification accept the body.
QByteArray newExecutable()
{
    return QByteArrayLiteral("\x7f"
                             "ELF\x02\x01\x01") +
           QByteArray(70000, 'n');
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class UpgraderWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void hintOnceAtFirstActivation();
    void upgradeReplacesAndStartsTheProgram();
    void failureBeforeTheBodyKeepsTheStatusText();
    void reportAboveTheTotalShowsAHundred();
    void failedWriteShowsTheErrorBoxAndKeepsTheOldFile();
    void closingEndsARunningTransfer_data();
    void closingEndsARunningTransfer();

private:
    // One list entry per line of the memo's log, compared whole or by its last line.
    QStringList log() const { return Form1->Memo1->toPlainText().split(QLatin1Char('\n')); }
    void verifyNothingInstalled();

    ReleaseSignature::KeyPair m_publisher;
    // Rebuilt for each test, so every test starts with the old executable, an empty box recorder
    // and a fresh scripted server.
    std::unique_ptr<UpgraderFixture> m_fixture;
};

void UpgraderWindow::initTestCase()
{
    // Closing Form1 in a test must not quit the application, because later tests reuse the event
    // loop.
    QApplication::setQuitOnLastWindowClosed(false);
    m_publisher = ReleaseSignature::generateKeyPair();
    // The settings hold the public key as hex. The upgrader then accepts only releases signed with
    // m_publisher.secretKey.
    Settings::instance().publisherKey = m_publisher.publicKey.toHex();
    Settings::instance().supportContact = QStringLiteral("12345");
}

void UpgraderWindow::init()
{
    m_fixture = std::make_unique<UpgraderFixture>(OldExecutable);
}

void UpgraderWindow::cleanup()
{
    m_fixture.reset();
}

void UpgraderWindow::verifyNothingInstalled()
{
    // The old bytes must still be in place, and no other file may exist, hidden ones included. The
    // recorder must also show that no program was started.
    QCOMPARE(readAll(m_fixture->folder.file(QStringLiteral("Zelvano.exe"))), OldExecutable);
    QCOMPARE(QDir(m_fixture->folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Zelvano.exe")});
    QVERIFY(m_fixture->boxes.started.isEmpty());
}

void UpgraderWindow::layout()
{
    Form1->Show();
    QCOMPARE(Form1->windowTitle(), QStringLiteral(u"升级系统"));
    // A missing widget yields an empty rectangle, so the comparison fails instead of dereferencing
    // null.
    auto geometryOf = [](const char *name) {
        QWidget *w = Form1->findChild<QWidget *>(QLatin1String(name));
        return w ? w->geometry() : QRect();
    };
    QCOMPARE(geometryOf("Panel1"), QRect(0, 0, 489, 289));
    QCOMPARE(geometryOf("Image1"), QRect(0, 0, 153, 289));
    QCOMPARE(geometryOf("Label1").topLeft(), QPoint(168, 16));
    QCOMPARE(geometryOf("Memo1"), QRect(184, 72, 281, 113));
    QCOMPARE(geometryOf("Label6").topLeft(), QPoint(256, 208));
    QCOMPARE(geometryOf("ProgressBar1"), QRect(192, 264, 150, 21));
    QCOMPARE(geometryOf("Button1"), QRect(288, 304, 75, 25));
    QCOMPARE(geometryOf("Button2"), QRect(392, 304, 75, 25));

    QCOMPARE(Form1->Label1->text(), QStringLiteral(u"欢迎您升级 Zelvano系统"));
    QVERIFY(Form1->Label1->font().bold());
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"正在下载..."));
    QCOMPARE(Form1->Label6->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(Form1->Button1->text(), QStringLiteral(u"升级"));
    QCOMPARE(Form1->Button2->text(), QStringLiteral(u"取消"));
    QVERIFY(Form1->Memo1->toPlainText().isEmpty());
    QCOMPARE(Form1->ProgressBar1->Max(), 100);
    QCOMPARE(Form1->ProgressBar1->Position(), 0);
    // Button1 has the initial focus, and tabbing from it reaches Memo1.
    QCOMPARE(Form1->focusWidget(), Form1->Button1);
    QCOMPARE(Form1->Button1->nextInFocusChain(), Form1->Memo1);
    // The banner at its own size, not scaled into the box.
    QCOMPARE(Form1->Image1->pixmap().size(), QSize(164, 292));
    QVERIFY(!Form1->Image1->hasScaledContents());
}

void UpgraderWindow::hintOnceAtFirstActivation()
{
    const QString hint = QStringLiteral(u"请点击“升级”按钮进行升级");
    Form1->Show();
    QApplication::setActiveWindow(Form1);
    // QTRY waits because the hint is shown only once the activation arrives through the event
    // loop.
    QTRY_COMPARE(m_fixture->boxes.messages(), QStringList{hint});
    QCOMPARE(m_fixture->boxes.boxes.first().caption, Application::Title());

    // Another window takes the focus and gives it back: no second hint.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    QApplication::setActiveWindow(Form1);
    QApplication::processEvents();
    QTRY_VERIFY(Form1->isActiveWindow());
    // Regaining focus after another window still leaves exactly the one hint.
    QCOMPARE(m_fixture->boxes.messages(), QStringList{hint});
}

void UpgraderWindow::upgradeReplacesAndStartsTheProgram()
{
    m_fixture->server.on(ReleasePath, ScriptedServer::text(ReleaseSignature::sign(
                                          newExecutable(), m_publisher.secretKey)));
    Form1->Show();
    // click() returns only after the whole download, install and start have finished, so the
    // checks below need no waiting.
    Form1->Button1->click();

    QCOMPARE(readAll(m_fixture->folder.file(QStringLiteral("Zelvano.exe"))), newExecutable());
    QCOMPARE(m_fixture->boxes.started, QStringList{QStringLiteral("Zelvano.exe")});
    QCOMPARE(log(), (QStringList{
                        QStringLiteral(u"正在为您下载最新版本程序，请稍后。"),
                        QStringLiteral(u"这个过程可能需要几分钟时间。"),
                        QStringLiteral(u"系统正在更新中！"),
                        QStringLiteral(u"系统更新完成！"),
                        QStringLiteral(u"您的系统也经是最新版本了"),
                    }));
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"已下载 100%"));
    // After a successful upgrade the window is hidden.
    QVERIFY(!Form1->isVisible());
    QVERIFY(m_fixture->boxes.errors().isEmpty());
    QCOMPARE(m_fixture->server.lastRequest().target, ReleasePath);
}

void UpgraderWindow::failureBeforeTheBodyKeepsTheStatusText()
{
    QTcpServer closed;
    // Port 0 picks a free port. Closing the listener right afterwards leaves a port that refuses
    // connections, so the transfer fails before any body arrives.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    Settings::instance().versionServer = "127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();
    Form1->Show();
    Form1->Button1->click();
    QCOMPARE(log().last(), ErrorLine);
    // No progress report ever arrived, so the label keeps its starting text.
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"正在下载..."));
    verifyNothingInstalled();
}

void UpgraderWindow::reportAboveTheTotalShowsAHundred()
{
    // A total of 10 followed by a report of 15 caps the bar at 10, and the label shows 100 rather
    // than 150. A later report of 1 out of 10 shows 10.
    Form1->IdHTTP1WorkBegin(10);
    Form1->IdHTTP1Work(15);
    QCOMPARE(Form1->ProgressBar1->Position(), 10);
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"已下载 100%"));
    Form1->IdHTTP1Work(1);
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"已下载 10%"));
}

void UpgraderWindow::failedWriteShowsTheErrorBoxAndKeepsTheOldFile()
{
    m_fixture->server.on(ReleasePath, ScriptedServer::text(ReleaseSignature::sign(
                                          newExecutable(), m_publisher.secretKey)));
    Form1->Show();
    // The write breaks off part-way: files may not grow beyond 4 KiB (root ignores
    // permissions, not this limit).
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The same steps as FileSizeLimit in the install test: with SIGXFSZ ignored, the write past
    // 4096 bytes fails with an error instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &lowered);
    Form1->Button1->click();
    // click() has already run the whole upgrade, so the limit can be restored before any check
    // reads files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(m_fixture->boxes.errors().size(), 1);
    QVERIFY2(m_fixture->boxes.errors().first().startsWith(QStringLiteral("Cannot write file")),
             qPrintable(m_fixture->boxes.errors().first()));
    // The log stops at the fourth line of a successful run, so the write fails after that line is
    // logged and before the last one.
    QCOMPARE(log().last(), QStringLiteral(u"系统更新完成！"));
    verifyNothingInstalled();
    QVERIFY(Form1->isVisible());
    // After the error box the window stays open with Button1 disabled.
    QVERIFY(!Form1->Button1->isEnabled());
}

// byButton chooses between Button2 and the frame's close. duringTransfer chooses whether the close
// is queued from the first progress report or before Button1 is clicked.
void UpgraderWindow::closingEndsARunningTransfer_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("duringTransfer");
    QTest::newRow("取消 during the transfer") << true << true;
    QTest::newRow("the frame's close button during the transfer") << false << true;
    QTest::newRow("取消 queued before the transfer began") << true << false;
}

void UpgraderWindow::closingEndsARunningTransfer()
{
    QFETCH(bool, byButton);
    QFETCH(bool, duringTransfer);
    // The server sends a little and then never more: only ending the transfer returns.
    m_fixture->server.on(
        ReleasePath,
        ScriptedServer::Script{
            ScriptedServer::send(ScriptedServer::head(200, {{"Content-Length", "100000"}})),
            ScriptedServer::send(QByteArray(1000, 'x')), ScriptedServer::hang()});
    Form1->Show();
    // singleShot(0) only queues the close. It runs once the running transfer processes events, not
    // inside the caller.
    const auto closeSoon = [byButton] {
        if (byButton)
            QTimer::singleShot(0, Form1->Button2, &QPushButton::click);
        else
            QTimer::singleShot(0, Form1, &QWidget::close);
    };
    if (duringTransfer) {
        // The original report is kept and still called first, so progress is still shown before
        // the close is queued.
        auto report = Form1->IdHTTP1->OnWork;
        Form1->IdHTTP1->OnWork = [report, closeSoon](qint64 count) {
            report(count);
            closeSoon();
        };
    } else {
        // Queued before the click, the close runs as soon as the transfer processes events, before
        // any request reaches the server.
        closeSoon();
    }
    Form1->Button1->click();

    QCOMPARE(log().last(), ErrorLine);
    QVERIFY(!Form1->isVisible());
    QVERIFY(!Form1->Transferring());
    // One request when closed mid-transfer, and none when the close was queued before it began.
    QCOMPARE(m_fixture->server.requestCount(), duringTransfer ? 1 : 0);
    verifyNothingInstalled();
}

QTEST_MAIN(UpgraderWindow)
#include "tst_upgrader_window.moc"
