/*
 * Checks how PaperFolder::save writes a paper under DownLoad/ when links are in the way. A link at
 * the target is replaced by a real file, and the file it pointed to keeps its content. A subfolder
 * that is a link, whether to a temporary folder or to a sibling whose name begins with DownLoad,
 * makes save throw PlatformError and leaves both sides unchanged. A DownLoad/ that is itself a
 * link still saves where it leads, and the saved file ends up with mode 0644 under umask 022.
 */
#include "tests/untrusted/UntrustedTests.h"

#include "main/sync/PaperFolder.h"
#include "platform/core/Error.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Returns a marker instead of failing, so a comparison against an unreadable file fails with
// visible text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// QVERIFY and QCOMPARE return from this helper only, not from the calling test. A failed write is
// recorded, but the caller carries on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden and system entries are listed too, so a temporary file left beside a paper would break
// the comparisons.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}
} // namespace

class PaperSaveTest : public QObject {
    Q_OBJECT
private slots:
    void linkAtTheTargetIsReplacedNotFollowed();
    void linkedSubfolderIsRefused();
    void subfolderLinkedToASiblingIsRefused_data();
    void subfolderLinkedToASiblingIsRefused();
    void linkedPaperFolderStillSaves();
    void savedPaperGetsTheUsualPermissions();
};

void PaperSaveTest::linkAtTheTargetIsReplacedNotFollowed()
{
    // The save wrote through a link at the target into the file the link points to.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.doc"));
    writeAll(victim, "keep me");
    ProgramFolder folder;
    const QString target = folder.file(QStringLiteral("DownLoad/p.doc"));
    // target becomes a symbolic link to victim.
    QVERIFY(QFile::link(victim, target));

    PaperFolder::save(QStringLiteral("p.doc"), "paper");

    QCOMPARE(readAll(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(readAll(target), QByteArray("paper"));
    // DownLoad/ holds only p.doc, so no temporary file is left behind.
    QCOMPARE(entries(folder.file(QStringLiteral("DownLoad"))), QStringList{"p.doc"});
    QCOMPARE(entries(outside.path()), QStringList{"victim.doc"});
}

void PaperSaveTest::linkedSubfolderIsRefused()
{
    // A subfolder of DownLoad/ that is a link carried the save out of the folder.
    QTemporaryDir outside;
    writeAll(outside.filePath(QStringLiteral("p.doc")), "keep me");
    ProgramFolder folder;
    // DownLoad/sub is a link to the outside folder, which already holds a p.doc.
    QVERIFY(QFile::link(outside.path(), folder.file(QStringLiteral("DownLoad/sub"))));

    // Both overwriting an existing file and creating a new one through the link must throw.
    for (const QString &name : {QStringLiteral("sub/p.doc"), QStringLiteral("sub/new.doc")})
        QVERIFY_THROWS_EXCEPTION(PlatformError, PaperFolder::save(name, "paper"));

    QCOMPARE(entries(outside.path()), QStringList{"p.doc"});
    QCOMPARE(readAll(outside.filePath(QStringLiteral("p.doc"))), QByteArray("keep me"));
    // sub is still there as the link: save removed nothing.
    QCOMPARE(entries(folder.file(QStringLiteral("DownLoad"))), QStringList{"sub"});
}

void PaperSaveTest::subfolderLinkedToASiblingIsRefused_data()
{
    QTest::addColumn<QString>("sibling"); // beside DownLoad/, its name beginning with it
    QTest::addColumn<QString>("link");    // what DownLoad/sub leads to
    QTest::addColumn<QString>("name");
    // Each link is relative to DownLoad/, so ../DownLoadX reaches the sibling folder beside it.
    QTest::newRow("DownLoadX/") << "DownLoadX"
                                << "../DownLoadX"
                                << "sub/p.doc";
    QTest::newRow("DownLoad.bak/") << "DownLoad.bak"
                                   << "../DownLoad.bak"
                                   << "sub/p.doc";
    QTest::newRow("new file in DownLoadX/") << "DownLoadX"
                                            << "../DownLoadX"
                                            << "sub/new.doc";
    // The link may also lead into a folder below the sibling instead of the sibling itself.
    QTest::newRow("folder below DownLoad.bak/") << "DownLoad.bak"
                                                << "../DownLoad.bak/b"
                                                << "sub/p.doc";
}

void PaperSaveTest::subfolderLinkedToASiblingIsRefused()
{
    // A folder beside DownLoad/ whose name merely begins with "DownLoad" was taken for
    // part of it, and the save wrote through the link into that folder.
    QFETCH(QString, sibling);
    QFETCH(QString, link);
    QFETCH(QString, name);
    ProgramFolder folder;
    const QString beside = folder.file(sibling);
    // Both possible link targets get a p.doc with known content, so a save through the link would
    // show up as a changed file.
    QVERIFY(QDir().mkpath(beside + QStringLiteral("/b")));
    writeAll(beside + QStringLiteral("/p.doc"), "keep me");
    writeAll(beside + QStringLiteral("/b/p.doc"), "keep me");
    QVERIFY(QFile::link(link, folder.file(QStringLiteral("DownLoad/sub"))));

    QVERIFY_THROWS_EXCEPTION(PlatformError, PaperFolder::save(name, "paper"));

    QCOMPARE(entries(beside), (QStringList{"b", "p.doc"}));
    QCOMPARE(entries(beside + QStringLiteral("/b")), QStringList{"p.doc"});
    QCOMPARE(readAll(beside + QStringLiteral("/p.doc")), QByteArray("keep me"));
    QCOMPARE(readAll(beside + QStringLiteral("/b/p.doc")), QByteArray("keep me"));
    QCOMPARE(entries(folder.file(QStringLiteral("DownLoad"))), QStringList{"sub"});
}

void PaperSaveTest::linkedPaperFolderStillSaves()
{
    // DownLoad/ itself may be a link (to another disk, say): what counts is where it leads.
    QTemporaryDir elsewhere;
    ProgramFolder folder({true, false});
    // DownLoad/ becomes a link to a temporary folder. Both saves, including the one into its
    // subfolder b, must land there.
    QVERIFY(QFile::link(elsewhere.path(), folder.file(QStringLiteral("DownLoad"))));
    QDir(elsewhere.path()).mkdir(QStringLiteral("b"));

    PaperFolder::save(QStringLiteral("p.doc"), "one");
    PaperFolder::save(QStringLiteral("b/c.doc"), "two");

    QCOMPARE(readAll(elsewhere.filePath(QStringLiteral("p.doc"))), QByteArray("one"));
    QCOMPARE(readAll(elsewhere.filePath(QStringLiteral("b/c.doc"))), QByteArray("two"));
}

void PaperSaveTest::savedPaperGetsTheUsualPermissions()
{
    // A temporary file is made private; the paper it becomes is not.
    ProgramFolder folder;
    // A fixed umask of 022 makes the expected mode definite: 0644 is 0666 with the 022 bits
    // cleared. The old mask is restored right after the save.
    const mode_t saved = ::umask(022);
    PaperFolder::save(QStringLiteral("p.doc"), "paper");
    ::umask(saved);
    struct stat info {};
    QCOMPARE(
        ::stat(QFile::encodeName(folder.file(QStringLiteral("DownLoad/p.doc"))).constData(), &info),
        0);
    // Only the permission bits are compared, so the file-type bits are masked off.
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
}

int runPaperSaveTest(int argc, char **argv)
{
    PaperSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PaperSaveTest.moc"
