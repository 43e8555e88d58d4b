#pragma once

#include <QString>

// "select * from ..." with the row id put in front of the fields
// ("select rowid, * from ..."), so a cursor knows which table row each result row is.
// Empty text for any other statement.
QString withRowIdColumn(const QString &sql);

// "select * from ..." asking for the row id alone ("select rowid from ..."), so a cursor
// can fix its set of rows without reading their fields. Empty text for any other
// statement, for one without "order by" (SQLite may then walk another index and hand
// back other rows or another order) and for one that orders by a column's position
// (which would then mean another column).
QString rowIdOnly(const QString &sql);
