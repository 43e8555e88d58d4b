/*
 * Checks that opening a paper from the catalogue checks the name stored in its row again before
 * anything reaches the opener. Each data row gives a stored name, a layout of DownLoad/ and the
 * path under DownLoad/ that should open, or none. The layout can be a file, a subfolder, a link
 * pointing in or out, or a link into sibling folders whose names begin with DownLoad. The test
 * slot builds that layout in a SyncFixture folder and adds a catalogue row. It then runs the menu
 * command and the grid double click and compares the URLs the fixture recorded. No row may show a
 * message box.
 */
#include "tests/untrusted/UntrustedTests.h"

#include "main/IndexUnit2.h"
#include "tests/sync/SyncFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray Pdf = "%PDF-1.4\n";
// The literal is split after \x7f because a hex escape would otherwise also take the following E,
// which is a hex digit. The explicit length 7 keeps exactly these bytes, and the zeros pad the
// rest.
const QByteArray Elf = QByteArray("\x7f"
                                  "ELF\x02\x01\x01",
                                  7) +
                       QByteArray(100, '\0');
// Starts with #!, so it is refused under a name with no extension but opened under answers.txt.
const QByteArray ShellScript = "#!/bin/bash\necho answers\n";
} // namespace

class OpenPaperTest : public QObject {
    Q_OBJECT
private slots:
    void storedNameIsCheckedAgain_data();
    void storedNameIsCheckedAgain();
};

void OpenPaperTest::storedNameIsCheckedAgain_data()
{
    // setup: what lies in DownLoad/ besides the stored name (see the test); "paper" puts
    // `content` under the stored name.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("opened"); // relative to DownLoad/, empty for nothing
    // A plain paper opens at its stored name. The expected URL is the canonical DownLoad/ path
    // plus this name.
    QTest::newRow("paper") << "p.pdf"
                           << "paper" << Pdf << "p.pdf";
    QTest::newRow("paper in a subfolder") << "b/c.doc"
                                          << "subfolder" << QByteArray() << "b/c.doc";
    // Names that climb out with .., absolute paths and addresses open nothing, whether or not the
    // place they name exists.
    QTest::newRow("leaves DownLoad") << "../../../etc/passwd"
                                     << "none" << QByteArray() << "";
    QTest::newRow("leaves DownLoad for a file that exists") << "../data/data.mdb"
                                                            << "none" << QByteArray() << "";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "none" << QByteArray() << "";
    QTest::newRow("web address") << "http://evil.test/x.pdf"
                                 << "none" << QByteArray() << "";
    QTest::newRow("file address") << "file:///etc/passwd"
                                  << "none" << QByteArray() << "";
    // These rows write the content under the stored name itself, so any refusal comes from the
    // name's or the content's type, not from the path.
    QTest::newRow("launcher") << "x.desktop"
                              << "paper"
                              << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << "";
    QTest::newRow("java archive") << "x.jar"
                                  << "paper" << QByteArray("PK\x03\x04") << "";
    QTest::newRow("ELF named .pdf") << "x.pdf"
                                    << "paper" << Elf << "";
    QTest::newRow("Wine shortcut") << "x.url"
                                   << "paper" << QByteArray("[InternetShortcut]\nURL=x\n") << "";
    QTest::newRow("Windows script in capitals")
        << "p.pdf.VBS"
        << "paper" << QByteArray("CreateObject(\"WScript.Shell\")\n") << "";
    QTest::newRow("script without an extension") << "answers"
                                                 << "paper" << ShellScript << "";
    // A programming exam's answer sheet beginning with #! was refused as a script.
    QTest::newRow("answer sheet beginning with #!") << "answers.txt"
                                                    << "paper" << ShellScript << "answers.txt";
    // In the link rows the stored name looks like a plain paper, so a refusal has to come from
    // where the link leads or from what it leads to.
    QTest::newRow("link leading out of DownLoad") << "p.pdf"
                                                  << "link out" << QByteArray() << "";
    QTest::newRow("link to a launcher inside") << "p.pdf"
                                               << "link to launcher" << QByteArray() << "";
    // The opener types the file it is handed by that file's name, not the stored one.
    QTest::newRow("link to a script without an extension")
        << "p.txt"
        << "link to script" << QByteArray() << "";
    // Here the stored name has a refused type, and nothing opens even though the link leads to a
    // real paper.
    QTest::newRow("launcher's name linking to a paper") << "x.desktop"
                                                        << "link to paper" << QByteArray() << "";
    // DownLoad/sub links to the outside folder, so sub/p.pdf resolves to the outside p.pdf.
    QTest::newRow("linked subfolder") << "sub/p.pdf"
                                      << "linked subfolder" << QByteArray() << "";
    // A plain text-prefix test took a folder beside DownLoad/ whose name merely begins
    // with "DownLoad" for part of it.
    QTest::newRow("stored name into DownLoadX/") << "../DownLoadX/p.pdf"
                                                 << "none" << QByteArray() << "";
    // These rows reach the DownLoadX/ and DownLoad.bak/ folders made in the test through relative
    // links. Each holds a p.pdf that passes every other test, so only the folder check can refuse
    // them.
    QTest::newRow("link to a paper in DownLoadX/")
        << "p.pdf"
        << "file link to DownLoadX" << QByteArray() << "";
    QTest::newRow("link to a paper in DownLoad.bak/")
        << "p.pdf"
        << "file link to DownLoad.bak" << QByteArray() << "";
    QTest::newRow("subfolder linked to DownLoadX/")
        << "sub/p.pdf"
        << "subfolder link to DownLoadX" << QByteArray() << "";
    QTest::newRow("subfolder linked to DownLoad.bak/")
        << "sub/p.pdf"
        << "subfolder link to DownLoad.bak" << QByteArray() << "";
}

void OpenPaperTest::storedNameIsCheckedAgain()
{
    QFETCH(QString, stored);
    QFETCH(QString, setup);
    QFETCH(QByteArray, content);
    QFETCH(QString, opened);
    // Holds an empty p.pdf outside the program folder. The QFile on the next line creates it and
    // closes it when the temporary is destroyed, and it is the target of the link-out rows.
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
    // QFile::link makes symbolic links here. Relative targets resolve from DownLoad/, so
    // ../DownLoadX reaches the sibling folder.
    if (setup == QLatin1String("paper")) {
        f.folder.putPaper(stored, content);
    } else if (setup == QLatin1String("subfolder")) {
        QDir(downLoad).mkdir(QStringLiteral("b"));
        // The subfolder row writes a fixed header instead of the row's empty content.
        f.folder.putPaper(stored, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
    } else if (setup == QLatin1String("link out")) {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("p.pdf")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("link to launcher")) {
        f.folder.putPaper(QStringLiteral("x.desktop"), "[Desktop Entry]\nExec=sh\n");
        QVERIFY(QFile::link(f.folder.file(QStringLiteral("DownLoad/x.desktop")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("link to paper")) {
        f.folder.putPaper(QStringLiteral("p.pdf"), Pdf);
        QVERIFY(QFile::link(f.folder.file(QStringLiteral("DownLoad/p.pdf")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("link to script")) {
        f.folder.putPaper(QStringLiteral("run"), ShellScript);
        QVERIFY(QFile::link(f.folder.file(QStringLiteral("DownLoad/run")),
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup == QLatin1String("linked subfolder")) {
        QVERIFY(QFile::link(outside.path(), f.folder.file(QStringLiteral("DownLoad/sub"))));
    } else if (setup.startsWith(fileLinkTo)) {
        // For "file link to DownLoadX", setup.mid leaves DownLoadX, so DownLoad/p.pdf links to
        // ../DownLoadX/p.pdf.
        QVERIFY(QFile::link("../" + setup.mid(fileLinkTo.size()) + "/p.pdf",
                            f.folder.file("DownLoad/" + stored)));
    } else if (setup.startsWith(subfolderLinkTo)) {
        QVERIFY(QFile::link("../" + setup.mid(subfolderLinkTo.size()),
                            f.folder.file(QStringLiteral("DownLoad/sub"))));
    }
    // stored goes in as the row's last value, which the open reads back.
    f.addCatalogueRow(QStringLiteral("1"), QStringLiteral("exam"), QStringLiteral(u"打开"), stored);

    // The menu command, then the double click on the row.
    Form2->N12Click();
    // Both ways of opening are tried, which is why a passing row expects the same URL twice in
    // openedUrls.
    Form2->DBGrid1DblClick();

    if (opened.isEmpty()) {
        QVERIFY(f.boxes.opened.isEmpty());
    } else {
        // canonicalPath resolves any link in the folder path, so the expected URL is the resolved
        // place of the paper.
        const QString path = QDir(downLoad).canonicalPath() + QLatin1Char('/') + opened;
        QCOMPARE(f.boxes.openedUrls,
                 (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    }
    // Refusals stay silent: no row may leave a message box behind.
    QVERIFY(f.boxes.boxes.isEmpty());
}

// Runs every slot of this class with the given arguments and returns QTest's result.
int runOpenPaperTest(int argc, char **argv)
{
    OpenPaperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OpenPaperTest.moc"
