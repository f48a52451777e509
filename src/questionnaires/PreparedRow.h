#pragma once

#include <QString>
#include <QtGlobal>

class Database;
struct sqlite3_stmt;

// One INSERT or UPDATE run many times with values bound in order: the
// statement is prepared once per database connection, values are always
// bound, and a refused row throws DatabaseError. The writers of many rows
// use it to avoid building a value list per row.
class PreparedRow
{
public:
    PreparedRow(Database &db, const QString &sql);

    PreparedRow &text(const QString &value);
    PreparedRow &integer(qint64 value);
    // Runs the statement with the values bound so far and clears them.
    void run();

private:
    Database &m_db;
    sqlite3_stmt *m_stmt;
    int m_index = 0;
};
