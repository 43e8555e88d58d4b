#pragma once

#include "tests/support/MainProgramFixture.h"

#include <QDateTime>
#include <QString>

// The main program started in a temporary program folder, with the scripted server as
// both publisher servers, answered boxes and a pinned clock. The main window's timer is
// slowed to one tick an hour, and so are the server windows' timers, so that only the
// ticks a test drives act; tests that want a timer's own ticks set its interval themselves.
class MainWindowFixture : public MainProgramFixture {
public:
    explicit MainWindowFixture(ProgramFolder::Options options = {});
    ~MainWindowFixture() override;

    // Creates the objects and shows the main window; false when start-up failed.
    bool start();
    // The main window's start time (its showing).
    const QDateTime &started() const { return m_started; }

    // Moves the pinned clock to `ms` after the main window's showing.
    void at(qint64 ms) const { now() = m_started.addMSecs(ms); }
    // Moves the clock, then runs one tick of the main window as its timer would (guarded).
    void tick(qint64 ms) const;

    // Adds a catalogue row of the first exam; returns its F_id. Reopens the main window's query.
    qint64 addRow(const QString &paperNumber, const QString &state,
                  const QString &localName = QString());
    // Makes the row with this id the grid's current row.
    void selectRow(qint64 id) const;

    // The request-targets the server has received, in order.
    QList<QByteArray> targets() const;

private:
    QDateTime m_started;
};
