/*
 * Sets up the sync tests on top of MainProgramFixture and reads back what they leave behind:
 * catalogue rows from QMR_TM and the files under the program folder. The constructor creates the
 * application objects and turns off Form2's Timer1 before any test runs.
 */
#include "tests/sync/SyncFixture.h"

#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Timer.h"

#include <QDirIterator>

SyncFixture::SyncFixture(ProgramFolder::Options options) : MainProgramFixture(options)
{
    CreateApplicationObjects();
    Form2->Timer1->SetEnabled(false);
}

qint64 SyncFixture::addRow(const QString &paperNumber, const QString &state, const QString &exam)
{
    // The base takes exam before state, the reverse of this method's order.
    return addCatalogueRow(paperNumber, exam, state);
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
    // Hidden entries are included so stray dotfiles show up. Every path starting with "data" is
    // skipped, and the sort keeps comparisons independent of directory order.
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
