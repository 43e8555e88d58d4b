/*
 * Runs each test class of the net area in turn under one QApplication and exits with the sum of
 * their failure counts.
 */
#include "tests/net/NetTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runAnswerParserTest, runRequestBytesTest, runAnswerTest, runConnectionTest,
                     runWaitingTest, runCookieTest, runStrictAnswerTest})
        failures += run(argc, argv);
    return failures;
}
