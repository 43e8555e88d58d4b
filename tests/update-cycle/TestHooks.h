#pragma once

#include <QByteArray>
#include <QString>

// What the test builds of the two programs take from the environment before they start:
//   ZELVANO_TEST_VERSION_SERVER  the version server's address (host:port)
//   ZELVANO_TEST_PUBLISHER_KEY   the publisher's public key (hex)
//   ZELVANO_TEST_BOX_LOG         a file: every message box is answered OK and appended
//                                to it as one line "caption<TAB>text"
namespace TestHooks {
void applyEnvironment();
// The value of an environment variable ("" when unset).
QByteArray variable(const char *name);
// Appends `text` and a line feed to the file named by the environment variable `name`.
void appendLine(const char *name, const QString &text);
} // namespace TestHooks
