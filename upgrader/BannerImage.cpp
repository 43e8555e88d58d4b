#include "upgrader/BannerImage.h"

#include "platform/core/Error.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

// The banner's bytes, generated from banner.jpg at build time.
extern const unsigned char zelvanoBannerJpeg[];
extern const std::size_t zelvanoBannerJpegSize;

namespace BannerImage {
namespace {
// libjpeg reports a fatal error through error_exit, which must not return: it jumps back
// into decodeJpeg, which cleans up and throws from ordinary C++ code.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a truncated file, corrupt data) are counted, not printed.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

[[noreturn]] void refuse(const char *message)
{
    throw PlatformError(QStringLiteral("EJPEG"), QString::fromLatin1(message));
}
} // namespace

QImage decodeJpeg(const QByteArray &bytes)
{
    jpeg_decompress_struct info;
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    jpeg_create_decompress(&info);
    // Only this pointer changes between setjmp and a possible longjmp.
    QImage *volatile image = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        delete image;
        refuse(errors.message);
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = new QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       QImage::Format_RGB888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        delete image;
        refuse("The picture is too large");
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const long warnings = errors.pub.num_warnings;
    jpeg_destroy_decompress(&info);
    QImage result = std::move(*image);
    delete image;
    if (warnings > 0)
        refuse("The picture's data is damaged");
    return result;
}

QByteArray jpegBytes()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(zelvanoBannerJpeg),
                                   static_cast<qsizetype>(zelvanoBannerJpegSize));
}

QImage banner()
{
    return decodeJpeg(jpegBytes());
}
} // namespace BannerImage
