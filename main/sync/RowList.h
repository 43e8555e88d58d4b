#pragma once

#include <QString>
#include <QStringList>

// The catalogue server's row list: records separated by "<tr>", each holding tagged
// values such as "<F_SJMC>title</F_SJMC>".
namespace RowList {
inline const QString Separator = QStringLiteral("<tr>");

// Splits the list into records, in order. The whole text is trimmed of blanks (codes up
// to 32) first; every non-empty stretch between separators becomes a record with its
// own blanks trimmed, so a stretch of blanks alone is an empty record while two
// separators side by side give none.
QStringList split(const QString &text);

// The characters between the first opening tag and the first closing tag of the text,
// as they stand. Empty when either tag is missing or the first closing tag begins
// before the first opening tag has ended.
QString textBetween(const QString &text, const QString &openingTag, const QString &closingTag);
} // namespace RowList
