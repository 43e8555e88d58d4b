#include "upgrader/ReleaseInstaller.h"

#include "platform/core/Error.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReleaseInstaller {
namespace {
[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw PlatformError(QStringLiteral("EFCreateError"),
                        QStringLiteral("%1 \"%2\". %3")
                            .arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

// The temporary file; removed unless released after the rename.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString &folder)
        : m_path((folder + QStringLiteral("/.Zelvano.exe.XXXXXX")).toLocal8Bit())
    {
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
    QString path() const { return QString::fromLocal8Bit(m_path); }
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
    const int fd = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void install(const QByteArray &executable, const QString &targetPath)
{
    const QString folder = QFileInfo(targetPath).absolutePath();
    TemporaryFile file(folder);
    writeAll(file, executable);
    if (::fchmod(file.fd(), 0755) != 0)
        fail(QStringLiteral("Cannot write file"), file.path(), errno);
    if (::fsync(file.fd()) != 0)
        fail(QStringLiteral("Cannot write file"), file.path(), errno);
    file.closeFile();
    if (::rename(file.nativePath(), targetPath.toLocal8Bit().constData()) != 0)
        fail(QStringLiteral("Cannot create file"), targetPath, errno);
    file.release();
    syncFolder(folder);
}
} // namespace ReleaseInstaller
