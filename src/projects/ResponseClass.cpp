/*
 * Holds the survey being worked on: the questionnaire's questions, one answer per question, the
 * current index and a modified flag, announcing changes through signals. GetResponsesFromFile
 * reads the survey row, then opens the questionnaire, which sizes the answers to the questions.
 * Only after that does it read the answer rows, either all at once or later in ranges through
 * LoadAnswers. Every edit goes through the Store and Set methods, which set the modified flag and
 * signal. A load or a successful save clears the flag, and Close empties everything.
 */
#include "ResponseClass.h"

#include "SurveyLoadProgress.h"
#include "ResponseStore.h"
#include "platform/AppLog.h"
#include "questionnaires/QuestionnaireDatabase.h"

#include <algorithm>

const QString ResponseClass::TraceSource = QStringLiteral("\\ResponseClass");

namespace {
const QString ErrorCaption = QStringLiteral("Error");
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
    // Without a log, tracing does nothing.
    if (m_log)
        m_log->WriteLogLine(TraceSource, label, text, line);
}

void ResponseClass::setModified(bool modified)
{
    // The signal fires only when the flag really changes.
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

Outcome ResponseClass::GetResponsesFromFile(qint32 surveyID, SurveyLoadProgress *progress, AnswerRows rows)
{
    const QString id = QString::number(surveyID);
    trace(QStringLiteral("GetResponsesFromFile()"), id, 42);
    // Makes sure the Visited table exists before any answer row is read.
    ResponseStore::EnsureVisitedTable(m_dataDB);

    const ResponseStore::SurveyRow row = ResponseStore::ReadSurvey(m_dataDB, surveyID);
    trace(QStringLiteral("ID read"), id, 66);
    const QString storedQuestionnaire = row.Questionnaire;
    // OpenQuestionFile replaces this with the questionnaire row's own name. The stored name is
    // kept apart for the error message.
    m_questionnaire = storedQuestionnaire;
    trace(QStringLiteral("Questionnaire name read"), m_questionnaire, 68);
    m_standard = row.Standard;
    trace(QStringLiteral("Standard read"), m_standard, 70);
    m_surveyName = row.SurveyName;
    trace(QStringLiteral("Survey name read"), m_surveyName, 72);
    m_reportTemplate = row.ReportTemplate;
    trace(QStringLiteral("Report template read"), m_reportTemplate, 74);
    qint64 storedCount = row.QuestionCount;
    trace(QStringLiteral("Number of questions"), QString::number(storedCount), 76);
    // A negative stored count is traced and read as 0.
    if (storedCount < 0) {
        trace(QStringLiteral("Row skipped"), QStringLiteral("negative nQuestions %1").arg(storedCount), 76);
        storedCount = 0;
    }
    // Cleared before the questionnaire opens, so no answers from an earlier survey survive.
    // OpenQuestionFile then resizes the list to the question count.
    m_answers.clear();

    if (!OpenQuestionFile(storedQuestionnaire, progress)) {
        m_questionnaire.clear();
        m_standard.clear();
        m_reportTemplate.clear();
        // The survey name read above stays set after this failure. The modified flag is left alone
        // and no signal fires.
        return Outcome::Failed(QuestionnaireMissingText(storedQuestionnaire), ErrorCaption, Outcome::ErrorIcon);
    }
    if (progress) {
        progress->SetStatusText(QStringLiteral("Loading responses to '") + m_questionnaire + QStringLiteral("'..."));
        progress->SetProgressMaximum(QuestionCount());
        progress->SetProgressPosition(0);
    }
    // With any other choice the answers stay default and are read later through LoadAnswers.
    if (rows == AnswerRows::All)
        readAnswerRows(surveyID, storedCount);
    if (progress) {
        progress->SetProgressPosition(QuestionCount());
        progress->SetStatusText(QStringLiteral("Loading report template..."));
    }
    trace(QStringLiteral("GetResponsesFromFile()"), QStringLiteral("FileOpen"), 209);
    // A load is not an edit, so it ends unmodified.
    setModified(false);
    Q_EMIT surveyLoaded();
    return Outcome();
}

void ResponseClass::LoadAnswers(qint32 surveyID, int first, int last, VisitedMarks marks)
{
    // The range is clamped to the questions. For example, -3 to 500 with 40 questions reads 0 to
    // 40, and an empty or inverted range reads nothing.
    first = std::max(first, 0);
    last = std::min(last, QuestionCount());
    if (first < last)
        readAnswerRows(surveyID, 0, first, last, marks);
}

void ResponseClass::readAnswerRows(qint32 surveyID, qint64 storedCount, int first, int last, VisitedMarks marks)
{
    // Skipped rows are traced, not reported to the caller. Visited flags are read only when asked
    // for.
    ResponseStore::ReadAnswers(m_dataDB, surveyID, m_answers, storedCount, first, last, marks == VisitedMarks::Read,
                               [this](const QString &what) { trace(QStringLiteral("Row skipped"), what, 0); });
}

bool ResponseClass::OpenQuestionFile(const QString &name, LoadProgress *progress)
{
    trace(QStringLiteral("OpenQuestionFile()"), name, 344);
    SQList row;
    // An empty name, a missing row, or a row with no name all clear every questionnaire field and
    // the questions.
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
        // The read list is dropped at return, so its texts are moved rather than copied.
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
    // The answers only grow. Answers already read are kept, and any beyond the questions remain,
    // which is why ResponseAt checks both lists.
    if (m_answers.size() < m_questions.size())
        m_answers.resize(m_questions.size());
    // Set only on success, after everything else.
    m_questionnaireName = name;
    return true;
}

Outcome ResponseClass::SaveResponsesToFile(qint32 surveyID, LoadProgress *progress)
{
    // The count saved is the number of questions read, not the stored count.
    const Outcome saved = ResponseStore::SaveAnswers(m_dataDB, surveyID, m_reportTemplate, qint32(m_questions.size()),
                                                     m_answers, progress);
    // On failure the modified flag and signals stay as they were.
    if (!saved)
        return saved;
    setModified(false);
    Q_EMIT surveySaved();
    return Outcome();
}

SurveyResponse ResponseClass::ResponseAt(int index) const
{
    if (index < 0 || size_t(index) >= m_answers.size() || size_t(index) >= m_questions.size())
        return SurveyResponse{};
    // The response number is one-based: index 4 gives number 5. A bad index gives a response with
    // a null Answer.
    return SurveyResponse{&m_answers[size_t(index)], &m_questions[size_t(index)], index + 1};
}

void ResponseClass::SelectResponse(int index, SurveyResponse &response)
{
    response = ResponseAt(index);
    // An invalid index leaves the current index unchanged.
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
    // A shared empty answer stands in for any index out of range, so callers always get a
    // reference.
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
    // Reset without emitting currentChanged. The closed signal follows instead.
    m_current = 0;
    trace(QStringLiteral("Close()"), QString(), 33);
    Q_EMIT closed();
}

void ResponseClass::answerEdited(int index)
{
    // Every edit marks the survey modified before answerChanged fires.
    setModified(true);
    Q_EMIT answerChanged(index);
}

bool ResponseClass::StoreAnswer(int index, const SAnswer &answer)
{
    if (index < 0 || size_t(index) >= m_answers.size())
        return false;
    SAnswer &stored = m_answers[size_t(index)];
    // Instance data counts as an edit, but Visited does not: a change to Visited alone only emits
    // visitedChanged. The whole answer is stored either way, and only a real edit makes the result
    // true.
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
    // Entry -1 names the answer itself. Entries 0 and up name one of its instances.
    if (entry < -1 || (entry >= 0 && size_t(entry) >= answer.Instances.size()))
        return false;
    SAnswer &target = entry < 0 ? answer : answer.Instances[size_t(entry)];
    if (!AnswersDiffer(target, values))
        return false;
    // Only the three value lists are copied. Visited and the instances stay as they were.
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
    // Counts from 0 to MaxInstances are allowed.
    if (index < 0 || size_t(index) >= m_answers.size() || count < 0 || count > AnswerSlot::MaxInstances)
        return false;
    SAnswer &answer = m_answers[size_t(index)];
    if (answer.Instances.size() == size_t(count) && answer.InstanceCount == count)
        return false;
    // Resizing keeps the existing first instances and adds default ones after them.
    answer.Instances.resize(size_t(count));
    answer.InstanceCount = count;
    answerEdited(index);
    return true;
}

void ResponseClass::SetPosition(int index, qint32 position)
{
    // The position is stored silently, with no modified flag and no signal.
    if (index >= 0 && size_t(index) < m_questions.size())
        m_questions[size_t(index)].Position = position;
}

bool ResponseClass::AnswersDiffer(const SAnswer &a, const SAnswer &b)
{
    // Only the values are compared, never Visited or the instances.
    return a.Strings != b.Strings || a.Ints != b.Ints || a.Bools != b.Bools;
}
