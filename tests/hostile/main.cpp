/*
 * Runs three hostile test suites under one QApplication; the exit status is their summed failure
 * counts.
 */
#include "tests/hostile/HostileTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int failures = 0;
    for (auto run : {runHostileAnswersTest, runWaitingWindowsTest, runReleaseAttackTest})
        failures += run(argc, argv);
    return failures;
}
