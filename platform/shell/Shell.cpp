/*
 * Routes the two desktop actions through one process-wide optional Hook. When a hook holds the
 * matching function, the action goes to it and nothing is opened or started. Otherwise
 * QDesktopServices or a detached process does the work.
 */
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

namespace Shell {
namespace {
std::optional<Hook> &hook()
{
    // A function-local static, created on first use; setHook() and clearHook() replace or empty it
    // without locking.
    static std::optional<Hook> h;
    return h;
}

bool isRunnable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void open(const QUrl &url)
{
    // A hook that sets only `start` still lets URLs go to QDesktopServices.
    if (hook() && hook()->open) {
        hook()->open(url);
        return;
    }
    QDesktopServices::openUrl(url);
}
} // namespace

void OpenFile(const QString &localPath)
{
    open(QUrl::fromLocalFile(localPath));
}

void OpenAddress(const QString &address)
{
    open(QUrl(address));
}

QString FindProgram(const QString &name)
{
    const QStringList folders{QCoreApplication::applicationDirPath(), QDir::currentPath()};
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (isRunnable(candidate))
            return candidate;
    }
    return QStandardPaths::findExecutable(name);
}

bool StartByBareName(const QString &name)
{
    // The hook receives the bare name before any search, not a resolved path.
    if (hook() && hook()->start)
        return hook()->start(name);
    const QString program = FindProgram(name);
    if (program.isEmpty())
        return false;
    // The program starts in the current working directory, not in its own folder.
    return QProcess::startDetached(program, {}, QDir::currentPath());
}

void setHook(Hook h)
{
    hook() = std::move(h);
}

void clearHook()
{
    hook().reset();
}
} // namespace Shell
