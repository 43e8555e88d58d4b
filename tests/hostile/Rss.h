#pragma once

#include <QtGlobal>

// The process's memory, for checks that an answer grows it no more than its bytes do.
namespace Rss {
// Resident set size now, in bytes (/proc/self/statm).
qint64 current();
// The highest resident set size so far, in bytes (getrusage).
qint64 peak();
} // namespace Rss
