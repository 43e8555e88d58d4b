#pragma once

#include <QObject>
#include <QString>

class DbConnection;
class DbQuery;

// The data module: a second connection to the catalogue database, opened by its first
// query, and one general query on it that the field helpers share.
class Tdbm : public QObject {
    Q_OBJECT
public:
    explicit Tdbm(QObject *parent = nullptr);
    ~Tdbm() override;

    // Components.
    DbConnection *ADOConnection1;
    DbQuery *ADOFun;

    // The text of resultField in the first row whose keyField equals keyValue; empty text
    // when no row matches. Every failure reaches the caller as an exception.
    QString LookupField(const QString &table, const QString &keyField, const QString &keyValue,
                        const QString &resultField);
    // Writes newValue into field of the first row whose keyField equals keyValue, or into
    // a new row holding keyValue in keyField when none matches. Answers successText, or
    // the failure text when anything went wrong; never throws.
    QString UpdateField(const QString &table, const QString &keyField, const QString &keyValue,
                        const QString &field, const QString &newValue, const QString &successText);

    // The answer of UpdateField when the value could not be written.
    static QString UpdateFailedText();
    // "Select * from  <table> where <keyField> = '<keyValue>'". Table, field and key are
    // the program's own fixed texts, never outside input.
    static QString Selection(const QString &table, const QString &keyField,
                             const QString &keyValue);

private:
    void openSelection(const QString &table, const QString &keyField, const QString &keyValue);
};

extern Tdbm *dbm;
