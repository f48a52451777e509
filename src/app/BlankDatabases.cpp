/*
 * Creates the program's empty SQLite databases from their embedded schema scripts. Create builds
 * one file under a temporary name and renames it into place only after the whole script ran.
 * CreateMissing makes the folder, then calls Create for each file in FileNames that is not there
 * yet, in that order.
 */
#include "BlankDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

QString EmbeddedSchema(const QString &fileName);

const QString BlankDatabases::MainDatabase = QStringLiteral("ZizudODatabase.mdb");
const QString BlankDatabases::QuestionnaireDatabase = QStringLiteral("ZizudOQuestionnaires.mdb");
const QString BlankDatabases::BlankProjectDatabase = QStringLiteral("ZizudOprjBlank.mdb");

QStringList BlankDatabases::FileNames()
{
    return {MainDatabase, QuestionnaireDatabase, BlankProjectDatabase};
}

QString BlankDatabases::Schema(const QString &fileName)
{
    return EmbeddedSchema(fileName);
}

bool BlankDatabases::Create(const QString &folder, const QString &fileName, QString *error)
{
    // Each failure path stores its message only when the caller passed an error string.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString sql = Schema(fileName);
    // An empty schema is taken to mean the name is not one of the program's databases.
    if (sql.isEmpty())
        return fail(QStringLiteral("'%1' is not one of the program's databases.").arg(fileName));
    const QString path = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("'%1' already exists.").arg(path));
    // Build under a temporary name so a failure never leaves a half-made file.
    const QString temp = path + QStringLiteral(".creating");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read and the
    // handle closed before returning.
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return fail(QStringLiteral("'%1' cannot be created: %2").arg(path, msg));
    }
    char *message = nullptr;
    // Wrapping the script in BEGIN and COMMIT runs the whole schema as one transaction.
    const QByteArray script = QByteArray("BEGIN;\n") + sql.toUtf8() + QByteArray("\nCOMMIT;");
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    const QString msg = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // The temporary file is removed on every later failure, so only a finished database ever
        // bears the final name.
        QFile::remove(temp);
        return fail(QStringLiteral("'%1' cannot be created: %2").arg(path, msg));
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("'%1' cannot be created.").arg(path));
    }
    return true;
}

QStringList BlankDatabases::CreateMissing(const QString &folder, QString *error)
{
    QStringList created;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder '%1' cannot be created.").arg(folder);
        return created;
    }
    for (const QString &name : FileNames()) {
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            continue;
        // The first failure stops the loop; the names created before it are still returned, and
        // error holds Create's message.
        if (!Create(folder, name, error))
            return created;
        created.append(name);
    }
    return created;
}
