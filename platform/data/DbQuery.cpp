#include "platform/data/DbQuery.h"

#include "platform/data/DbConnection.h"
#include "platform/data/RowStore.h"
#include "platform/data/SqlText.h"
#include "platform/data/SqliteStatement.h"
#include "platform/data/StatementCache.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

// Posts read the written row back in the same statement (RETURNING).
static_assert(SQLITE_VERSION_NUMBER >= 3035000, "SQLite 3.35 or later is needed");

struct DbQuery::Private {
    // Parameter values by name, lower case, without the leading ':'.
    QHash<QString, QString> parameters;

    // The texts run for the SQL text `textsFor`: with "top" rewritten, and with the row
    // id asked for as well (empty when the text is not a "select *").
    QString textsFor;
    bool textsValid = false;
    QString statementText;
    QString withRowIdText;
    QString rowIdOnlyText;

    QStringList fieldNames;
    QHash<QString, int> fieldIndex; // lower-case name -> position
    // The table the rows come from and the table's names of the fields; the table is
    // empty when the result cannot be written back (no row ids, several tables).
    QString table;
    QStringList originNames;

    RowStore rows;
    int current = -1;
    bool eof = true;

    // The change being made: field position -> text set so far.
    QMap<int, QString> pending;

    void clearResult()
    {
        fieldNames.clear();
        fieldIndex.clear();
        table.clear();
        originNames.clear();
        rows.reset(0);
        current = -1;
        eof = true;
        pending.clear();
    }
};

namespace {
// Results up to this many rows are read whole at Open (a grid's first screens).
constexpr int WholeRows = 64;

QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString parameterKey(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) ||
        name.startsWith(QLatin1Char('$')))
        name.remove(0, 1);
    return name.toLower();
}
} // namespace

DbQuery::DbQuery(DbConnection *connection, QObject *parent)
    : QObject(parent), d(new Private), m_connection(connection)
{
}

DbQuery::~DbQuery()
{
    delete d;
}

void DbQuery::SetConnection(DbConnection *connection)
{
    Close();
    m_connection = connection;
}

void DbQuery::SetSQL(const QString &text)
{
    Close();
    m_sql = text;
    d->parameters.clear();
}

void DbQuery::SetParameter(const QString &name, const QString &value)
{
    d->parameters.insert(parameterKey(name), value);
}

void DbQuery::Open()
{
    if (Active())
        return;
    if (!m_connection)
        throwDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    m_connection->Open();
    sqlite3 *db = m_connection->handle();

    if (!d->textsValid || d->textsFor != m_sql) {
        d->statementText = rewriteTopClause(m_sql);
        d->withRowIdText = withRowIdColumn(d->statementText);
        d->rowIdOnlyText = rowIdOnly(d->statementText);
        d->textsFor = m_sql;
        d->textsValid = true;
    }
    StatementCache &cache = m_connection->statements();
    SqliteStatement prepared;
    int first = 0;
    if (!d->withRowIdText.isEmpty() && cache.tryTake(db, d->withRowIdText, prepared))
        first = 1;
    else
        prepared = cache.take(db, d->statementText);
    BorrowedStatement st(cache, first ? d->withRowIdText : d->statementText, std::move(prepared));
    const int columnCount = sqlite3_column_count(st->get());
    if (columnCount <= first || !sqlite3_stmt_readonly(st->get()))
        throwDatabaseError(QStringLiteral("CommandText does not return a result set."));

    bindParameters(*st);

    d->clearResult();
    // The fields are read after the first step: a kept statement whose table has changed
    // since it was prepared is prepared again by that step, with the table's new fields.
    bool more = false;
    try {
        more = st->step();
        const int fields = sqlite3_column_count(st->get());
        if (fields <= first)
            throwDatabaseError(QStringLiteral("CommandText does not return a result set."));
        QString table;
        bool oneTable = first == 1;
        for (int c = first; c < fields; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st->get(), c));
            d->fieldNames << name;
            if (!d->fieldIndex.contains(name.toLower()))
                d->fieldIndex.insert(name.toLower(), c - first);
            const char *origin = sqlite3_column_origin_name(st->get(), c);
            const char *source = sqlite3_column_table_name(st->get(), c);
            d->originNames << QString::fromUtf8(origin ? origin : "");
            if (!origin || !source)
                oneTable = false;
            else if (c == first)
                table = QString::fromUtf8(source);
            else if (table.compare(QString::fromUtf8(source), Qt::CaseInsensitive) != 0)
                oneTable = false;
        }
        if (oneTable)
            d->table = table;

        // A small result is kept whole. Beyond a screenful, the rows are kept by id and
        // read when asked for (when the text allows it).
        d->rows.reset(fields - first);
        const bool byId = oneTable && !d->rowIdOnlyText.isEmpty();
        for (; more; more = st->step()) {
            if (byId && d->rows.size() == WholeRows && readRowIds(db))
                break;
            d->rows.append(st->get(), first, first ? sqlite3_column_int64(st->get(), 0) : 0);
        }
    } catch (...) {
        d->clearResult();
        throw;
    }
    m_state = State::Browse;
    d->current = d->rows.size() > 0 ? 0 : -1;
    d->eof = d->rows.size() == 0;
    emit opened();
    emit currentRowChanged(d->current);
}

void DbQuery::bindParameters(SqliteStatement &st) const
{
    for (int i = 1; i <= sqlite3_bind_parameter_count(st.get()); ++i) {
        const char *name = sqlite3_bind_parameter_name(st.get(), i);
        const auto value = name ? d->parameters.constFind(parameterKey(QString::fromUtf8(name)))
                                : d->parameters.cend();
        if (value == d->parameters.cend())
            throwDatabaseError(QStringLiteral("No value given for the parameter '%1'.")
                                   .arg(name ? QString::fromUtf8(name) : QStringLiteral("?")));
        st.bindText(i, *value);
    }
}

// Fixes the set of rows anew by their ids alone, with the same conditions, order and
// limit; the fields of a row are read from the table by its id when first asked for. Most
// of a large result is never shown, and asking for the ids alone lets SQLite answer from
// an index without visiting the rows. False (and the rows kept so far untouched) when the
// text does not allow it.
bool DbQuery::readRowIds(sqlite3 *db)
{
    if (d->rowIdOnlyText.isEmpty())
        return false;
    StatementCache &cache = m_connection->statements();
    SqliteStatement prepared;
    if (!cache.tryTake(db, d->rowIdOnlyText, prepared))
        return false;
    BorrowedStatement ids(cache, d->rowIdOnlyText, std::move(prepared));
    if (sqlite3_column_count(ids->get()) != 1)
        return false;
    d->rows.reset(d->rows.columns());
    bindParameters(*ids);
    while (ids->step())
        d->rows.appendId(sqlite3_column_int64(ids->get(), 0));

    QStringList columns{QStringLiteral("rowid")};
    for (const QString &name : std::as_const(d->originNames))
        columns << quotedName(name);
    const QString text = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(" from ") + quotedName(d->table) +
                         QStringLiteral(" where rowid = ?");
    // A grid page reads a row at a time, each with the connection's kept statement for
    // this text: between reads no statement is held outside the cache, so closing the
    // connection finalizes every statement and really closes the file.
    struct Reader {
        DbConnection *connection;
        QString text;
    };
    auto reader = std::make_shared<Reader>(Reader{m_connection, text});
    d->rows.setFetch(
        [reader](qint64 rowId, const std::function<void(sqlite3_stmt *)> &take) {
            sqlite3 *db = reader->connection->handle();
            if (!db)
                return;
            StatementCache &cache = reader->connection->statements();
            SqliteStatement prepared;
            if (!cache.tryTake(db, reader->text, prepared))
                return;
            BorrowedStatement statement(cache, reader->text, std::move(prepared));
            statement->bindInt64(1, rowId);
            if (statement->step())
                take(statement->get());
        },
        1);
    return true;
}

void DbQuery::Close()
{
    if (!Active())
        return;
    m_state = State::Inactive;
    d->clearResult();
    emit closed();
}

void DbQuery::requireActive() const
{
    if (!Active())
        throwDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DbQuery::requireUpdatable() const
{
    requireActive();
    if (d->table.isEmpty())
        throwDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

int DbQuery::requireField(const QString &name) const
{
    requireActive();
    const int index = FieldIndex(name);
    if (index < 0) {
        const QString owner =
            objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
        throwDatabaseError(owner + QStringLiteral("Field '%1' not found").arg(name));
    }
    return index;
}

int DbQuery::RecordCount() const
{
    return Active() ? d->rows.size() : 0;
}

bool DbQuery::Eof() const
{
    return !Active() || d->rows.size() == 0 || d->eof;
}

int DbQuery::RecNo() const
{
    return Active() && d->rows.size() > 0 ? d->current : -1;
}

void DbQuery::setCurrent(int row, bool eof)
{
    d->eof = eof;
    if (row == d->current)
        return;
    d->current = row;
    emit currentRowChanged(row);
}

void DbQuery::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (d->pending.isEmpty())
            Cancel();
        else
            Post();
    }
}

void DbQuery::First()
{
    requireActive();
    checkBrowseMode();
    const bool empty = d->rows.size() == 0;
    setCurrent(empty ? -1 : 0, empty);
}

void DbQuery::Next()
{
    requireActive();
    checkBrowseMode();
    if (Eof())
        return;
    if (d->current + 1 < d->rows.size())
        setCurrent(d->current + 1, false);
    else
        d->eof = true; // past the last row; the last row stays the one that is read
}

void DbQuery::MoveTo(int index)
{
    requireActive();
    checkBrowseMode();
    const int count = d->rows.size();
    if (count == 0)
        return;
    setCurrent(std::clamp(index, 0, count - 1), false);
}

qint64 DbQuery::CurrentRowId() const
{
    if (!Active() || m_state == State::Insert || d->current < 0)
        return 0;
    return d->rows.rowId(d->current);
}

bool DbQuery::LocateRowId(qint64 rowId)
{
    requireActive();
    checkBrowseMode();
    const int row = d->rows.find(rowId);
    if (row < 0)
        return false;
    setCurrent(row, false);
    return true;
}

QStringList DbQuery::FieldNames() const
{
    return d->fieldNames;
}

bool DbQuery::HasField(const QString &name) const
{
    return FieldIndex(name) >= 0;
}

int DbQuery::FieldIndex(const QString &name) const
{
    return d->fieldIndex.value(name.toLower(), -1);
}

QString DbQuery::FieldAsString(const QString &name) const
{
    const int column = requireField(name);
    if (m_state == State::Edit || m_state == State::Insert) {
        const auto pending = d->pending.constFind(column);
        if (pending != d->pending.cend())
            return *pending;
        if (m_state == State::Insert)
            return QString();
    }
    return d->rows.value(d->current, column);
}

QString DbQuery::FieldAt(int row, int column) const
{
    return Active() ? d->rows.value(row, column) : QString();
}

void DbQuery::SetFieldAsString(const QString &name, const QString &value)
{
    const int column = requireField(name);
    if (m_state != State::Edit && m_state != State::Insert)
        throwDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    d->pending.insert(column, value);
}

void DbQuery::startInsert()
{
    d->pending.clear();
    m_state = State::Insert;
}

void DbQuery::Edit()
{
    requireUpdatable();
    if (m_state != State::Browse)
        return;
    if (d->rows.size() == 0) {
        // Nothing to edit: the change becomes a new row.
        startInsert();
        return;
    }
    d->pending.clear();
    m_state = State::Edit;
}

void DbQuery::Append()
{
    requireUpdatable();
    checkBrowseMode();
    startInsert();
}

void DbQuery::Cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    d->pending.clear();
    m_state = State::Browse;
}

void DbQuery::Post()
{
    requireActive();
    if (m_state == State::Edit)
        postUpdate();
    else if (m_state == State::Insert)
        postInsert();
}

void DbQuery::postUpdate()
{
    if (d->pending.isEmpty()) {
        m_state = State::Browse;
        return;
    }
    // Only the fields that were set are written, so another writer's change to the
    // other fields of the row survives; the row comes back as it now stands.
    QStringList assignments;
    for (auto it = d->pending.cbegin(); it != d->pending.cend(); ++it)
        assignments << quotedName(d->originNames.at(it.key())) + QStringLiteral(" = ?");
    const qint64 rowId = d->rows.rowId(d->current);
    const bool found =
        runWrite(QStringLiteral("update ") + quotedName(d->table) + QStringLiteral(" set ") +
                     assignments.join(QStringLiteral(", ")) + QStringLiteral(" where rowid = ?"),
                 rowId);
    if (!found)
        throwDatabaseError(QStringLiteral("Row cannot be located for updating. Some values "
                                          "may have been changed since it was last read."));
    d->pending.clear();
    m_state = State::Browse;
    d->rows.replaceWithStaged(d->current);
    emit rowDataChanged(d->current);
}

void DbQuery::postInsert()
{
    QStringList names, marks;
    for (auto it = d->pending.cbegin(); it != d->pending.cend(); ++it) {
        names << quotedName(d->originNames.at(it.key()));
        marks << QStringLiteral("?");
    }
    const QString target = QStringLiteral("insert into ") + quotedName(d->table);
    runWrite(names.isEmpty() ? target + QStringLiteral(" default values")
                             : target + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                   QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) +
                                   QLatin1Char(')'),
             0);
    d->pending.clear();
    m_state = State::Browse;
    const int at = d->rows.size();
    emit rowAboutToBeInserted(at);
    d->rows.appendStaged();
    emit rowsInserted(at);
    setCurrent(at, false);
}

// Runs an INSERT or UPDATE of the pending values (bound in field order, then `rowId`
// when it is not 0) that hands back the written row: the database fills in row numbers
// and defaults, and an update shows other writers' changes to the other fields. The row
// is staged in the store once the statement has finished and its change is committed;
// false when no row was written.
bool DbQuery::runWrite(const QString &statement, qint64 rowId)
{
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &name : std::as_const(d->originNames))
        columns << quotedName(name);
    const QString text =
        statement + QStringLiteral(" returning ") + columns.join(QStringLiteral(", "));
    StatementCache &cache = m_connection->statements();
    BorrowedStatement st(cache, text, cache.take(m_connection->handle(), text));
    int index = 1;
    for (const QString &value : std::as_const(d->pending))
        st->bindText(index++, value);
    if (rowId != 0)
        st->bindInt64(index, rowId);
    const bool written = st->step();
    if (written)
        d->rows.stage(st->get(), 1, sqlite3_column_int64(st->get(), 0));
    // The change is committed when the statement has run to its end.
    while (st->step()) {
    }
    return written;
}

void DbQuery::Delete()
{
    requireActive();
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (d->rows.size() == 0)
        throwDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    requireUpdatable();
    const int row = d->current;
    const QString text =
        QStringLiteral("delete from ") + quotedName(d->table) + QStringLiteral(" where rowid = ?");
    StatementCache &cache = m_connection->statements();
    BorrowedStatement st(cache, text, cache.take(m_connection->handle(), text));
    st->bindInt64(1, d->rows.rowId(row));
    // A row that another connection removed already is simply gone from the cursor too.
    st->step();
    d->pending.clear();
    m_state = State::Browse;
    emit rowAboutToBeRemoved(row);
    d->rows.remove(row);
    emit rowsRemoved(row);
    const int count = d->rows.size();
    d->current = -2; // forces the signal: the row at this index is another one now
    setCurrent(count == 0 ? -1 : std::min(row, count - 1), count == 0);
}
