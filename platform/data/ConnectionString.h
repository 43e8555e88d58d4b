#pragma once

#include <QString>

// Reads one property of a connection string: "name=value" pairs separated by semicolons,
// names matched without regard to case and surrounding blanks, a value optionally in
// double or single quotes ("" is the empty value). Empty text when the name is absent.
QString connectionStringValue(const QString &connectionString, const QString &name);
