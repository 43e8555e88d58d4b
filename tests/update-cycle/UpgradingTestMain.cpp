// The upgrader for the update-cycle test. Besides TestHooks' settings:
//   ZELVANO_TEST_PRESS_UPGRADE  when set, presses "升级" as soon as the loop runs; after
//                               the step the log box's lines are appended to the file
//                               named by ZELVANO_TEST_UPGRADE_LOG and the program ends
#include "tests/update-cycle/TestHooks.h"
#include "upgrader/Unit1.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char **argv)
{
    TestHooks::applyEnvironment();
    QApplication app(argc, argv);
    Form1 = new TForm1;
    Form1->Show();
    if (!TestHooks::variable("ZELVANO_TEST_PRESS_UPGRADE").isEmpty())
        QTimer::singleShot(0, &app, [] {
            Form1->Button1->click();
            for (const QString &line : Form1->Memo1->toPlainText().split(QLatin1Char('\n')))
                TestHooks::appendLine("ZELVANO_TEST_UPGRADE_LOG", line);
            QCoreApplication::quit();
        });
    const int code = app.exec();
    delete Form1;
    return code;
}
