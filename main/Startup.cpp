/*
 * Builds and tears down the program's global windows and database object, and runs the Qt event
 * loop: RunZelvano checks for a display, creates the QApplication, then calls StartZelvano before
 * entering exec.
 */
#include "main/Startup.h"

#include "main/ChangJianWenTiUnit3.h"
#include "main/DBMUnit2.h"
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/core/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/QtTranslations.h"

#include <QApplication>

void CreateApplicationObjects()
{
    Form2 = new TForm2;
    AddSp = new TAddSp;
    GengXinChengXun = new TGengXinChengXun;
    ChangJianWenTi = new TChangJianWenTi;
    Form3 = new TForm3;
    // dbm is parented to qApp, so a QApplication must already exist when this runs.
    dbm = new Tdbm(qApp);
}

template <typename T> static void destroy(T *&object)
{
    // Nulling the global lets CreateApplicationObjects fill it afresh.
    delete object;
    object = nullptr;
}

void DestroyApplicationObjects()
{
    // Objects go in reverse order of creation, dbm first and Form2 last.
    destroy(dbm);
    destroy(Form3);
    destroy(ChangJianWenTi);
    destroy(GengXinChengXun);
    destroy(AddSp);
    destroy(Form2);
}

bool StartZelvano()
{
    QtTranslations::install();
    try {
        CreateApplicationObjects();
    } catch (const std::exception &e) {
        Application::ShowStartupError(errorKind(e), errorMessage(e));
        return false;
    }
    Form2->Show();
    return true;
}

int RunZelvano(int argc, char **argv)
{
    // A nonzero display-check result becomes the exit code before any QApplication exists.
    if (const int noDisplay = DisplayCheck::checkBeforeStart(argc, argv))
        return noDisplay;
    QApplication app(argc, argv);
    // Closing the last window does not end exec; the loop must be quit explicitly.
    app.setQuitOnLastWindowClosed(false);
    if (!StartZelvano())
        return 1;
    return app.exec();
}
