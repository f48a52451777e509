#pragma once

#include <QString>
#include <optional>

// What the main window asks of the project side: the project list, the open
// project and the project and survey commands. The main window disables the
// commands while no implementation is installed; after every call it brings
// its project controls in line with IsProjectOpen (UpdateProjectCommands).
class ProjectCommands
{
public:
    enum class OpenResult {
        NotFound, // no project of that name in the list; nothing changed
        Failed,   // in the list, but its database could not be opened
        Opened,
        Cancelled, // a survey window of the open project refused to close; nothing changed
    };
    struct Location {
        QString name;
        QString directory;
    };

    virtual ~ProjectCommands() = default;

    // The project list in the main database ProjectDB points at; called only
    // while that file is a database, and saved only into the file it was
    // loaded from (Load answers whether the list was read).
    virtual bool LoadProjectList() = 0;
    virtual void SaveProjectList() = 0;
    virtual bool HasProject(const QString &name) const = 0;
    // Adds a project to the list, keeping the list sorted by name.
    virtual void AddProjectEntry(const QString &name, const QString &directory) = 0;

    virtual bool IsProjectOpen() const = 0;
    // Opens the listed project of this name (a recent-project menu item).
    virtual OpenResult OpenRecentProject(const QString &name) = 0;
    // Lets the user pick a listed project to export; none when cancelled.
    virtual std::optional<Location> SelectProjectForExport() = 0;

    virtual void NewProject() = 0;
    virtual void OpenProject() = 0;
    virtual void CloseProject() = 0;
    virtual void DeleteProject() = 0;
    virtual void NewSurvey() = 0;
    virtual void DeleteSurvey() = 0;   // the survey selected in the project tree
    virtual void OpenSelectedSurvey() = 0;
    virtual void EditMacros() = 0;
};
