/*
 * Records which survey a window shows and in which database file, and matches both, comparing
 * files by path so that two spellings of one file agree.
 */
#include "SurveyChild.h"

#include <QFileInfo>

namespace {
QString sameFileKey(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has no canonical path, so its absolute path is compared instead.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

void SurveyChild::SetSurveyIdentity(qint32 surveyID, const QString &databaseFile)
{
    m_surveyID = surveyID;
    m_databaseFile = databaseFile;
}

bool SurveyChild::Shows(qint32 surveyID, const QString &databaseFile) const
{
    return m_surveyID == surveyID && !m_databaseFile.isEmpty() && sameFileKey(m_databaseFile) == sameFileKey(databaseFile);
}
