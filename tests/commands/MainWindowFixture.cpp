/*
 * Prepares the started main program for tests that run its ticks by hand. start() launches the
 * program, sets the four windows' timers to one tick an hour and records the main window's
 * countdown start, which at() and tick() use as time zero. tick() then moves the clock and calls
 * the main timer's handler through Guard::run. The constructor turns the main window's hide
 * animation off, and the destructor sets it to 900 ms.
 */
#include "tests/commands/MainWindowFixture.h"

#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/DelayedStart.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "settings/Settings.h"

MainWindowFixture::MainWindowFixture(ProgramFolder::Options options) : MainProgramFixture(options)
{
    TForm2::hideAnimationMs() = 0;
}

MainWindowFixture::~MainWindowFixture()
{
    TForm2::hideAnimationMs() = 900;
}

bool MainWindowFixture::start()
{
    // When start-up fails, no timer is slowed and the start time stays unset.
    if (!StartZelvano())
        return false;
    constexpr int Hour = 3'600'000;
    for (Timer *timer : {Form2->Timer1, AddSp->Timer1, GengXinChengXun->Timer1, Form3->Timer1})
        timer->SetInterval(Hour);
    m_started = Form2->Countdown().start();
    return true;
}

void MainWindowFixture::tick(qint64 ms) const
{
    at(ms);
    Guard::run([] { Form2->Timer1Timer(); });
}

qint64 MainWindowFixture::addRow(const QString &paperNumber, const QString &state,
                                 const QString &localName)
{
    return addCatalogueRow(paperNumber, QStringLiteral(u"公务员考试"), state, localName);
}

void MainWindowFixture::selectRow(qint64 id) const
{
    Form2->ADOQuery1->LocateRowId(id);
}

QList<QByteArray> MainWindowFixture::targets() const
{
    QList<QByteArray> out;
    for (const ScriptedServer::Request &request : server.requests())
        out << request.target;
    return out;
}
