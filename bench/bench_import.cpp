// The catalogue import: Button2Click on a row list of 100 000 records into the working
// directory's data/data.mdb, against raw SQLite inserts into data/reference.mdb (same
// schema, same connection settings, one statement and one commit per row).
#include "bench/BenchSupport.h"
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/RowList.h"
#include "platform/forms/Application.h"

#include <QApplication>
#include <array>
#include <sqlite3.h>
#include <string>

using namespace Bench;

namespace {
// This count sets the rows in the generated list, the reserve for the parsed records and both
// rates.
constexpr int Records = 100000;

QString rowList()
{
    // Rows alternate between the two exams by i % 2, and each row carries six tagged fields and
    // ends in CR LF.
    const QStringList exams{QStringLiteral(u"公务员考试"), QStringLiteral(u"高考")};
    QString text;
    // About 200 characters a row are reserved so the 100 000 appends do not keep reallocating.
    text.reserve(Records * 200);
    for (int i = 0; i < Records; ++i) {
        text += QStringLiteral("<tr>\r\n<F_id>%1</F_id><F_SJMC>%2</F_SJMC><F_KM>%3</F_KM>"
                               "<F_ZFL1>%4</F_ZFL1><F_LB>%5</F_LB><F_MS>%6</F_MS>\r\n")
                    .arg(2000000 + i)
                    .arg(QStringLiteral(u"二〇二六年全国统一考试模拟试卷第%1套").arg(i))
                    .arg(exams[i % 2])
                    .arg(QStringLiteral(u"行政职业能力测验"))
                    .arg(QStringLiteral(u"模拟题"))
                    .arg(QStringLiteral(u"含答案与解析，共%1页").arg(i % 40 + 8));
    }
    return text;
}

// Holds the six field values of one row as UTF-8, in Tags order.
struct Record {
    std::array<std::string, 6> values;
};

// Lists the opening and closing tags in the order rowList writes the fields and rawInserts binds
// them to parameters 1 to 6.
const std::array<std::pair<const char16_t *, const char16_t *>, 6> Tags{{
    {u"<F_id>", u"</F_id>"},
    {u"<F_SJMC>", u"</F_SJMC>"},
    {u"<F_KM>", u"</F_KM>"},
    {u"<F_ZFL1>", u"</F_ZFL1>"},
    {u"<F_LB>", u"</F_LB>"},
    {u"<F_MS>", u"</F_MS>"},
}};

// Splitting and tag search alone, as the import does them; also yields the values.
double splitAndSearch(const QString &text, std::vector<Record> *out)
{
    const double start = now();
    const QStringList records = RowList::split(text);
    for (const QString &record : records) {
        Record r;
        for (size_t i = 0; i < Tags.size(); ++i) {
            const QString value = TAddSp::TextBetween(record, QString::fromUtf16(Tags[i].first),
                                                      QString::fromUtf16(Tags[i].second));
            // With out null, only splitting and TextBetween run, so that timing leaves out the
            // UTF-8 conversion and vector growth.
            if (out)
                r.values[i] = value.toStdString();
        }
        if (out)
            out->push_back(std::move(r));
    }
    return now() - start;
}

// The reference: a prepared insert, each row its own statement and commit.
double rawInserts(const std::vector<Record> &records)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2("data/reference.mdb", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        qFatal("cannot open data/reference.mdb");
    sqlite3_busy_timeout(db, 5000);
    // WAL mode and a 5 s busy wait are set before any insert runs.
    sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZFL1, F_LB, F_MS, F_ZT) "
                       "values (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // This is static so its buffer outlives every step: SQLITE_STATIC tells SQLite not to copy, so
    // each bound string must stay alive until its step, which the records and this string do.
    static const std::string state = QStringLiteral(u"下载").toStdString();
    const double start = now();
    // No transaction surrounds the loop, so each step commits on its own, one commit per row.
    for (const Record &r : records) {
        for (size_t i = 0; i < r.values.size(); ++i)
            sqlite3_bind_text(insert, int(i) + 1, r.values[i].data(), int(r.values[i].size()),
                              SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, state.data(), int(state.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("reference insert failed: %s", sqlite3_errmsg(db));
        // reset lets the prepared statement run again; the next row overwrites all seven bindings.
        sqlite3_reset(insert);
    }
    const double elapsed = now() - start;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return elapsed;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int messages = 0;
    Application::setHook({[&](Application::BoxKind, const QString &, const QString &text) {
                              note(QStringLiteral("import: message \"%1\"").arg(text));
                              ++messages;
                              return true;
                          },
                          [](int) {}});
    CreateApplicationObjects();

    const QString text = rowList();
    std::vector<Record> records;
    records.reserve(Records);
    // The first pass fills records for the reference and warms the caches; the second pass is
    // timed and collects nothing.
    splitAndSearch(text, &records);
    const double split = splitAndSearch(text, nullptr);
    const double reference = rawInserts(records);

    // The text is handed over before the clock starts, so only Button2Click is timed.
    AddSp->SetMemoText(text);
    const double start = now();
    AddSp->Button2Click();
    const double ours = now() - start;

    // Gives rows per second on both sides: ours at 20 s and the reference at 16 s give 5 000 and 6
    // 250 rows/s, a 0.80x ratio that just meets the goal.
    const double oursRate = Records / ours, referenceRate = Records / reference;
    const double ratio = oursRate / referenceRate;
    result(QStringLiteral("catalogue import: rate"),
           QString::number(oursRate, 'f', 0) + QStringLiteral(" rows/s"),
           QString::number(referenceRate, 'f', 0) + QStringLiteral(" rows/s"), times(ratio),
           QStringLiteral(">= 0.8x"), ratio >= 0.8 ? QStringLiteral("yes") : QStringLiteral("no"));
    // Gives the splitting share of the whole import: 1.5 s out of 20 s is 7.5 %.
    const double share = split / ours;
    result(QStringLiteral("catalogue import: splitting and tag search"), seconds(split),
           seconds(ours) + QStringLiteral(" (whole import)"),
           QString::number(share * 100, 'f', 1) + QLatin1Char('%'), QStringLiteral("<= 10 %"),
           share <= 0.10 ? QStringLiteral("yes") : QStringLiteral("no"));
    note(QStringLiteral("import: %1 records, %2 of row list; %3 message box(es)")
             .arg(records.size())
             .arg(mebibytes(double(text.toUtf8().size())))
             .arg(messages));
    std::fflush(stdout);
    // _Exit skips destructors and stdio buffers, hence the flush just before.
    std::_Exit(0);
}
