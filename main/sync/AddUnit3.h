#pragma once

#include "main/sync/ServerStrip.h"

#include <QString>

class DbQuery;
class QPlainTextEdit;
class QPushButton;

// The catalogue update strip: at its countdown mark it asks the catalogue server for the
// papers newer than the last one in the catalogue and imports the rows it answers.
class TAddSp : public ServerStrip {
    Q_OBJECT
public:
    explicit TAddSp(QWidget *parent = nullptr);

    // Components.
    DbQuery *ADOQuery1;
    QPlainTextEdit *Memo1;
    QPushButton *Button2;

    // Handlers.
    void Timer1Timer();
    // The import of the row list held by Memo1.
    void Button2Click();

    // The paper number of the first catalogue row in descending F_bh order, or "1" when
    // the catalogue is empty or that number is empty. Leaves ADOQuery1 open on that row.
    QString LastPaperNumber();
    // The value a tag pair encloses in a record.
    static QString TextBetween(const QString &text, const QString &openingTag,
                               const QString &closingTag);

    // Memo1's text exactly as it was set (the widget itself turns CR LF into LF).
    QString MemoText() const { return m_memoText; }
    void SetMemoText(const QString &text);

private:
    void UpdateCatalogue();

    QString m_memoText;
};

extern TAddSp *AddSp;
