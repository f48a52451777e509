/*
 * Reads and rewrites one survey's rows in the project database. ReadSurvey takes the header row.
 * ReadAnswers fills the caller's answers from the Visited table and the three value tables,
 * unpacking each stored slot with AnswerSlot into an answer or one of its instances, and passes
 * rows it cannot place to the caller's callback. SaveAnswers and ImportAnswers check instance
 * counts before touching the database, then delete the survey's rows through DeleteAnswerRows and
 * write them anew with SurveyRowWriter inside one Transaction; a DatabaseError becomes a failed
 * Outcome. EnsureVisitedTable runs before that transaction opens, so a created table stays even
 * when the save then fails.
 */
#include "ResponseStore.h"

#include "SurveyRowWriter.h"
#include "platform/Database.h"
#include "questionnaires/LoadProgress.h"

#include <algorithm>
#include <climits>

namespace {
// The caption of every failure this file returns.
const QString ErrorCaption = QStringLiteral("Error");

Outcome failure(const QString &message)
{
    return Outcome::Failed(message, ErrorCaption, Outcome::ErrorIcon);
}

// The entry a stored instance number names, growing the instances to it.
SAnswer &instanceOf(SAnswer &answer, int instance)
{
    // Instance numbers start at 1, because 0 names the answer itself in targetOf, which calls this
    // only for instance > 0. Instance 3 on an answer holding one entry grows Instances to three,
    // leaves entry 1 empty and returns entry index 2.
    if (size_t(instance) > answer.Instances.size())
        answer.Instances.resize(size_t(instance));
    return answer.Instances[size_t(instance) - 1];
}

// How many instances of an answer are saved: its count, within those held.
int instancesToSave(const SAnswer &answer)
{
    // A negative InstanceCount counts as 0. With InstanceCount 5 and 3 entries held, 3 are saved;
    // with InstanceCount 2 and 3 held, only 2 are saved and the third entry is not written.
    return int(std::min<qint64>(std::max<qint32>(answer.InstanceCount, 0), qint64(answer.Instances.size())));
}
} // namespace

ResponseStore::SurveyRow ResponseStore::ReadSurvey(Database &db, qint32 surveyID)
{
    SurveyRow survey;
    auto row = db.Query(QStringLiteral("SELECT Questionnaire, Standard, SurveyName, ReportTemplate, nQuestions "
                                       "FROM Surveys WHERE SurveyID = ?"),
                        {surveyID});
    // A missing survey gives the default row (empty texts, count 0) rather than an error.
    if (!row.Next())
        return survey;
    survey.Questionnaire = row.Text(0);
    survey.Standard = row.Text(1);
    survey.SurveyName = row.Text(2);
    survey.ReportTemplate = row.Text(3);
    survey.QuestionCount = row.Int(4);
    return survey;
}

void ResponseStore::ReadAnswers(Database &db, qint32 surveyID, std::vector<SAnswer> &answers, qint64 storedCount,
                                int first, int last, bool visitedMarks, const SkippedRow &skipped)
{
    // With last < 0 every row is read and first is ignored.
    const bool ranged = last >= 0;
    const QVariantList selected = ranged ? QVariantList{surveyID, first, last} : QVariantList{surveyID};
    // The same order within the range: the index holds it.
    const QString range = ranged ? QStringLiteral(" AND AnswerNum >= ? AND AnswerNum < ?") : QString();
    // Answers past the questionnaire's questions (a survey stored with more)
    // are made only as far as the survey holds rows for them, so a damaged
    // count never makes millions of empty answers.
    auto answerAt = [&](qint64 num, const char *table) -> SAnswer * {
        // Example: with 10 answers and storedCount 12, AnswerNum 11 grows answers to 12, while
        // AnswerNum 12 or -1 is reported and skipped.
        if (num >= 0 && num < qint64(answers.size()))
            return &answers[size_t(num)];
        if (num >= 0 && num < storedCount) {
            answers.resize(size_t(num) + 1);
            return &answers[size_t(num)];
        }
        skipped(QStringLiteral("%1: AnswerNum %2").arg(QLatin1String(table)).arg(num));
        return nullptr;
    };
    // The answer or instance a packed slot names, or none when the slot is
    // outside the table's range.
    auto targetOf = [&](SAnswer &answer, qint64 stored, int slots, const char *table, int &slot) -> SAnswer * {
        // A value outside 32 bits cannot be a packed slot, so it takes the skip path with instance
        // and slot -1.
        const bool fits = stored >= INT_MIN && stored <= INT_MAX;
        const int instance = fits ? AnswerSlot::Instance(qint32(stored)) : -1;
        slot = fits ? AnswerSlot::Slot(qint32(stored)) : -1;
        // A slot at or past the table's slot count would index past the fixed array of Strings,
        // Ints or Bools.
        if (instance < 0 || slot < 0 || slot >= slots) {
            skipped(QStringLiteral("%1: slot value %2").arg(QLatin1String(table)).arg(stored));
            return nullptr;
        }
        return instance == 0 ? &answer : &instanceOf(answer, instance);
    };

    // Each table is read in the order of its (SurveyID, AnswerNum) index,
    // which holds a survey's rows by answer and then by rowid: no sort, and
    // of two rows for the same slot the later written still wins.
    if (visitedMarks) {
        auto q = db.Query(ranged ? QStringLiteral("SELECT Answer, Visited FROM Visited WHERE SurveyID = ? AND Answer >= ? "
                                                  "AND Answer < ? ORDER BY Answer")
                                 : QStringLiteral("SELECT Answer, Visited FROM Visited WHERE SurveyID = ? ORDER BY Answer"),
                          selected);
        while (q.Next()) {
            // Visited keeps its answer index in column Answer, not AnswerNum; the ranged query
            // binds the same three values to it.
            if (SAnswer *a = answerAt(q.Int(0), "Visited"))
                a->Visited = q.Int(1) != 0;
        }
    }
    // store writes one value into the slot of the answer or instance; a generic lambda lets each
    // table pass its own.
    const auto readValues = [&](const char *table, const char *column, int slots, auto store) {
        auto q = db.Query(QStringLiteral("SELECT AnswerNum, %1, Answer FROM %2 WHERE SurveyID = ?")
                                  .arg(QLatin1String(column), QLatin1String(table))
                              + range + QStringLiteral(" ORDER BY AnswerNum, rowid"),
                          selected);
        while (q.Next()) {
            SAnswer *a = answerAt(q.Int(0), table);
            int slot = 0;
            // A row whose AnswerNum was skipped never reaches targetOf, so each bad row is
            // reported once.
            if (SAnswer *t = a ? targetOf(*a, q.Int(1), slots, table, slot) : nullptr)
                store(*t, size_t(slot), q);
        }
    };
    readValues("SurveyStrings", "StringNum", AnswerSlot::StringSlots,
               [](SAnswer &t, size_t slot, Statement &q) { t.Strings[slot] = q.Text(2); });
    readValues("SurveyInts", "IntNum", AnswerSlot::IntSlots,
               [](SAnswer &t, size_t slot, Statement &q) { t.Ints[slot] = qint32(q.Int(2)); });
    readValues("SurveyBools", "BoolNum", AnswerSlot::BoolSlots,
               [](SAnswer &t, size_t slot, Statement &q) { t.Bools[slot] = q.Int(2) != 0; });
    // Instance counts are set only after all three tables are read, because any table may grow
    // Instances. A ranged read touches only its range, clamped to the answers: first 5, last 20
    // with 12 answers sets 5 to 11.
    const size_t end = ranged ? std::min(size_t(last), answers.size()) : answers.size();
    for (size_t i = ranged ? size_t(first) : 0; i < end; ++i)
        answers[i].InstanceCount = qint32(answers[i].Instances.size());
}

void ResponseStore::DeleteAnswerRows(Database &db, qint32 surveyID)
{
    for (const char *table : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"}) {
        const QString name = QLatin1String(table);
        // An old project may lack Visited until a survey is loaded or saved.
        if (name == QStringLiteral("Visited") && !db.HasTable(name))
            continue;
        // The table name comes only from the fixed list above.
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE SurveyID = ?").arg(name), {surveyID});
    }
}

Outcome ResponseStore::SaveAnswers(Database &db, qint32 surveyID, const QString &reportTemplate, qint32 questionCount,
                                   const std::vector<SAnswer> &answers, LoadProgress *progress)
{
    // All answers are checked before any write, so a refused save leaves the database untouched.
    // The count is that of instancesToSave, so entries held beyond InstanceCount are not counted.
    for (size_t i = 0; i < answers.size(); ++i) {
        const int count = instancesToSave(answers[i]);
        if (count > AnswerSlot::MaxInstances)
            return failure(QStringLiteral("Question %1 has %2 entries; at most %3 can be saved. The survey was not saved.")
                               .arg(i + 1).arg(count).arg(AnswerSlot::MaxInstances));
    }
    try {
        EnsureVisitedTable(db);
        Transaction transaction(db);
        // Checked inside the transaction, so the delete and rewrite never run for a survey removed
        // from the project.
        if (db.QueryValue(QStringLiteral("SELECT count(*) FROM Surveys WHERE SurveyID = ?"), {surveyID}).toLongLong() == 0)
            return failure(QStringLiteral("The survey is no longer in the project. Its answers were not saved."));
        // Deleting first drops the rows of answers and instances that no longer exist in memory.
        DeleteAnswerRows(db, surveyID);
        db.Execute(QStringLiteral("UPDATE Surveys SET ReportTemplate = ?, nQuestions = ? WHERE SurveyID = ?"),
                   {reportTemplate, questionCount, surveyID});
        if (progress) {
            // One step per answer: the maximum is the answer count.
            progress->SetProgressPosition(0);
            progress->SetProgressMaximum(int(answers.size()));
        }
        SurveyRowWriter writer(db, surveyID);
        for (size_t i = 0; i < answers.size(); ++i) {
            const SAnswer &a = answers[i];
            const qint32 index = qint32(i);
            // WriteVisited is called for every answer, whatever its mark.
            writer.WriteVisited(index, a.Visited);
            writer.WriteValues(index, 0, a);
            // Entry k is stored as instance k + 1, the number instanceOf turns back into index k
            // on reading; entries are written from the last to the first.
            for (int k = instancesToSave(a) - 1; k >= 0; --k)
                writer.WriteValues(index, k + 1, a.Instances[size_t(k)]);
            if (progress)
                progress->StepProgress();
        }
        // An exception thrown before here skips Commit.
        transaction.Commit();
    } catch (const DatabaseError &e) {
        // Only DatabaseError becomes a failed Outcome; other exceptions pass to the caller.
        return failure(e.message());
    }
    return Outcome();
}

Outcome ResponseStore::ImportAnswers(Database &db, qint32 surveyID, const std::vector<SAnswer> &answers)
{
    for (size_t i = 0; i < answers.size(); ++i) {
        // Unlike SaveAnswers this checks the entries held, not InstanceCount, because every held
        // entry is written below.
        if (answers[i].Instances.size() > size_t(AnswerSlot::MaxInstances))
            return failure(QStringLiteral("Answer %1 of the survey file holds more than %2 entries.")
                               .arg(i + 1).arg(AnswerSlot::MaxInstances));
    }
    try {
        EnsureVisitedTable(db);
        Transaction transaction(db);
        // Neither the survey's row is checked nor its Surveys columns updated here, as SaveAnswers
        // does.
        DeleteAnswerRows(db, surveyID);
        SurveyRowWriter writer(db, surveyID);
        for (size_t i = 0; i < answers.size(); ++i) {
            const SAnswer &a = answers[i];
            const qint32 index = qint32(i);
            writer.WriteValues(index, 0, a);
            writer.WriteVisited(index, a.Visited);
            for (size_t k = 0; k < a.Instances.size(); ++k)
                writer.WriteValues(index, int(k) + 1, a.Instances[k]);
        }
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return failure(e.message());
    }
    return Outcome();
}

// Returns false when the table already exists.
bool ResponseStore::EnsureVisitedTable(Database &db)
{
    // HasTable throws for a locked or damaged file: only a table that is
    // really missing is created.
    if (db.HasTable(QStringLiteral("Visited")))
        return false;
    // The primary key allows one Visited row per answer of a survey.
    db.Execute(QStringLiteral("CREATE TABLE Visited (SurveyID INTEGER, Answer INTEGER, Visited INTEGER, "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (SurveyID, Answer))"));
    return true;
}
