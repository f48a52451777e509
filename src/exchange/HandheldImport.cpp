/*
 * Reads the handheld's project and survey listings and imports single surveys, reporting through
 * callbacks and returned texts rather than widgets. ReadProjectListing reads the project listing
 * and then each project's survey list. It hands projects and surveys to a ListingSink in order and
 * gathers damage texts for a final status. MatchHeader and ReadSurveyHeader read a survey's header
 * and look up its questionnaire by exact name. ImportSurveyFile runs MatchHeader on the whole
 * file, parses it, and then writes the survey in one transaction.
 */
#include "HandheldImport.h"

#include "DeviceFileAccess.h"
#include "DeviceSurveyList.h"
#include "ProjectListingFile.h"
#include "SurveyFileHeader.h"
#include "platform/Database.h"
#include "platform/DatabaseError.h"
#include "projects/SurveyResponseFile.h"
#include "projects/UserProject.h"

QString HandheldImport::DamagedListingText(const QString &deviceFolder, const QString &problem)
{
    return QStringLiteral("The project listing in the folder '%1' is damaged: ").arg(deviceFolder) + problem
           + QLatin1Char('.');
}

QString HandheldImport::DamagedSurveyListText(const QString &project, const QString &problem)
{
    return QStringLiteral("The survey list of the project '%1' on the handheld is damaged: ").arg(project) + problem
           + QLatin1Char('.');
}

QString HandheldImport::UnreadableListingText(const QString &reason)
{
    return QStringLiteral("Error: Projects could not be read!\n") + reason;
}

QString HandheldImport::ListingCappedText()
{
    return QStringLiteral("The handheld lists more than %1 projects and surveys; only the first %1 are shown.")
        .arg(MaxListingEntries);
}

namespace {

// Why the listing could not be read at all: missing, or there but not readable.
QString ListingProblem(const DeviceFileAccess &files, const QString &deviceFolder, const QString &error)
{
    // FindFiles tells a missing listing apart from one that exists but failed to read.
    const QString path = ProjectListingFile::Path();
    if (files.FindFiles(path).isEmpty())
        return QStringLiteral("The folder '%1' holds no project listing '%2'.").arg(deviceFolder, path);
    return QStringLiteral("The project listing in the folder '%1' could not be read: %2").arg(deviceFolder, error);
}

} // namespace

void HandheldImport::ReadProjectListing(const DeviceFileAccess &files, const QString &deviceFolder,
                                        const ListingSink &sink)
{
    QStringList damage;
    // Every damage is kept for the final status and, when Trace is set, logged at once.
    auto found = [&](const QString &text) {
        damage << text;
        if (sink.Trace)
            sink.Trace(text);
    };
    QByteArray listing;
    QString error;
    // The read comes before the first status; a cancel at that status ends the listing without
    // saying whether the read worked.
    const bool opened = files.ReadAll(ProjectListingFile::Path(), MaxListingBytes, listing, &error);
    if (!sink.Status(QStringLiteral("Getting Project Listing...")))
        return;
    if (!opened) {
        sink.Status(UnreadableListingText(ListingProblem(files, deviceFolder, error)));
        return;
    }
    const DeviceNameListRead projects = ProjectListingFile::Read(listing);
    // A damaged listing still shows its sound entries. A count beyond MaxProjects is refused
    // outright, with the damage text as the reason.
    if (!projects.Complete) {
        found(DamagedListingText(deviceFolder, projects.Problem));
        if (projects.Count > ProjectListingFile::MaxProjects) {
            sink.Status(UnreadableListingText(damage.first()));
            return;
        }
    }
    // This counts the entries actually read, not the count the file gives, so a damaged listing
    // reports fewer.
    if (!sink.Status(QStringLiteral("Geting data for %1 projects...").arg(projects.Entries.size())))
        return;
    qint64 shown = 0;
    bool capped = false;
    // shown counts projects and surveys together; reaching MaxListingEntries at either level sets
    // capped, which ends both loops.
    for (const DeviceNameEntry &project : projects.Entries) {
        if (shown >= MaxListingEntries) {
            capped = true;
            break;
        }
        // Each project sends two statuses and one add; a false from any of them ends the listing
        // with no final status.
        if (!sink.Status(QStringLiteral("Getting Project ") + project.Name) || !sink.Status(project.Name)
            || !sink.AddProject(project.Name))
            return;
        ++shown;
        // A project without a survey list has no surveys yet.
        QByteArray surveyList;
        // A survey list that cannot be read counts as missing and gives no damage line.
        if (!files.ReadAll(DeviceSurveyList::Path(project.Number), MaxListingBytes, surveyList))
            continue;
        const DeviceNameListRead surveys = DeviceSurveyList::Read(surveyList);
        // As with the project listing, a damaged survey list shows its sound entries, but one
        // whose count exceeds MaxSurveys shows none, only its damage line.
        if (!surveys.Complete)
            found(DamagedSurveyListText(project.Name, surveys.Problem));
        if (surveys.Count > DeviceSurveyList::MaxSurveys)
            continue;
        for (const DeviceNameEntry &survey : surveys.Entries) {
            if (shown >= MaxListingEntries) {
                capped = true;
                break;
            }
            tagPOCKET_RESPONSE_INFO record;
            record.SurveyName = survey.Name;
            record.DevicePath = DeviceSurveyList::SurveyPath(project.Number, survey.Number);
            if (!sink.AddSurvey(record))
                return;
            ++shown;
        }
        if (capped)
            break;
    }
    if (capped) {
        // The cap goes first, so it is the text shown when several things went wrong.
        damage.prepend(ListingCappedText());
        if (sink.Trace)
            sink.Trace(damage.first());
    }
    if (damage.isEmpty()) {
        sink.Status(QStringLiteral("Done"));
        return;
    }
    // Only the first text is shown and the rest are counted: three damages give the first plus " 2
    // more lists are damaged (see the log)."
    QString text = damage.first();
    if (damage.size() > 1)
        text += QStringLiteral(" %1 more lists are damaged (see the log).").arg(damage.size() - 1);
    // A damaged listing file is named as one that could not be read; the
    // cap and damaged survey lists are told on their own.
    sink.Status(!projects.Complete && !capped ? UnreadableListingText(text) : QStringLiteral("Error: ") + text);
}

HandheldImport::HeaderResult HandheldImport::MatchHeader(const QByteArray &bytes, tagPOCKET_RESPONSE_INFO &record,
                                                         const std::vector<SQList> &questionnaires,
                                                         QString *questionnaireName)
{
    // Unreadable returns before the record or questionnaireName is touched.
    const std::optional<SurveyFileHeader> header = SurveyFileHeader::Read(bytes);
    if (!header)
        return HeaderResult::Unreadable;
    const QString name = SurveyFileHeader::QuestionnaireName(header->Path);
    if (questionnaireName)
        *questionnaireName = name;
    // The first equal name wins; an empty name never matches.
    for (const SQList &entry : questionnaires) {
        // Exact comparison: the name as the handheld stores it.
        if (!name.isEmpty() && entry.Name == name) {
            record.Questionnaire = entry.Name;
            record.Standard = entry.Standard;
            record.ReportTemplate = entry.ReportTemplate;
            record.nQuestions = header->QuestionCount;
            record.HeaderRead = true;
            return HeaderResult::Matched;
        }
    }
    record.Questionnaire = QStringLiteral("Error");
    record.ReportTemplate = QStringLiteral("Error");
    record.nQuestions = 0;
    record.HeaderRead = false;
    return HeaderResult::NoMatch;
}

HandheldImport::HeaderResult HandheldImport::ReadSurveyHeader(const DeviceFileAccess &files,
                                                              tagPOCKET_RESPONSE_INFO &record,
                                                              const std::vector<SQList> &questionnaires,
                                                              QString *questionnaireName, QString *problem)
{
    QByteArray start;
    QString error;
    // Only the first 4 + MaxPathBytes + 4 bytes are fetched, not the whole survey.
    if (!files.ReadStart(record.DevicePath, 4 + SurveyFileHeader::MaxPathBytes + 4, start, &error)) {
        if (problem)
            *problem = error;
        return HeaderResult::Unreadable;
    }
    const HeaderResult result = MatchHeader(start, record, questionnaires, questionnaireName);
    // A failed read reports the device error; bytes that were read but give no header are
    // described by DamagedSurveyFileText instead.
    if (result == HeaderResult::Unreadable && problem)
        *problem = DamagedSurveyFileText(record.SurveyName, start);
    return result;
}

QString HandheldImport::DamagedSurveyFileText(const QString &survey, const QByteArray &bytes)
{
    // The full reader names what is wrong; its own opening ("The survey
    // file is damaged") would say the same again.
    SurveyResponseFile::Contents ignored;
    QString error;
    // Parse runs only for its error text; its result and contents are not used.
    SurveyResponseFile::Parse(bytes, ignored, &error);
    const QString text = QStringLiteral("The survey file of '%1' on the handheld is damaged").arg(survey);
    const QString damaged = QStringLiteral("The survey file is damaged");
    const QString rest = error.mid(damaged.size());
    // An error that opens with the damaged phrase followed by ':', '.' or a space keeps the rest
    // after the new opening, e.g. "The survey file is damaged: bad count" becomes "...'X' on the
    // handheld is damaged: bad count". One that opens with "The survey file " keeps its verb after
    // "it". Anything else follows ": ", or a bare period ends the text when the error is empty.
    if (error.startsWith(damaged) && !rest.isEmpty() && QStringLiteral(":. ").contains(rest.front()))
        return text + rest;
    const QString subject = QStringLiteral("The survey file ");
    if (error.startsWith(subject))
        return text + QStringLiteral(": it ") + error.mid(subject.size());
    return text + (error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error);
}

namespace {
// Every import failure carries the same title and the error icon.
Outcome failure(const QString &message)
{
    return Outcome::Failed(message, QStringLiteral("Error"), Outcome::ErrorIcon);
}
} // namespace

QString HandheldImport::MissingQuestionnaireText(const QString &questionnaire, const QString &survey)
{
    return QStringLiteral("The questionnaire '") + questionnaire + QStringLiteral("' of the survey '") + survey
           + QStringLiteral("' could not be located.\nThe survey has not been imported.");
}

Outcome HandheldImport::ImportSurveyFile(const DeviceFileAccess &files, UserProject &project,
                                         tagPOCKET_RESPONSE_INFO &record, const std::vector<SQList> &questionnaires)
{
    const QString notImported = QStringLiteral("\nThe survey has not been imported.");
    // This check comes first, so nothing is read from the device when there is no project to
    // import into.
    if (!project.IsOpen())
        return failure(QStringLiteral("No project is open.") + notImported);
    QByteArray bytes;
    QString error;
    // No sharing: the handheld application must not change the file while it is copied.
    if (!files.ReadAll(record.DevicePath, MaxSurveyBytes, bytes, &error, false))
        return failure(QStringLiteral("The survey '%1' could not be read: ").arg(record.SurveyName)
                                      + error + notImported);
    // Matching works on a copy, so record changes only on NoMatch and on success; it is left as it
    // was on Unreadable, parse and database failures.
    tagPOCKET_RESPONSE_INFO matched = record;
    QString questionnaire;
    switch (MatchHeader(bytes, matched, questionnaires, &questionnaire)) {
    case HeaderResult::Unreadable:
        return failure(DamagedSurveyFileText(record.SurveyName, bytes) + notImported);
    case HeaderResult::NoMatch:
        record = matched;
        return failure(MissingQuestionnaireText(questionnaire, record.SurveyName));
    case HeaderResult::Matched:
        break;
    }
    SurveyResponseFile::Contents contents;
    // The full parse runs before any database write, so a damaged body fails with nothing written.
    if (!SurveyResponseFile::Parse(bytes, contents))
        return failure(DamagedSurveyFileText(record.SurveyName, bytes) + notImported);

    // The entry is rebuilt from the matched record, and NumberOfQuestions comes from the file's
    // header.
    SQList questionnaireEntry;
    questionnaireEntry.Name = matched.Questionnaire;
    questionnaireEntry.Standard = matched.Standard;
    questionnaireEntry.NumberOfQuestions = matched.nQuestions;
    questionnaireEntry.ReportTemplate = matched.ReportTemplate;
    Database &db = project.DataDatabase();
    qint32 id = 0;
    Outcome result;
    try {
        // The survey row and its responses commit together; a failed result or a DatabaseError
        // leaves the transaction uncommitted.
        Transaction transaction(db);
        id = project.InsertSurveyRow(record.SurveyName, questionnaireEntry);
        result = project.ImportSurveyResponses(contents, id);
        if (result)
            transaction.Commit();
    } catch (const DatabaseError &e) {
        result = failure(e.message());
    }
    if (!result)
        return failure(QStringLiteral("The survey '%1' could not be imported: ").arg(record.SurveyName) + result.Text());
    // Only a survey whose rows are committed joins the open project.
    project.AddSurveyEntry(id, record.SurveyName, questionnaireEntry);
    record = matched;
    // The record ends with the matched questionnaire data and the new row's id.
    record.SurveyID = id;
    return Outcome();
}
