/*
 * Checks a file offered for import as a project database, and copies a project database out.
 * CheckImport runs its tests in a fixed order: the file exists, the suffix is right, the name is
 * usable, the name is not listed yet, and only then the database is opened to check its survey
 * tables. The first test that fails sets the message, and ok is set only after all have passed.
 * Export refuses an empty or existing target before it copies anything.
 */
#include "ProjectDatabaseTransfer.h"

#include "DatabaseLocations.h"
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>

namespace {
const char *const surveyTables[] = {"Surveys", "SurveyStrings", "SurveyInts", "SurveyBools"};

// A file passes only if it is a database file holding all four survey tables.
bool isProjectDatabase(const QString &file)
{
    if (!Database::IsDatabaseFile(file))
        return false;
    try {
        Database db;
        db.SetDatabaseFile(file);
        for (const char *table : surveyTables) {
            if (!db.HasTable(QString::fromLatin1(table)))
                return false;
        }
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}
} // namespace

bool ProjectDatabaseTransfer::IsValidProjectName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\?#:*/\"<>|");
    // A name of blanks only is refused. Leading or trailing blanks around other characters are
    // kept.
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        // Control characters below 0x20 are refused along with the listed ones.
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

ProjectDatabaseTransfer::ImportCheck ProjectDatabaseTransfer::CheckImport(
    const QString &file, const std::function<bool(const QString &)> &isListed)
{
    ImportCheck check;
    const QFileInfo info(file);
    if (!info.isFile()) {
        check.message = QStringLiteral("Can not open project file.");
        return check;
    }
    const QString notProject = QStringLiteral("File is not a valid project database.");
    const QString fileName = info.fileName();
    const QString &suffix = DatabaseLocations::ProjectDatabaseSuffix;
    // The suffix must match with case, so a name differing only in letter case is refused.
    if (!fileName.endsWith(suffix, Qt::CaseSensitive)) {
        check.message = notProject;
        return check;
    }
    // The name is the file name minus the suffix. A file named just the suffix gives an empty
    // name, which the next check refuses.
    const QString name = fileName.left(fileName.size() - suffix.size());
    if (!IsValidProjectName(name)) {
        check.message = QStringLiteral("'%1' is not a valid project name.").arg(name);
        return check;
    }
    // An empty isListed function skips this check.
    if (isListed && isListed(name)) {
        check.message = QStringLiteral("A project named '%1' is already in the project list.").arg(name);
        return check;
    }
    if (!isProjectDatabase(file)) {
        check.message = notProject;
        return check;
    }
    check.ok = true;
    check.projectName = name;
    check.directory = info.absolutePath();
    return check;
}

bool ProjectDatabaseTransfer::Export(const QString &source, const QString &target, QString *reason)
{
    // A refused target returns false without touching *reason.
    if (target.isEmpty() || QFileInfo::exists(target))
        return false;
    QFile file(source);
    if (file.copy(target))
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}
