#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The desktop's services: opening a file, folder or web address with its associated
// application, and starting a program by its bare name. Results are not examined.
namespace Shell {
// Opens a local file or folder, always handed to the opener as a file:// URL, so no
// name is ever taken for a web address or another scheme; the result is ignored.
void OpenFile(const QString &localPath);
// Opens a web address; the result is ignored.
void OpenAddress(const QString &address);
// Starts the program `name` detached, with no arguments. It is looked for in the
// starting program's own folder, then the working directory, then PATH.
// Returns false when it could not be found or started (callers may ignore this).
bool StartByBareName(const QString &name);
// Where StartByBareName would find `name`; empty when nowhere.
QString FindProgram(const QString &name);

// Tests replace the two actions to see what would have happened.
struct Hook {
    std::function<void(const QUrl &)> open;
    std::function<bool(const QString &)> start;
};
void setHook(Hook hook);
void clearHook();
} // namespace Shell
