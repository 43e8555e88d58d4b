// The catalogue at scale: the exam filter of the main window, paging through its rows in
// the grid, and the last paper number, on the 1 000 000-row catalogue of the working
// directory's data/data.mdb. The references run the same selects in the sqlite3 command.
#include "bench/BenchSupport.h"
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/AddUnit3.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/data/widgets/QueryTableModel.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

using namespace Bench;

namespace {
// Every filter and reference select uses this exam value, both in the sqlite3 script text and as
// the bound parameter.
const QString Exam = QStringLiteral(u"公务员考试");
// This is the number of counted rounds; each loop runs Rounds + 1 times because its first round is
// only warm-up.
constexpr int Rounds = 5;

QString sqlite3Command()
{
    // BENCH_SQLITE3 overrides the command; when it is unset or empty, sqlite3 is found on the
    // PATH.
    const QString fromEnvironment = qEnvironmentVariable("BENCH_SQLITE3");
    return fromEnvironment.isEmpty() ? QStringLiteral("sqlite3") : fromEnvironment;
}

// The sqlite3 command on the catalogue with `script` on its standard input.
double sqliteRun(const QByteArray &script)
{
    return timeProcess(sqlite3Command(), {QStringLiteral("data/data.mdb")}, script);
}

// The UTF-8 bytes of the exam's rows: every field's text.
qint64 selectedBytes()
{
    QStringList parts;
    for (const char *field : {"F_id", "F_bh", "F_SJMC", "F_KM", "F_ZFL1", "F_LB", "F_MS", "F_ZT",
                              "F_BZ", "F_GXSJ", "F_BDWJ"})
        parts << QStringLiteral("coalesce(length(cast(%1 as blob)), 0)").arg(QLatin1String(field));
    DbQuery sum(Form2->ADOConnection1);
    sum.SetSQL(QStringLiteral("select sum(") + parts.join(QLatin1Char('+')) +
               QStringLiteral(") as n from QMR_TM where F_KM = :exam"));
    sum.SetParameter(QStringLiteral("exam"), Exam);
    sum.Open();
    return sum.FieldAsString(QStringLiteral("n")).toLongLong();
}

void examFilter()
{
    DBGrid *grid = Form2->DBGrid1;
    const QByteArray reference =
        QStringLiteral("select * from QMR_TM where F_KM = '%1' order by f_id desc;\n")
            .arg(Exam)
            .toUtf8();
    std::vector<double> ours, theirs;
    qint64 added = 0, peakAdded = 0;
    int count = 0;
    // The first round of each warms the file cache and is not counted.
    for (int round = 0; round <= Rounds; ++round) {
        const double t = sqliteRun(reference);
        if (round > 0)
            theirs.push_back(t);

        // Closing the query and trimming the heap first keeps the previous round's rows out of the
        // before figure, and resetPeak makes the peak belong to this round.
        Form2->ADOQuery1->Close();
        trimHeap();
        const qint64 before = residentBytes();
        resetPeak();
        const double start = now();
        Form2->FilterCatalogue(Exam);
        count = Form2->ADOQuery1->RecordCount();
        // repaint() paints at once instead of scheduling a paint, so the rows the grid reads for
        // its first screen fall inside the timing.
        grid->viewport()->repaint();
        const double elapsed = now() - start;
        if (round > 0) {
            ours.push_back(elapsed);
            added = std::max(added, residentBytes() - before);
            // The worst of the counted rounds is kept, both for the memory still held after the
            // open and for the transient peak.
            peakAdded = std::max(peakAdded, peakResidentBytes() - before);
        }
    }
    const qint64 bytes = selectedBytes();
    const double ratio = median(ours) / median(theirs);
    result(QStringLiteral("exam filter: time"), seconds(median(ours)), seconds(median(theirs)),
           times(ratio), QStringLiteral("<= 1.0x"),
           ratio <= 1.0 ? QStringLiteral("yes") : QStringLiteral("no"));
    // This compares peak added memory with the UTF-8 size of the selected rows: 300 MiB added over
    // 150 MiB of text gives 2.00x, which still meets the goal.
    const double memoryRatio = double(peakAdded) / double(bytes);
    result(QStringLiteral("exam filter: added memory (peak)"), mebibytes(double(peakAdded)),
           mebibytes(double(bytes)) + QStringLiteral(" UTF-8"), times(memoryRatio),
           QStringLiteral("<= 2x"),
           memoryRatio <= 2.0 ? QStringLiteral("yes") : QStringLiteral("no"));
    note(QStringLiteral(
             "exam filter: %1 rows; added memory held after the open %2; grid read rows 0 to %3")
             .arg(count)
             .arg(mebibytes(double(added)))
             .arg(grid->tableModel()->highestRowRead()));
}

void gridScroll()
{
    // This needs the query that examFilter left open; main runs the filter whenever the scroll
    // figure is wanted.
    DBGrid *grid = Form2->DBGrid1;
    DbQuery *query = Form2->ADOQuery1;
    query->First();
    grid->setFocus();
    grid->viewport()->repaint();
    std::vector<double> pages, keys, cells, indicator;
    // RecNo counts from 0 here, as the note's RecNo() + 1 shows; an empty result gives last = -1
    // and no pages.
    const int last = query->RecordCount() - 1;
    while (query->RecNo() < last) {
        const int before = query->RecNo();
        const double start = now();
        // A press and a release go straight to the grid, and each page's time is split into key
        // handling, the cell repaint and the row-header repaint.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &release);
        const double moved = now();
        grid->viewport()->repaint();
        const double painted = now();
        grid->verticalHeader()->viewport()->repaint();
        const double end = now();
        pages.push_back(end - start);
        keys.push_back(moved - start);
        cells.push_back(painted - moved);
        indicator.push_back(end - painted);
        // A page that leaves the row unchanged would repeat forever, so the run stops, and the
        // note's row shows how far it got.
        if (query->RecNo() == before)
            break; // stuck: reported by the row reached
    }
    const double worst = pages.empty() ? 0 : *std::max_element(pages.begin(), pages.end());
    std::vector<double> sorted = pages;
    std::sort(sorted.begin(), sorted.end());
    // This takes index size * 99 / 100 of the ascending times: with 250 pages that is index 247,
    // the third slowest; with 100 pages or fewer it is the slowest.
    const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    result(QStringLiteral("grid scroll: slowest page"), seconds(worst), QStringLiteral("none"),
           QStringLiteral("-"), QStringLiteral("<= 16 ms"),
           worst <= 0.016 ? QStringLiteral("yes") : QStringLiteral("no"));
    note(QStringLiteral("grid scroll: %1 pages to row %2 of %3; median %4 (key %5, cells %6, "
                        "indicator %7), 99th percentile %8")
             .arg(pages.size())
             .arg(query->RecNo() + 1)
             .arg(last + 1)
             .arg(seconds(median(pages)), seconds(median(keys)), seconds(median(cells)),
                  seconds(median(indicator)), seconds(p99)));
}

void lastPaperNumber()
{
    constexpr int Calls = 500;
    QByteArray script;
    for (int i = 0; i < Calls; ++i)
        script += "select * from QMR_TM order by f_bh desc limit 1;\n";
    std::vector<double> ours, theirs;
    QString number;
    for (int round = 0; round <= Rounds; ++round) {
        // The command's own start and schema read are taken off.
        const double empty = sqliteRun("select 1;\n");
        const double full = sqliteRun(script);
        const double start = now();
        for (int i = 0; i < Calls; ++i)
            number = AddSp->LastPaperNumber();
        const double elapsed = now() - start;
        if (round > 0) {
            theirs.push_back((full - empty) / Calls);
            ours.push_back(elapsed / Calls);
        }
    }
    const double ratio = median(ours) / median(theirs);
    result(QStringLiteral("last paper number"), seconds(median(ours)), seconds(median(theirs)),
           times(ratio), QStringLiteral("<= 1.5x"),
           ratio <= 1.5 ? QStringLiteral("yes") : QStringLiteral("no"));
    note(QStringLiteral("last paper number: %1 (per call, %2 calls a round)")
             .arg(number)
             .arg(Calls));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The box callback returns true for every box, and the int callback does nothing.
    Application::setHook(
        {[](Application::BoxKind, const QString &, const QString &) { return true; }, [](int) {}});
    CreateApplicationObjects();
    Form2->Show();
    // The delayed checks would reach for the publisher's servers.
    Form2->Timer1->SetEnabled(false);
    // Lets the shown window handle its pending events before anything is timed.
    QApplication::processEvents();

    // BENCH_FIGURES=scroll (say) runs only the figures named, for profiling.
    const QString only = qEnvironmentVariable("BENCH_FIGURES");
    auto wanted = [&](const char *name) {
        // This is a substring test, so BENCH_FIGURES=filter,last picks two figures, and an empty
        // or unset variable runs all of them.
        return only.isEmpty() || only.contains(QLatin1String(name));
    };
    // gridScroll pages through the query that examFilter opens, so the filter also runs when only
    // scroll is asked for.
    if (wanted("filter") || wanted("scroll"))
        examFilter();
    if (wanted("scroll"))
        gridScroll();
    if (wanted("last"))
        lastPaperNumber();
    std::fflush(stdout);
    // _Exit skips destructors and stdio flushing, hence the fflush just before; the application
    // objects are never torn down.
    std::_Exit(0);
}
