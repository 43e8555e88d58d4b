#pragma once

#include <QByteArray>
#include <QString>

// Code page 936: the programs' texts are GBK bytes on the wire and Unicode on screen
// and in the database.
namespace Gbk {
QByteArray encode(const QString &text);
// A lead byte without its trail byte, also as the last byte, becomes U+FFFD: no byte of
// an answer is dropped.
QString decode(const QByteArray &bytes);
} // namespace Gbk
