// A database file that could not be written when it was opened: the
// connection is read-only then, and a write once the file may be written
// again goes through on the same Database.
#include "common/ForkedChild.h"
#include "common/TempDir.h"
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {
constexpr QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions ReadWrite = ReadOnly | QFile::WriteOwner;

QString count(Database &db)
{
    return db.QueryValue(QStringLiteral("SELECT count(*) FROM T")).toString();
}
} // namespace

TEST(DatabaseReadOnly, AWriteOnceTheFileMayBeWrittenGoesThrough)
{
    const struct
    {
        const char *name;
        std::function<void(Database &)> write;
    } cases[] = {
        {"a statement of its own", [](Database &db) { db.Execute(QStringLiteral("INSERT INTO T VALUES (1)")); }},
        {"a transaction",
         [](Database &db) {
             Transaction transaction(db);
             db.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
             db.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
             transaction.Commit();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("project.db"));
        // An empty answer is success; otherwise what went wrong.
        auto scenario = [&]() -> QString {
            if (!Database::CreateFromScript(path, QStringLiteral("CREATE TABLE T (v INTEGER);")))
                return QStringLiteral("not created");
            QFile::setPermissions(path, ReadOnly);
            if (QFileInfo(path).isWritable())
                return QStringLiteral("the file stays writable");
            Database db;
            db.SetDatabaseFile(path);
            db.Open();
            // While the file may not be written, the write is refused and nothing changes.
            try {
                c.write(db);
                return QStringLiteral("a read-only file took a write");
            } catch (const DatabaseError &) {
            }
            if (count(db) != QLatin1String("0"))
                return QStringLiteral("rows after a refused write: ") + count(db);
            // Its permission back, the same open database takes the write.
            QFile::setPermissions(path, ReadWrite);
            try {
                c.write(db);
            } catch (const DatabaseError &error) {
                return QStringLiteral("refused once writable: ") + error.message();
            }
            const QString written = count(db);
            Database other;
            other.SetDatabaseFile(path);
            if (count(other) != written || written == QLatin1String("0"))
                return QStringLiteral("rows seen: %1 here, %2 in another connection").arg(written, count(other));
            return QString();
        };
        // The file's permissions must bind whoever writes it: as root, the
        // child becomes another user, who may create files in the folder.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
        const ForkedChild::Result result = ForkedChild::AsUserThatCannotWrite([&] { return scenario().toUtf8(); });
        ASSERT_TRUE(result.ran) << result.problem.toStdString();
        EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
    }
}
