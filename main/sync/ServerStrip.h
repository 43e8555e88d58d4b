#pragma once

#include "main/sync/DelayedStart.h"
#include "platform/forms/Window.h"

#include <QString>
#include <memory>

class AntiFreeze;
class HttpClient;
class ProgressBar;
class QLineEdit;
class Timer;

// What the three server strips have in common: a borderless strip that stays on top and
// that its progress bar fills, centred over the main window when first shown; an HTTP
// client with its companion; and the delayed-start countdown (timer and edit box), which
// every showing restarts. Each strip acts at the countdown's mark in its own tick handler.
class ServerStrip : public Window {
    Q_OBJECT
public:
    ~ServerStrip() override;

    // Components.
    ProgressBar *ProgressBar1;
    HttpClient *IdHTTP1;
    AntiFreeze *IdAntiFreeze1;
    Timer *Timer1;
    QLineEdit *Edit1;

    // Handlers.
    void FormShow();
    void IdHTTP1WorkBegin(qint64 workCountMax);
    void IdHTTP1Work(qint64 workCount);

    DelayedStart &Countdown() { return *m_countdown; }

protected:
    ServerStrip(const QString &name, const QString &caption, int width, QWidget *parent);
    // The bar follows the bytes of every answer body the client reads.
    void bindProgressToBar();

    std::unique_ptr<DelayedStart> m_countdown;

private:
    std::unique_ptr<AntiFreeze> m_antiFreeze;
};
