#include "TTemplateThread.h"

#include "QuestionnaireDatabase.h"
#include "TemplateLoaderWindow.h"
#include "platform/Database.h"

#include <climits>

const QString TTemplateThread::LoadingQuestionsText = QStringLiteral("Loading questions...");
const QString TTemplateThread::LoadingReportsText = QStringLiteral("Loading report template...");
const QString TTemplateThread::BuildingTreeText = QStringLiteral("Building tree...");

namespace {
// Stands in for the window's controls when none are given.
TemplateLoaderControls &noControls()
{
    static TemplateLoaderControls none;
    return none;
}

// The tree packs the section index into 16 bits.
constexpr qsizetype MaxSections = 65535;
} // namespace

TTemplateThread::TTemplateThread(Database &questionDB)
    : m_db(questionDB)
{
}

void TTemplateThread::SetControls(TemplateLoaderControls *controls)
{
    m_controls = controls;
}

void TTemplateThread::SetTemplateHeader(tagTEMPLATEHEADER *header)
{
    m_header = header;
}

void TTemplateThread::SetOwnerWindow(TemplateLoaderWindow *window)
{
    m_window = window;
}

bool TTemplateThread::ReadHeader(const QString &name)
{
    if (!m_header)
        return false;
    SQList row;
    if (!QuestionnaireDatabase::ReadQuestionnaireRow(m_db, name, row))
        return false;
    m_header->Name = row.Name;
    m_header->Standard = row.Standard;
    m_header->ReportTemplate = row.ReportTemplate;
    m_header->NumberOfQuestions = row.NumberOfQuestions;
    FileName = row.FileName;
    // The count only sizes the progress bar: the Questions rows decide how
    // many questions there are, so none is made up here.
    (m_controls ? *m_controls : noControls()).SetProgressMaximum(qMax(0, row.NumberOfQuestions));
    return true;
}

void TTemplateThread::LoadQuestionnaire()
{
    if (!m_header)
        return;
    TemplateLoaderControls &controls = m_controls ? *m_controls : noControls();
    const QString name = m_header->Name;
    controls.RepaintToolBar();

    // Questions.
    controls.SetStatusText(LoadingQuestionsText);
    std::vector<qint32> storedNums;
    std::vector<tagRQuestion> questions = QuestionnaireDatabase::ReadQuestions(m_db, name, &storedNums);
    // Repeated or negative numbers are loaded all the same, in order.
    bool irregular = false;
    for (size_t i = 0; i < storedNums.size(); ++i) {
        if (storedNums[i] < 0 || (i > 0 && storedNums[i - 1] == storedNums[i]))
            irregular = true;
        controls.StepProgress();
    }
    m_header->Questions = std::move(questions);
    if (irregular && m_window)
        m_window->OnLoadError();

    // Sections and subsections.
    const QuestionnaireOutline sections = QuestionnaireDatabase::ReadSections(m_db, name);
    if (m_window) {
        bool tooMany = false;
        for (qsizetype s = 0; s < qsizetype(sections.size()); ++s) {
            if (s >= MaxSections) {
                tooMany = true;
                break;
            }
            void *node = nullptr;
            m_window->OnLoadSection(node, sections[size_t(s)].Name);
            for (const SSubsection &sub : sections[size_t(s)].Subsections) {
                if (sub.Name.isEmpty())
                    m_window->OnLoadError();
                m_window->OnLoadSection(node, sub.Name);
            }
        }
        if (tooMany) {
            // The tree cannot address more sections; stop as the window
            // would be given positions it cannot pack.
            m_window->OnLoadError();
            controls.SetStatusText(QString());
            controls.LoadFinished();
            return;
        }
    }

    // Report texts, each question's under its own stored number.
    controls.SetStatusText(LoadingReportsText);
    m_header->ReportTexts.LoadReportTexts(m_db, name, storedNums, &controls);

    // The tree.
    const int count = int(m_header->Questions.size());
    controls.SetProgressMaximum(count);
    controls.SetProgressPosition(0);
    controls.SetRootCaption(name);
    controls.SetStatusText(BuildingTreeText);
    if (m_window) {
        for (int i = 0; i < count; ++i) {
            m_window->OnLoadQuestion(i, m_header->Questions[size_t(i)].QuestionSection);
            controls.StepProgress();
        }
    }
    controls.SetStatusText(QString());
    controls.LoadFinished();
}
