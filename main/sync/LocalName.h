#pragma once

#include <QByteArray>
#include <QString>

// The file name a downloaded paper gets inside the folder "DownLoad".
namespace LocalName {
// The part of `text` after the first occurrence of `c`; the whole text when `c` does
// not occur; empty when that occurrence is the last byte.
QByteArray textAfterChar(char c, const QByteArray &text);

// True when `name` names a file inside the paper folder: not empty, no leading slash or
// backslash, no colon (drive or stream), no component ".." (components split on slashes
// and backslashes), no control character (a line break, say).
bool staysInside(const QString &name);
} // namespace LocalName
