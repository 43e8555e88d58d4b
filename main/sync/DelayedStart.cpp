/*
 * Holds a window's countdown start time and writes the text derived from it into the edit box; the
 * mark tests read that text back.
 */
#include "main/sync/DelayedStart.h"

#include "platform/forms/Timer.h"
#include "platform/text/Countdown.h"

#include <QLineEdit>

DelayedStart::DelayedStart(Timer *timer, QLineEdit *edit) : m_timer(timer), m_edit(edit) {}

std::function<QDateTime()> &DelayedStart::clock()
{
    // One static function object, so pinning it changes the clock for every instance.
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

void DelayedStart::Restart()
{
    m_timer->SetEnabled(false);
    m_start = clock()();
    m_timer->SetEnabled(true);
}

void DelayedStart::WriteText()
{
    m_edit->setText(Countdown::text(m_start, clock()()));
}

bool DelayedStart::FirstMark() const
{
    return Countdown::meetsFirstMark(m_edit->text());
}

bool DelayedStart::SecondMark() const
{
    return Countdown::meetsSecondMark(m_edit->text());
}
