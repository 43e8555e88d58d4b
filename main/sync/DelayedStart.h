#pragma once

#include <QDateTime>
#include <functional>

class QLineEdit;
class Timer;

// The delayed-start countdown that the main window and the three server windows share:
// each showing records a start time and restarts the window's timer; every tick writes
// the countdown text into the window's edit box, and the window acts on the ticks whose
// text meets a mark.
class DelayedStart {
public:
    DelayedStart(Timer *timer, QLineEdit *edit);

    // The last steps of a showing: timer off, start := now, timer on.
    void Restart();
    // The first step of every tick: the countdown text into the edit box.
    void WriteText();
    // Mark tests on the edit box's text as it stands now.
    bool FirstMark() const;
    bool SecondMark() const;

    // While a request made by a tick of this window waits, later ticks only write the text.
    bool RequestWaiting() const { return m_waiting > 0; }
    class WaitingRequest {
    public:
        explicit WaitingRequest(DelayedStart &owner) : m_owner(owner) { ++m_owner.m_waiting; }
        ~WaitingRequest() { --m_owner.m_waiting; }
        WaitingRequest(const WaitingRequest &) = delete;
        WaitingRequest &operator=(const WaitingRequest &) = delete;

    private:
        DelayedStart &m_owner;
    };

    const QDateTime &start() const { return m_start; }

    // The clock; tests pin it. The countdown text follows the default locale (QLocale()),
    // which tests pin with QLocale::setDefault().
    static std::function<QDateTime()> &clock();

private:
    Timer *m_timer;
    QLineEdit *m_edit;
    QDateTime m_start;
    int m_waiting = 0;
};
