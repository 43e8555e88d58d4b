/*
 * The constructor pins the shared clock to a fixed time, makes DelayedStart read it, sets the
 * en_US locale and points both server settings at the scripted server. The destructor deletes the
 * program's objects and restores the real clock and the system locale. now() returns a
 * function-local static, so all fixtures and every clockFollowsTicks wrapper share one time.
 */
#include "tests/support/MainProgramFixture.h"

#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/DelayedStart.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Timer.h"
#include "settings/Settings.h"

#include <QLocale>

QDateTime &MainProgramFixture::now()
{
    static QDateTime pinned;
    return pinned;
}

void MainProgramFixture::clockFollowsTicks(Timer *timer)
{
    // The wrapper keeps the timer's previous handler and calls it after moving the clock on. With
    // an Interval of 1000, each tick adds 1000 ms plus Timer::LatenessMs. Installing the wrapper
    // twice on one timer moves the clock twice per tick.
    timer->OnTimer = [timer, tick = timer->OnTimer] {
        now() = now().addMSecs(timer->Interval() + Timer::LatenessMs);
        tick();
    };
}

MainProgramFixture::MainProgramFixture(ProgramFolder::Options options) : folder(options)
{
    now() = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    DelayedStart::clock() = [] { return now(); };
    // The countdown and the download time follow the default locale: one with a 24-hour
    // clock would write "00:00:28", this one writes "0:00:28" and a 12-hour time of day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Settings::instance().catalogueServer = server.address();
    Settings::instance().versionServer = server.address();
}

MainProgramFixture::~MainProgramFixture()
{
    DestroyApplicationObjects();
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
    QLocale::setDefault(QLocale::system());
}

void MainProgramFixture::reopenGrid()
{
    Form2->ADOQuery1->Close();
    Form2->ADOQuery1->Open();
}

qint64 MainProgramFixture::addCatalogueRow(const QString &paperNumber, const QString &exam,
                                           const QString &state, const QString &localName)
{
    // A null localName writes SQL null; any other value, even an empty one, is written quoted.
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT, F_BDWJ) values "
                               "('%1', 'title %1', '%2', '%3', %4)")
                    .arg(paperNumber, exam, state,
                         localName.isNull() ? QStringLiteral("null")
                                            : QLatin1Char('\'') + localName + QLatin1Char('\'')));
    reopenGrid();
    // The new row is taken to be the one with the largest F_id.
    return folder.scalar(QStringLiteral("select max(F_id) from QMR_TM")).toLongLong();
}
