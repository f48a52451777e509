#pragma once

#include <QString>

class UserProject;

// What the handheld import and the merge reach of the project side: the open
// project, a new project through the New Project dialog, the open-project
// command and the recent-project list. One object serves them all, so the
// project database is reached by one path only.
class ProjectAccess
{
public:
    virtual ~ProjectAccess() = default;

    virtual UserProject &Project() = 0;
    // The New Project dialog with a proposed name; true when the project was
    // made and is the open project.
    virtual bool CreateProject(const QString &proposedName) = 0;
    // The open-project command, picker included.
    virtual void OpenProject() = 0;
    virtual void AddRecentProject(const QString &name) = 0;
};
