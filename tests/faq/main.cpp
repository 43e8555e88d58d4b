/*
 * Runs the data-module tests and then the FAQ-editor tests under one QApplication; the exit status
 * ORs both results, so any failure gives nonzero.
 */
#include "tests/faq/DataModuleTest.h"
#include "tests/faq/FaqEditorTest.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        DataModuleTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        FaqEditorTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
