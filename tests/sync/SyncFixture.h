#pragma once

#include "tests/support/MainProgramFixture.h"

#include <QDateTime>
#include <QString>

// A program folder with the main program's objects created in it, the scripted server as
// the catalogue server, answered boxes and a pinned clock. The main window's own checks
// are switched off so that only the window under test talks to the server.
class SyncFixture : public MainProgramFixture {
public:
    explicit SyncFixture(ProgramFolder::Options options = {});

    // Moves the pinned clock to `ms` after the window's start time.
    static void atMs(const QDateTime &start, qint64 ms) { now() = start.addMSecs(ms); }

    // Adds a catalogue row and reopens the main window's query; returns the row's F_id.
    qint64 addRow(const QString &paperNumber, const QString &state = QStringLiteral(u"下载"),
                  const QString &exam = QStringLiteral("exam"));
    // "F_bh|F_ZT|F_GXSJ|F_BDWJ" of the row with this id, empty when none.
    QString row(qint64 id) const;
    int rowCount() const;

    // Files and folders under the program folder, relative, sorted (data/ left out).
    QStringList files() const;
};
