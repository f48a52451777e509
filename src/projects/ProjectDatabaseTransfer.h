#pragma once

#include <QString>
#include <functional>

// Checks for bringing an existing project database into the project list
// and for copying one out.
class ProjectDatabaseTransfer
{
public:
    struct ImportCheck {
        bool ok = false;
        QString projectName; // the file's name without "zizudOprj.mdb"
        QString directory;   // the file's folder
        QString message;     // why it was refused
    };

    // The file must exist, its own name must end in "zizudOprj.mdb" after a
    // usable project name that the list does not hold yet (isListed), and it
    // must be a project database (its survey tables present).
    static ImportCheck CheckImport(const QString &file, const std::function<bool(const QString &)> &isListed);

    // Copies a project database to a new file; never replaces an existing one.
    // A copy that fails leaves the system's reason in *reason (nothing for
    // a target that is refused).
    static bool Export(const QString &source, const QString &target, QString *reason = nullptr);

    // Characters a project name cannot hold (it becomes part of a file name).
    static bool IsValidProjectName(const QString &name);
};
