#include "platform/forms/DisplayCheck.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <xcb/xcb.h>

namespace DisplayCheck {
namespace {
QString environment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The platform plugins asked for, in the order Qt tries them: "-platform" on the
// command line, else QT_QPA_PLATFORM (a list separated by ";"); empty for Qt's default.
QStringList platformsAskedFor(int argc, char **argv)
{
    QString asked = environment("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            asked = QString::fromLocal8Bit(argv[i + 1]);
    QStringList names;
    for (const QString &entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed(); // "vnc:size=..." etc.
    return names;
}

QString displayArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return environment("DISPLAY");
}

// Empty when the X server named by `display` accepts a connection.
QString whyNoX(const QString &display)
{
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("the X display %1 cannot be reached").arg(display);
    return QString();
}
} // namespace

QString whyNone(int argc, char **argv)
{
    const QStringList platforms = platformsAskedFor(argc, argv);
    if (platforms.isEmpty()) {
        // Qt's default on a desktop: Wayland when a compositor is announced, else X.
        if (!environment("WAYLAND_DISPLAY").isEmpty())
            return QString();
        return whyNoX(displayArgument(argc, argv));
    }
    QString why;
    for (const QString &name : platforms) {
        if (name == QLatin1String("xcb"))
            why = whyNoX(displayArgument(argc, argv));
        else if (name.startsWith(QLatin1String("wayland")))
            why = environment("WAYLAND_DISPLAY").isEmpty()
                      ? QStringLiteral("WAYLAND_DISPLAY is not set")
                      : QString();
        else
            return QString(); // offscreen, minimal, vnc, linuxfb, eglfs...: Qt decides
        if (why.isEmpty())
            return QString();
    }
    return why;
}

int checkBeforeStart(int argc, char **argv)
{
    const QString why = whyNone(argc, argv);
    if (why.isEmpty())
        return 0;
    const QString command =
        argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("the program");
    const QString program = QFileInfo(command).fileName();
    std::fprintf(stderr,
                 "%s: no display to show the window on (%s); run it on a desktop, or under a "
                 "virtual display: xvfb-run -a %s\n",
                 qPrintable(program), qPrintable(why), qPrintable(command));
    return 2;
}
} // namespace DisplayCheck
