#include "platform/forms/Timer.h"

#include "platform/forms/Guard.h"

#include <QTimer>

Timer::Timer(QObject *parent, int intervalMs, bool enabled)
    : QObject(parent), m_timer(new QTimer(this)), m_interval(intervalMs)
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(intervalMs);
    // Qt never re-enters a timer's own event while its handler runs; the handler is
    // therefore run from a queued call, so a tick can come inside a nested event loop
    // that an earlier tick opened (a message box, a waiting request).
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_timer->isSingleShot()) {
            m_timer->setSingleShot(false);
            m_timer->start(m_interval);
        }
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this, [this, generation] { fire(generation); }, Qt::QueuedConnection);
    });
    SetEnabled(enabled);
}

void Timer::startFresh()
{
    // Ticks land a little after each whole interval, as a system timer's granularity
    // makes them do: a tick exactly on the second would read a countdown text one second
    // short of its mark and let the mark's band pass.
    m_timer->setSingleShot(true);
    m_timer->start(m_interval + LatenessMs);
}

void Timer::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    ++m_generation;
    if (on)
        startFresh();
    else
        m_timer->stop();
}

void Timer::SetInterval(int ms)
{
    m_interval = ms;
    m_timer->setInterval(ms);
    if (m_enabled) {
        ++m_generation;
        startFresh();
    }
}

void Timer::fire(quint64 generation)
{
    // A tick queued before the timer was switched off or restarted is dropped.
    if (!m_enabled || generation != m_generation)
        return;
    if (OnTimer)
        Guard::run(OnTimer);
}
