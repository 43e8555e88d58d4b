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

QDateTime &MainWindowFixture::now()
{
    static QDateTime pinned;
    return pinned;
}

MainWindowFixture::MainWindowFixture(ProgramFolder::Options options) : folder(options)
{
    now() = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    DelayedStart::clock() = [] { return now(); };
    DelayedStart::timeFormat() = [] { return TimeFormat{}; };
    Settings::instance().catalogueServer = server.address();
    Settings::instance().versionServer = server.address();
    TForm2::hideAnimationMs() = 0;
}

MainWindowFixture::~MainWindowFixture()
{
    DestroyApplicationObjects();
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
    DelayedStart::timeFormat() = [] { return TimeFormat::fromSystemLocale(); };
    TForm2::hideAnimationMs() = 900;
}

bool MainWindowFixture::start()
{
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
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT, F_BDWJ) values "
                               "('%1', 'title %1', '%2', '%3', %4)")
                    .arg(paperNumber, QStringLiteral(u"公务员考试"), state,
                         localName.isNull() ? QStringLiteral("null")
                                            : QLatin1Char('\'') + localName + QLatin1Char('\'')));
    reopenGrid();
    return folder.scalar(QStringLiteral("select max(F_id) from QMR_TM")).toLongLong();
}

void MainWindowFixture::reopenGrid() const
{
    Form2->ADOQuery1->Close();
    Form2->ADOQuery1->Open();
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
