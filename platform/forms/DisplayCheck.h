#pragma once

#include <QString>

// Whether the program can show windows, decided before the application object is made:
// without a display, Qt's platform plugin aborts the process. Empty when it can; else one
// line that says why not.
namespace DisplayCheck {
QString whyNone(int argc, char **argv);

// Prints the line and gives the exit code for "no display" (2), or gives 0 when there is
// a display. For the programs' main(), before QApplication.
int checkBeforeStart(int argc, char **argv);
} // namespace DisplayCheck
