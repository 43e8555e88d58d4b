#pragma once

#include "platform/forms/Window.h"

#include <QByteArray>
#include <memory>

class AntiFreeze;
class HttpClient;
class ProgressBar;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The upgrader's window: the banner, the log, the download's bar and status text, and the
// buttons that start the upgrade or end the program.
class TForm1 : public Window {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Where the new executable comes from, on the version server.
    static QByteArray ReleaseUrl();

    // Components.
    QFrame *Panel1;
    QLabel *Image1;
    QLabel *Label1;
    QPlainTextEdit *Memo1;
    QLabel *Label6;
    ProgressBar *ProgressBar1;
    QPushButton *Button1;
    QPushButton *Button2;
    HttpClient *IdHTTP1;
    AntiFreeze *IdAntiFreeze1;

    // Handlers.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void IdHTTP1WorkBegin(qint64 workCountMax);
    void IdHTTP1Work(qint64 workCount);

    // True while the upgrade step waits for the release.
    bool Transferring() const { return m_transferring; }

private:
    void buildLayout();
    void bindEvents();
    void FormClose();
    QByteArray downloadVerifiedRelease();

    std::unique_ptr<AntiFreeze> m_antiFreeze;
    bool m_hintShown = false;
    bool m_transferring = false;
    bool m_closing = false;
};

extern TForm1 *Form1;
