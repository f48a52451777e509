/*
 * Moves a stored questionnaire between the database and a pair of exchange files. Export builds
 * the questionnaire file's contents and the report texts from one reading of the questions. It
 * writes the questionnaire file first and writes the companion only if that succeeded. Import
 * reads the questionnaire file and then its companion inside one transaction. On a database error
 * it trims the list back to its earlier size, because ReadQuestionnaireFile appends an entry.
 */
#include "QuestionnaireExchange.h"

#include "ExchangeFileAccess.h"
#include "Pocketfuncs.h"
#include "QuestionnaireDatabase.h"
#include "QuestionnaireList.h"
#include "ReportTextFile.h"
#include "platform/Database.h"

Outcome QuestionnaireExchange::Export(Database &db, const QuestionnaireList &list, int index,
                                      const QString &questionnairePath)
{
    // An out-of-range index or an empty path fails with a bare Outcome::Failed(), so nothing is
    // shown.
    if (index < 0 || index >= list.QuestionnaireCount() || questionnairePath.isEmpty())
        return Outcome::Failed();
    const SQList &entry = list.QuestionnaireEntries[size_t(index)];
    try {
        QuestionnaireFile::Contents questionnaire;
        questionnaire.Name = entry.Name;
        questionnaire.Standard = entry.Standard;
        questionnaire.ReportTemplate = entry.ReportTemplate;
        std::vector<qint32> nums;
        // ReadQuestions fills nums, and the same vector goes to LoadReportTexts. The report texts
        // are therefore loaded for exactly the questions and order that Questions holds.
        questionnaire.Questions = QuestionnaireDatabase::ReadQuestions(db, entry.Name, &nums);
        questionnaire.Sections = QuestionnaireDatabase::ReadSections(db, entry.Name);
        ReportStream texts;
        texts.LoadReportTexts(db, entry.Name, nums);
        const ReportTextFile::Contents reports{entry.Name, texts.Entries()};

        const Outcome written = ExchangeFileAccess::Save(
            questionnairePath, [&](QIODevice &file) { QuestionnaireFile::Write(file, questionnaire); });
        // A failed questionnaire write returns at once, so the companion file is not touched.
        if (!written)
            return written;
        return ExchangeFileAccess::Save(ReportTextFile::CompanionPath(questionnairePath),
                                        [&](QIODevice &file) { ReportTextFile::Write(file, reports); });
    } catch (const Error &e) {
        // Reading the stored questionnaire failed.
        return Outcome::Failed(QStringLiteral("The questionnaire could not be written to '%1': %2")
                                   .arg(questionnairePath, e.message()),
                               QStringLiteral("Write Error"), Outcome::ErrorIcon);
    }
}

QuestionnaireExchange::ImportResult QuestionnaireExchange::Import(Database &db, QuestionnaireList &list,
                                                                  const QString &questionnairePath,
                                                                  const QuestionnaireFile::NameResolver &resolveName)
{
    ImportResult result;
    const size_t entries = list.QuestionnaireEntries.size();
    try {
        Transaction transaction(db);
        const Outcome questionnaire = QuestionnaireFile::ReadQuestionnaireFile(db, list, questionnairePath, resolveName);
        if (!questionnaire) {
            if (questionnaire.HasMessage())
                result.Failures.push_back(questionnaire);
            return result;
        }
        // The entry just imported is the list's last, so its index is QuestionnaireCount() - 1.
        const Outcome reports = ReportTextFile::ReadReportFile(db, list, ReportTextFile::FindCompanion(questionnairePath),
                                                               list.QuestionnaireCount() - 1);
        // ReportsRead is true only when the companion was read successfully. A companion failure
        // that throws no exception is still committed along with the questionnaire.
        result.ReportsRead = reports.Ok();
        if (reports.HasMessage())
            result.Failures.push_back(reports);
        transaction.Commit();
    } catch (const DatabaseError &e) {
        // Nothing was imported, and the database is what failed: that one
        // message says it all.
        list.QuestionnaireEntries.resize(entries);
        // A fresh result is used, so any failures gathered before the exception are dropped.
        ImportResult failed;
        failed.Failures.push_back(ExchangeFileAccess::DatabaseFailed(e.message()));
        return failed;
    }
    // This is reached only after Commit. The early return for a broken questionnaire file leaves
    // Imported false.
    result.Imported = true;
    return result;
}
