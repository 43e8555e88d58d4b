#pragma once

#include <QByteArray>
#include <QString>

// Which files the program keeps as papers. The server names the file and the desktop
// opens it with whatever its type calls for, so a type that the desktop would run rather
// than show (a launcher, an executable, a script, a shortcut, an installer package) is
// never kept or opened.
//
// The desktop's opener types a file by its name, and by its content only when the name
// gives no type. So a file is refused when its name's last extension is on a fixed list
// of runnable ones, or when any type the shared MIME database gives the name is runnable.
// By content, machine code and launchers are refused whatever the name, since they run
// under any name; other runnable content (a script, a package) only when the name gives
// no type of its own, since a named file opens as what its name says (a script in
// "answers.txt" opens as text).
namespace PaperType {
// True when a file called `name` whose content begins with `firstBytes` is of a type the
// desktop would run. `name` may carry folders; only its last component counts.
bool refused(const QString &name, const QByteArray &firstBytes);

// The same for the file at `path`, by its content and by each name the desktop may see it
// under: its own and `storedName`, the name it was saved as (a link may stand between).
bool refusedFile(const QString &path, const QString &storedName);
} // namespace PaperType
