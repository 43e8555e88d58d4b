/*
 * Keeps a single settings object for the process, filled from build-time constants on the first
 * call; changes made through the returned reference last.
 */
#include "settings/Settings.h"

#include "ZelvanoSettings.h"

Settings &Settings::instance()
{
    static Settings settings{
        QByteArray(ZelvanoBuild::CatalogueServer), QByteArray(ZelvanoBuild::VersionServer),
        QString::fromUtf8(ZelvanoBuild::MakerUrl), QString::fromUtf8(ZelvanoBuild::SupportContact),
        QByteArray(ZelvanoBuild::PublisherKey),
    };
    return settings;
}
