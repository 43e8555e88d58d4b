/*
 * Checks which papers PaperType refuses, by name and by content, and that a sync download of a
 * refused paper is dropped without a message. Each row of refused is checked twice: once on the
 * name and bytes in memory, and once on the same bytes written to a temporary file. The download
 * rows script a server that answers the number lookup and the upload path. They then fire Form3's
 * timer once and compare the files written, the catalogue row and whether the strip stays on
 * screen.
 */
#include "tests/untrusted/UntrustedTests.h"

#include "main/IndexUnit2.h"
#include "main/sync/DelayedStart.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "main/sync/PaperType.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "tests/sync/SyncFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
using S = ScriptedServer;

// Built from pieces with explicit lengths because the header contains NUL bytes that would end a
// plain literal. The total is 8 + 8 + 4 + 200 = 220 bytes.
QByteArray elf()
{
    return QByteArray("\x7f"
                      "ELF\x02\x01\x01\x00",
                      8) +
           QByteArray(8, '\0') + QByteArray("\x02\x00\x3e\x00", 4) + QByteArray(200, '\0');
}
// Eight header bytes, then zeros up to 512 bytes in all. The rows call this OLE storage and expect
// it to pass as a paper.
QByteArray ole()
{
    return QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0');
}
// Starts with the PK zip signature. It passes as .docx but is refused as .jar, where the name
// alone decides.
QByteArray zip()
{
    return QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(100, '\0');
}

// Starts with MZ, and every row that uses it expects a refusal whatever the name.
QByteArray windowsExecutable()
{
    return QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) + QByteArray(120, '\0');
}
// Refused when nothing names a type, but kept under a text name such as answers.txt.
const QByteArray ShellScript = "#!/bin/bash\nfor f in *.c; do gcc \"$f\"; done\n";
const QByteArray Launcher = "[Desktop Entry]\nType=Application\nExec=sh\n";
const QByteArray WineShortcut = "[InternetShortcut]\nURL=file:///home/u/.wine/x.exe\n";
} // namespace

class PaperTypeTest : public QObject {
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void downloadOfRunnableTypeFailsSilently_data();
    void downloadOfRunnableTypeFailsSilently();
};

void PaperTypeTest::refused_data()
{
    // refused is the answer both PaperType::refused and PaperType::refusedFile must give.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("refused");

    // Papers by name.
    for (const char *paper :
         {"a.pdf",   "a.doc", "a.docx",  "a.xls",  "a.xlsx",      "a.ppt",       "a.pptx", "a.wps",
          "a.et",    "a.dps", "a.rtf",   "a.txt",  "a.htm",       "a.html",      "a.mht",  "a.zip",
          "a.rar",   "a.7z",  "a.jpg",   "a.jpeg", "a.png",       "a.gif",       "a.bmp",  "a.tif",
          "b/c.DOC", "A.PDF", "vbs.pdf", "exe",    "b.vbs/c.pdf", "no-extension"})
        QTest::newRow(paper) << QString::fromLatin1(paper) << QByteArray() << false;
    // In the list above, vbs.pdf, exe and b.vbs/c.pdf pass, so a refused word in the stem, a bare
    // name or a folder name does not count. A non-Latin name passes in the same way.
    QTest::newRow("Chinese paper") << QStringLiteral(u"会计试卷.doc") << QByteArray() << false;

    // Launchers, executables, scripts, shortcuts and installer packages by name, whether
    // or not this machine's MIME database knows them.
    for (const char *runnable :
         {"a.desktop", "A.DESKTOP", "a.kdelnk", "b/c.desktop", "a.pdf.desktop", "a.exe",
          "a.EXE",     "a.msi",     "a.so",     "libx.so.1",   "a.sh",          "a.csh",
          "a.py",      "a.pl",      "a.rb",     "a.js",        "a.lua",         "a.jar",
          "a.apk",     "a.deb",     "a.rpm",    "a.AppImage",  "a.url",         "a.lnk",
          "a.vbs",     "a.vbe",     "a.wsf",    "a.wsh",       "a.hta",         "a.bat",
          "a.cmd",     "a.com",     "a.scr",    "a.pif",       "a.cpl",         "a.msc",
          "a.reg",     "a.ps1",     "a.jnlp",   "a.flatpak",   "a.flatpakref",  "a.flatpakrepo",
          "a.snap",    "a.xpi"})
        QTest::newRow(runnable) << QString::fromLatin1(runnable) << QByteArray() << true;
    // The extension was compared in the case the list spells it, so capitals passed.
    for (const char *capitals : {"A.VBS", "paper.pdf.VBS", "Paper.Lnk", "b/c.Url", "x.FlatpakRef"})
        QTest::newRow(capitals) << QString::fromLatin1(capitals) << QByteArray() << true;

    // Content under a name that gives no type, which the opener types by its content.
    QTest::newRow("no extension: pdf")
        << "paper" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << false;
    // With no extension, document, archive, image and text contents all pass, and so does empty
    // content.
    QTest::newRow("no extension: doc, xls, ppt, wps (OLE storage)") << "paper" << ole() << false;
    QTest::newRow("no extension: docx, xlsx, zip") << "paper" << zip() << false;
    QTest::newRow("no extension: rar")
        << "paper" << QByteArray("Rar!\x1a\x07\x01\x00", 8) + QByteArray(50, '\0') << false;
    QTest::newRow("no extension: 7z")
        << "paper" << QByteArray("7z\xbc\xaf\x27\x1c\x00\x04", 8) + QByteArray(50, '\0') << false;
    QTest::newRow("no extension: rtf") << "paper" << QByteArray("{\\rtf1\\ansi paper}") << false;
    QTest::newRow("no extension: png")
        << "paper" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
    QTest::newRow("no extension: jpeg")
        << "paper" << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) << false;
    QTest::newRow("no extension: text") << "paper" << QByteArray("paper text") << false;
    QTest::newRow("no extension: empty") << "paper" << QByteArray() << false;
    // With no extension, executables, #! scripts, launchers, Wine shortcuts and Debian packages
    // are refused.
    QTest::newRow("no extension: ELF executable") << "paper" << elf() << true;
    QTest::newRow("no extension: Windows executable") << "paper" << windowsExecutable() << true;
    QTest::newRow("no extension: shell script") << "paper" << ShellScript << true;
    QTest::newRow("no extension: python script")
        << "paper" << QByteArray("#!/usr/bin/python3\nimport os\n") << true;
    QTest::newRow("no extension: launcher") << "paper" << Launcher << true;
    QTest::newRow("no extension: Wine shortcut") << "paper" << WineShortcut << true;
    QTest::newRow("no extension: Debian package")
        << "paper" << QByteArray("!<arch>\ndebian-binary   ") << true;
    // An extension that gives no type counts like no extension, so the content decides.
    QTest::newRow("unknown extension: shell script") << "answers.q7" << ShellScript << true;

    // Content that runs whatever the file is called.
    QTest::newRow("ELF named .pdf") << "x.pdf" << elf() << true;
    // Executables and launchers are refused even under a paper's extension.
    QTest::newRow("ELF named .txt") << "answers.txt" << elf() << true;
    QTest::newRow("Windows executable named .doc") << "x.doc" << windowsExecutable() << true;
    QTest::newRow("launcher named .txt") << "x.txt" << Launcher << true;

    // Other content under a name that gives a type opens as what the name says.
    // A programming exam's answer sheet beginning with #! was refused as a script.
    QTest::newRow("shell script named .txt") << "answers.txt" << ShellScript << false;
    QTest::newRow("python script named .txt")
        << "answers.txt" << QByteArray("#!/usr/bin/python3\nimport os\n") << false;
    QTest::newRow("shell script named .html") << "answers.html" << ShellScript << false;
    QTest::newRow("Wine shortcut text named .txt") << "notes.txt" << WineShortcut << false;
    QTest::newRow("script named .txt in a subfolder") << "b/answers.txt" << ShellScript << false;
    // Zip and OLE content pass under document extensions.
    QTest::newRow("docx (zip inside)") << "p.docx" << zip() << false;
    QTest::newRow("doc (OLE storage)") << "p.doc" << ole() << false;
    // Named by the name's type: the rule by name still holds for the content of a paper.
    QTest::newRow("zip content named .jar") << "x.jar" << zip() << true;
    QTest::newRow("script named .sh") << "x.sh" << ShellScript << true;
}

void PaperTypeTest::refused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    QCOMPARE(PaperType::refused(name, content), refused);

    // The same answer for the file on disk, as the open checks it.
    QTemporaryDir dir;
    // name can include a subfolder, as in b/c.DOC, so that folder is made first.
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // The expected answer is the same as for the in-memory call, now with the bytes only on disk.
    QCOMPARE(PaperType::refusedFile(path, name), refused);
}

void PaperTypeTest::downloadOfRunnableTypeFailsSilently_data()
{
    // path is relative to /Upload/, and its leading "u/" is dropped for the local name.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("saved");
    QTest::newRow("pdf is kept") << QByteArray("u/p.pdf") << QByteArray("%PDF-1.4\n") << true;
    QTest::newRow("docx is kept (zip inside)") << QByteArray("u/p.docx") << zip() << true;
    QTest::newRow("launcher") << QByteArray("u/x.desktop")
                              << QByteArray("[Desktop Entry]\nExec=sh\n") << false;
    QTest::newRow("java archive") << QByteArray("u/x.jar") << zip() << false;
    QTest::newRow("Windows executable") << QByteArray("u/x.exe") << QByteArray("MZ") << false;
    QTest::newRow("ELF named .pdf") << QByteArray("u/x.pdf") << elf() << false;
    QTest::newRow("Wine shortcut") << QByteArray("u/x.url") << WineShortcut << false;
    QTest::newRow("VBScript in capitals")
        << QByteArray("u/x.VBS") << QByteArray("CreateObject(\"WScript.Shell\")\n") << false;
    QTest::newRow("script without an extension") << QByteArray("u/answers") << ShellScript << false;
    // A programming exam's answer sheet beginning with #! was refused as a script.
    QTest::newRow("answer sheet beginning with #! is kept")
        << QByteArray("u/answers.txt") << ShellScript << true;
}

void PaperTypeTest::downloadOfRunnableTypeFailsSilently()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    SyncFixture f;
    // Adds a catalogue row numbered 7, whose lookup the server answers with path.
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString before = f.row(id);
    // The first request returns the upload path, and the second fetches the paper's bytes from it.
    f.server.on("/admin/VRL_BhToDown.asp?bh=7", S::text(path));
    f.server.on("/Upload/" + path, S::text(body));

    Form3->Show();
    // Sets the clock 1500 ms past the strip's countdown start before the single tick.
    SyncFixture::atMs(Form3->Countdown().start(), 1500);
    Guard::run([] { Form3->Timer1Timer(); });

    // Both requests happen whether or not the paper is refused, so the refusal comes after the
    // download.
    QCOMPARE(f.server.requestCount(), 2);
    // path.mid(2) drops "u/": for example, u/p.pdf is saved as DownLoad/p.pdf.
    const QString localName = QString::fromLatin1(path.mid(2));
    if (saved) {
        QCOMPARE(f.files(), (QStringList{QStringLiteral("DownLoad"), "DownLoad/" + localName}));
        // The row gains the local name as its last |-separated value.
        QVERIFY(f.row(id).endsWith(QLatin1Char('|') + localName));
        QVERIFY(Form3->isHidden());
    } else {
        // As any refused name: nothing written, the row untouched, the strip on screen.
        QCOMPARE(f.files(), QStringList{QStringLiteral("DownLoad")});
        QCOMPARE(f.row(id), before);
        QVERIFY(Form3->isVisible());
    }
    // Neither outcome shows a message box.
    QVERIFY(f.boxes.boxes.isEmpty());
}

// Runs every slot of this class with the given arguments and returns QTest's result.
int runPaperTypeTest(int argc, char **argv)
{
    PaperTypeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PaperTypeTest.moc"
