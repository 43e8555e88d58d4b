#include "platform/forms/DisplayCheck.h"
#include "platform/forms/QtTranslations.h"
#include "upgrader/Unit1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const int noDisplay = DisplayCheck::checkBeforeStart(argc, argv))
        return noDisplay;
    QApplication app(argc, argv);
    QtTranslations::install();
    Form1 = new TForm1;
    // The window comes up on screen whatever show state the program was started with.
    Form1->Show();
    const int code = app.exec();
    delete Form1;
    return code;
}
