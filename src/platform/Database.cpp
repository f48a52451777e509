/*
 * Wraps one SQLite connection that opens on first use, caches prepared statements by their SQL
 * text, nests transactions as numbered savepoints and applies registered schema steps when
 * opening. Query hands out the cached statement, or a newly prepared one while the cached one is
 * in use, and Execute and QueryValue go through it. Closing or destroying is refused while m_live
 * is above zero, and a connection opened read-only is reopened before a write outside any
 * transaction once the file is writable. Transaction begins on construction and rolls back on
 * destruction unless committed.
 */
#include "Database.h"

#include <QFileInfo>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace {
QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database is open");
}
} // namespace

Database::Database() = default;

// Close throws only when statements are alive; checking that first means the destructor never
// reaches that throw.
Database::~Database()
{
    // A statement outliving its database would step a finalized handle;
    // that is a fault in the caller, not something to carry on from.
    if (m_live > 0)
        qFatal("A database was destroyed while %d of its statements were alive.", m_live);
    Close();
}

void Database::SetDatabaseFile(const QString &path)
{
    // The same path keeps the open connection and its cache; another path closes first, which
    // throws while statements are alive.
    if (path == m_path)
        return;
    Close();
    m_path = path;
}

bool Database::IsDatabaseFile(const QString &path)
{
    QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Sixteen bytes: the SQLite header text with its terminating zero byte, so a shorter or empty
    // file never matches.
    const QByteArray head = f.read(16);
    // An empty file is a valid (empty) SQLite database too, but never one of ours.
    return head == QByteArray("SQLite format 3\0", 16);
}

bool Database::CreateFromScript(const QString &path, const QString &script, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("'%1' already exists.").arg(path));
    // Built under a side name so a failing script never leaves a half-made database at path.
    const QString temp = path + QStringLiteral(".creating");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return fail(QStringLiteral("'%1' cannot be created: %2").arg(path, msg));
    }
    char *message = nullptr;
    // BEGIN and COMMIT make the whole script one transaction; sqlite3_exec runs every statement of
    // the text, unlike prepareNew.
    const QByteArray text = QByteArray("BEGIN;\n") + script.toUtf8() + QByteArray("\nCOMMIT;");
    const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, &message);
    const QString msg = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        QFile::remove(temp);
        return fail(QStringLiteral("'%1' cannot be created: %2").arg(path, msg));
    }
    // QFile::rename does not replace an existing file, so a path created meanwhile makes this fail
    // and the side file is removed.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("'%1' cannot be created.").arg(path));
    }
    return true;
}

void Database::Open()
{
    if (m_db)
        return;
    if (m_path.isEmpty())
        throw DatabaseError(QStringLiteral("No database file has been set."));
    if (!QFileInfo(m_path).isFile())
        throw DatabaseError(QStringLiteral("The database '%1' cannot be found.").arg(m_path));
    if (!IsDatabaseFile(m_path))
        throw DatabaseError(QStringLiteral("The file '%1' is not a database.").arg(m_path));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteMessage(db);
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("The database '%1' cannot be opened: %2").arg(m_path, msg));
    }
    sqlite3_busy_timeout(db, 30000); // the old engine's query time-out of 30 seconds
    m_db = db;
    // SQLite opens a file it may not write read-only without a word; the
    // first write after its permission is back opens it again.
    m_readOnly = sqlite3_db_readonly(db, "main") == 1;
    // Any failure here closes the half-opened connection before the error passes on, so a failed
    // Open never leaves m_db set, including a schema newer than the program knows.
    try {
        // Reading the schema proves the file really is a database.
        QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        migrate();
    } catch (...) {
        Close();
        throw;
    }
}

void Database::SetSchemaSteps(std::vector<SchemaStep> steps)
{
    m_steps = std::move(steps);
    // Registering steps, even an empty list, turns on the version check in migrate; without it
    // user_version is never read.
    m_checksVersion = true;
}

int Database::NewestSchemaVersion() const
{
    int newest = BaseSchemaVersion;
    for (const SchemaStep &step : m_steps)
        newest = std::max(newest, step.version);
    return newest;
}

int Database::SchemaVersion()
{
    return int(QueryValue(QStringLiteral("PRAGMA user_version")).toLongLong());
}

void Database::migrate()
{
    if (!m_checksVersion)
        return;
    // Steps run in list order. With stored version 2, BaseSchemaVersion at most 2 and steps 3 and
    // 4, both run, each in its own transaction that also sets user_version, so a failing step 4
    // leaves version 3 committed.
    const int version = SchemaVersion();
    const int newest = NewestSchemaVersion();
    if (version > newest)
        throw DatabaseError(QStringLiteral("The database '%1' was written by a newer version of the program "
                                           "(schema version %2; this version knows %3) and has been left as it is.")
                                .arg(m_path).arg(version).arg(newest));
    for (const SchemaStep &step : m_steps) {
        if (step.version <= std::max(version, int(BaseSchemaVersion)))
            continue;
        Transaction transaction(*this);
        step.apply(*this);
        Execute(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
        transaction.Commit();
    }
}

void Database::finalizeAll()
{
    // Only statements cached by text are finalized here; ones Query prepared for a busy cache
    // entry are not in the map.
    for (auto &entry : m_statements)
        sqlite3_finalize(entry.second.stmt);
    m_statements.clear();
}

void Database::Close()
{
    if (!m_db)
        return;
    if (m_live > 0)
        throw DatabaseError(QStringLiteral("The database '%1' cannot be closed while %2 of its statements are in use.")
                                .arg(m_path).arg(m_live));
    // Rollback lowers m_depth before it executes and a throw sets it to zero, so this loop always
    // ends.
    while (m_depth > 0) {
        try {
            Rollback();
        } catch (...) {
            m_depth = 0;
        }
    }
    finalizeAll();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3 *Database::handle()
{
    Open();
    return m_db;
}

QString Database::LastError() const
{
    return sqliteMessage(m_db);
}

Statement Database::Query(const QString &sql, const QVariantList &values)
{
    handle();
    // For two nested loops over the same text, the first gets the cached statement with a pointer
    // to its inUse flag; while that flag is set the second gets a newly prepared statement
    // instead.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, CachedStatement{prepareNew(sql), false}).first;
    Statement statement = it->second.inUse
        ? Statement(*this, prepareNew(sql), true, nullptr)
        : Statement(*this, it->second.stmt, false, &it->second.inUse);
    // With no values the placeholders are left for Add().
    if (!values.isEmpty())
        statement.Bind(values);
    return statement;
}

sqlite3_stmt *Database::prepareNew(const QString &sql)
{
    sqlite3 *db = handle();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // PERSISTENT tells SQLite the statement will be kept and reused, as the cache in Query does.
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("The database '%1' refused a statement: %2").arg(m_path, sqliteMessage(db)));
    }
    // SQLite runs only the first statement of a text; a second one would be
    // dropped without a word, so a text holding more is refused.
    if (tail && tail < text.constData() + text.size()) {
        sqlite3_stmt *next = nullptr;
        const char *end = text.constData() + text.size();
        // A tail of only whitespace or comments prepares to no statement with SQLITE_OK, so
        // "SELECT 1; " passes while "SELECT 1; SELECT 2" is refused; a tail that fails to prepare
        // also counts as another statement.
        const int tailRc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, nullptr);
        const bool another = tailRc != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (another) {
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("The database '%1' refused a text of more than one statement.").arg(m_path));
        }
    }
    return stmt;
}

// Both go through Query, so a statement of the same text that a caller is
// still stepping keeps its row and its values.
void Database::Execute(const QString &sql, const QVariantList &values)
{
    if (m_depth == 0)
        reopenIfWritable();
    Statement statement = Query(sql);
    statement.Bind(values).Run();
}

void Database::reopenIfWritable()
{
    // Only between transactions and with no statement alive: nothing held
    // on the old connection is lost by the change.
    if (!m_db || !m_readOnly || m_reopening || m_live > 0 || !QFileInfo(m_path).isWritable())
        return;
    m_reopening = true;
    try {
        Close();
        Open();
    } catch (...) {
        m_reopening = false;
        throw;
    }
    m_reopening = false;
}

QVariant Database::QueryValue(const QString &sql, const QVariantList &values)
{
    Statement statement = Query(sql);
    statement.Bind(values);
    // No row gives a null QVariant, which HasTable and SchemaVersion read as 0 through toLongLong.
    return statement.Next() ? statement.Value(0) : QVariant();
}

bool Database::HasTable(const QString &table)
{
    return QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {table}).toLongLong() > 0;
}

qint64 Database::LastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Database::Begin()
{
    // Depth 0 gives "SAVEPOINT rd_1", which outside a transaction also starts one; the depth rises
    // only after the statement succeeds.
    Execute(QStringLiteral("SAVEPOINT rd_%1").arg(m_depth + 1));
    ++m_depth;
}

void Database::Commit()
{
    if (m_depth == 0)
        throw DatabaseError(QStringLiteral("No transaction is open."));
    Execute(QStringLiteral("RELEASE rd_%1").arg(m_depth));
    --m_depth;
}

void Database::Rollback()
{
    if (m_depth == 0)
        throw DatabaseError(QStringLiteral("No transaction is open."));
    // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it.
    const int depth = m_depth--;
    Execute(QStringLiteral("ROLLBACK TO rd_%1").arg(depth));
    Execute(QStringLiteral("RELEASE rd_%1").arg(depth));
}

bool Database::BackupTo(const QString &path)
{
    try {
        Open();
    } catch (const DatabaseError &) {
        return false;
    }
    const QFileInfo target(path);
    // Compared by canonical path so another spelling of the same file is caught; a missing target
    // has no canonical path, hence the exists check.
    if (target.exists() && target.canonicalFilePath() == QFileInfo(m_path).canonicalFilePath())
        return false;
    // Copied beside the target and then put in its place, so a failed backup
    // leaves the previous copy whole, and whatever the previous file was
    // (even no database at all) does not stop a new copy.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    sqlite3 *copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(copy);
        QFile::remove(temp);
        return false;
    }
    bool ok = false;
    if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main")) {
        // A page count of -1 copies everything in one call; finish and close run even when the
        // step failed, so no handle stays open.
        ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        ok = (sqlite3_backup_finish(backup) == SQLITE_OK) && ok;
    }
    ok = (sqlite3_close(copy) == SQLITE_OK) && ok;
    if (ok) {
        std::error_code error;
        // std::filesystem::rename replaces an existing target, which QFile::rename would refuse.
        std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        ok = !error;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.Begin();
}

Transaction::~Transaction()
{
    // A destructor must not throw, so a failed rollback is swallowed; a Transaction left by an
    // exception is rolled back here.
    if (!m_done) {
        try {
            m_db.Rollback();
        } catch (...) {
        }
    }
}

void Transaction::Commit()
{
    // m_done is set only after the commit succeeds, so a throwing Commit still rolls back in the
    // destructor.
    m_db.Commit();
    m_done = true;
}
