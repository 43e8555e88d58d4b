// The whole update cycle, across processes, on loopback: the main program's
// software-update strip hears of another version and starts the upgrader; the upgrader
// downloads the signed release, replaces "Zelvano.exe" and starts it.
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray ReleasePath = "/orvani/down/pro/Zelvano.t";
const QString Marker = QStringLiteral("new-release-ran");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList lines(const QString &path)
{
    QStringList out = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    out.removeAll(QString());
    return out;
}

// Runs one of the publisher's tools; returns its standard output.
QByteArray runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return process.readAllStandardOutput().trimmed();
}

void copyProgram(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
}
} // namespace

class UpdateCycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signedReleaseReplacesTheProgramAndRuns();
    void releaseOfAnotherKeyChangesNothing();

private:
    // Starts the test build of the main program, which chooses "更新软件" at once and
    // lets the upgrader press "升级"; returns when the main program has ended.
    void runMainProgram();
    QString upgradeLog() const { return m_folder->file(QStringLiteral("upgrade.log")); }

    QTemporaryDir m_keys;
    QByteArray m_publicKey;
    QByteArray m_goodRelease;
    QByteArray m_foreignRelease;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ScriptedServer> m_server;
};

void UpdateCycle::initTestCase()
{
    // A throwaway publisher key and a stranger's key, made and used with the tools.
    const QString publisherKey = m_keys.filePath(QStringLiteral("publisher.key"));
    const QString strangerKey = m_keys.filePath(QStringLiteral("stranger.key"));
    m_publicKey = runTool(QStringLiteral(CYCLE_KEYGEN), {publisherKey});
    QCOMPARE(m_publicKey.size(), 64);
    runTool(QStringLiteral(CYCLE_KEYGEN), {strangerKey});
    QCOMPARE(QFile::permissions(publisherKey) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());

    const QString good = m_keys.filePath(QStringLiteral("good.t"));
    const QString foreign = m_keys.filePath(QStringLiteral("foreign.t"));
    QCOMPARE(runTool(QStringLiteral(CYCLE_SIGN),
                     {publisherKey, QStringLiteral(CYCLE_NEW_RELEASE), good}),
             m_publicKey);
    runTool(QStringLiteral(CYCLE_SIGN), {strangerKey, QStringLiteral(CYCLE_NEW_RELEASE), foreign});
    m_goodRelease = readAll(good);
    m_foreignRelease = readAll(foreign);
    QVERIFY(m_goodRelease.startsWith(readAll(QStringLiteral(CYCLE_NEW_RELEASE))));
}

void UpdateCycle::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    copyProgram(QStringLiteral(CYCLE_ZELVANO), m_folder->file(QStringLiteral("Zelvano.exe")));
    copyProgram(QStringLiteral(CYCLE_UPGRADING), m_folder->file(QStringLiteral("Upgrading.exe")));
    m_server = std::make_unique<ScriptedServer>();
    m_server->on("/Zelvano.asp", ScriptedServer::text("3.2"));
}

void UpdateCycle::cleanup()
{
    m_server.reset();
    m_folder.reset();
}

void UpdateCycle::runMainProgram()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZELVANO_TEST_VERSION_SERVER"),
                       QString::fromLatin1(m_server->address()));
    environment.insert(QStringLiteral("ZELVANO_TEST_PUBLISHER_KEY"),
                       QString::fromLatin1(m_publicKey));
    environment.insert(QStringLiteral("ZELVANO_TEST_BOX_LOG"),
                       m_folder->file(QStringLiteral("boxes.log")));
    environment.insert(QStringLiteral("ZELVANO_TEST_UPDATE_SOFTWARE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZELVANO_TEST_PRESS_UPGRADE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZELVANO_TEST_UPGRADE_LOG"), upgradeLog());

    QProcess zelvano;
    zelvano.setProcessEnvironment(environment);
    zelvano.setWorkingDirectory(m_folder->path());
    zelvano.setProcessChannelMode(QProcess::ForwardedChannels);
    zelvano.start(m_folder->file(QStringLiteral("Zelvano.exe")), {});
    QVERIFY(zelvano.waitForStarted());
    // The main program ends on its own once it has started the upgrader. A first tick
    // that misses the countdown's first band moves the check to the band at 58 s.
    QVERIFY(zelvano.waitForFinished(120000));
    QCOMPARE(zelvano.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zelvano.exitCode(), 0);
    QVERIFY(m_server->waitForRequests(1));
    QCOMPARE(m_server->requests().first().target, QByteArray("/Zelvano.asp"));
}

void UpdateCycle::signedReleaseReplacesTheProgramAndRuns()
{
    m_server->on(ReleasePath, ScriptedServer::text(m_goodRelease));
    runMainProgram();

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder->file(Marker)), 60000);
    QCOMPARE(readAll(m_folder->file(QStringLiteral("Zelvano.exe"))),
             readAll(QStringLiteral(CYCLE_NEW_RELEASE)));
    QTRY_COMPARE_WITH_TIMEOUT(lines(upgradeLog()).size(), 5, 30000);
    QCOMPARE(lines(upgradeLog()).last(), QStringLiteral(u"您的系统也经是最新版本了"));
    QCOMPARE(m_server->lastRequest().target, ReleasePath);
    // The main program showed nothing; the upgrader showed its hint, once.
    QCOMPARE(lines(m_folder->file(QStringLiteral("boxes.log"))),
             QStringList{QStringLiteral(u"Upgrading\t请点击“升级”按钮进行升级")});
}

void UpdateCycle::releaseOfAnotherKeyChangesNothing()
{
    m_server->on(ReleasePath, ScriptedServer::text(m_foreignRelease));
    runMainProgram();

    // The upgrader ends after its step in the test build; its log tells how it went.
    QTRY_VERIFY_WITH_TIMEOUT(lines(upgradeLog()).size() >= 4, 60000);
    QVERIFY2(lines(upgradeLog()).last().startsWith(QStringLiteral(u"升级程序出错!,联系QQ：")),
             qPrintable(lines(upgradeLog()).join(QLatin1Char('|'))));
    QCOMPARE(m_server->lastRequest().target, ReleasePath);
    QCOMPARE(readAll(m_folder->file(QStringLiteral("Zelvano.exe"))),
             readAll(QStringLiteral(CYCLE_ZELVANO)));
    QVERIFY(!QFile::exists(m_folder->file(Marker)));
}

QTEST_GUILESS_MAIN(UpdateCycle)
#include "tst_update_cycle.moc"
