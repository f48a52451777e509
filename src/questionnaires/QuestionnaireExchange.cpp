#include "QuestionnaireExchange.h"

#include "ExchangeFileAccess.h"
#include "Pocketfuncs.h"
#include "QuestionnaireDatabase.h"
#include "QuestionnaireList.h"
#include "ReportTextFile.h"
#include "platform/Database.h"
#include "platform/PromptService.h"

bool QuestionnaireExchange::Export(Database &db, const QuestionnaireList &list, int index, const QString &questionnairePath)
{
    if (index < 0 || index >= list.QuestionnaireCount() || questionnairePath.isEmpty())
        return false;
    const SQList &entry = list.QuestionnaireEntries[size_t(index)];
    try {
        QuestionnaireFile::Contents questionnaire;
        questionnaire.Name = entry.Name;
        questionnaire.Standard = entry.Standard;
        questionnaire.ReportTemplate = entry.ReportTemplate;
        std::vector<qint32> nums;
        questionnaire.Questions = QuestionnaireDatabase::ReadQuestions(db, entry.Name, &nums);
        questionnaire.Sections = QuestionnaireDatabase::ReadSections(db, entry.Name);
        ReportStream texts;
        texts.LoadReportTexts(db, entry.Name, nums);
        const ReportTextFile::Contents reports{entry.Name, texts.Entries()};

        return ExchangeFileAccess::Save(questionnairePath,
                                        [&](QIODevice &file) { QuestionnaireFile::Write(file, questionnaire); })
            && ExchangeFileAccess::Save(ReportTextFile::CompanionPath(questionnairePath),
                                        [&](QIODevice &file) { ReportTextFile::Write(file, reports); });
    } catch (const ExchangeFileError &) {
        return false;
    } catch (const DatabaseError &) {
        return false;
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
        if (!QuestionnaireFile::ReadQuestionnaireFile(db, list, questionnairePath, resolveName))
            return result;
        result.ReportsRead = ReportTextFile::ReadReportFile(db, list, ReportTextFile::CompanionPath(questionnairePath),
                                                            list.QuestionnaireCount() - 1);
        transaction.Commit();
    } catch (const DatabaseError &) {
        list.QuestionnaireEntries.resize(entries);
        MessageBox(nullptr, QuestionnaireFile::ReadErrorText, QuestionnaireFile::ReadErrorCaption);
        return ImportResult();
    }
    result.Imported = true;
    return result;
}
