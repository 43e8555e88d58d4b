#include "platform/core/FileReplace.h"

#include "platform/core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplace {
namespace {
// Longest target name the temporary file's name repeats; longer ones would overrun the
// file system's name limit once the random suffix is added.
constexpr qsizetype MaxNameInTemporary = 200;

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw PlatformError(QStringLiteral("EFCreateError"),
                        QStringLiteral("%1 \"%2\". %3")
                            .arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

// The temporary file; removed unless released after the rename.
class TemporaryFile {
public:
    TemporaryFile(const QString &folder, const QString &targetName)
    {
        QByteArray name = QFile::encodeName(targetName);
        if (name.size() > MaxNameInTemporary)
            name = "partial";
        m_path = QFile::encodeName(folder) + "/." + name + ".XXXXXX";
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            fail(QStringLiteral("Cannot create file"), path(), errno);
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_released)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    QString path() const { return QFile::decodeName(m_path); }
    const char *nativePath() const { return m_path.constData(); }
    void closeFile()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(QStringLiteral("Cannot write file"), path(), errno);
    }
    void release() { m_released = true; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_released = false;
};

void writeAll(TemporaryFile &file, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file.fd(), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot write file"), file.path(), errno);
        }
        data += written;
        left -= written;
    }
}

// Makes the rename itself durable.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void write(const QString &targetPath, const QByteArray &bytes, mode_t permissions)
{
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    TemporaryFile file(folder, target.fileName());
    writeAll(file, bytes);
    if (::fchmod(file.fd(), permissions) != 0)
        fail(QStringLiteral("Cannot write file"), file.path(), errno);
    if (::fsync(file.fd()) != 0)
        fail(QStringLiteral("Cannot write file"), file.path(), errno);
    file.closeFile();
    if (::rename(file.nativePath(), QFile::encodeName(targetPath).constData()) != 0)
        fail(QStringLiteral("Cannot create file"), targetPath, errno);
    file.release();
    syncFolder(folder);
}

mode_t defaultPermissions()
{
    // The umask can only be read by setting it; the programs run one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace FileReplace
