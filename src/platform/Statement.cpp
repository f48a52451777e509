/*
 * Wraps one sqlite3_stmt for as long as a caller binds values and steps rows. Values go in through
 * Bind or the Add overloads, and rows come out through Next and the column readers. Run steps a
 * statement to the end and rewinds it for reuse. The constructor and destructor pair up on the
 * connection's m_live count and the cache's in-use mark. Both reset and clear the statement, so a
 * cached one starts and ends with no rows pending and no values bound. m_started records that
 * stepping has begun, so the next bind resets first, since SQLite rejects binding to a statement
 * that has been stepped and not reset.
 */
#include "Statement.h"

#include "Database.h"

#include <sqlite3.h>

namespace {
// Binds one value to a statement parameter (1-based). Strings bind as text,
// integers and flags as integers, a null variant as NULL.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // Checked before the type, so a null variant of any type binds as NULL.
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local QByteArray is destroyed when
        // the function returns.
        sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    // Any other type, QString included, binds as the text toString gives, in UTF-8.
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

// One column of the current row as a variant.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // The type is the storage class of this row's value, not the column's declared type, so one
    // column can yield different variant types from row to row.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        // For a zero-length blob the data pointer is null and the byte count 0, which gives an
        // empty array.
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        // Text is read with its byte length, not up to a terminator, so embedded NUL characters
        // are kept.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    }
}
} // namespace

// Reset and clear first, so a cached statement carries no position or values from its previous
// user. The mark tells the cache this statement is taken, and m_live goes up here and down in the
// destructor.
Statement::Statement(Database &db, sqlite3_stmt *stmt, bool owned, bool *inUse)
    : m_db(&db), m_stmt(stmt), m_owned(owned), m_inUse(inUse)
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_inUse)
        *m_inUse = true;
    ++m_db->m_live;
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_owned(other.m_owned), m_inUse(other.m_inUse),
      m_next(other.m_next), m_started(other.m_started)
{
    // The moved-from object keeps a null statement, so its destructor returns at once and the
    // count and mark are released only once.
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
    other.m_owned = false;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    --m_db->m_live;
    // A statement that is not kept in the cache is finalized. A cached one is only rewound and
    // unbound, and its mark is cleared so the next Query can take it.
    if (m_owned) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_inUse)
        *m_inUse = false;
}

void Statement::ready()
{
    // A reset keeps the bound values, so after stepping, Add can replace one value and leave the
    // others.
    if (m_started) {
        sqlite3_reset(m_stmt);
        m_started = false;
    }
}

Statement &Statement::Bind(const QVariantList &values)
{
    ready();
    // Example: "WHERE a = ? AND b = ?" has 2 parameters, so a list of 3 throws before anything is
    // bound.
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (count != values.size())
        throw DatabaseError(QStringLiteral("A statement expects %1 values but was given %2.").arg(count).arg(values.size()));
    for (int i = 0; i < count; ++i)
        bindValue(m_stmt, i + 1, values.at(i));
    // Every placeholder is now filled, so a following Add throws.
    m_next = count;
    return *this;
}

Statement &Statement::Add(const QVariant &value)
{
    ready();
    // m_next counts the values bound so far, and the pre-increment turns it into SQLite's 1-based
    // index. With 2 placeholders, Add binds 1 and then 2; a third Add finds m_next at 2 and
    // throws.
    if (m_next >= sqlite3_bind_parameter_count(m_stmt))
        throw DatabaseError(QStringLiteral("A statement was given more values than it has placeholders."));
    bindValue(m_stmt, ++m_next, value);
    return *this;
}

Statement &Statement::Add(const QString &value)
{
    ready();
    if (m_next >= sqlite3_bind_parameter_count(m_stmt))
        throw DatabaseError(QStringLiteral("A statement was given more values than it has placeholders."));
    const QByteArray text = value.toUtf8();
    sqlite3_bind_text64(m_stmt, ++m_next, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement &Statement::Add(qint64 value)
{
    ready();
    if (m_next >= sqlite3_bind_parameter_count(m_stmt))
        throw DatabaseError(QStringLiteral("A statement was given more values than it has placeholders."));
    sqlite3_bind_int64(m_stmt, ++m_next, value);
    return *this;
}

Statement &Statement::AddNull()
{
    return Add(QVariant());
}

bool Statement::Next()
{
    // Set before stepping, so the next Bind or Add resets the statement first.
    m_started = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reason is read before the reset, which can change the connection's last error.
    const QString reason = m_db->LastError();
    sqlite3_reset(m_stmt);
    m_started = false;
    throw DatabaseError(QStringLiteral("The database '%1' could not be read: %2").arg(m_db->DatabaseFile(), reason));
}

void Statement::Run()
{
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    const QString reason = rc == SQLITE_DONE ? QString() : m_db->LastError();
    // The statement is rewound and unbound, and m_next goes back to 0, on success and failure
    // alike, so the next Add starts again at the first placeholder.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_started = false;
    m_next = 0;
    if (rc != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("The database '%1' refused a change: %2").arg(m_db->DatabaseFile(), reason));
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant Statement::Value(int column) const
{
    return columnValue(m_stmt, column);
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Statement::IsInteger(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

QString Statement::Text(int column) const
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // sqlite3_column_text gives null for a NULL value, and that becomes a null QString rather than
    // an empty one.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 Statement::Int(int column) const
{
    // A NULL reads as 0 and text is converted by SQLite's own rules, so check IsNull or IsInteger
    // when the difference matters.
    return sqlite3_column_int64(m_stmt, column);
}

QByteArray Statement::Blob(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column));
}
