/*
 * Keeps a 64-bit range and position and draws them on the inherited int bar, fixed at 0 to Steps:
 * each setter stores its value, then holdAndDraw clamps the position and rescales it.
 */
#include "platform/forms/ProgressBar.h"

#include <algorithm>

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    QProgressBar::setRange(0, Steps);
    holdAndDraw();
}

void ProgressBar::SetMin(qint64 value)
{
    m_min = value;
    holdAndDraw();
}

void ProgressBar::SetMax(qint64 value)
{
    m_max = value;
    holdAndDraw();
}

void ProgressBar::SetPosition(qint64 value)
{
    m_position = value;
    holdAndDraw();
}

void ProgressBar::holdAndDraw()
{
    // Ends given the wrong way round read as the same range.
    const qint64 low = std::min(m_min, m_max);
    const qint64 high = std::max(m_min, m_max);
    m_position = std::clamp(m_position, low, high);
    // The drawn bar always has a real range, so QProgressBar never animates; an empty
    // range is drawn empty.
    int drawn = 0;
    if (high > low) {
        const long double from = static_cast<long double>(low);
        const long double part =
            (static_cast<long double>(m_position) - from) / (static_cast<long double>(high) - from);
        // Truncates: 0 to 200 at 50 gives 0.25 × 10000 = 2500.
        drawn = static_cast<int>(part * Steps);
    }
    QProgressBar::setValue(drawn);
}
