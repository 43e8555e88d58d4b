// The upgrader against every release it must not install: failed transfers, and releases
// made to be taken for the publisher's (signed by another key, cut short, carrying a
// signature of other bytes, or huge). Each is refused with the error line; the old
// Zelvano.exe stays byte for byte, no file is left beside it and nothing is started.
#include "platform/forms/Application.h"
#include "platform/net/HttpClient.h"
#include "settings/Settings.h"
#include "tests/hostile/HostileTests.h"
#include "tests/hostile/Rss.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"
#include "tests/upgrade/UpgraderFixture.h"
#include "upgrader/ReleaseSignature.h"
#include "upgrader/Unit1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(ScriptedServer::Script)

namespace {
using Server = ScriptedServer;
const QByteArray ReleasePath = "/orvani/down/pro/Zelvano.t";
const QByteArray OldExecutable = "\x7f"
                                 "ELF the old executable";

QByteArray executable(char fill, qsizetype size = 50'000)
{
    return QByteArrayLiteral("\x7f"
                             "ELF\x02\x01\x01") +
           QByteArray(size, fill);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class ReleaseAttackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refused_data();
    void refused();
    void hugeReleaseIsRefusedWithinItsSize();

private:
    void upgrade();
    void verifyRefused();

    ReleaseSignature::KeyPair m_publisher;
    ReleaseSignature::KeyPair m_stranger;
    std::unique_ptr<UpgraderFixture> m_fixture;
};

void ReleaseAttackTest::initTestCase()
{
    m_publisher = ReleaseSignature::generateKeyPair();
    m_stranger = ReleaseSignature::generateKeyPair();
    Settings::instance().publisherKey = m_publisher.publicKey.toHex();
    Settings::instance().supportContact = QStringLiteral("12345");
}

void ReleaseAttackTest::init()
{
    m_fixture = std::make_unique<UpgraderFixture>(OldExecutable);
}

void ReleaseAttackTest::cleanup()
{
    m_fixture.reset();
}

void ReleaseAttackTest::upgrade()
{
    Form1->Show();
    Form1->Button1->click();
}

void ReleaseAttackTest::verifyRefused()
{
    const QStringList log = Form1->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(log.last(), QStringLiteral(u"升级程序出错!,联系QQ：12345"));
    QCOMPARE(log.size(), 4);
    QCOMPARE(readAll(m_fixture->folder.file(QStringLiteral("Zelvano.exe"))), OldExecutable);
    QCOMPARE(QDir(m_fixture->folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Zelvano.exe")});
    QVERIFY(m_fixture->boxes.started.isEmpty());
    QVERIFY(m_fixture->boxes.errors().isEmpty());
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form1->Button1->isEnabled());
    QCOMPARE(Form1->Button1->text(), QStringLiteral(u"正在升级"));
}

void ReleaseAttackTest::refused_data()
{
    QTest::addColumn<Server::Script>("script");
    const QByteArray good = ReleaseSignature::sign(executable('n'), m_publisher.secretKey);
    const QByteArray other = ReleaseSignature::sign(executable('o'), m_publisher.secretKey);
    const qsizetype block = ReleaseSignature::BlockSize;
    const auto release = [](const char *name, const QByteArray &bytes) {
        QTest::newRow(name) << Server::text(bytes);
    };

    // Transfers that fail or bring nothing.
    QTest::newRow("not found") << Server::answer(404, {}, "missing");
    release("empty body", QByteArray());
    QTest::newRow("no announced length: a total of 0") << Server::untilClose(good);
    QTest::newRow("server closes before the announced length") << Server::Script{
        Server::send(Server::head(200, {{"Content-Length", QByteArray::number(good.size())}})),
        Server::send(good.left(6000)), Server::close()};

    // Releases that are not the publisher's.
    release("unsigned executable", executable('n'));
    release("signed by another key", ReleaseSignature::sign(executable('n'), m_stranger.secretKey));
    QByteArray tampered = good;
    tampered[1000] = 'X';
    release("one byte changed on the way", tampered);
    release("cut short by one byte", good.chopped(1));
    release("cut inside the signature block", good.chopped(block / 2));
    release("cut to the executable alone", good.chopped(block));
    release("cut in the middle of the executable", good.left(good.size() / 2));
    release("the publisher's signature of other bytes", executable('n') + other.right(block));
    release("signed bytes with an executable added in front", executable('x', 100) + good);
    release("the signed release twice", good + good);
    release("signature block alone", good.right(block));
}

void ReleaseAttackTest::refused()
{
    QFETCH(Server::Script, script);
    m_fixture->server.on(ReleasePath, script);
    upgrade();
    QCOMPARE(m_fixture->server.requestCount(), 1);
    verifyRefused();
}

void ReleaseAttackTest::hugeReleaseIsRefusedWithinItsSize()
{
    // 64 MiB, announced and sent in full, signed by a stranger.
    constexpr qsizetype Size = 64 * 1024 * 1024;
    m_fixture->server.on(ReleasePath, Server::text(ReleaseSignature::sign(executable('h', Size),
                                                                          m_stranger.secretKey)));
    // Sampled at every progress report: what the transfer holds while it runs.
    const qint64 before = Rss::current();
    qint64 highest = before;
    auto report = Form1->IdHTTP1->OnWork;
    Form1->IdHTTP1->OnWork = [report, &highest](qint64 count) {
        highest = qMax(highest, Rss::current());
        report(count);
    };
    upgrade();
    verifyRefused();
    QCOMPARE(Form1->Label6->text(), QStringLiteral(u"已下载 100%"));
    // The body is held once as it arrives (the server's send buffer holds another copy
    // in this process); nothing in proportion to more than that.
    const qint64 grew = highest - before;
#ifndef __SANITIZE_ADDRESS__
    QVERIFY2(grew < 3 * Size, qPrintable(QStringLiteral("grew by %1 MiB").arg(grew >> 20)));
#endif
    // (AddressSanitizer keeps freed blocks in quarantine, so the bound means nothing there.)
    qInfo("resident size grew by %lld MiB for a %lld MiB release", grew >> 20, qint64(Size) >> 20);
}

int runReleaseAttackTest(int argc, char **argv)
{
    ReleaseAttackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ReleaseAttackTest.moc"
