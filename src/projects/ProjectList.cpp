/*
 * Keeps the program's project entries, read from and written to table Projects of the main
 * database. LoadProjectList stores the canonical path of the file it read. SaveProjectList writes
 * only to that same file, copies a backup first, and rewrites the whole table in one transaction.
 * Add and LoadProjectList re-sort by name with a stable sort, while Remove moves the last entry
 * into the freed slot.
 */
#include "ProjectList.h"

#include "settings/DatabaseFiles.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireList.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

const QString ProjectList::MissingDatabaseText = DatabaseFiles::MainMissingText();
const QString ProjectList::MissingDatabaseCaption = DatabaseFiles::MainMissingCaption();
const QString ProjectList::BackupFileName = QStringLiteral("ZizudOProjects.bak");

namespace {
QString canonical(const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist. The absolute path then stands in,
    // so two spellings of a missing file can still be compared.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

Outcome failure(const QString &message)
{
    return Outcome::Failed(message, QStringLiteral("Error"), Outcome::ErrorIcon);
}

bool byName(const SPList &a, const SPList &b)
{
    return QuestionnaireList::NameLess(a.ProjectName, b.ProjectName);
}
} // namespace

Outcome ProjectList::LoadProjectList(Database &mainDB)
{
    // Cleared before anything else, so a failed load leaves the list unsaveable.
    m_loadedFrom.clear();
    if (!Database::IsDatabaseFile(mainDB.DatabaseFile()))
        return Outcome::Failed(MissingDatabaseText, MissingDatabaseCaption);
    std::vector<SPList> entries;
    try {
        auto q = mainDB.Query(QStringLiteral("SELECT ProjectName, Directory FROM Projects ORDER BY rowid"));
        while (q.Next()) {
            SPList entry;
            entry.ProjectName = q.Text(0);
            entry.Directory = q.Text(1);
            // Each entry's project file path is built from its folder and name with ".prj".
            entry.ProjectFile = entry.Directory + QStringLiteral("//") + entry.ProjectName + QStringLiteral(".prj");
            entries.push_back(std::move(entry));
        }
    } catch (const DatabaseError &e) {
        return failure(e.message());
    }
    // The entries are replaced only after the whole query has run, so an error keeps the old list.
    ProjectEntries = std::move(entries);
    Sort();
    m_loadedFrom = canonical(mainDB.DatabaseFile());
    return Outcome();
}

Outcome ProjectList::SaveProjectList(Database &mainDB, const QString &projectDirectory)
{
    if (!Database::IsDatabaseFile(mainDB.DatabaseFile()))
        return Outcome::Failed(MissingDatabaseText, MissingDatabaseCaption);
    // Both sides are canonical, so the loaded file reached by another path still matches.
    if (m_loadedFrom.isEmpty() || m_loadedFrom != canonical(mainDB.DatabaseFile()))
        return failure(
            QStringLiteral("The project list was not loaded from '%1' and was not saved there.").arg(mainDB.DatabaseFile()));
    // The copy is only a safety net: its failure never stops the save.
    if (!projectDirectory.isEmpty())
        mainDB.BackupTo(QDir(projectDirectory).filePath(BackupFileName));
    try {
        Transaction transaction(mainDB);
        mainDB.Execute(QStringLiteral("DELETE FROM Projects"));
        auto insert = mainDB.Query(QStringLiteral("INSERT INTO Projects (ProjectName, Directory) VALUES (?, ?)"));
        for (const SPList &entry : ProjectEntries)
            insert.Add(entry.ProjectName).Add(entry.Directory).Run();
        // Commit is reached only after the delete and every insert have run without throwing.
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return failure(e.message());
    }
    return Outcome();
}

int ProjectList::Find(const QString &name) const
{
    for (size_t i = 0; i < ProjectEntries.size(); ++i)
        if (ProjectEntries[i].ProjectName == name)
            return int(i);
    return -1;
}

int ProjectList::Add(const SPList &entry)
{
    ProjectEntries.push_back(entry);
    Sort();
    // The search runs from the end because the stable sort keeps the new entry behind any
    // equal-named entries already there. This finds it even when an identical copy exists earlier.
    for (size_t i = ProjectEntries.size(); i-- > 0;)
        if (ProjectEntries[i] == entry)
            return int(i);
    return -1;
}

bool ProjectList::Remove(int index)
{
    if (index < 0 || size_t(index) >= ProjectEntries.size())
        return false;
    // Moving the last entry in avoids shifting the rest, but it does not keep the sorted order.
    if (size_t(index) + 1 != ProjectEntries.size())
        ProjectEntries[size_t(index)] = std::move(ProjectEntries.back());
    ProjectEntries.pop_back();
    return true;
}

bool ProjectList::SetDirectory(int index, const QString &directory)
{
    if (index < 0 || size_t(index) >= ProjectEntries.size())
        return false;
    ProjectEntries[size_t(index)].Directory = directory;
    return true;
}

void ProjectList::Sort()
{
    // Stable, so entries with equal names keep their previous relative order.
    std::stable_sort(ProjectEntries.begin(), ProjectEntries.end(), byName);
}
