#pragma once

#include "platform/forms/MdiChild.h"

#include <QString>

// A survey window as the main window sees it (Save stores its answers). It
// knows which survey it shows and in which project database, so the project
// commands can find and close the windows of a survey or a project.
class SurveyChild : public MdiChild
{
    Q_OBJECT

public:
    using MdiChild::MdiChild;

    void SetSurveyIdentity(qint32 surveyID, const QString &databaseFile);
    qint32 SurveyIdentity() const { return m_surveyID; }
    QString SurveyDatabaseFile() const { return m_databaseFile; }
    // Whether the window shows this survey of this project database.
    bool Shows(qint32 surveyID, const QString &databaseFile) const;

private:
    qint32 m_surveyID = 0;
    QString m_databaseFile;
};
