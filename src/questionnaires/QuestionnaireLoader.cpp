#include "QuestionnaireLoader.h"

#include "QuestionnaireDatabase.h"
#include "QuestionnaireDocument.h"
#include "TemplateLoaderControls.h"
#include "platform/Database.h"

const QString QuestionnaireLoader::LoadingQuestionsText = QStringLiteral("Loading questions...");
const QString QuestionnaireLoader::LoadingReportsText = QStringLiteral("Loading report template...");
const QString QuestionnaireLoader::BuildingTreeText = QStringLiteral("Building tree...");

namespace {
// Stands in for the window's controls when none are given.
TemplateLoaderControls &noControls()
{
    static TemplateLoaderControls none;
    return none;
}

// QuestionSection packs the section index into 16 bits.
constexpr qsizetype MaxSections = 65535;
} // namespace

QuestionnaireLoader::QuestionnaireLoader(Database &questionDB)
    : m_db(questionDB)
{
}

void QuestionnaireLoader::SetControls(TemplateLoaderControls *controls)
{
    m_controls = controls;
}

void QuestionnaireLoader::SetDocument(QuestionnaireDocument *document)
{
    m_document = document;
}

bool QuestionnaireLoader::ReadHeader(const QString &name)
{
    if (!m_document)
        return false;
    SQList row;
    if (!QuestionnaireDatabase::ReadQuestionnaireRow(m_db, name, row))
        return false;
    tagTEMPLATEHEADER header;
    header.Name = row.Name;
    header.Standard = row.Standard;
    header.ReportTemplate = row.ReportTemplate;
    header.NumberOfQuestions = row.NumberOfQuestions;
    FileName = row.FileName;
    m_document->Load(std::move(header), {});
    m_document->SetFileName(row.FileName);
    // The count only sizes the progress bar: the Questions rows decide how
    // many questions there are, so none is made up here.
    (m_controls ? *m_controls : noControls()).SetProgressMaximum(qMax(0, row.NumberOfQuestions));
    return true;
}

void QuestionnaireLoader::LoadQuestionnaire()
{
    if (!m_document)
        return;
    m_errors = 0;
    TemplateLoaderControls &controls = m_controls ? *m_controls : noControls();
    tagTEMPLATEHEADER header = m_document->Header();
    const QString name = header.Name;
    controls.RepaintToolBar();

    // Questions.
    controls.SetStatusText(LoadingQuestionsText);
    std::vector<qint32> storedNums;
    header.Questions = QuestionnaireDatabase::ReadQuestions(m_db, name, &storedNums);
    // Repeated or negative numbers are loaded all the same, in order.
    bool irregular = false;
    for (size_t i = 0; i < storedNums.size(); ++i) {
        if (storedNums[i] < 0 || (i > 0 && storedNums[i - 1] == storedNums[i]))
            irregular = true;
        controls.StepProgress();
    }
    if (irregular)
        ++m_errors;

    // Sections and subsections.
    const QuestionnaireOutline stored = QuestionnaireDatabase::ReadSections(m_db, name);
    QuestionnaireOutline outline;
    std::vector<QString> sectionNames;
    for (const SSection &section : stored) {
        if (qsizetype(outline.size()) >= MaxSections) {
            // QuestionSection cannot address more sections: the questions
            // are kept unplaced, as they would be given places that cannot
            // be packed.
            ++m_errors;
            header.ReportTexts.ClearReportTexts();
            m_document->Load(std::move(header), std::move(outline));
            controls.SetStatusText(QString());
            controls.LoadFinished();
            return;
        }
        SSection loaded{QuestionnaireDocument::UniqueName(sectionNames, section.Name), {}};
        sectionNames.push_back(loaded.Name);
        std::vector<QString> subsectionNames;
        for (const SSubsection &sub : section.Subsections) {
            if (sub.Name.isEmpty())
                ++m_errors;
            loaded.Subsections.push_back(SSubsection{QuestionnaireDocument::UniqueName(subsectionNames, sub.Name), {}});
            subsectionNames.push_back(loaded.Subsections.back().Name);
        }
        outline.push_back(std::move(loaded));
    }

    // Report texts, each question's under its own stored number.
    controls.SetStatusText(LoadingReportsText);
    header.ReportTexts.LoadReportTexts(m_db, name, storedNums, &controls);

    // Each question's place.
    const int count = int(header.Questions.size());
    controls.SetProgressMaximum(count);
    controls.SetProgressPosition(0);
    controls.SetStatusText(BuildingTreeText);
    for (int i = 0; i < count; ++i) {
        const qint32 position = header.Questions[size_t(i)].QuestionSection;
        QuestionnaireDocument::Place(outline, header.Questions, i, SectionIndexOf(position), SubsectionIndexOf(position));
        controls.StepProgress();
    }
    m_document->Load(std::move(header), std::move(outline));
    controls.SetStatusText(QString());
    controls.LoadFinished();
}
