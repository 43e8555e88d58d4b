// The rewrite of "select top N ..." into "... limit N", and the row id put in front of
// "select * from ...", on arbitrary texts: a rewrite only moves the count, never loses or
// adds other text.
#include "FuzzSupport.h"
#include "platform/data/DbQuery.h"
#include "platform/data/SqlText.h"

#include <QRegularExpression>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString rewritten = rewriteTopClause(sql);
    if (rewritten != sql) {
        static const QRegularExpression shape(QStringLiteral(R"(^\s*select\s+top\s+(\d+)\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = shape.match(sql);
        FUZZ_CHECK(m.hasMatch());
        const QString count = m.captured(1);
        FUZZ_CHECK(rewritten.contains(QStringLiteral(" limit ") + count));
        // Only "top", the count and the blanks before the rest go; " limit " and the count
        // come in.
        FUZZ_CHECK(rewritten.size() <= sql.size() + 2);
        QString letters = sql, rewrittenLetters = rewritten;
        letters.remove(QRegularExpression(QStringLiteral(R"(\s)")));
        rewrittenLetters.remove(QRegularExpression(QStringLiteral(R"(\s)")));
        FUZZ_CHECK(letters.size() == rewrittenLetters.size() + 3 - 5);
    }

    const QString withRowId = withRowIdColumn(sql);
    if (!withRowId.isEmpty())
        FUZZ_CHECK(withRowId.size() == sql.size() + 7 &&
                   withRowId.contains(QLatin1String("rowid, ")));
    return 0;
}
