// The import of the catalogue server's row list: one new catalogue row per record.
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/RowList.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Application.h"

#include <array>

namespace {
struct TaggedField {
    const char16_t *field;
    const char16_t *openingTag;
    const char16_t *closingTag;
};
// The publisher's paper number arrives as "<F_id>" and becomes the row's F_bh; the row's
// own F_id is the database's.
constexpr std::array<TaggedField, 6> taggedFields{{
    {u"F_bh", u"<F_id>", u"</F_id>"},
    {u"F_SJMC", u"<F_SJMC>", u"</F_SJMC>"},
    {u"F_KM", u"<F_KM>", u"</F_KM>"},
    {u"F_ZFL1", u"<F_ZFL1>", u"</F_ZFL1>"},
    {u"F_LB", u"<F_LB>", u"</F_LB>"},
    {u"F_MS", u"<F_MS>", u"</F_MS>"},
}};
} // namespace

void TAddSp::Button2Click()
{
    // Nothing here is caught: a failure leaves the rows posted so far and the strip on
    // screen, and the error box tells it.
    const QStringList records = RowList::split(MemoText());
    int count = 0;
    for (const QString &record : records) {
        ADOQuery1->Close();
        ADOQuery1->SetSQL(QStringLiteral("select top 1 * from QMR_TM"));
        ADOQuery1->Open();
        ADOQuery1->Append();
        for (const TaggedField &tagged : taggedFields)
            ADOQuery1->SetFieldAsString(QString::fromUtf16(tagged.field),
                                        TextBetween(record, QString::fromUtf16(tagged.openingTag),
                                                    QString::fromUtf16(tagged.closingTag)));
        ADOQuery1->SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral(u"下载"));
        ADOQuery1->Post();
        ++count;
    }
    Application::ShowMessage(QStringLiteral(u"系统已升级完成，共下载") + QString::number(count) +
                             QStringLiteral(u"套试卷"));
    Form2->ADOQuery1->Close();
    Form2->ADOQuery1->Open();
    Close();
}
