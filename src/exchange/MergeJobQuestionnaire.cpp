/*
 * Connects a merge job to QuestionnaireOutput. WriteQuestionnaireAnswers writes the
 * questions-and-answers section into the job's open word-processor document.
 * OutputQuestionnaireToWord copies the job's settings into a QuestionnaireOutput and routes its
 * status, progress, question and errors back to the owning dialog. Both use the same expander,
 * which runs the job's own merge-field expansion and then empties the attachment lists it filled.
 */
#include "MergeJob.h"

#include "QuestionnaireOutput.h"
#include "documents/AtomicFile.h"
#include "documents/WordEngine.h"

// The merge's own field expansion; the questionnaire documents insert no
// attachments, so the markers it cuts out are dropped.
QuestionnaireOutput::FieldExpander MergeJob::questionnaireExpander()
{
    return [this](const SurveyResponse &view, const QString &text, int, int response, qint32 type, WordEngine &engine) {
        QByteArray expanded = ExpandMergeFields(view, text, response, type, &engine);
        // Emptied on every call, so attachment entries from one answer text never carry into the
        // next.
        AttachmentPaths.clear();
        AttachmentIsPicture.clear();
        return expanded;
    };
}

void MergeJob::WriteQuestionnaireAnswers()
{
    // Without a word-processor server there is no document to write into, so the section is
    // skipped.
    if (!WordServer)
        return;
    QuestionnaireOutput::WriteQuestionnaireAnswers(*WordServer, Clipboard, m_dataDB, m_questionDB, MergeSurveyID,
                                                   questionnaireExpander(), m_log);
}

void MergeJob::OutputQuestionnaireToWord()
{
    // Uses the same full path the output saves to, and runs before anything is written.
    AtomicFile::RemoveLeftovers(QuestionnaireOutput::FullOutputPath(OutputPath, m_settings.ProjectDirectory));
    QuestionnaireOutput output;
    output.BlankOutput = BlankOutput;
    output.QuestionnaireName = QuestionnaireName;
    output.MergeSurveyID = MergeSurveyID;
    output.OutputPath = OutputPath;
    output.ProjectDirectory = m_settings.ProjectDirectory;
    output.Mode = Mode;
    output.ExpandMergeFields = questionnaireExpander();

    QuestionnaireOutput::Owner owner;
    owner.ShowStatus = [this](const QString &text) { ShowStatus(text); };
    // The dialog's progress bar when there is an owner form; otherwise null, which the output
    // checks before each use.
    owner.Progress = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    owner.AskYesNo = [this](const QString &text, const QString &caption) {
        // With no owner form the answer is No, so the saved document is not shown and the engine
        // quits.
        return OwnerForm && OwnerForm->AskYesNo(text, caption, Outcome::InformationIcon);
    };
    owner.ShowError = [this](const QString &text, const QString &caption) {
        Message(text, caption, Outcome::ErrorIcon);
    };
    output.OutputQuestionnaireToWord(m_dataDB, m_questionDB, owner, m_log);
}
