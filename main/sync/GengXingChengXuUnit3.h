#pragma once

#include "main/sync/DelayedStart.h"
#include "platform/forms/Window.h"

#include <memory>

class AntiFreeze;
class HttpClient;
class ProgressBar;
class QLineEdit;
class Timer;

// The software-update strip: about a second after it is shown it asks the version server
// for the current release's version; the same version is reported and the strip hides,
// a different one starts the upgrader and ends the main program.
class TGengXinChengXun : public Window {
    Q_OBJECT
public:
    explicit TGengXinChengXun(QWidget *parent = nullptr);
    ~TGengXinChengXun() override;

    // Components.
    ProgressBar *ProgressBar1;
    QLineEdit *Edit1;
    HttpClient *IdHTTP1;
    AntiFreeze *IdAntiFreeze1;
    Timer *Timer1;

    // Handlers.
    void FormShow();
    void Timer1Timer();

    DelayedStart &Countdown() { return *m_countdown; }

private:
    void CheckVersion();

    std::unique_ptr<DelayedStart> m_countdown;
    std::unique_ptr<AntiFreeze> m_antiFreeze;
};

extern TGengXinChengXun *GengXinChengXun;
