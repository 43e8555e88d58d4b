#include "tests/untrusted/UntrustedTests.h"

#include "main/IndexUnit2.h"
#include "tests/sync/SyncFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray Pdf = "%PDF-1.4\n";
} // namespace

class OpenPaperTest : public QObject {
    Q_OBJECT
private slots:
    void storedNameIsCheckedAgain_data();
    void storedNameIsCheckedAgain();
};

void OpenPaperTest::storedNameIsCheckedAgain_data()
{
    // setup: what lies in DownLoad/ besides the stored name (see the test).
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("opened"); // relative to DownLoad/, empty for nothing
    QTest::newRow("paper") << "p.pdf"
                           << "pdf"
                           << "p.pdf";
    QTest::newRow("paper in a subfolder") << "b/c.doc"
                                          << "subfolder"
                                          << "b/c.doc";
    QTest::newRow("leaves DownLoad") << "../../../etc/passwd"
                                     << "none"
                                     << "";
    QTest::newRow("leaves DownLoad for a file that exists") << "../data/data.mdb"
                                                            << "none"
                                                            << "";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "none"
                                   << "";
    QTest::newRow("web address") << "http://evil.test/x.pdf"
                                 << "none"
                                 << "";
    QTest::newRow("file address") << "file:///etc/passwd"
                                  << "none"
                                  << "";
    QTest::newRow("launcher") << "x.desktop"
                              << "launcher"
                              << "";
    QTest::newRow("java archive") << "x.jar"
                                  << "jar"
                                  << "";
    QTest::newRow("ELF named .pdf") << "x.pdf"
                                    << "elf"
                                    << "";
    QTest::newRow("link leading out of DownLoad") << "p.pdf"
                                                  << "link out"
                                                  << "";
    QTest::newRow("link to a launcher inside") << "p.pdf"
                                               << "link to launcher"
                                               << "";
    QTest::newRow("linked subfolder") << "sub/p.pdf"
                                      << "linked subfolder"
                                      << "";
    // A plain text-prefix test took a folder beside DownLoad/ whose name merely begins
    // with "DownLoad" for part of it.
    QTest::newRow("stored name into DownLoadX/") << "../DownLoadX/p.pdf"
                                                 << "none"
                                                 << "";
    QTest::newRow("link to a paper in DownLoadX/") << "p.pdf"
                                                   << "file link to DownLoadX"
                                                   << "";
    QTest::newRow("link to a paper in DownLoad.bak/") << "p.pdf"
                                                      << "file link to DownLoad.bak"
                                                      << "";
    QTest::newRow("subfolder linked to DownLoadX/") << "sub/p.pdf"
                                                    << "subfolder link to DownLoadX"
                                                    << "";
    QTest::newRow("subfolder linked to DownLoad.bak/") << "sub/p.pdf"
                                                       << "subfolder link to DownLoad.bak"
                                                       << "";
}

void OpenPaperTest::storedNameIsCheckedAgain()
{
    QFETCH(QString, stored);
    QFETCH(QString, setup);
    QFETCH(QString, opened);
    QTemporaryDir outside;
    QFile(outside.filePath(QStringLiteral("p.pdf"))).open(QIODevice::WriteOnly);
    SyncFixture f;
    const QString downLoad = f.folder.file(QStringLiteral("DownLoad"));
    // Folders beside DownLoad/ that a plain text-prefix test would take for it, each
    // holding a paper that passes every other test.
    for (const QString &sibling : {QStringLiteral("DownLoadX"), QStringLiteral("DownLoad.bak")}) {
        QVERIFY(QDir(f.folder.path()).mkdir(sibling));
        QFile paper(f.folder.file(sibling + QStringLiteral("/p.pdf")));
        QVERIFY(paper.open(QIODevice::WriteOnly));
        paper.write(Pdf);
    }
    const QString fileLinkTo = QStringLiteral("file link to ");
    const QString subfolderLinkTo = QStringLiteral("subfolder link to ");
    if (setup == QLatin1String("pdf")) {
        f.folder.putPaper(stored, Pdf);
    } else if (setup == QLatin1String("subfolder")) {
        QDir(downLoad).mkdir(QStringLiteral("b"));
        f.folder.putPaper(stored, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
    } else if (setup == QLatin1String("launcher")) {
        f.folder.putPaper(stored, "[Desktop Entry]\nType=Application\nExec=sh\n");
    } else if (setup == QLatin1String("jar")) {
        f.folder.putPaper(stored, "PK\x03\x04");
    } else if (setup == QLatin1String("elf")) {
        f.folder.putPaper(stored, QByteArray("\x7f"
                                             "ELF\x02\x01\x01",
                                             7) +
                                      QByteArray(100, '\0'));
    } else if (setup == QLatin1String("link out")) {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("p.pdf")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("link to launcher")) {
        f.folder.putPaper(QStringLiteral("x.desktop"), "[Desktop Entry]\nExec=sh\n");
        QVERIFY(QFile::link(f.folder.file(QStringLiteral("DownLoad/x.desktop")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("linked subfolder")) {
        QVERIFY(QFile::link(outside.path(), f.folder.file(QStringLiteral("DownLoad/sub"))));
    } else if (setup.startsWith(fileLinkTo)) {
        QVERIFY(QFile::link("../" + setup.mid(fileLinkTo.size()) + "/p.pdf",
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup.startsWith(subfolderLinkTo)) {
        QVERIFY(QFile::link("../" + setup.mid(subfolderLinkTo.size()),
                            f.folder.file(QStringLiteral("DownLoad/sub"))));
    }
    f.addCatalogueRow(QStringLiteral("1"), QStringLiteral("exam"), QStringLiteral(u"打开"), stored);

    // The menu command, then the double click on the row.
    Form2->N12Click();
    Form2->DBGrid1DblClick();

    if (opened.isEmpty()) {
        QVERIFY(f.boxes.opened.isEmpty());
    } else {
        const QString path = QDir(downLoad).canonicalPath() + QLatin1Char('/') + opened;
        QCOMPARE(f.boxes.openedUrls,
                 (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    }
    QVERIFY(f.boxes.boxes.isEmpty());
}

int runOpenPaperTest(int argc, char **argv)
{
    OpenPaperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OpenPaperTest.moc"
