#pragma once

#include <QString>

// "select * from ..." with the row id put in front of the fields
// ("select rowid, * from ..."), so a cursor knows which table row each result row is.
// Empty text for any other statement.
QString withRowIdColumn(const QString &sql);
