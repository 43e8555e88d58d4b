/*
 * Rewrites SELECT texts with regular expressions that ignore case and match across line breaks:
 * one moves a leading "top N" to a trailing "limit N", and the others put a rowid column in place
 * of, or in front of, a "select *". When its pattern does not match, rewriteTopClause hands back
 * its input unchanged, while the other two hand back empty text so the caller can keep the text it
 * had.
 */
#include "platform/data/SqlText.h"

#include "platform/data/DbQuery.h"

#include <QRegularExpression>

QString rewriteTopClause(const QString &sql)
{
    // select, its blanks, "top", the count, the rest, and what trails the statement.
    static const QRegularExpression top(
        QStringLiteral(R"(^(\s*select\s+)top\s+(\d+)\s+(.*?)(\s*;?\s*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression percent(QStringLiteral(R"(^percent\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(sql);
    // A "top N percent" form stays as it is, because "limit" counts rows, not a share of them.
    if (!m.hasMatch() || percent.match(m.captured(3)).hasMatch())
        return sql;
    // The lazy "(.*?)" leaves trailing blanks and a semicolon to the last group, so the limit
    // comes before them: "select top 5 name from t;" becomes "select " + "name from t" + " limit "
    // + "5" + ";", which is "select name from t limit 5;".
    return m.captured(1) + m.captured(3) + QStringLiteral(" limit ") + m.captured(2) +
           m.captured(4);
}

QString withRowIdColumn(const QString &sql)
{
    static const QRegularExpression star(QStringLiteral(R"(^(\s*select\s+)(\*\s*from\s.*)$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = star.match(sql);
    if (!m.hasMatch())
        return QString();
    // "select * from t" becomes "select rowid, * from t", so the row id is result column 0 and the
    // fields follow it.
    return m.captured(1) + QStringLiteral("rowid, ") + m.captured(2);
}

QString rowIdOnly(const QString &sql)
{
    static const QRegularExpression star(QStringLiteral(R"(^(\s*select\s+)\*\s*(from\s.*)$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression byPosition(QStringLiteral(R"(\border\s+by\s+\d)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = star.match(sql);
    static const QRegularExpression ordered(QStringLiteral(R"(\border\s+by\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Both checks look only at the text from "from" on: "select * from t order by name" becomes
    // "select rowid from t order by name", while "... order by 2" gives empty text.
    if (!m.hasMatch() || !ordered.match(m.captured(2)).hasMatch() ||
        byPosition.match(m.captured(2)).hasMatch())
        return QString();
    return m.captured(1) + QStringLiteral("rowid ") + m.captured(2);
}
