/*
 * Keeps at most one Qt translator installed: each call removes and deletes the one before, then
 * loads Qt's base translation for the locale from Qt's translations directory.
 */
#include "platform/forms/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {
bool install(const QLocale &locale)
{
    // QPointer turns null if the translator dies with the application object.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qtbase_zh_CN.qm", tried by each of the locale's interface languages in turn.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
} // namespace QtTranslations
