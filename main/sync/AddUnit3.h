#pragma once

#include "main/sync/DelayedStart.h"
#include "platform/forms/Window.h"

#include <QString>
#include <memory>

class AntiFreeze;
class DbQuery;
class HttpClient;
class ProgressBar;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Timer;

// The catalogue update strip: at its countdown mark it asks the catalogue server for the
// papers newer than the last one in the catalogue and imports the rows it answers.
class TAddSp : public Window {
    Q_OBJECT
public:
    explicit TAddSp(QWidget *parent = nullptr);
    ~TAddSp() override;

    // Components.
    DbQuery *ADOQuery1;
    QPlainTextEdit *Memo1;
    HttpClient *IdHTTP1;
    QPushButton *Button2;
    ProgressBar *ProgressBar1;
    AntiFreeze *IdAntiFreeze1;
    Timer *Timer1;
    QLineEdit *Edit1;

    // Handlers.
    void FormShow();
    void Timer1Timer();
    void IdHTTP1WorkBegin(qint64 workCountMax);
    void IdHTTP1Work(qint64 workCount);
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

    DelayedStart &Countdown() { return *m_countdown; }

private:
    void UpdateCatalogue();

    std::unique_ptr<DelayedStart> m_countdown;
    QString m_memoText;
};

extern TAddSp *AddSp;
