#pragma once

#include <QByteArray>
#include <QImage>

// The upgrader's banner: a JPEG picture built into the executable, decoded with libjpeg.
namespace BannerImage {
// Decodes JPEG bytes into an RGB image. Broken or truncated data throws PlatformError;
// it never ends the process.
QImage decodeJpeg(const QByteArray &bytes);
// The built-in banner's JPEG bytes (164 x 292).
QByteArray jpegBytes();
// The built-in banner, decoded.
QImage banner();
} // namespace BannerImage
