#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

class Database;
struct sqlite3_stmt;

// One prepared statement in use: values bound, rows stepped, and the
// statement reset and its values cleared when it goes out of scope. Made by
// Database::Query; the statement itself stays in the connection's cache, so a
// query run many times is prepared once. A query started while the same text
// is still being stepped gets a statement of its own.
//
//   auto q = db.Query("SELECT a, b FROM T WHERE Name = ?", {name});
//   while (q.Next()) use(q.Text(0), q.Int(1));
//
// A statement that returns no rows can be run again and again with new
// values: q.Bind(...).Run(), or the chained Add(...) form.
class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Steps to the next row; false once the rows are done. Throws
    // DatabaseError when SQLite refuses the step.
    bool Next();
    // Runs a statement that returns no rows (or ignores them) and makes it
    // ready for the next values. Throws DatabaseError when SQLite refuses it.
    void Run();

    // Replaces every bound value; the count must match the placeholders.
    Statement &Bind(const QVariantList &values);
    // Binds the next placeholder in order (after Run, the first again).
    Statement &Add(const QVariant &value);
    Statement &Add(const QString &value);
    Statement &Add(qint64 value);
    Statement &Add(int value) { return Add(qint64(value)); }
    Statement &AddNull();

    int ColumnCount() const;
    QVariant Value(int column) const;
    bool IsNull(int column) const;
    // Whether the column holds an integer (not text, a real or NULL).
    bool IsInteger(int column) const;
    QString Text(int column) const;
    qint64 Int(int column) const;
    QByteArray Blob(int column) const;

private:
    friend class Database;
    Statement(Database &db, sqlite3_stmt *stmt, bool owned, bool *inUse);
    void ready();

    Database *m_db;
    sqlite3_stmt *m_stmt;
    bool m_owned;      // finalized here rather than kept in the cache
    bool *m_inUse;     // the cache's "being stepped" mark, or null
    int m_next = 0;    // the next placeholder Add binds (0-based)
    bool m_started = false;
};
