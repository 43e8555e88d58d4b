#include "tests/sync/SyncFixture.h"

#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/DelayedStart.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Timer.h"
#include "settings/Settings.h"

#include <QDirIterator>

QDateTime &SyncFixture::now()
{
    static QDateTime pinned;
    return pinned;
}

SyncFixture::SyncFixture(ProgramFolder::Options options) : folder(options)
{
    now() = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    DelayedStart::clock() = [] { return now(); };
    DelayedStart::timeFormat() = [] { return TimeFormat{}; };
    Settings::instance().catalogueServer = server.address();
    Settings::instance().versionServer = server.address();
    CreateApplicationObjects();
    Form2->Timer1->SetEnabled(false);
}

SyncFixture::~SyncFixture()
{
    DestroyApplicationObjects();
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
    DelayedStart::timeFormat() = [] { return TimeFormat::fromSystemLocale(); };
}

qint64 SyncFixture::addRow(const QString &paperNumber, const QString &state, const QString &exam)
{
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT) values ('%1', "
                               "'title %1', '%2', '%3')")
                    .arg(paperNumber, exam, state));
    reopenGrid();
    return folder.scalar(QStringLiteral("select max(F_id) from QMR_TM")).toLongLong();
}

void SyncFixture::reopenGrid()
{
    Form2->ADOQuery1->Close();
    Form2->ADOQuery1->Open();
}

QString SyncFixture::row(qint64 id) const
{
    return folder
        .rows(
            QStringLiteral("select F_bh, F_ZT, F_GXSJ, F_BDWJ from QMR_TM where F_id = %1").arg(id))
        .value(0);
}

int SyncFixture::rowCount() const
{
    return folder.scalar(QStringLiteral("select count(*) from QMR_TM")).toInt();
}

QStringList SyncFixture::files() const
{
    QStringList out;
    const QDir root(folder.path());
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!relative.startsWith(QLatin1String("data")))
            out << relative;
    }
    out.sort();
    return out;
}
