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

    // The memo's whole text, its lines separated by CR LF.
    QString MemoText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
};

extern TChangJianWenTi *ChangJianWenTi;
