#pragma once

#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedServer.h"

#include <QByteArray>

// The upgrader's window in a temporary program folder that holds an old "Zelvano.exe",
// with answered boxes and the scripted server as the version server. Form1 is created
// with the fixture and deleted with it.
class UpgraderFixture {
public:
    explicit UpgraderFixture(const QByteArray &oldExecutable);
    ~UpgraderFixture();
    UpgraderFixture(const UpgraderFixture &) = delete;
    UpgraderFixture &operator=(const UpgraderFixture &) = delete;

    ProgramFolder folder;
    BoxRecorder boxes;
    ScriptedServer server;
};
