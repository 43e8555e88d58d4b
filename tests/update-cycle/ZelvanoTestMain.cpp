// The main program for the update-cycle test. Besides TestHooks' settings:
//   ZELVANO_TEST_UPDATE_SOFTWARE  when set, chooses "更新软件" as soon as the loop runs
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "tests/update-cycle/TestHooks.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    TestHooks::applyEnvironment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!StartZelvano())
        return 1;
    if (!TestHooks::variable("ZELVANO_TEST_UPDATE_SOFTWARE").isEmpty())
        QTimer::singleShot(0, &app, [] { Form2->N9Click(); });
    return app.exec();
}
