/*
 * Returns the fixed file names of the main, questionnaire and blank project databases, and builds
 * the message and caption shown when the main or questionnaire database cannot be opened.
 */
#include "DatabaseFiles.h"

QString DatabaseFiles::Main()
{
    return QStringLiteral("ZizudODatabase.mdb");
}

QString DatabaseFiles::Questionnaires()
{
    return QStringLiteral("ZizudOQuestionnaires.mdb");
}

QString DatabaseFiles::BlankProject()
{
    return QStringLiteral("ZizudOprjBlank.mdb");
}

namespace {
// Fills the kind of database and its file name into one shared sentence, so the two missing-file
// texts differ only in those two values.
QString missingText(const QString &what, const QString &fileName)
{
    return QStringLiteral("Cannot open %1 file. Check directory where the file %2 is located in Preferences.")
        .arg(what, fileName);
}
} // namespace

QString DatabaseFiles::MainMissingText()
{
    return missingText(QStringLiteral("Main Database"), Main());
}

QString DatabaseFiles::MainMissingCaption()
{
    return QStringLiteral("Error Cannot Locate Main Database");
}

QString DatabaseFiles::QuestionnairesMissingText()
{
    return missingText(QStringLiteral("Questionnaire database"), Questionnaires());
}

QString DatabaseFiles::QuestionnairesMissingCaption()
{
    return QStringLiteral("Error Cannot Locate Questionnaires");
}
