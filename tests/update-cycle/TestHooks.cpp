/*
 * Reads test-only environment variables into the settings and installs an Application hook that
 * answers every box at once instead of showing it. Each box is logged through appendLine, which
 * does nothing when its variable is unset.
 */
#include "tests/update-cycle/TestHooks.h"

#include "platform/forms/Application.h"
#include "settings/Settings.h"

#include <QFile>

namespace TestHooks {
QByteArray variable(const char *name)
{
    return qgetenv(name);
}

void appendLine(const char *name, const QString &text)
{
    const QByteArray path = variable(name);
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::Append)) {
        QString line = text;
        // Line feeds are escaped so each box takes exactly one line of the log, which keeps the
        // tests' line counts exact.
        line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        file.write(line.toUtf8() + '\n');
    }
}

void applyEnvironment()
{
    Settings &settings = Settings::instance();
    if (!variable("ZELVANO_TEST_VERSION_SERVER").isEmpty())
        settings.versionServer = variable("ZELVANO_TEST_VERSION_SERVER");
    settings.publisherKey = variable("ZELVANO_TEST_PUBLISHER_KEY");
    // Boxes are answered at once (a modal box would wait for a user); ending the
    // process stays real.
    Application::setHook({
        [](Application::BoxKind, const QString &caption, const QString &text) {
            appendLine("ZELVANO_TEST_BOX_LOG", caption + QLatin1Char('\t') + text);
            // Returning true answers every box as OK, so confirmations go ahead.
            return true;
        },
        nullptr,
    });
}
} // namespace TestHooks
