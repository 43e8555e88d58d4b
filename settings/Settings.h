#pragma once

#include <QByteArray>
#include <QString>

// The programs' fixed settings, chosen when the build is configured. Nothing is read
// from the environment, arguments or files at run time; tests change the values
// in-process before they create windows.
struct Settings {
    QByteArray catalogueServer; // host or host:port
    QByteArray versionServer;   // host or host:port
    QString makerUrl;           // the link label's caption and address
    QString supportContact;     // the upgrader's error line
    QByteArray publisherKey;    // the publisher's Ed25519 public key, hex

    static Settings &instance();
};
