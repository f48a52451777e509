#pragma once

#include "platform/Database.h"

#include <QFile>
#include <QString>
#include <map>
#include <sqlite3.h>
#include <utility>

// The baseline's own connection to the same file, opened once and kept, so
// it pays no more for opening than the program's connection does. A reading
// baseline may open it read-only and without the locking between threads
// that the program's connections do without as well.
inline sqlite3 *BareConnection(const Database &db, int flags = SQLITE_OPEN_READWRITE)
{
    static std::map<std::pair<QString, int>, sqlite3 *> connections;
    sqlite3 *&connection = connections[{db.DatabaseFile(), flags}];
    if (!connection)
        sqlite3_open_v2(QFile::encodeName(db.DatabaseFile()).constData(), &connection, flags, nullptr);
    return connection;
}

// A statement prepared on a bare connection, or null when SQLite refuses it.
inline sqlite3_stmt *BarePrepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return stmt;
}

// A text column of the current row as the program holds it.
inline QString BareColumnText(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
}
