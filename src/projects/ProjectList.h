#pragma once

#include "platform/Outcome.h"
#include "SPList.h"

#include <QString>
#include <vector>

class Database;

// The projects the program knows (the main window's ProjectEntries), kept in
// table Projects of the main database and sorted by name in byte order. The
// list remembers the file it was loaded from and is written back only there,
// and never after a failed load.
class ProjectList
{
public:
    std::vector<SPList> ProjectEntries;
    int ProjectCount() const { return int(ProjectEntries.size()); }

    static const QString MissingDatabaseText;
    static const QString MissingDatabaseCaption;
    static const QString BackupFileName; // "ZizudOProjects.bak"

    // Fills the list from table Projects (row order), then sorts it. A
    // failure keeps the entries as they were and the list unsaveable.
    Outcome LoadProjectList(Database &mainDB);
    // Rewrites table Projects from the list in one transaction, after copying
    // the main database to BackupFileName in `projectDirectory` (a failed
    // copy does not stop the save).
    Outcome SaveProjectList(Database &mainDB, const QString &projectDirectory);
    QString LoadedFrom() const { return m_loadedFrom; }

    // Index of the first entry named exactly `name`, or -1.
    int Find(const QString &name) const;
    bool Contains(const QString &name) const { return Find(name) >= 0; }
    // Appends an entry and sorts the list; returns the entry's new index.
    int Add(const SPList &entry);
    // Removes entry `index`: the last entry takes its place.
    bool Remove(int index);
    // Moves entry `index` to another folder (the list keeps its order);
    // false when there is no such entry.
    bool SetDirectory(int index, const QString &directory);
    void Sort();

private:
    QString m_loadedFrom;
};
