#pragma once

#include "platform/Database.h"

#include <QFile>
#include <QString>
#include <map>
#include <sqlite3.h>

// The baseline's own connection to the same file, opened once and kept, so
// it pays no more for opening than the program's connection does.
inline sqlite3 *BareConnection(const Database &db)
{
    static std::map<QString, sqlite3 *> connections;
    sqlite3 *&connection = connections[db.DatabaseFile()];
    if (!connection)
        sqlite3_open_v2(QFile::encodeName(db.DatabaseFile()).constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    return connection;
}
