#include "main/sync/PaperType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <algorithm>

namespace PaperType {
namespace {
// Launchers, executables and installer packages. Some are aliases in one version of the
// database and the main name in another, so each is looked up and kept by the name the
// database itself uses. Types that inherit one of these (every interpreted script
// inherits application/x-executable, an Android package the Java archive) are refused
// with it.
const QSet<QString> &runnableTypes()
{
    static const QSet<QString> types = [] {
        const QStringList listed{
            QStringLiteral("application/x-desktop"),
            QStringLiteral("application/x-executable"),
            QStringLiteral("application/x-sharedlib"),
            QStringLiteral("application/x-shellscript"),
            QStringLiteral("application/x-ms-dos-executable"),
            QStringLiteral("application/x-msi"),
            QStringLiteral("application/java-archive"),
            QStringLiteral("application/vnd.android.package-archive"),
            QStringLiteral("application/x-deb"),
            QStringLiteral("application/x-rpm"),
            QStringLiteral("application/x-appimage"),
            QStringLiteral("application/vnd.appimage"),
        };
        const QMimeDatabase db;
        QSet<QString> names;
        for (const QString &name : listed) {
            names.insert(name);
            const QMimeType type = db.mimeTypeForName(name);
            if (type.isValid())
                names.insert(type.name());
        }
        return names;
    }();
    return types;
}

// Script types by their name's shape; PostScript is a document, not a script.
bool isScriptName(const QString &name)
{
    if (name.startsWith(QLatin1String("text/x-script.")))
        return true;
    return name.startsWith(QLatin1String("application/x-")) &&
           name.endsWith(QLatin1String("script")) && !name.endsWith(QLatin1String("postscript"));
}

bool runnable(const QMimeType &type)
{
    if (!type.isValid())
        return false;
    QStringList names{type.name()};
    names += type.aliases();
    names += type.allAncestors();
    for (const QString &name : std::as_const(names)) {
        if (runnableTypes().contains(name) || isScriptName(name))
            return true;
    }
    return false;
}
} // namespace

bool refusedByName(const QString &name)
{
    const QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName(name);
    return std::any_of(types.begin(), types.end(), runnable);
}

bool refusedByContent(const QByteArray &bytes)
{
    return runnable(QMimeDatabase().mimeTypeForData(bytes));
}

bool refusedByFileContent(const QString &path)
{
    return runnable(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent));
}
} // namespace PaperType
