/*
 * Runs every test class of the area inside one QApplication and returns the sum of their failure
 * counts.
 */
#include "tests/untrusted/UntrustedTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int failures = 0;
    for (auto run : {runPlainTextBoxTest, runPaperTypeTest, runPaperSaveTest, runOpenPaperTest,
                     runDefensiveDatabaseTest})
        failures += run(argc, argv);
    return failures;
}
