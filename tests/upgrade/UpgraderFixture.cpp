/*
 * Prepares the upgrader: writes the given bytes as the old executable, points the version-server
 * setting at the scripted server, and creates Form1, which the destructor deletes.
 */
#include "tests/upgrade/UpgraderFixture.h"

#include "settings/Settings.h"
#include "upgrader/Unit1.h"

#include <QFile>
#include <stdexcept>

UpgraderFixture::UpgraderFixture(const QByteArray &oldExecutable)
    : folder(ProgramFolder::Options{false, false})
{
    QFile old(folder.file(QStringLiteral("Zelvano.exe")));
    // A short write also throws, so a test never runs against a partial old file.
    if (!old.open(QIODevice::WriteOnly) || old.write(oldExecutable) != oldExecutable.size())
        throw std::runtime_error("cannot write the old executable");
    old.close();
    Settings::instance().versionServer = server.address();
    Form1 = new TForm1;
}

UpgraderFixture::~UpgraderFixture()
{
    delete Form1;
    Form1 = nullptr;
}
