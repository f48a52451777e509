/*
 * Holds the state of the one open project: the Database handed in, pointed at the project's file,
 * plus the project's name, folder, path and survey list. LoadProject and CreateProject close
 * whatever is open first. They then open the file and fill those members, and only after that set
 * m_open and emit projectOpened. UnloadProject clears them all. Survey changes go through
 * ProjectStore first and touch m_surveys only once the write has returned, then emit the signal
 * the tree follows. Response imports go through three stages, read, parse and store, each overload
 * handing on to the next.
 */
#include "UserProject.h"

#include "BlankDatabases.h"
#include "DatabaseLocations.h"
#include "ProjectDatabaseTransfer.h"
#include "ProjectList.h"
#include "ProjectStore.h"
#include "ResponseStore.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

const QString UserProject::RootText = QStringLiteral("Phase I ESA Surveys");

UserProject::UserProject(Database &dataDB, QObject *parent) : QObject(parent), m_dataDB(dataDB) {}

std::vector<qint32> UserProject::SurveyIDs() const
{
    std::vector<qint32> ids;
    for (const Survey &survey : m_surveys)
        ids.push_back(survey.ID);
    return ids;
}

std::vector<QString> UserProject::SurveyNames() const
{
    std::vector<QString> names;
    for (const Survey &survey : m_surveys)
        names.push_back(survey.Name);
    return names;
}

void UserProject::openDatabase(const QString &path)
{
    ProjectStore::Open(m_dataDB, path);
}

bool UserProject::LoadProject(const QString &name, const QString &directory)
{
    // Closing first means that a false return or an exception leaves no project open.
    UnloadProject();
    const QString path = DatabaseLocations::ProjectDatabaseFile(directory, name);
    // A name from the list that could lead out of its folder opens nothing.
    if (!ProjectDatabaseTransfer::IsValidProjectName(name) || !QFileInfo(path).isFile())
        return false;
    std::vector<Survey> surveys;
    // A failed open or read closes the database before the exception goes on, so the shared handle
    // is not left on a file whose project never loaded.
    try {
        openDatabase(path);
        surveys = ProjectStore::ReadSurveys(m_dataDB);
    } catch (...) {
        m_dataDB.Close();
        throw;
    }
    // The members are set only after both the open and the read have succeeded.
    m_surveys = std::move(surveys);
    m_projectName = name;
    m_directory = directory;
    m_databasePath = path;
    m_open = true;
    Q_EMIT projectOpened();
    return true;
}

void UserProject::UnloadProject()
{
    m_dataDB.Close();
    // wasOpen makes a close with nothing open emit no projectClosed. The database is closed either
    // way.
    const bool wasOpen = m_open;
    m_open = false;
    m_surveys.clear();
    m_projectName.clear();
    m_directory.clear();
    m_databasePath.clear();
    if (wasOpen)
        Q_EMIT projectClosed();
}

bool UserProject::IsNewProjectName(const QString &name)
{
    // trimmed() strips any whitespace, not only spaces. So " Farm" fails because it differs from
    // "Farm".
    return ProjectDatabaseTransfer::IsValidProjectName(name) && name != QLatin1String(".")
        && name != QLatin1String("..") && name == name.trimmed();
}

namespace {
Outcome failure(const QString &message)
{
    // Failures built here carry the error icon. The `plain` lambda in CreateProject builds them
    // without one.
    return Outcome::Failed(message, QStringLiteral("Error"), Outcome::ErrorIcon);
}

// Puts `temp` in place as `target` without ever replacing a file there: a
// hard link fails when the target exists; where links are not supported, a
// rename that refuses an existing target does the same.
bool placeWithoutReplacing(const QString &temp, const QString &target, QString &reason)
{
    // This overload reports failure through `error` instead of throwing.
    std::error_code error;
    std::filesystem::create_hard_link(std::filesystem::path(temp.toStdU16String()),
                                      std::filesystem::path(target.toStdU16String()), error);
    // With the link made, the file has two names; removing the temporary one leaves it under
    // target alone.
    if (!error) {
        QFile::remove(temp);
        return true;
    }
    // The link either refused an existing target, or one is there now; in both cases nothing is
    // renamed over it.
    if (error == std::errc::file_exists || QFileInfo::exists(target)) {
        reason = QStringLiteral("exists");
        return false;
    }
    // This is reached only when linking failed for another reason. QFile::rename returns false
    // when the new name already exists.
    QFile file(temp);
    if (file.rename(target))
        return true;
    // "exists" is a marker that CreateProject compares against, not text shown to the user.
    reason = QFileInfo::exists(target) ? QStringLiteral("exists") : file.errorString();
    return false;
}
} // namespace

Outcome UserProject::CreateProject(const QString &name, const QString &folder, const QString &mainDatabaseDirectory,
                                   ProjectList &list)
{
    const QString exists = QStringLiteral(
        "Database file already exists in project directory. Use import project or delete project instead.");
    auto plain = [](const QString &message) { return Outcome::Failed(message, QStringLiteral("Error")); };
    // Every check before the copy leaves the disk, the list and the open project untouched.
    if (!IsNewProjectName(name))
        return failure(QStringLiteral("'%1' is not a valid project name.").arg(name));
    if (list.Contains(name))
        return failure(QStringLiteral("A project named '%1' is already in the project list.").arg(name));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failure(QStringLiteral("The project directory '%1' does not exist.").arg(folder));
    const QString blank = DatabaseLocations::InFolder(mainDatabaseDirectory, BlankDatabases::BlankProjectDatabase);
    if (!QFileInfo(blank).isFile())
        return plain(QStringLiteral("Blank Database file can not be found. Contact Velmora."));
    const QString target = DatabaseLocations::ProjectDatabaseFile(folder, name);
    // This early check gives the friendly message. placeWithoutReplacing still guards against a
    // file that appears after it.
    if (QFileInfo::exists(target))
        return plain(exists);

    // Copied under a temporary name in the same folder first, so the target
    // appears whole or not at all and never replaces a file that appeared
    // meanwhile.
    QString temp;
    {
        // QTemporaryFile is used only to reserve a unique name in the target folder. It replaces
        // the X's with random characters, and the same folder keeps the later link or rename on
        // one file system.
        QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral(".newproject-XXXXXX")));
        if (!reserve.open())
            return failure(
                QStringLiteral("The project database cannot be made in '%1': %2").arg(folder, reserve.errorString()));
        temp = reserve.fileName();
        // With auto-remove off, leaving the block closes the file but keeps it. It is then
        // removed, because QFile::copy refuses a destination that exists.
        reserve.setAutoRemove(false);
    }
    QFile::remove(temp);
    QFile source(blank);
    if (!source.copy(temp)) {
        const QString reason = source.errorString();
        // Removes whatever part of the copy was written.
        QFile::remove(temp);
        return failure(QStringLiteral("The blank database could not be copied to '%1': %2").arg(target, reason));
    }
    QString reason;
    if (!placeWithoutReplacing(temp, target, reason)) {
        // On success the temporary name was already removed or renamed, so only a failure leaves
        // it to clean up here.
        QFile::remove(temp);
        if (reason == QStringLiteral("exists"))
            return plain(exists);
        return failure(QStringLiteral("The project database '%1' could not be made: %2").arg(target, reason));
    }

    // The open project is closed only now that the new file is in place. If the open then fails,
    // no project is open, and the new file stays on disk without a list entry.
    UnloadProject();
    try {
        openDatabase(target);
    } catch (const DatabaseError &e) {
        m_dataDB.Close();
        return failure(e.message());
    }
    m_databasePath = target;
    m_projectName = name;
    m_directory = folder;
    m_open = true;
    // The list entry is added only after the new database has opened.
    list.Add(SPList{name, target, folder});
    Q_EMIT projectOpened();
    return Outcome();
}

qint32 UserProject::AddSurvey(const QString &name, const SQList &questionnaire)
{
    // The row comes first: if InsertSurveyRow throws, no entry is added and no signal goes out.
    const qint32 id = InsertSurveyRow(name, questionnaire);
    AddSurveyEntry(id, name, questionnaire);
    return id;
}

qint32 UserProject::InsertSurveyRow(const QString &name, const SQList &questionnaire)
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("No project is open."));
    return ProjectStore::InsertSurvey(m_dataDB, name, questionnaire);
}

void UserProject::AddSurveyEntry(qint32 surveyID, const QString &name, const SQList &questionnaire)
{
    // Only what the table holds is kept, as a reload would read it.
    Survey survey;
    survey.ID = surveyID;
    survey.Name = name;
    // Only these four questionnaire fields are copied; the other SQList members keep their
    // defaults.
    survey.Questionnaire.Name = questionnaire.Name;
    survey.Questionnaire.Standard = questionnaire.Standard;
    survey.Questionnaire.ReportTemplate = questionnaire.ReportTemplate;
    survey.Questionnaire.NumberOfQuestions = questionnaire.NumberOfQuestions;
    m_surveys.push_back(std::move(survey));
    Q_EMIT surveyAdded(surveyID, name);
}

void UserProject::DeleteSurvey(qint32 surveyID)
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("No project is open."));
    // The database goes first. If it throws, m_surveys and the signals are untouched.
    ProjectStore::DeleteSurvey(m_dataDB, surveyID);
    size_t i = 0;
    while (i < m_surveys.size() && m_surveys[i].ID != surveyID)
        ++i;
    // An ID not in the list has still been deleted from the database, but emits no signal.
    if (i == m_surveys.size())
        return;
    // Example: deleting ID 5 from [5, 7, 9] moves 9 into the first place, leaving [9, 7].
    if (i + 1 != m_surveys.size())
        m_surveys[i] = std::move(m_surveys.back());
    m_surveys.pop_back();
    Q_EMIT surveyDeleted(surveyID);
}

Outcome UserProject::ImportSurveyResponses(const QString &path, qint32 surveyID)
{
    QByteArray bytes;
    QString error;
    // A file that cannot be read returns before parsing, so nothing is written.
    if (!SurveyResponseFile::ReadFile(path, bytes, &error))
        return failure(error);
    return ImportSurveyResponses(bytes, surveyID);
}

Outcome UserProject::ImportSurveyResponses(const QByteArray &bytes, qint32 surveyID)
{
    SurveyResponseFile::Contents contents;
    QString error;
    // The whole file is parsed here, before ResponseStore is reached.
    if (!SurveyResponseFile::Parse(bytes, contents, &error))
        return failure(error);
    return ImportSurveyResponses(contents, surveyID);
}

Outcome UserProject::ImportSurveyResponses(const SurveyResponseFile::Contents &contents, qint32 surveyID)
{
    // ResponseStore's outcome is returned as it is.
    return ResponseStore::ImportAnswers(m_dataDB, surveyID, contents.Answers);
}
