#pragma once

#include <QObject>
#include <functional>

class QTimer;

// A window timer: an interval and an on/off state. Switching it on starts a fresh
// interval; setting the state it already has changes nothing. Ticks are delivered by
// every event loop, nested ones included, also while an earlier tick of the same timer
// is still inside its handler.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr, int intervalMs = 1000, bool enabled = true);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);

    // The tick handler, run guarded.
    std::function<void()> OnTimer;

    static constexpr int LatenessMs = 10;

private:
    void startFresh();
    void fire(quint64 generation);

    QTimer *m_timer;
    int m_interval;
    bool m_enabled = false;
    quint64 m_generation = 0;
};
