#pragma once

#include "DatabaseError.h"
#include "Statement.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One database file. Stands in for the DAO database component: the file is
// set at run time and opened on demand. Opening never creates a missing file.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // One step of a schema's history: brings a file of version - 1 to version.
    struct SchemaStep
    {
        int version;
        std::function<void(Database &)> apply;
    };
    // The layout every blank database starts from ("PRAGMA user_version = 1";
    // a file without the mark, version 0, has the same layout).
    static constexpr int BaseSchemaVersion = 1;

    // The steps this file's schema has had since the base layout, oldest
    // first (none yet is a valid history). Once set, opening reads the file's
    // version and applies each missing step in its own transaction, and a
    // file of a newer version than the last step knows is refused and left
    // untouched. A database without a history set (tools, copies) opens any
    // version as it is.
    void SetSchemaSteps(std::vector<SchemaStep> steps);
    int NewestSchemaVersion() const;
    // The version the open file is at (PRAGMA user_version).
    int SchemaVersion();

    // Switches the file; an open connection is closed first.
    void SetDatabaseFile(const QString &path);
    QString DatabaseFile() const { return m_path; }

    // Opens the file (read-write, or read-only while the file may not be
    // written; the first Execute between transactions once it may be opens
    // it again). Throws DatabaseError when the file is missing, is not a
    // database, or cannot be opened. Opening twice is a no-op.
    void Open();
    // Rolls back what is left open and closes the file. Throws DatabaseError
    // and leaves everything as it was while a Statement made by Query is
    // still alive, since closing would pull the statement from under it.
    void Close();
    // How many Statement objects made by Query are alive.
    int LiveStatements() const { return m_live; }
    bool IsOpen() const { return m_db != nullptr; }
    // Makes a new database file from a schema script, built under a temporary
    // name so a failure never leaves a half-made file. Refuses to touch an
    // existing file. Returns false with a message on failure.
    static bool CreateFromScript(const QString &path, const QString &script, QString *error = nullptr);
    // True when the file exists and SQLite accepts it as a database.
    static bool IsDatabaseFile(const QString &path);

    // Prepares (or takes from the cache) one statement and binds the values
    // to its ? or :Name placeholders in order. The statement is reset when
    // the returned object goes out of scope. A statement being stepped is
    // never disturbed by another call with the same text: that call gets a
    // statement of its own.
    Statement Query(const QString &sql, const QVariantList &values = {});

    // Runs one statement that returns no rows. Values bind to ? or :Name
    // placeholders in order; their count must match.
    void Execute(const QString &sql, const QVariantList &values = {});
    // Runs one statement and returns the first column of its first row (null when none).
    QVariant QueryValue(const QString &sql, const QVariantList &values = {});
    bool HasTable(const QString &table);
    qint64 LastInsertRowId() const;

    // Nestable transactions (savepoints). Prefer the Transaction guard.
    void Begin();
    void Commit();
    void Rollback();
    int TransactionDepth() const { return m_depth; }

    // Copies the whole database to a file through SQLite's backup API,
    // replacing that file. Returns false on failure.
    bool BackupTo(const QString &path);

    QString LastError() const;

private:
    sqlite3 *handle();
    void finalizeAll();
    sqlite3_stmt *prepareNew(const QString &sql);

    void migrate();
    void reopenIfWritable();

    QString m_path;
    std::vector<SchemaStep> m_steps;
    bool m_checksVersion = false;
    bool m_readOnly = false; // opened read-only: the file could not be written then
    bool m_reopening = false;
    sqlite3 *m_db = nullptr;
    int m_depth = 0;
    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    std::map<QString, CachedStatement> m_statements;
    int m_live = 0; // Statement objects alive, cached or owned
    friend class Statement;
};

// All-or-nothing scope: rolls back unless Commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void Commit();

private:
    Database &m_db;
    bool m_done = false;
};
