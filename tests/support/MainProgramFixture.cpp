#include "tests/support/MainProgramFixture.h"

#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/DelayedStart.h"
#include "platform/data/DbQuery.h"
#include "settings/Settings.h"

QDateTime &MainProgramFixture::now()
{
    static QDateTime pinned;
    return pinned;
}

MainProgramFixture::MainProgramFixture(ProgramFolder::Options options) : folder(options)
{
    now() = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    DelayedStart::clock() = [] { return now(); };
    DelayedStart::timeFormat() = [] { return TimeFormat{}; };
    Settings::instance().catalogueServer = server.address();
    Settings::instance().versionServer = server.address();
}

MainProgramFixture::~MainProgramFixture()
{
    DestroyApplicationObjects();
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
    DelayedStart::timeFormat() = [] { return TimeFormat::fromSystemLocale(); };
}

void MainProgramFixture::reopenGrid()
{
    Form2->ADOQuery1->Close();
    Form2->ADOQuery1->Open();
}

qint64 MainProgramFixture::addCatalogueRow(const QString &paperNumber, const QString &exam,
                                           const QString &state, const QString &localName)
{
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT, F_BDWJ) values "
                               "('%1', 'title %1', '%2', '%3', %4)")
                    .arg(paperNumber, exam, state,
                         localName.isNull() ? QStringLiteral("null")
                                            : QLatin1Char('\'') + localName + QLatin1Char('\'')));
    reopenGrid();
    return folder.scalar(QStringLiteral("select max(F_id) from QMR_TM")).toLongLong();
}
