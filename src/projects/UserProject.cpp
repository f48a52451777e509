#include "UserProject.h"

#include "BlankDatabases.h"
#include "DatabaseLocations.h"
#include "ProjectDatabaseTransfer.h"
#include "ProjectList.h"
#include "ProjectView.h"
#include "SurveyRowWriter.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

const QString UserProject::RootText = QStringLiteral("Phase I ESA Surveys");

UserProject::UserProject(Database &dataDB, ProjectView *view) : m_dataDB(dataDB), m_view(view) {}

void UserProject::setSurveyCommands(bool enabled)
{
    if (m_view)
        m_view->SetSurveyCommandsEnabled(enabled);
}

void UserProject::openDatabase(const QString &path)
{
    m_dataDB.Close();
    m_dataDB.SetDatabaseFile(path);
    m_dataDB.SetSchemaSteps(BlankDatabases::SchemaSteps(BlankDatabases::BlankProjectDatabase));
    m_dataDB.Open();
}

bool UserProject::LoadProject()
{
    UnloadProject();
    DatabasePath = DatabaseLocations::ProjectDatabaseFile(Directory, ProjectName);
    // A name from the list that could lead out of its folder opens nothing.
    if (!ProjectDatabaseTransfer::IsValidProjectName(ProjectName) || !QFileInfo(DatabasePath).isFile())
        return false;
    std::vector<QString> names;
    std::vector<qint32> ids;
    std::vector<SQList> questionnaires;
    try {
        openDatabase(DatabasePath);
        auto q = m_dataDB.Query(QStringLiteral(
            "SELECT SurveyID, SurveyName, Questionnaire, Standard, ReportTemplate, nQuestions FROM Surveys ORDER BY rowid"));
        while (q.Next()) {
            ids.push_back(qint32(q.Int(0)));
            names.push_back(q.Text(1));
            SQList entry;
            entry.Name = q.Text(2);
            entry.Standard = q.Text(3);
            entry.ReportTemplate = q.Text(4);
            entry.NumberOfQuestions = qint32(q.Int(5));
            questionnaires.push_back(std::move(entry));
        }
    } catch (...) {
        m_dataDB.Close();
        throw;
    }
    SurveyIDs = std::move(ids);
    SurveyNames = std::move(names);
    SurveyQuestionnaires = std::move(questionnaires);
    m_open = true;
    BuildProjectTree();
    setSurveyCommands(true);
    return true;
}

bool UserProject::UnloadProject()
{
    m_dataDB.Close();
    m_open = false;
    setSurveyCommands(false);
    if (m_view)
        m_view->ClearTree();
    SurveyNames.clear();
    SurveyIDs.clear();
    SurveyQuestionnaires.clear();
    if (m_view) {
        m_view->SetCloseProjectEnabled(false);
        m_view->ShowProjectWindow(false);
    }
    return true;
}

void UserProject::BuildProjectTree()
{
    if (!m_view)
        return;
    m_view->ShowProjectWindow(true);
    m_view->ClearTree();
    m_view->AddRootNode(RootText, ProjectView::RootImage);
    for (size_t i = 0; i < SurveyNames.size(); ++i) {
        if (!SurveyNames[i].isEmpty())
            m_view->AddSurveyNode(SurveyNames[i], SurveyIDs[i], ProjectView::SurveyImage);
    }
    m_view->ExpandAll();
}

namespace {
// Puts `temp` in place as `target` without ever replacing a file there: a
// hard link fails when the target exists; where links are not supported, a
// rename that refuses an existing target does the same.
bool placeWithoutReplacing(const QString &temp, const QString &target, QString &reason)
{
    std::error_code error;
    std::filesystem::create_hard_link(std::filesystem::path(temp.toStdU16String()),
                                      std::filesystem::path(target.toStdU16String()), error);
    if (!error) {
        QFile::remove(temp);
        return true;
    }
    if (error == std::errc::file_exists || QFileInfo::exists(target)) {
        reason = QStringLiteral("exists");
        return false;
    }
    QFile file(temp);
    if (file.rename(target))
        return true;
    reason = QFileInfo::exists(target) ? QStringLiteral("exists") : file.errorString();
    return false;
}
} // namespace

ProjectResult UserProject::CreateProject(const QString &name, const QString &folder, const QString &mainDatabaseDirectory,
                                         ProjectList &list)
{
    const QString exists = QStringLiteral(
        "Database file already exists in project directory. Use import project or delete project instead.");
    auto plain = [](const QString &message) {
        return ProjectResult::Failure(message, QStringLiteral("Error"), ProjectResult::Icon::None);
    };
    if (!ProjectDatabaseTransfer::IsValidProjectName(name))
        return ProjectResult::Failure(QStringLiteral("'%1' is not a valid project name.").arg(name));
    if (list.Contains(name))
        return ProjectResult::Failure(QStringLiteral("A project named '%1' is already in the project list.").arg(name));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return ProjectResult::Failure(QStringLiteral("The project directory '%1' does not exist.").arg(folder));
    const QString blank = DatabaseLocations::InFolder(mainDatabaseDirectory, BlankDatabases::BlankProjectDatabase);
    if (!QFileInfo(blank).isFile())
        return plain(QStringLiteral("Blank Database file can not be found. Contact Velmora."));
    const QString target = DatabaseLocations::ProjectDatabaseFile(folder, name);
    if (QFileInfo::exists(target))
        return plain(exists);

    // Copied under a temporary name in the same folder first, so the target
    // appears whole or not at all and never replaces a file that appeared
    // meanwhile.
    QString temp;
    {
        QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral(".newproject-XXXXXX")));
        if (!reserve.open())
            return ProjectResult::Failure(
                QStringLiteral("The project database cannot be made in '%1': %2").arg(folder, reserve.errorString()));
        temp = reserve.fileName();
        reserve.setAutoRemove(false);
    }
    QFile::remove(temp);
    QFile source(blank);
    if (!source.copy(temp)) {
        const QString reason = source.errorString();
        QFile::remove(temp);
        return ProjectResult::Failure(QStringLiteral("The blank database could not be copied to '%1': %2").arg(target, reason));
    }
    QString reason;
    if (!placeWithoutReplacing(temp, target, reason)) {
        QFile::remove(temp);
        if (reason == QStringLiteral("exists"))
            return plain(exists);
        return ProjectResult::Failure(QStringLiteral("The project database '%1' could not be made: %2").arg(target, reason));
    }

    UnloadProject();
    DatabasePath = target;
    ProjectName = name;
    Directory = folder;
    try {
        openDatabase(DatabasePath);
    } catch (const DatabaseError &e) {
        m_dataDB.Close();
        return ProjectResult::Failure(e.message());
    }
    m_open = true;
    setSurveyCommands(true);
    list.Add(SPList{name, DatabasePath, folder});
    BuildProjectTree();
    return ProjectResult::Success();
}

qint32 UserProject::AddSurvey(const QString &name)
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("No project is open."));
    m_dataDB.Execute(QStringLiteral("INSERT INTO Surveys (SurveyName, Questionnaire, Standard, ReportTemplate, nQuestions) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {name, Questionnaire, Standard, ReportTemplate, nQuestions});
    const qint32 id = qint32(m_dataDB.LastInsertRowId());
    SQList entry;
    entry.Name = Questionnaire;
    entry.Standard = Standard;
    entry.NumberOfQuestions = nQuestions;
    entry.ReportTemplate = ReportTemplate;
    SurveyQuestionnaires.push_back(entry);
    SurveyNames.push_back(name);
    SurveyIDs.push_back(id);
    if (m_view) {
        m_view->AddSurveyNode(name, id, ProjectView::SurveyImage);
        m_view->SelectSurveyNode(id);
    }
    return id;
}

void UserProject::DeleteSurvey(qint32 surveyID)
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("No project is open."));
    {
        Transaction transaction(m_dataDB);
        // Visited goes too: a later survey must not inherit stale flags.
        for (const char *table : {"Surveys", "SurveyStrings", "SurveyInts", "SurveyBools", "Visited"}) {
            const QString name = QLatin1String(table);
            if (name == QStringLiteral("Visited") && !m_dataDB.HasTable(name))
                continue;
            m_dataDB.Execute(QStringLiteral("DELETE FROM %1 WHERE SurveyID = ?").arg(name), {surveyID});
        }
        transaction.Commit();
    }
    size_t i = 0;
    while (i < SurveyIDs.size() && SurveyIDs[i] != surveyID)
        ++i;
    if (i == SurveyIDs.size())
        return;
    const size_t last = SurveyIDs.size() - 1;
    if (i != last) {
        std::swap(SurveyIDs[i], SurveyIDs[last]);
        std::swap(SurveyNames[i], SurveyNames[last]);
        std::swap(SurveyQuestionnaires[i], SurveyQuestionnaires[last]);
    }
    SurveyIDs.pop_back();
    SurveyNames.pop_back();
    SurveyQuestionnaires.pop_back();
    BuildProjectTree();
}

bool UserProject::EnsureVisitedTable()
{
    return EnsureVisitedTable(m_dataDB);
}

bool UserProject::EnsureVisitedTable(Database &db)
{
    // HasTable throws for a locked or damaged file: only a table that is
    // really missing is created.
    if (db.HasTable(QStringLiteral("Visited")))
        return false;
    db.Execute(QStringLiteral("CREATE TABLE Visited (SurveyID INTEGER, Answer INTEGER, Visited INTEGER, "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (SurveyID, Answer))"));
    return true;
}

ProjectResult UserProject::ImportSurveyResponses(const QString &path, qint32 surveyID)
{
    QByteArray bytes;
    QString error;
    if (!SurveyResponseFile::ReadFile(path, bytes, &error))
        return ProjectResult::Failure(error);
    return ImportSurveyResponses(bytes, surveyID);
}

ProjectResult UserProject::ImportSurveyResponses(const QByteArray &bytes, qint32 surveyID)
{
    SurveyResponseFile::Contents contents;
    QString error;
    if (!SurveyResponseFile::Parse(bytes, contents, &error))
        return ProjectResult::Failure(error);
    return ImportSurveyResponses(contents, surveyID);
}

ProjectResult UserProject::ImportSurveyResponses(const SurveyResponseFile::Contents &contents, qint32 surveyID)
{
    for (size_t i = 0; i < contents.Answers.size(); ++i) {
        if (contents.Answers[i].Instances.size() > size_t(AnswerSlot::MaxInstances))
            return ProjectResult::Failure(QStringLiteral("Answer %1 of the survey file holds more than %2 entries.")
                                              .arg(i + 1).arg(AnswerSlot::MaxInstances));
    }
    try {
        EnsureVisitedTable();
        Transaction transaction(m_dataDB);
        for (const char *table : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            m_dataDB.Execute(QStringLiteral("DELETE FROM %1 WHERE SurveyID = ?").arg(QLatin1String(table)), {surveyID});
        SurveyRowWriter writer(m_dataDB, surveyID);
        for (size_t i = 0; i < contents.Answers.size(); ++i) {
            const SAnswer &a = contents.Answers[i];
            const qint32 index = qint32(i);
            writer.WriteValues(index, 0, a);
            writer.WriteVisited(index, a.Visited);
            for (size_t k = 0; k < a.Instances.size(); ++k)
                writer.WriteValues(index, int(k) + 1, a.Instances[k]);
        }
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return ProjectResult::Failure(e.message());
    }
    return ProjectResult::Success();
}
