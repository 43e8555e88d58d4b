#pragma once

#include <QLocale>

// Qt's own words in the user's language: the buttons of a message box, the entries of an
// edit's context menu. The program's own captions and messages are never translated.
namespace QtTranslations {
// Installs Qt's translation for `locale` in the application, in place of one installed
// before. False when Qt has none for that language (C, say): its words stay English.
bool install(const QLocale &locale = QLocale());
} // namespace QtTranslations
