#pragma once

#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"

#include <QDateTime>
#include <QString>

class Timer;

// The ground of the main program's window tests: a temporary program folder, answered
// boxes, the scripted server as both publisher servers, and a pinned clock and locale
// (en_US) for the countdowns and stored times. The main program's objects are deleted when the
// fixture ends.
class MainProgramFixture {
public:
    explicit MainProgramFixture(ProgramFolder::Options options = {});
    virtual ~MainProgramFixture();
    MainProgramFixture(const MainProgramFixture &) = delete;
    MainProgramFixture &operator=(const MainProgramFixture &) = delete;

    ProgramFolder folder;
    BoxRecorder boxes;
    ScriptedServer server;

    // The pinned clock's time; the countdowns and the download time read it.
    static QDateTime &now();
    // Lets the timer's own ticks drive a window: each tick first moves the pinned clock on
    // by one interval (and the timer's usual lateness), so the countdown reads as it would
    // with punctual ticks however late a busy machine delivers them.
    static void clockFollowsTicks(Timer *timer);

    // Closes and reopens the main window's catalogue query.
    static void reopenGrid();
    // Adds a catalogue row (values as text, null for a null QString), reopens the grid's
    // query and returns the row's F_id.
    qint64 addCatalogueRow(const QString &paperNumber, const QString &exam, const QString &state,
                           const QString &localName = QString());
};
