#include "tests/untrusted/UntrustedTests.h"

#include "main/IndexUnit2.h"
#include "main/sync/DelayedStart.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "main/sync/PaperType.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "tests/sync/SyncFixture.h"

#include <QFile>
#include <QTest>

namespace {
using S = ScriptedServer;

QByteArray elf()
{
    return QByteArray("\x7f"
                      "ELF\x02\x01\x01\x00",
                      8) +
           QByteArray(8, '\0') + QByteArray("\x02\x00\x3e\x00", 4) + QByteArray(200, '\0');
}
QByteArray ole()
{
    return QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0');
}
QByteArray zip()
{
    return QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(100, '\0');
}
} // namespace

class PaperTypeTest : public QObject {
    Q_OBJECT
private slots:
    void byName_data();
    void byName();
    void byContent_data();
    void byContent();
    void downloadOfRunnableTypeFailsSilently_data();
    void downloadOfRunnableTypeFailsSilently();
};

void PaperTypeTest::byName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // Papers.
    for (const char *paper :
         {"a.pdf",  "a.doc", "a.docx", "a.xls", "a.xlsx", "a.ppt",        "a.pptx",
          "a.wps",  "a.rtf", "a.txt",  "a.zip", "a.rar",  "a.7z",         "a.jpg",
          "a.jpeg", "a.png", "a.gif",  "a.bmp", "a.tif",  "no-extension", "b/c.DOC"})
        QTest::newRow(paper) << QString::fromLatin1(paper) << false;
    QTest::newRow("Chinese paper") << QStringLiteral(u"会计试卷.doc") << false;
    // Launchers, executables, scripts, installer packages.
    for (const char *runnable :
         {"a.desktop", "A.DESKTOP", "a.kdelnk",    "a.exe",        "a.EXE", "a.jar",
          "a.sh",      "a.csh",     "a.py",        "a.pl",         "a.rb",  "a.js",
          "a.lua",     "a.msi",     "a.apk",       "a.deb",        "a.rpm", "a.AppImage",
          "a.so",      "libx.so.1", "b/c.desktop", "a.pdf.desktop"})
        QTest::newRow(runnable) << QString::fromLatin1(runnable) << true;
}

void PaperTypeTest::byName()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(PaperType::refusedByName(name), refused);
}

void PaperTypeTest::byContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj") << false;
    QTest::newRow("doc, xls, ppt, wps (OLE storage)") << ole() << false;
    QTest::newRow("docx, xlsx, zip") << zip() << false;
    QTest::newRow("rar") << QByteArray("Rar!\x1a\x07\x01\x00", 8) + QByteArray(50, '\0') << false;
    QTest::newRow("7z") << QByteArray("7z\xbc\xaf\x27\x1c\x00\x04", 8) + QByteArray(50, '\0')
                        << false;
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi paper}") << false;
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
    QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) << false;
    QTest::newRow("text") << QByteArray("paper text") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("ELF executable") << elf() << true;
    QTest::newRow("Windows executable")
        << QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) + QByteArray(120, '\0') << true;
    QTest::newRow("shell script") << QByteArray("#!/bin/sh\nrm -rf ~\n") << true;
    QTest::newRow("python script") << QByteArray("#!/usr/bin/python3\nimport os\n") << true;
    QTest::newRow("launcher") << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << true;
    QTest::newRow("Debian package") << QByteArray("!<arch>\ndebian-binary   ") << true;
}

void PaperTypeTest::byContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    QCOMPARE(PaperType::refusedByContent(bytes), refused);
}

void PaperTypeTest::downloadOfRunnableTypeFailsSilently_data()
{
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
    QTest::newRow("script named .txt")
        << QByteArray("u/x.txt") << QByteArray("#!/bin/sh\nid\n") << false;
}

void PaperTypeTest::downloadOfRunnableTypeFailsSilently()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    SyncFixture f;
    const qint64 id = f.addRow(QStringLiteral("7"));
    const QString before = f.row(id);
    f.server.on("/admin/VRL_BhToDown.asp?bh=7", S::text(path));
    f.server.on("/Upload/" + path, S::text(body));

    Form3->Show();
    SyncFixture::atMs(Form3->Countdown().start(), 1500);
    Guard::run([] { Form3->Timer1Timer(); });

    QCOMPARE(f.server.requestCount(), 2);
    const QString localName = QString::fromLatin1(path.mid(2));
    if (saved) {
        QCOMPARE(f.files(), (QStringList{QStringLiteral("DownLoad"), "DownLoad/" + localName}));
        QVERIFY(f.row(id).endsWith(QLatin1Char('|') + localName));
        QVERIFY(Form3->isHidden());
    } else {
        // As any refused name: nothing written, the row untouched, the strip on screen.
        QCOMPARE(f.files(), QStringList{QStringLiteral("DownLoad")});
        QCOMPARE(f.row(id), before);
        QVERIFY(Form3->isVisible());
    }
    QVERIFY(f.boxes.boxes.isEmpty());
}

int runPaperTypeTest(int argc, char **argv)
{
    PaperTypeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PaperTypeTest.moc"
