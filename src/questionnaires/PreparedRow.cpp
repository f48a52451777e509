/*
 * Binds values to one prepared statement in call order, each to the next 1-based parameter, and
 * runs it once per row, resetting it afterwards so it can take the next row.
 */
#include "PreparedRow.h"

#include "platform/Database.h"

#include <sqlite3.h>

PreparedRow::PreparedRow(Database &db, const QString &sql)
    : m_db(db), m_stmt(db.Prepare(sql))
{
}

PreparedRow &PreparedRow::text(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this method returns.
    sqlite3_bind_text64(m_stmt, ++m_index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

PreparedRow &PreparedRow::integer(qint64 value)
{
    sqlite3_bind_int64(m_stmt, ++m_index, value);
    return *this;
}

void PreparedRow::run()
{
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_index = 0;
    if (rc != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("The database '%1' refused a change: %2").arg(m_db.DatabaseFile(), m_db.LastError()));
}
