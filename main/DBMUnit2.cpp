#include "main/DBMUnit2.h"

#include "main/ChangJianWenTiUnit3.h"
#include "main/IndexUnit2.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

Tdbm *dbm = nullptr;

Tdbm::Tdbm(QObject *parent)
    : QObject(parent), ADOConnection1(new DbConnection(TForm2::ConnectionString())),
      ADOFun(new DbQuery(ADOConnection1, this))
{
    setObjectName(QStringLiteral("dbm"));
    ADOFun->setObjectName(QStringLiteral("ADOFun"));
    // The editor is created before the data module; its query runs on our connection.
    if (ChangJianWenTi)
        ChangJianWenTi->ADOQuery1->SetConnection(ADOConnection1);
}

Tdbm::~Tdbm()
{
    if (ChangJianWenTi && ChangJianWenTi->ADOQuery1->Connection() == ADOConnection1) {
        ChangJianWenTi->ADOQuery1->Close();
        ChangJianWenTi->ADOQuery1->SetConnection(nullptr);
    }
    delete ADOFun;
    delete ADOConnection1;
    if (dbm == this)
        dbm = nullptr;
}

QString Tdbm::UpdateFailedText()
{
    return QStringLiteral(u"数据更新失败");
}

QString Tdbm::Selection(const QString &table, const QString &keyField, const QString &keyValue)
{
    return QStringLiteral("Select * from  ") + table + QStringLiteral(" where ") + keyField +
           QStringLiteral(" = '") + keyValue + QStringLiteral("'");
}

void Tdbm::openSelection(const QString &table, const QString &keyField, const QString &keyValue)
{
    ADOFun->Close();
    ADOFun->SetSQL(Selection(table, keyField, keyValue));
    ADOFun->Open();
}

QString Tdbm::LookupField(const QString &table, const QString &keyField, const QString &keyValue,
                          const QString &resultField)
{
    openSelection(table, keyField, keyValue);
    if (ADOFun->RecordCount() <= 0)
        return QString();
    return ADOFun->FieldAsString(resultField);
}

QString Tdbm::UpdateField(const QString &table, const QString &keyField, const QString &keyValue,
                          const QString &field, const QString &newValue, const QString &successText)
{
    try {
        openSelection(table, keyField, keyValue);
        // On an empty result Edit starts a new row. That row gets its key too, so the
        // value written can be found again by the same key (and later updates edit it
        // instead of adding one unreachable row per call).
        ADOFun->Edit();
        if (ADOFun->state() == DbQuery::State::Insert)
            ADOFun->SetFieldAsString(keyField, keyValue);
        ADOFun->SetFieldAsString(field, newValue);
        ADOFun->Post();
        return successText;
    } catch (...) {
        // The answer is the only report. An unposted change stays in ADOFun until its
        // next Close, which every use does first.
        return UpdateFailedText();
    }
}
