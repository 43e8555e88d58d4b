#pragma once

#include <QProgressBar>

// A progress bar with a minimum, a maximum and a position that always lies within the
// range: changing either end of the range pulls the position into it, and a position set
// outside the range is held at the nearer end. A range whose ends are equal (0 to 0, say)
// draws as a still, empty bar rather than a busy animation. Values are 64-bit so that byte
// counts of large bodies fit; drawing is scaled.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    qint64 Min() const { return m_min; }
    qint64 Max() const { return m_max; }
    qint64 Position() const { return m_position; }

    void SetMin(qint64 value);
    void SetMax(qint64 value);
    void SetPosition(qint64 value);

    // The drawn range's fine steps; the drawn value is the position scaled to them.
    static constexpr int Steps = 10000;

private:
    void holdAndDraw();

    qint64 m_min = 0;
    qint64 m_max = 100;
    qint64 m_position = 0;
};
