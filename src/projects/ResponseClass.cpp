#include "ResponseClass.h"

#include "SurveyLoadProgress.h"
#include "SurveyRowWriter.h"
#include "UserProject.h"
#include "platform/AppLog.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireDatabase.h"

#include <algorithm>
#include <climits>

const QString ResponseClass::TraceSource = QStringLiteral("\\ResponseClass");

namespace {
const QString ErrorCaption = QStringLiteral("Error");

// The entry a stored instance number names, growing the instances to it.
SAnswer &instanceOf(SAnswer &answer, int instance)
{
    if (size_t(instance) > answer.Instances.size())
        answer.Instances.resize(size_t(instance));
    return answer.Instances[size_t(instance) - 1];
}

int instancesToSave(const SAnswer &answer)
{
    return int(std::min<qint64>(std::max<qint32>(answer.InstanceCount, 0), qint64(answer.Instances.size())));
}
} // namespace

ResponseClass::ResponseClass(Database &dataDB, Database &questionDB, const AppLog *log, QObject *parent)
    : QObject(parent), m_dataDB(dataDB), m_questionDB(questionDB), m_log(log)
{
}

QString ResponseClass::QuestionnaireMissingText(const QString &name)
{
    return QStringLiteral("The questionnaire '") + name + QStringLiteral("' could not be located.\nThe response will now close.");
}

void ResponseClass::trace(const QString &label, const QString &text, qint32 line) const
{
    if (m_log)
        m_log->WriteLogLine(TraceSource, label, text, line);
}

void ResponseClass::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

Outcome ResponseClass::GetResponsesFromFile(qint32 surveyID, SurveyLoadProgress *progress, AnswerRows rows)
{
    const QString id = QString::number(surveyID);
    trace(QStringLiteral("GetResponsesFromFile()"), id, 42);
    UserProject::EnsureVisitedTable(m_dataDB);

    QString storedQuestionnaire;
    qint64 storedCount = 0;
    {
        auto row = m_dataDB.Query(QStringLiteral("SELECT Questionnaire, Standard, SurveyName, ReportTemplate, nQuestions "
                                                 "FROM Surveys WHERE SurveyID = ?"),
                                  {surveyID});
        const bool found = row.Next();
        trace(QStringLiteral("ID read"), id, 66);
        storedQuestionnaire = found ? row.Text(0) : QString();
        m_questionnaire = storedQuestionnaire;
        trace(QStringLiteral("Questionnaire name read"), m_questionnaire, 68);
        m_standard = found ? row.Text(1) : QString();
        trace(QStringLiteral("Standard read"), m_standard, 70);
        m_surveyName = found ? row.Text(2) : QString();
        trace(QStringLiteral("Survey name read"), m_surveyName, 72);
        m_reportTemplate = found ? row.Text(3) : QString();
        trace(QStringLiteral("Report template read"), m_reportTemplate, 74);
        storedCount = found ? row.Int(4) : 0;
        trace(QStringLiteral("Number of questions"), QString::number(storedCount), 76);
    }
    if (storedCount < 0) {
        trace(QStringLiteral("Row skipped"), QStringLiteral("negative nQuestions %1").arg(storedCount), 76);
        storedCount = 0;
    }
    m_answers.clear();

    if (!OpenQuestionFile(storedQuestionnaire, progress)) {
        m_questionnaire.clear();
        m_standard.clear();
        m_reportTemplate.clear();
        return Outcome::Failed(QuestionnaireMissingText(storedQuestionnaire), ErrorCaption, Outcome::ErrorIcon);
    }
    if (progress) {
        progress->SetStatusText(QStringLiteral("Loading responses to '") + m_questionnaire + QStringLiteral("'..."));
        progress->SetProgressMaximum(QuestionCount());
        progress->SetProgressPosition(0);
    }
    if (rows == AnswerRows::All)
        readAnswerRows(surveyID, storedCount);
    if (progress) {
        progress->SetProgressPosition(QuestionCount());
        progress->SetStatusText(QStringLiteral("Loading report template..."));
    }
    trace(QStringLiteral("GetResponsesFromFile()"), QStringLiteral("FileOpen"), 209);
    setModified(false);
    Q_EMIT surveyLoaded();
    return Outcome();
}

void ResponseClass::LoadAnswers(qint32 surveyID, int first, int last, VisitedMarks marks)
{
    first = std::max(first, 0);
    last = std::min(last, QuestionCount());
    if (first < last)
        readAnswerRows(surveyID, 0, first, last, marks);
}

void ResponseClass::readAnswerRows(qint32 surveyID, qint64 storedCount, int first, int last, VisitedMarks marks)
{
    const bool ranged = last >= 0;
    const QVariantList selected = ranged ? QVariantList{surveyID, first, last} : QVariantList{surveyID};
    // The same order within the range: the index holds it.
    const QString range = ranged ? QStringLiteral(" AND AnswerNum >= ? AND AnswerNum < ?") : QString();
    // Answers past the questionnaire's questions (a survey stored with more)
    // are made only as far as the survey holds rows for them, so a damaged
    // count never makes millions of empty answers.
    auto answerAt = [&](qint64 num, const char *table) -> SAnswer * {
        if (num >= 0 && num < qint64(m_answers.size()))
            return &m_answers[size_t(num)];
        if (num >= 0 && num < storedCount) {
            m_answers.resize(size_t(num) + 1);
            return &m_answers[size_t(num)];
        }
        trace(QStringLiteral("Row skipped"), QStringLiteral("%1: AnswerNum %2").arg(QLatin1String(table)).arg(num), 0);
        return nullptr;
    };
    // The answer or instance a packed slot names, or none when the slot is
    // outside the table's range.
    auto targetOf = [&](SAnswer &answer, qint64 stored, int slots, const char *table, int &slot) -> SAnswer * {
        const bool fits = stored >= INT_MIN && stored <= INT_MAX;
        const int instance = fits ? AnswerSlot::Instance(qint32(stored)) : -1;
        slot = fits ? AnswerSlot::Slot(qint32(stored)) : -1;
        if (instance < 0 || slot < 0 || slot >= slots) {
            trace(QStringLiteral("Row skipped"), QStringLiteral("%1: slot value %2").arg(QLatin1String(table)).arg(stored), 0);
            return nullptr;
        }
        return instance == 0 ? &answer : &instanceOf(answer, instance);
    };

    // Each table is read in the order of its (SurveyID, AnswerNum) index,
    // which holds a survey's rows by answer and then by rowid: no sort, and
    // of two rows for the same slot the later written still wins.
    if (marks == VisitedMarks::Read) {
        auto q = m_dataDB.Query(ranged ? QStringLiteral("SELECT Answer, Visited FROM Visited WHERE SurveyID = ? AND Answer >= ? "
                                                        "AND Answer < ? ORDER BY Answer")
                                       : QStringLiteral("SELECT Answer, Visited FROM Visited WHERE SurveyID = ? ORDER BY Answer"),
                                selected);
        while (q.Next()) {
            if (SAnswer *a = answerAt(q.Int(0), "Visited"))
                a->Visited = q.Int(1) != 0;
        }
    }
    {
        auto q = m_dataDB.Query(QStringLiteral("SELECT AnswerNum, StringNum, Answer FROM SurveyStrings WHERE SurveyID = ?") + range
                                    + QStringLiteral(" ORDER BY AnswerNum, rowid"),
                                selected);
        while (q.Next()) {
            SAnswer *a = answerAt(q.Int(0), "SurveyStrings");
            int slot = 0;
            if (SAnswer *t = a ? targetOf(*a, q.Int(1), AnswerSlot::StringSlots, "SurveyStrings", slot) : nullptr)
                t->Strings[size_t(slot)] = q.Text(2);
        }
    }
    {
        auto q = m_dataDB.Query(QStringLiteral("SELECT AnswerNum, IntNum, Answer FROM SurveyInts WHERE SurveyID = ?") + range
                                    + QStringLiteral(" ORDER BY AnswerNum, rowid"),
                                selected);
        while (q.Next()) {
            SAnswer *a = answerAt(q.Int(0), "SurveyInts");
            int slot = 0;
            if (SAnswer *t = a ? targetOf(*a, q.Int(1), AnswerSlot::IntSlots, "SurveyInts", slot) : nullptr)
                t->Ints[size_t(slot)] = qint32(q.Int(2));
        }
    }
    {
        auto q = m_dataDB.Query(QStringLiteral("SELECT AnswerNum, BoolNum, Answer FROM SurveyBools WHERE SurveyID = ?") + range
                                    + QStringLiteral(" ORDER BY AnswerNum, rowid"),
                                selected);
        while (q.Next()) {
            SAnswer *a = answerAt(q.Int(0), "SurveyBools");
            int slot = 0;
            if (SAnswer *t = a ? targetOf(*a, q.Int(1), AnswerSlot::BoolSlots, "SurveyBools", slot) : nullptr)
                t->Bools[size_t(slot)] = q.Int(2) != 0;
        }
    }
    const size_t end = ranged ? std::min(size_t(last), m_answers.size()) : m_answers.size();
    for (size_t i = ranged ? size_t(first) : 0; i < end; ++i)
        m_answers[i].InstanceCount = qint32(m_answers[i].Instances.size());
}

bool ResponseClass::OpenQuestionFile(const QString &name, LoadProgress *progress)
{
    trace(QStringLiteral("OpenQuestionFile()"), name, 344);
    SQList row;
    if (name.isEmpty() || !QuestionnaireDatabase::ReadQuestionnaireRow(m_questionDB, name, row) || row.Name.isEmpty()) {
        m_questionnaire.clear();
        m_standard.clear();
        m_reportTemplate.clear();
        m_questionnaireName.clear();
        m_questions.clear();
        m_questionNums.clear();
        return false;
    }
    m_questionnaire = row.Name;
    m_standard = row.Standard;
    m_reportTemplate = row.ReportTemplate;

    std::vector<qint32> nums;
    std::vector<tagRQuestion> read = QuestionnaireDatabase::ReadQuestions(m_questionDB, name, &nums);
    if (progress) {
        progress->SetProgressMaximum(int(read.size()));
        progress->SetProgressPosition(0);
    }
    // The texts read are handed over, not shared: the read list goes away.
    m_questions.clear();
    m_questions.resize(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SQuestion &q = m_questions[i];
        q.Question = std::move(read[i].Question);
        q.QuestionSection = read[i].QuestionSection;
        q.Type = read[i].Type;
        q.ReportSection = std::move(read[i].ReportSection);
        q.MultipleAnswer = std::move(read[i].MultipleAnswer);
        if (progress)
            progress->StepProgress();
    }
    m_questionNums = std::move(nums);
    // The questions read are what the survey walks; a stored count that
    // disagrees with them would index past the end.
    if (row.NumberOfQuestions != qint32(m_questions.size()))
        trace(QStringLiteral("Number of questions"),
              QStringLiteral("%1 stored, %2 read").arg(row.NumberOfQuestions).arg(m_questions.size()), 0);
    trace(QStringLiteral("OpenQuestionFile()"), QStringLiteral("FileOpen"), 424);
    if (m_answers.size() < m_questions.size())
        m_answers.resize(m_questions.size());
    m_questionnaireName = name;
    return true;
}

Outcome ResponseClass::SaveResponsesToFile(qint32 surveyID, LoadProgress *progress)
{
    for (size_t i = 0; i < m_answers.size(); ++i) {
        const int count = instancesToSave(m_answers[i]);
        if (count > AnswerSlot::MaxInstances)
            return Outcome::Failed(
                QStringLiteral("Question %1 has %2 entries; at most %3 can be saved. The survey was not saved.")
                    .arg(i + 1).arg(count).arg(AnswerSlot::MaxInstances),
                ErrorCaption, Outcome::ErrorIcon);
    }
    try {
        UserProject::EnsureVisitedTable(m_dataDB);
        Transaction transaction(m_dataDB);
        if (m_dataDB.QueryValue(QStringLiteral("SELECT count(*) FROM Surveys WHERE SurveyID = ?"), {surveyID}).toLongLong() == 0)
            return Outcome::Failed(QStringLiteral("The survey is no longer in the project. Its answers were not saved."),
                                   ErrorCaption, Outcome::ErrorIcon);
        for (const char *table : {"SurveyStrings", "SurveyInts", "SurveyBools", "Visited"})
            m_dataDB.Execute(QStringLiteral("DELETE FROM %1 WHERE SurveyID = ?").arg(QLatin1String(table)), {surveyID});
        m_dataDB.Execute(QStringLiteral("UPDATE Surveys SET ReportTemplate = ?, nQuestions = ? WHERE SurveyID = ?"),
                         {m_reportTemplate, qint32(m_questions.size()), surveyID});
        if (progress) {
            progress->SetProgressPosition(0);
            progress->SetProgressMaximum(int(m_answers.size()));
        }
        SurveyRowWriter writer(m_dataDB, surveyID);
        for (size_t i = 0; i < m_answers.size(); ++i) {
            const SAnswer &a = m_answers[i];
            const qint32 index = qint32(i);
            writer.WriteVisited(index, a.Visited);
            writer.WriteValues(index, 0, a);
            for (int k = instancesToSave(a) - 1; k >= 0; --k)
                writer.WriteValues(index, k + 1, a.Instances[size_t(k)]);
            if (progress)
                progress->StepProgress();
        }
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return Outcome::Failed(e.message(), ErrorCaption, Outcome::ErrorIcon);
    }
    setModified(false);
    Q_EMIT surveySaved();
    return Outcome();
}

SurveyResponse ResponseClass::ResponseAt(int index) const
{
    if (index < 0 || size_t(index) >= m_answers.size() || size_t(index) >= m_questions.size())
        return SurveyResponse{};
    return SurveyResponse{&m_answers[size_t(index)], &m_questions[size_t(index)], index + 1};
}

void ResponseClass::SelectResponse(int index, SurveyResponse &response)
{
    response = ResponseAt(index);
    if (!response.Answer)
        return;
    if (m_current != index) {
        m_current = index;
        Q_EMIT currentChanged(index);
    }
}

void ResponseClass::CurrentResponse(SurveyResponse &response) const
{
    response = ResponseAt(m_current);
}

const SAnswer &ResponseClass::AnswerAt(int index) const
{
    static const SAnswer none;
    return index >= 0 && size_t(index) < m_answers.size() ? m_answers[size_t(index)] : none;
}

const SQuestion &ResponseClass::QuestionAt(int index) const
{
    static const SQuestion none;
    return index >= 0 && size_t(index) < m_questions.size() ? m_questions[size_t(index)] : none;
}

void ResponseClass::Close()
{
    m_questions.clear();
    m_answers.clear();
    m_questionNums.clear();
    m_surveyName.clear();
    m_questionnaire.clear();
    m_standard.clear();
    m_reportTemplate.clear();
    m_questionnaireName.clear();
    m_current = 0;
    trace(QStringLiteral("Close()"), QString(), 33);
    Q_EMIT closed();
}

void ResponseClass::answerEdited(int index)
{
    setModified(true);
    Q_EMIT answerChanged(index);
}

bool ResponseClass::StoreAnswer(int index, const SAnswer &answer)
{
    if (index < 0 || size_t(index) >= m_answers.size())
        return false;
    SAnswer &stored = m_answers[size_t(index)];
    const bool changed = AnswersDiffer(stored, answer) || stored.InstanceCount != answer.InstanceCount
        || stored.Instances != answer.Instances;
    const bool visited = stored.Visited != answer.Visited;
    stored = answer;
    if (changed)
        answerEdited(index);
    if (visited)
        Q_EMIT visitedChanged(index);
    return changed;
}

bool ResponseClass::StoreValues(int index, int entry, const SAnswer &values)
{
    if (index < 0 || size_t(index) >= m_answers.size())
        return false;
    SAnswer &answer = m_answers[size_t(index)];
    if (entry < -1 || (entry >= 0 && size_t(entry) >= answer.Instances.size()))
        return false;
    SAnswer &target = entry < 0 ? answer : answer.Instances[size_t(entry)];
    if (!AnswersDiffer(target, values))
        return false;
    target.Strings = values.Strings;
    target.Ints = values.Ints;
    target.Bools = values.Bools;
    answerEdited(index);
    return true;
}

bool ResponseClass::SetVisited(int index, bool visited)
{
    if (index < 0 || size_t(index) >= m_answers.size() || m_answers[size_t(index)].Visited == visited)
        return false;
    m_answers[size_t(index)].Visited = visited;
    Q_EMIT visitedChanged(index);
    return true;
}

bool ResponseClass::SetInstances(int index, int count)
{
    if (index < 0 || size_t(index) >= m_answers.size() || count < 0 || count > AnswerSlot::MaxInstances)
        return false;
    SAnswer &answer = m_answers[size_t(index)];
    if (answer.Instances.size() == size_t(count) && answer.InstanceCount == count)
        return false;
    answer.Instances.resize(size_t(count));
    answer.InstanceCount = count;
    answerEdited(index);
    return true;
}

void ResponseClass::SetPosition(int index, qint32 position)
{
    if (index >= 0 && size_t(index) < m_questions.size())
        m_questions[size_t(index)].Position = position;
}

bool ResponseClass::AnswersDiffer(const SAnswer &a, const SAnswer &b)
{
    return a.Strings != b.Strings || a.Ints != b.Ints || a.Bools != b.Bools;
}
