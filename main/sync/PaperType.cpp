#include "main/sync/PaperType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <algorithm>

namespace PaperType {
namespace {
// Extensions that a Linux desktop runs or installs, refused whatever this machine's MIME
// database says of them: it may not know them, and Wine, Java or a package tool adds its
// own associations when installed. Taken from the dangerous download types that web
// browsers keep, less those that only Windows or macOS act on. Lower case, no dot.
const QSet<QString> &runnableExtensions()
{
    static const QSet<QString> extensions{
        // Windows programs, libraries and installers, which Wine (or Mono) runs.
        "exe", "com", "scr", "pif", "cpl", "dll", "ocx", "sys", "msi", "msp", "mst", "gadget",
        // Windows shortcuts and ClickOnce references, which Wine's start follows to any
        // program.
        "lnk", "url", "scf", "application", "appref-ms", "xbap",
        // Windows command, Script Host and PowerShell scripts.
        "bat", "cmd", "vb", "vbs", "vbe", "js", "jse", "ws", "wsc", "wsf", "wsh", "sct", "hta",
        "ps1", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "psd1", "psm1",
        // Windows files that change the system or run what they name: registry imports,
        // management consoles, setup information, internet settings, scheduled tasks,
        // help files (their pages run script and start programs), Access programs.
        "reg", "msc", "inf", "ins", "isp", "job", "chm", "hlp", "mde", "ade", "adp",
        // Java programs and Web Start launchers.
        "jar", "jnlp", "class",
        // Unix shell scripts and desktop launchers.
        "sh", "bash", "csh", "ksh", "tcsh", "zsh", "desktop", "kdelnk",
        // Python, Perl and Ruby scripts and Python's compiled and zipped programs.
        "py", "pyc", "pyo", "pyw", "pyz", "pyzw", "pl", "rb",
        // Installer packages, self-running bundles and browser and office extensions.
        "deb", "rpm", "apk", "appimage", "run", "flatpak", "flatpakref", "flatpakrepo", "snap",
        "xpi", "crx", "oxt"};
    return extensions;
}

// The text after the last dot of the name's last component, in lower case.
QString lastExtension(const QString &name)
{
    const QString fileName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// Each listed type by the name the database itself uses too: some are aliases in one
// version of the database and the main name in another.
QSet<QString> byDatabaseNames(const QStringList &listed)
{
    const QMimeDatabase db;
    QSet<QString> names;
    for (const QString &name : listed) {
        names.insert(name);
        const QMimeType type = db.mimeTypeForName(name);
        if (type.isValid())
            names.insert(type.name());
    }
    return names;
}

// Launchers, executables, shortcuts and installer packages. Types that inherit one of
// these (every interpreted script inherits application/x-executable, an Android package
// the Java archive) are refused with it.
const QSet<QString> &runnableTypes()
{
    static const QSet<QString> types = byDatabaseNames({
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-mswinurl"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("text/x-ms-regedit"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.android.package-archive"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
        QStringLiteral("application/vnd.snap"),
        QStringLiteral("application/x-xpinstall"),
    });
    return types;
}

// Content that runs under any name: machine code, which the system loads (Wine the
// Windows kind) once it is marked executable, and launchers, which file managers run by
// their content. Matched on the content's own type, not its ancestry, since every script
// inherits application/x-executable.
const QSet<QString> &machineCodeTypes()
{
    static const QSet<QString> types = byDatabaseNames({
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-ne-executable"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
    });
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
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return runnableTypes().contains(name) || isScriptName(name);
    });
}

bool machineCode(const QMimeType &type)
{
    if (!type.isValid())
        return false;
    QStringList names{type.name()};
    names += type.aliases();
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return machineCodeTypes().contains(name); });
}

// A name gives no type of its own when no pattern matches it, or only the type of
// unknown bytes: the opener then types the file by its content.
bool typedByContent(const QList<QMimeType> &byName)
{
    return std::all_of(byName.cbegin(), byName.cend(),
                       [](const QMimeType &type) { return type.isDefault(); });
}

bool refusedAs(const QString &name, const QMimeType &content)
{
    if (runnableExtensions().contains(lastExtension(name)) || machineCode(content))
        return true;
    const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(name);
    if (std::any_of(byName.cbegin(), byName.cend(), runnable))
        return true;
    return typedByContent(byName) && runnable(content);
}
} // namespace

bool refused(const QString &name, const QByteArray &firstBytes)
{
    return refusedAs(name, QMimeDatabase().mimeTypeForData(firstBytes));
}

bool refusedFile(const QString &path, const QString &storedName)
{
    const QMimeType content = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return refusedAs(storedName, content) || refusedAs(path, content);
}
} // namespace PaperType
