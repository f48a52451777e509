/*
 * Builds a project's survey-list path and its survey-file paths from the project and survey
 * numbers.
 */
#include "DeviceSurveyList.h"

namespace {

QString ProjectFolder(qint32 project)
{
    // The project number fills both %1 places, e.g. project 7 gives "...\prj7\prj7".
    return QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\prj%1\\prj%1").arg(project);
}

} // namespace

QString DeviceSurveyList::Path(qint32 project)
{
    return ProjectFolder(project) + QStringLiteral(".prj");
}

QString DeviceSurveyList::SurveyPath(qint32 project, qint32 survey)
{
    return ProjectFolder(project) + QStringLiteral("Survey%1.esa").arg(survey);
}
