// Putting a new executable in place: the old file survives every failure whole.
#include "platform/core/Error.h"
#include "upgrader/ReleaseInstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper on failure, so a caller's later checks still run against
// whatever the file holds.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files write() can make no larger than `limit` bytes while in scope (works for root too,
// where permissions would not stop the write).
class FileSizeLimit {
public:
    // Only the soft limit is lowered and the old limits are kept, so the destructor can put them
    // back. SIGXFSZ is ignored so that a write past the limit fails with an error instead of
    // ending the test process.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the limit before the signal handler, so no write can pass a lowered limit while the
    // default SIGXFSZ action, which ends the process, is back in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
};
} // namespace

class UpgradeInstall : public QObject {
    Q_OBJECT

private slots:
    void replacesTheOldFileWithRunBits();
    void createsTheFileWhenAbsent();
    void failedWriteKeepsTheOldFileWhole();
    void failedRenameLeavesNoTemporaryFile();

private:
    // Hidden entries are included, so a leftover dot-named temporary file beside the target would
    // show up. `.` and `..` are excluded, so a clean folder lists only the target.
    QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

void UpgradeInstall::replacesTheOldFileWithRunBits()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Zelvano.exe"));
    writeAll(target, "old executable");
    // The old file starts with owner read and write only, so any run bits seen afterwards must
    // come from install itself.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // The explicit length 8 counts the one escaped byte plus the seven characters "ELF new". The
    // 100000 filler bytes make the body far larger than the header alone.
    const QByteArray fresh = QByteArray("\x7f"
                                        "ELF new",
                                        8) +
                             QByteArray(100000, '\x01');

    ReleaseInstaller::install(fresh, target);

    QCOMPARE(readAll(target), fresh);
    const QFile::Permissions runBits =
        QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther;
    // Masking keeps the comparison to the four required bits, so other permission bits may be
    // anything.
    QCOMPARE(QFile::permissions(target) & runBits, runBits);
    // Exactly one entry means no temporary file was left next to the replaced file.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Zelvano.exe")});
}

void UpgradeInstall::createsTheFileWhenAbsent()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Zelvano.exe"));
    ReleaseInstaller::install("\x7f"
                              "ELF",
                              target);
    QCOMPARE(readAll(target), QByteArray("\x7f"
                                         "ELF"));
}

void UpgradeInstall::failedWriteKeepsTheOldFileWhole()
{
    // A write that breaks off part-way (here: the file size limit) must not leave a
    // truncated executable behind.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Zelvano.exe"));
    const QByteArray old = QByteArray(1000, 'o');
    writeAll(target, old);
    {
        // 4096 bytes is far below the 64 KiB body, so the write must stop part-way. The inner
        // scope restores the limit before the file is read back.
        FileSizeLimit limit(4096);
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 ReleaseInstaller::install(QByteArray(64 * 1024, 'n'), target));
    }
    QCOMPARE(readAll(target), old);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Zelvano.exe")});
}

void UpgradeInstall::failedRenameLeavesNoTemporaryFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Zelvano.exe"));
    // mkpath leaves a non-empty directory at the target path, so renaming a file onto it fails
    // after the new bytes were already written elsewhere.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Zelvano.exe/inside")));
    try {
        ReleaseInstaller::install("\x7f"
                                  "ELF",
                                  target);
        QFAIL("renaming over a folder succeeded");
    } catch (const PlatformError &e) {
        // The error's message must name the target path. The message is printed when this check
        // fails.
        QVERIFY2(e.message().contains(target), qPrintable(e.message()));
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Zelvano.exe")});
    // The directory is still in place and is still the only entry.
    QVERIFY(QFileInfo(target).isDir());
}

QTEST_GUILESS_MAIN(UpgradeInstall)
#include "tst_upgrade_install.moc"
