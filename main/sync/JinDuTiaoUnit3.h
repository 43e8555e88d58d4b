#pragma once

#include "main/sync/DelayedStart.h"
#include "platform/forms/Window.h"

#include <QByteArray>
#include <QString>
#include <memory>

class AntiFreeze;
class HttpClient;
class ProgressBar;
class QLineEdit;
class Timer;

// The paper download strip: at its countdown mark it asks the catalogue server for the
// file of the paper in the main window's current row, saves it in "DownLoad/" and marks
// the row as downloaded. Failures are swallowed and leave the strip on screen.
class TForm3 : public Window {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Components.
    ProgressBar *ProgressBar1;
    HttpClient *IdHTTP1;
    AntiFreeze *IdAntiFreeze1;
    Timer *Timer1;
    QLineEdit *Edit1;

    // Handlers.
    void FormShow();
    void Timer1Timer();
    void IdHTTP1WorkBegin(qint64 workCountMax);
    void IdHTTP1Work(qint64 workCount);

    // The download of the main window's current paper; catches every failure of its own.
    void DownloadPaper();
    static QByteArray TextAfterChar(char c, const QByteArray &text);

    DelayedStart &Countdown() { return *m_countdown; }

private:
    std::unique_ptr<DelayedStart> m_countdown;
};

extern TForm3 *Form3;
