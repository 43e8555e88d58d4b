// Zelvano.exe for the desktop test: the real program, with both publisher servers at the
// loopback address given in ZELVANO_TEST_SERVER (host:port). Once its window is shown it
// prints where the menu entry "退出系统" lies inside the window's client area
// ("exit-entry X Y"), so the test can click it with the mouse as a user would.
// ZELVANO_TEST_HIDE_MS lengthens the close animation, so a busy machine still gets to look
// at several of its frames.
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "platform/forms/DisplayCheck.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    const QByteArray server = qgetenv("ZELVANO_TEST_SERVER");
    if (!server.isEmpty())
        Settings::instance().catalogueServer = Settings::instance().versionServer = server;
    if (const int hideMs = qEnvironmentVariableIntValue("ZELVANO_TEST_HIDE_MS"); hideMs > 0)
        TForm2::hideAnimationMs() = hideMs;
    if (const int noDisplay = DisplayCheck::checkBeforeStart(argc, argv))
        return noDisplay;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!StartZelvano())
        return 1;
    QTimer::singleShot(0, &app, [] {
        const QPoint entry =
            Form2->MainMenu1->mapTo(Form2, Form2->MainMenu1->actionGeometry(Form2->N5).center());
        std::printf("exit-entry %d %d\n", entry.x(), entry.y());
        std::fflush(stdout);
    });
    return app.exec();
}
