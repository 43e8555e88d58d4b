#include "platform/text/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    // The decoder keeps a lead byte that ends its input for a next call, so alone it would
    // drop it. A NUL is never a trail byte: fed after the text, it makes the decoder settle
    // such a byte as U+FFFD; the NUL's own character is taken off again.
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes);
    text += decoder.decode(QByteArrayView("\0", 1));
    text.chop(1);
    return text;
}

} // namespace Gbk
