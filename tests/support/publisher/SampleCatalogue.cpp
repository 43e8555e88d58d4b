/*
 * Builds the sample catalogue's answers from a fixed list of six papers. answer() maps each
 * request-target to a script with one send step, so it can be used as a ScriptedServer responder.
 * The version path is matched exactly and the others by prefix, with the rest of the target passed
 * on as the argument; anything else gets a 404. The count, rows and file-path answers come from
 * the list filtered by paper number, and the rows are encoded to GBK, while a paper's download is
 * built from its texts as UTF-8.
 */
#include "tests/support/publisher/SampleCatalogue.h"

#include "platform/text/Gbk.h"

namespace SampleCatalogue {
namespace {
const QByteArray NewPaperCountPath = "/admin/VRL_UpCount1.asp?id=";
const QByteArray NewPaperRowsPath = "/admin/VRL_UpCount.asp?id=";
const QByteArray PaperFilePathPath = "/admin/VRL_BhToDown.asp?bh=";
const QByteArray UploadPath = "/Upload/";
const QByteArray VersionPath = "/Zelvano.asp";

// A failed parse gives 0, so an id such as "x'" counts every paper as newer.
qlonglong numberOf(const QByteArray &text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? number : 0;
}

// Keeps list order; a last number of 1004 gives papers 1005 and 1006.
QList<Paper> newerThan(const QByteArray &lastNumber)
{
    const qlonglong last = numberOf(lastNumber);
    QList<Paper> out;
    for (const Paper &paper : papers())
        if (paper.number > last)
            out << paper;
    return out;
}

// Returns a pointer into the static list, so it stays valid after the call. Empty or non-numeric
// text gives null.
const Paper *paperNumbered(const QByteArray &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        return nullptr;
    for (const Paper &paper : papers())
        if (paper.number == number)
            return &paper;
    return nullptr;
}

QString tagged(const QString &tag, const QString &value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag +
           QLatin1Char('>');
}
} // namespace

const QList<Paper> &papers()
{
    // Built once on first use. Numbers rise from 1001 to 1006, and only 1006 lacks a file.
    static const QList<Paper> list{
        {1001, QStringLiteral(u"2024年国家公务员考试行测真题"), QStringLiteral(u"公务员考试"),
         QStringLiteral(u"行政职业能力测验"), QStringLiteral(u"真题"),
         QStringLiteral(u"副省级以上职位"), true},
        {1002, QStringLiteral(u"2024年国家公务员考试申论真题"), QStringLiteral(u"公务员考试"),
         QStringLiteral(u"申论"), QStringLiteral(u"真题"), QStringLiteral(u"地市级职位"), true},
        {1003, QStringLiteral(u"2024年普通高等学校招生全国统一考试数学"), QStringLiteral(u"高考"),
         QStringLiteral(u"数学"), QStringLiteral(u"真题"), QStringLiteral(u"新课标I卷"), true},
        {1004, QStringLiteral(u"2024年普通高等学校招生全国统一考试语文"), QStringLiteral(u"高考"),
         QStringLiteral(u"语文"), QStringLiteral(u"真题"), QStringLiteral(u"新课标I卷"), true},
        {1005, QStringLiteral(u"2025年公务员考试行测模拟卷（一）"), QStringLiteral(u"公务员考试"),
         QStringLiteral(u"行政职业能力测验"), QStringLiteral(u"模拟"),
         QStringLiteral(u"含答案解析"), true},
        {1006, QStringLiteral(u"2025年高考英语模拟卷（一）"), QStringLiteral(u"高考"),
         QStringLiteral(u"英语"), QStringLiteral(u"模拟"), QStringLiteral(u"听力材料待上传"),
         false},
    };
    return list;
}

QByteArray versionText()
{
    return "3.1";
}

QByteArray newPaperCount(const QByteArray &lastNumber)
{
    return QByteArray::number(newerThan(lastNumber).size());
}

QByteArray newPaperRows(const QByteArray &lastNumber)
{
    QString rows;
    // One row per newer paper, each on its own CRLF-ended line, with the fields in this fixed tag
    // order.
    for (const Paper &paper : newerThan(lastNumber))
        rows += QStringLiteral("<tr>") +
                tagged(QStringLiteral("F_id"), QString::number(paper.number)) +
                tagged(QStringLiteral("F_SJMC"), paper.title) +
                tagged(QStringLiteral("F_KM"), paper.exam) +
                tagged(QStringLiteral("F_ZFL1"), paper.subject) +
                tagged(QStringLiteral("F_LB"), paper.category) +
                tagged(QStringLiteral("F_MS"), paper.description) + QStringLiteral("\r\n");
    return Gbk::encode(rows);
}

QByteArray paperFilePath(const QByteArray &paperNumber)
{
    const Paper *paper = paperNumbered(paperNumber);
    if (!paper || !paper->hasFile)
        return {};
    // Example: 1003 gives "papers/1003.txt", the same form paperFile() accepts.
    return "papers/" + QByteArray::number(paper->number) + ".txt";
}

bool paperFile(const QByteArray &path, QByteArray &bytes)
{
    if (!path.startsWith("papers/") || !path.endsWith(".txt"))
        return false;
    // Strips the 7 bytes of "papers/" and the 4 of ".txt"; "papers/1003.txt" leaves "1003".
    const Paper *paper = paperNumbered(path.mid(7, path.size() - 7 - 4));
    if (!paper || !paper->hasFile)
        return false;
    const QString text = paper->title + QStringLiteral("\r\n") + paper->exam +
                         QStringLiteral(u"　") + paper->subject + QStringLiteral(u"　") +
                         paper->category + QStringLiteral("\r\n") + paper->description +
                         QStringLiteral(u"\r\n\r\n一、单项选择题（共20题）\r\n……\r\n");
    // The paper itself is a file for the desktop's own viewer: UTF-8 with a byte-order
    // mark, which every text editor reads as such (GBK plain text would show as
    // mojibake). Only the catalogue's texts are GBK on the wire.
    bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return true;
}

ScriptedServer::Script answer(const QByteArray &target)
{
    // The other paths are matched by prefix, and the rest of the target is the argument:
    // "/admin/VRL_UpCount1.asp?id=1004" passes "1004".
    if (target == VersionPath)
        return ScriptedServer::text(versionText());
    if (target.startsWith(NewPaperCountPath))
        return ScriptedServer::text(newPaperCount(target.mid(NewPaperCountPath.size())));
    if (target.startsWith(NewPaperRowsPath))
        return ScriptedServer::text(newPaperRows(target.mid(NewPaperRowsPath.size())));
    if (target.startsWith(PaperFilePathPath))
        return ScriptedServer::text(paperFilePath(target.mid(PaperFilePathPath.size())));
    QByteArray bytes;
    // "/Upload/papers/1003.txt" hands "papers/1003.txt" to paperFile(); a refusal falls through to
    // the 404 below.
    if (target.startsWith(UploadPath) && paperFile(target.mid(UploadPath.size()), bytes))
        return ScriptedServer::answer(200, {{"Content-Type", "text/plain; charset=utf-8"}}, bytes);
    return ScriptedServer::answer(404, {}, {});
}
} // namespace SampleCatalogue
