/*
 * Gives a row-at-a-time view over one table or one query. SetTableName or SetSQL picks the source
 * and decides whether rows can be changed. Open turns the :Name parameters into bound ?
 * placeholders, reads every row with its rowid into memory, and lets First, Next and Eof walk them
 * by an index cursor. Changes go through a one-row buffer: Append or Edit (or SetField from
 * browse) fills it, Post writes it with INSERT or UPDATE by rowid and copies it into the cached
 * rows, and Delete removes a row by rowid. Moving or appending posts or drops a pending buffer
 * first, so at most one change is ever pending.
 */
#include "Dataset.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace {
// Built once and shared. A table name passed to SetTableName must match it whole, so "Items"
// passes and "My Items" or "2nd" is refused.
const QRegularExpression &identifierPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

// Column names come from the table's own schema; quoting still doubles any
// quote so that no name can end the identifier early.
QString quoted(const QString &identifier)
{
    // Example: a"b becomes "a""b", which SQLite reads back as the single name a"b.
    QString name = identifier;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}
} // namespace

Dataset::Dataset(Database *database)
    : m_db(database)
{
}

Dataset::~Dataset() = default;

void Dataset::SetDAODatabase(Database *database)
{
    // Closing first drops the rows read from the previous database, so no cursor points into data
    // from another file.
    Close();
    m_db = database;
}

Database &Dataset::db() const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("A dataset has no database."));
    return *m_db;
}

void Dataset::SetTableName(const QString &table)
{
    // The dataset is closed before the name is checked, so a rejected name leaves it closed but
    // still set to its earlier source.
    Close();
    if (!identifierPattern().match(table).hasMatch())
        throw DatabaseError(QStringLiteral("'%1' is not a table name.").arg(table));
    // A whole-table source is always editable. Clearing the WHERE keeps a clause from an earlier
    // editable query out of the SELECT.
    m_isTable = true;
    m_table = table;
    m_sql.clear();
    m_where.clear();
}

void Dataset::SetSQL(const QString &sql)
{
    Close();
    m_isTable = false;
    m_sql = sql;
    m_table.clear();
    m_where.clear();
    // The queries of this program are "SELECT * FROM T [WHERE ...];": those
    // are rewritten to carry the rowid so their rows can be changed.
    static const QRegularExpression editable(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)(?:\\s+WHERE\\s+(.*?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Example: "select * from Items where Kind = :Kind;" sets m_table to "Items" and m_where to
    // "Kind = :Kind", with the trailing semicolon left out by the lazy match. Any other text
    // leaves m_table empty, so the dataset is read-only.
    const auto match = editable.match(sql);
    if (match.hasMatch()) {
        m_table = match.captured(1);
        m_where = match.captured(2);
    }
}

void Dataset::SetParam(const QString &name, const QVariant &value)
{
    // insert replaces a value set earlier under the same name. Names are matched case-sensitively,
    // and values survive Close and SetSQL until ClearParams.
    m_params.insert(name, value);
}

QVariant Dataset::bindForm(const QVariant &value)
{
    // An empty or null string becomes a null QVariant. Any other value, zero and false included,
    // passes through unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// Turns the :Name tokens into positional placeholders and collects their
// values in order. Tokens inside quoted literals are left alone.
QString Dataset::selectSql() const
{
    // The ordering goes on a line of its own, so a comment closing the
    // caller's text cannot swallow it.
    if (m_isTable)
        return QStringLiteral("SELECT rowid, * FROM %1\nORDER BY rowid").arg(quoted(m_table));
    // For an editable query the rowid goes first so Open can skip it as a column, and the caller's
    // WHERE is kept verbatim with its :Name tokens still to be bound. Example: "Items" with "Kind
    // = :Kind" gives SELECT rowid, * FROM "Items" WHERE Kind = :Kind, followed by ORDER BY rowid
    // on the next line.
    if (!m_table.isEmpty())
        return QStringLiteral("SELECT rowid, * FROM %1%2\nORDER BY rowid")
            .arg(quoted(m_table), m_where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_where);
    // A plain read-only query of one table: without an ordering SQLite may
    // walk an index and hand the rows back sorted by it instead.
    static const QRegularExpression plain(
        QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b|ALL\\b)[^;()'\"]*?\\s+FROM\\s+[A-Za-z_][A-Za-z0-9_]*"
                       "(?:\\s+WHERE\\s+[^;]*?)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ordered(
        QStringLiteral("\\b(?:ORDER|GROUP|HAVING|LIMIT|UNION|INTERSECT|EXCEPT|JOIN)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only a single-table select gets the rowid ordering, and only when its column list has no
    // DISTINCT, ALL, parentheses or quotes and the text has no ORDER, GROUP, HAVING, LIMIT, set
    // operator or JOIN anywhere. Example: "SELECT Name FROM Items WHERE Open = 1;" becomes that
    // text without the semicolon, then ORDER BY rowid. Anything else runs as written.
    if (plain.match(m_sql).hasMatch() && !ordered.match(m_sql).hasMatch()) {
        QString sql = m_sql.trimmed();
        // The semicolon is removed so that the appended ORDER BY stays inside the same statement.
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        return sql + QStringLiteral("\nORDER BY rowid");
    }
    return m_sql;
}

QString Dataset::boundSql(const QString &source, QVariantList &values) const
{
    QString out;
    out.reserve(source.size());
    // quote holds the character that opened the literal being copied and is null outside one. A
    // doubled quote inside a literal closes it and at once reopens it, so the state still ends
    // right.
    QChar quote;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // A colon counts as a parameter only when a letter or underscore follows it, so a lone
        // colon or one before a digit is copied as is. Example: "WHERE Name = :Name AND Note =
        // ':x'" becomes "WHERE Name = ? AND Note = ':x'" with one value, the one set for Name.
        if (c == QLatin1Char(':') && i + 1 < source.size()
            && (source.at(i + 1).isLetter() || source.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < source.size() && (source.at(j).isLetterOrNumber() || source.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = source.mid(i + 1, j - i - 1);
            // A token without a value throws. A name used twice is looked up and appended twice,
            // giving one value per ?.
            if (!m_params.contains(name))
                throw DatabaseError(QStringLiteral("The parameter '%1' has no value.").arg(name));
            values.append(bindForm(m_params.value(name)));
            out += QLatin1Char('?');
            // j stops on the first character after the name, and the loop's ++i resumes from
            // there.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

void Dataset::Open()
{
    // Opening an active dataset again keeps its rows and cursor and reads nothing.
    if (m_active)
        return;
    if (!m_isTable && m_sql.isEmpty())
        throw DatabaseError(QStringLiteral("A dataset has neither a table nor SQL text."));
    QVariantList values;
    const QString sql = boundSql(selectSql(), values);
    sqlite3_stmt *stmt = db().Prepare(sql);
    // Values bind in the order boundSql collected them, which is the order of the ? marks,
    // starting from 1 as SQLite numbers its parameters.
    for (int i = 0; i < values.size(); ++i)
        BindValue(stmt, i + 1, values.at(i));

    // m_table is set exactly for whole tables and editable queries, and for these selectSql puts
    // rowid in column 0. That rowid is kept per row for UPDATE and DELETE and is left out of the
    // field names.
    const bool withRowid = !m_table.isEmpty();
    const int first = withRowid ? 1 : 0;
    m_columns.clear();
    m_columnIndex.clear();
    const int columns = sqlite3_column_count(stmt);
    for (int c = first; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        // A later column whose name was already seen replaces the earlier one in the index, so
        // lookups by that name reach the last such column.
        m_columnIndex.insert(name, int(m_columns.size()));
        m_columns.append(name);
    }
    m_rows.clear();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.rowid = withRowid ? sqlite3_column_int64(stmt, 0) : 0;
        row.values.reserve(size_t(columns - first));
        for (int c = first; c < columns; ++c)
            row.values.push_back(ColumnValue(stmt, c));
        m_rows.push_back(std::move(row));
    }
    // The statement is reset whether reading ended normally or failed, so it can be used again.
    sqlite3_reset(stmt);
    // On a read error the rows read so far are dropped and the dataset stays inactive.
    if (rc != SQLITE_DONE) {
        m_rows.clear();
        throw DatabaseError(QStringLiteral("The database '%1' could not be read: %2").arg(db().DatabaseFile(), db().LastError()));
    }
    m_active = true;
    m_state = State::Browse;
    m_cursor = 0;
}

void Dataset::Close()
{
    // Column names and parameters are kept. A pending Append or Edit is dropped without posting.
    m_active = false;
    m_state = State::Browse;
    m_rows.clear();
    m_cursor = 0;
}

void Dataset::Execute()
{
    // Runs the caller's text as given, without the rowid or ordering that selectSql would add. Any
    // open rows are closed first, since they may no longer match the table.
    Close();
    if (m_sql.isEmpty())
        throw DatabaseError(QStringLiteral("A dataset has no SQL text to execute."));
    QVariantList values;
    const QString sql = boundSql(m_sql, values);
    db().Execute(sql, values);
}

void Dataset::requireActive() const
{
    if (!m_active)
        throw DatabaseError(QStringLiteral("The dataset is not open."));
}

void Dataset::requireRow() const
{
    requireActive();
    // A new row lives only in the buffer, so it needs no current cached row.
    if (m_state == State::Insert)
        return;
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        throw DatabaseError(QStringLiteral("The dataset has no current record."));
}

int Dataset::RecordCount() const
{
    requireActive();
    return int(m_rows.size());
}

// Moving to another row, or starting a new one, posts a pending change, as
// the old datasets did; an edit or a new row without changed fields is
// dropped.
void Dataset::checkBrowseMode()
{
    if (m_state == State::Browse)
        return;
    // Any field written through SetField marks the buffer modified. Without one, the buffer is
    // dropped rather than writing an unchanged row.
    if (std::find(m_modified.begin(), m_modified.end(), true) != m_modified.end())
        Post();
    else
        Cancel();
}

void Dataset::First()
{
    requireActive();
    checkBrowseMode();
    m_cursor = 0;
}

void Dataset::Next()
{
    requireActive();
    checkBrowseMode();
    // The cursor stops one past the last row, the position Eof reports, so further Next calls
    // leave it there.
    if (m_cursor < int(m_rows.size()))
        ++m_cursor;
}

bool Dataset::Eof() const
{
    requireActive();
    return m_cursor >= int(m_rows.size());
}

int Dataset::columnIndex(const QString &name) const
{
    const auto it = m_columnIndex.constFind(name);
    if (it == m_columnIndex.constEnd())
        throw DatabaseError(QStringLiteral("Field '%1' not found.").arg(name));
    return it.value();
}

bool Dataset::HasField(const QString &name) const
{
    return m_columnIndex.contains(name);
}

void Dataset::Append()
{
    requireActive();
    // A query not of the editable form has no table to write to.
    if (m_table.isEmpty())
        throw DatabaseError(QStringLiteral("This dataset cannot be changed."));
    checkBrowseMode();
    m_state = State::Insert;
    m_buffer = Row();
    // A fresh buffer holds a null for each column, with none marked modified. An explicit Post of
    // it inserts DEFAULT VALUES, while moving away drops it.
    m_buffer.values.assign(size_t(m_columns.size()), QVariant());
    m_modified.assign(size_t(m_columns.size()), false);
}

void Dataset::Edit()
{
    requireRow();
    if (m_table.isEmpty())
        throw DatabaseError(QStringLiteral("This dataset cannot be changed."));
    if (m_state != State::Browse)
        return; // already editing, or a new row not yet posted
    m_state = State::Edit;
    // The buffer starts as a copy of the current row, so unchanged fields read back as before and
    // the rowid is there for the UPDATE.
    m_buffer = m_rows[size_t(m_cursor)];
    m_modified.assign(size_t(m_columns.size()), false);
}

void Dataset::Cancel()
{
    // Only the state changes. In browse, FieldValue reads the cached row again, so the buffer is
    // ignored until the next Append or Edit refills it.
    m_state = State::Browse;
}

void Dataset::Post()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    QStringList names;
    QVariantList values;
    // Only fields written since Append or Edit take part. Names and values stay in column order,
    // so each ? lines up with its value.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_modified[size_t(c)]) {
            names.append(quoted(m_columns.at(c)));
            values.append(m_buffer.values[size_t(c)]);
        }
    }
    Database &database = db();
    if (m_state == State::Insert) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        database.Execute(sql, values);
        Row row;
        row.rowid = database.LastInsertRowId();
        // Read the row back so defaults and autonumbers are visible.
        sqlite3_stmt *stmt = database.Prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(m_table)));
        sqlite3_bind_int64(stmt, 1, row.rowid);
        // When the row is found, its columns are matched by name so the values land in m_columns
        // order, and a table column absent from the dataset is skipped. If the row cannot be read,
        // the buffer's values are kept.
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const int count = sqlite3_column_count(stmt);
            row.values.assign(size_t(m_columns.size()), QVariant());
            for (int c = 0; c < count; ++c) {
                const auto it = m_columnIndex.constFind(QString::fromUtf8(sqlite3_column_name(stmt, c)));
                if (it != m_columnIndex.constEnd())
                    row.values[size_t(it.value())] = ColumnValue(stmt, c);
            }
        } else {
            row.values = m_buffer.values;
        }
        sqlite3_reset(stmt);
        m_rows.push_back(std::move(row));
        // The new row is added at the end of the cached rows and becomes the current row.
        m_cursor = int(m_rows.size()) - 1;
    } else {
        // With no field changed no UPDATE runs. The cached row is still replaced by the buffer,
        // which then equals it.
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets.append(n + QStringLiteral(" = ?"));
            // The rowid is appended last to fill the WHERE's ?, after one value for each SET.
            values.append(m_buffer.rowid);
            database.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(QLatin1Char(','))), values);
        }
        m_rows[size_t(m_cursor)] = m_buffer;
    }
    m_state = State::Browse;
}

void Dataset::Delete()
{
    requireActive();
    // Deleting an unposted new row only drops it, since nothing is in the table yet.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the row is deleted.
    Cancel();
    requireRow();
    if (m_table.isEmpty())
        throw DatabaseError(QStringLiteral("This dataset cannot be changed."));
    db().Execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {m_rows[size_t(m_cursor)].rowid});
    // The cursor keeps its index, so it now points at the row after the deleted one, or at Eof
    // when the last row was deleted.
    m_rows.erase(m_rows.begin() + m_cursor);
}

QVariant Dataset::FieldValue(const QString &name) const
{
    requireRow();
    const int c = columnIndex(name);
    // While editing or inserting, reads come from the buffer, so a written field reads back before
    // Post.
    if (m_state != State::Browse)
        return m_buffer.values[size_t(c)];
    return m_rows[size_t(m_cursor)].values[size_t(c)];
}

QString Dataset::FieldAsString(const QString &name) const
{
    const QVariant v = FieldValue(name);
    // NULL becomes an empty string rather than the text of a null variant.
    return v.isNull() ? QString() : v.toString();
}

qint32 Dataset::FieldAsInteger(const QString &name) const
{
    const QVariant v = FieldValue(name);
    if (v.isNull())
        return 0;
    bool ok = false;
    // Text is trimmed before parsing. For example, " 42 " gives 42, while "4x" or NULL gives 0.
    const qlonglong n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    return ok ? qint32(n) : 0;
}

bool Dataset::FieldAsBoolean(const QString &name) const
{
    const QVariant v = FieldValue(name);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Text is true when it reads "true" in any case or parses to a non-zero number. "TRUE" and
        // "2" are true; "yes" and "0" are false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    return v.toLongLong() != 0;
}

void Dataset::SetField(const QString &name, const QVariant &value)
{
    requireActive();
    // Writing from browse starts an Edit first, which needs a current row and an editable source.
    // In Insert or Edit the buffer is written directly.
    if (m_state == State::Browse)
        Edit();
    const int c = columnIndex(name);
    m_buffer.values[size_t(c)] = value;
    m_modified[size_t(c)] = true;
}
