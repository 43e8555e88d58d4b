// The catalogue server's row list: splitting into records and cutting tagged values, on
// arbitrary GBK bytes and arbitrary tags.
#include "FuzzSupport.h"
#include "main/sync/RowList.h"
#include "platform/text/Gbk.h"

#include <cstdint>

namespace {
bool blank(QChar c)
{
    return c.unicode() <= 32;
}

void checkValue(const QString &text, const QString &opening, const QString &closing)
{
    const QString value = RowList::textBetween(text, opening, closing);
    if (value.isEmpty())
        return;
    const qsizetype open = text.indexOf(opening);
    FUZZ_CHECK(open >= 0);
    FUZZ_CHECK(text.mid(open + opening.size(), value.size()) == value);
    FUZZ_CHECK(text.indexOf(closing) == open + opening.size() + value.size());
    FUZZ_CHECK(closing.isEmpty() || !value.contains(closing));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // "\x01" separates the text from an opening and a closing tag of the fuzzer's choice.
    const QList<QByteArray> parts = bytes.split('\x01');
    const QString text = Gbk::decode(parts.value(0));

    const QStringList records = RowList::split(text);
    qsizetype from = 0;
    for (const QString &record : records) {
        FUZZ_CHECK(!record.contains(RowList::Separator));
        if (!record.isEmpty()) {
            FUZZ_CHECK(!blank(record.front()) && !blank(record.back()));
            // Records keep the order of the text and are pieces of it.
            const qsizetype at = text.indexOf(record, from);
            FUZZ_CHECK(at >= 0);
            from = at + record.size();
        }
        for (const char *field : {"F_id", "F_SJMC", "F_KM", "F_ZFL1", "F_LB", "F_MS"}) {
            const QString name = QLatin1String(field);
            checkValue(record, QLatin1Char('<') + name + QLatin1Char('>'),
                       QStringLiteral("</") + name + QLatin1Char('>'));
        }
    }
    // Text that is not all blanks gives at least one record; text of blanks gives none.
    bool allBlank = true;
    for (QChar c : text)
        allBlank = allBlank && blank(c);
    if (allBlank)
        FUZZ_CHECK(records.isEmpty());
    else if (!text.contains(RowList::Separator))
        FUZZ_CHECK(records.size() == 1);

    if (parts.size() >= 3)
        checkValue(text, Gbk::decode(parts[1]), Gbk::decode(parts[2]));
    return 0;
}
