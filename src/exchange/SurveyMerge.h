#pragma once

#include "AnswerRtf.h"
#include "MergeFieldExpansion.h"
#include "QuestionnaireOutput.h"
#include "ReportClipboard.h"
#include "projects/AnswerCodes.h"
#include "projects/ResponseClass.h"
#include "questionnaires/ReportStream.h"

#include <QString>
#include <memory>
#include <vector>

class AppLog;
class Database;
class MergeJob;
class MergeOwner;
class WordEngine;

// The merge of one survey: its report made from the template, or its
// questions-and-answers document (or the blank form). Made afresh for each
// survey of a run, so nothing of one survey's merge reaches the next. It
// tells the user through its job (MergeJob), whose read transaction the
// merge reads in.
class SurveyMerge
{
public:
    // How the merge of one survey ended.
    enum class End { Done, Stopped, Cancelled };

    SurveyMerge(MergeJob &job, qint32 surveyID, QString templatePath, QString outputPath);
    // Tells the engine to quit, unless the user kept the document.
    ~SurveyMerge();
    SurveyMerge(const SurveyMerge &) = delete;
    SurveyMerge &operator=(const SurveyMerge &) = delete;

    // Whether the template can be read (one of the same name in the report
    // folder standing for a path from another computer) and the report
    // written: false, the user told, when the merge cannot go on. The
    // template is only ever read, and nothing is touched before this.
    bool CheckFiles();
    // The report from the template, read in the read transaction the job
    // has begun. Every end but Cancelled has told the user of itself. ask:
    // whether the user is asked to open the saved report.
    End MergeIntoWord(bool ask);
    // The questions-and-answers document, or the job's blank form.
    void OutputQuestionnaireToWord();

private:
    // Opens the template in a new engine: Stopped, the message shown, when
    // that failed; Cancelled when the user cancelled its conversion.
    End openTemplate();
    struct Headings
    {
        int found = -1;  // headings in the style; -1 when the style is missing
        int matched = 0; // of those, the ones a question's texts or the questionnaire went under
    };
    Headings mergeHeadings();
    // Reads the answers (and report texts) of the block holding question i,
    // unless read: those of questions the template has no heading for are
    // never read.
    void readAnswerBlock(int i);
    static constexpr int AnswerBlock = 32;
    bool finish(bool ask);
    // Asks the engine to quit without saving; a failure is only traced.
    void QuitEngine();
    void Trace(const QString &label, const QString &text) const;

    // The writers of one question (index q) under the heading the engine has
    // selected; CurrentResponse and AnswerCodeList are prepared for it.
    void MergeAnswersReplacing(int q);
    void MergeAnswersBelow(int q);
    enum class Writer { Replacing, Below };
    void writeAnswers(int q, Writer writer);
    // Pastes the text in the slot and inserts the attachments; false when a
    // paste or insertion failed (the rest of the text is then skipped).
    bool pasteWithAttachments(int q, int code);
    // Fills the text being written; its attachments are kept in m_fields.
    QByteArray ExpandMergeFields(const SurveyResponse &view, const QString &text, int response, qint32 type,
                                 WordEngine *engine);
    // The questions-and-answers section under a heading holding "Phase I
    // Questionnaire".
    void WriteQuestionnaireAnswers();
    // The merge's own field expansion for the questionnaire documents.
    QuestionnaireOutput::FieldExpander questionnaireExpander();

    MergeJob &m_job;
    Database &m_dataDB;
    Database &m_questionDB;
    const AppLog *m_log;
    MergeOwner *const OwnerForm;
    const qint32 MergeSurveyID;
    QString TemplatePath; // where the template was found, once checked
    const QString OutputPath;

    qint32 ProgressMax = 0;
    QString SectionHeaderStyle;
    QString FoundHeading;
    std::unique_ptr<WordEngine> WordServer;
    std::unique_ptr<ResponseClass> SurveyAnswers;
    ReportStream ReportTexts;
    SurveyResponse CurrentResponse;
    ::AnswerCodeList AnswerCodeList;
    // The answer text being written and the editor that shapes texts.
    ReportClipboard Clipboard;
    // Fills the text being written; holds its attachments.
    MergeFieldExpansion m_fields;
    // Rewrites the survey's answers.
    AnswerRtf m_rewriter;
    std::vector<bool> m_answerBlocksRead;
    bool m_reportTextsByBlock = false; // report texts read with the answers' blocks
};
