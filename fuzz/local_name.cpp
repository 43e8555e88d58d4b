// The local name of a downloaded paper: the path answer's text after its first "/", and
// the test that it stays inside the paper folder. A name that passes must resolve to a
// place inside the folder, whatever bytes the server sent.
#include "FuzzSupport.h"
#include "main/sync/LocalName.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char c = char(data[0]);
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QByteArray after = LocalName::textAfterChar(c, text);
    const qsizetype at = text.indexOf(c);
    if (at < 0)
        FUZZ_CHECK(after == text);
    else
        FUZZ_CHECK(after == text.mid(at + 1) && text.endsWith(after));

    const QByteArray path = LocalName::textAfterChar('/', text);
    const QString name = Gbk::decode(path);
    if (LocalName::staysInside(name)) {
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!name.contains(QLatin1Char(':')));
        for (QChar ch : name)
            FUZZ_CHECK(ch.unicode() >= 32 && ch.unicode() != 127);
        // Resolved the way the file system would, with either separator.
        QString slashed = name;
        slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString folder = QStringLiteral("/w/DownLoad");
        const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + slashed);
        FUZZ_CHECK(resolved.startsWith(folder + QLatin1Char('/')) || resolved == folder);
    }
    return 0;
}
