#pragma once

#include <QByteArray>
#include <QString>

// Which files the program keeps as papers. The server names the file and the desktop
// opens it with whatever its type calls for, so a type that the desktop would run rather
// than show (a launcher, an executable, a script, an installer package) is never kept or
// opened. Types come from the shared MIME database: by name (every type the name's
// pattern gives) and by content (the file's first bytes).
namespace PaperType {
// True when the name's type is one the desktop would run.
bool refusedByName(const QString &name);
// True when the content's type is one the desktop would run.
bool refusedByContent(const QByteArray &bytes);
// True when the first bytes of the file at `path` give such a type.
bool refusedByFileContent(const QString &path);
} // namespace PaperType
