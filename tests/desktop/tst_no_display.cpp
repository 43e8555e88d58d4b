#include <QDir>
#include <QProcess>
#include <QtTest>

// Both programs started where no window can be shown end at once with one line that says
// so and exit code 2, before Qt's platform plugin would abort the process (code 134).
class NoDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void endsWithOneLineAndCode2_data();
    void endsWithOneLineAndCode2();
};

namespace {
// A display number no X server serves here.
QString deadDisplay()
{
    for (int number = 977;; ++number)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return QStringLiteral(":%1").arg(number);
}
} // namespace

void NoDisplayTest::endsWithOneLineAndCode2_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, "-" for unset
    QTest::addColumn<QString>("display");  // DISPLAY, "-" for unset
    for (const char *program : {"Zelvano.exe", "Upgrading.exe"}) {
        const QByteArray name(program);
        QTest::newRow(name + ", nothing set") << program << "-"
                                              << "-";
        QTest::newRow(name + ", xcb asked for") << program << "xcb"
                                                << "-";
        QTest::newRow(name + ", wayland then xcb") << program << "wayland;xcb"
                                                   << "-";
        QTest::newRow(name + ", a display nobody serves") << program << "-" << deadDisplay();
    }
}

void NoDisplayTest::endsWithOneLineAndCode2()
{
    QFETCH(QString, program);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    if (platform != QLatin1String("-"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (display != QLatin1String("-"))
        environment.insert(QStringLiteral("DISPLAY"), display);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(ZELVANO_PROGRAM_DIR "/") + program, {});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QByteArray errors = process.readAllStandardError();
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith(program.toUtf8() + ": no display"), errors.constData());
    QVERIFY(process.readAllStandardOutput().isEmpty());
    // Nothing of the program's own ran: no database was looked for, nothing was made.
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "tst_no_display.moc"
