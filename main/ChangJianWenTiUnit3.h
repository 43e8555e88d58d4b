#pragma once

#include "platform/forms/Window.h"

class DbQuery;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;

// The editor of the frequently-asked-questions text kept in the configuration table.
// Saving writes the text back and records the change as pending in the update log.
class TChangJianWenTi : public Window {
    Q_OBJECT
public:
    explicit TChangJianWenTi(QWidget *parent = nullptr);
    ~TChangJianWenTi() override;

    // Components.
    QPlainTextEdit *Memo1;
    QPushButton *Button1;
    DbQuery *ADOQuery1;

    // Handlers.
    void FormShow();
    void Button1Click();

    // The memo's whole text, its lines separated by CR LF; while the memo shows the lines
    // the last showing read, the text exactly as it was read (lone LF or CR kept).
    QString MemoText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    // The memo's lines joined by CR LF.
    QString memoLines() const;

    QString m_readText;      // the stored text as the last showing read it
    QString m_readTextLines; // the memo's lines right after that showing
};

extern TChangJianWenTi *ChangJianWenTi;
