#pragma once

#include "ReportClipboard.h"
#include "TransferMode.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class AppLog;
class Database;
class LoadProgress;
class ReportStream;
class WordEngine;
struct SAnswer;
struct SQuestion;
struct SurveyResponse;

// The two documents that hold a whole questionnaire, each written into a new
// word-processor document: the questions and answers of one survey, and the
// blank form of a stored questionnaire to fill in by hand. Also the
// questions-and-answers section that a merged report gets under a heading
// naming the "Phase I Questionnaire".
class QuestionnaireOutput
{
public:
    // Fills the merge fields of one report text for one answer row. `group`
    // is the 1-based position of the text in its group of answer codes and
    // `response` the response number whose text it is; the multiple-choice
    // types take their values from the response's own answer string. Any
    // attachment markers are cut out; the documents insert no attachments.
    // Without an expander the stored text goes in as it is.
    using FieldExpander = std::function<QByteArray(const SurveyResponse &view, const QString &text, int group,
                                                   int response, qint32 type, WordEngine &engine)>;

    // What the output tells its owner. Every member may be left empty.
    struct Owner
    {
        std::function<void(const QString &text)> ShowStatus;
        // The end question; true for Yes.
        std::function<bool(const QString &text, const QString &caption)> AskYesNo;
        // A failure, with the error icon.
        std::function<void(const QString &text, const QString &caption)> ShowError;
        LoadProgress *Progress = nullptr;
    };

    // Which of the writers' two forms of the walk: the section of a merged
    // report, or the document of its own.
    enum class Form { ReportSection, Document, BlankForm };

    static const QString SectionHeading;  // "Phase I Questionnaire"
    static const QString SaveFailedText;  // saving the document failed (AtomicFile::SaveFailedText tells why)
    static const QString StartFailedText; // the word processor did not start
    static const QString WriteFailedText; // writing into the new document failed
    static QString CompletedText(const QString &path);
    // The output's folder is missing: nothing is written.
    static QString FolderMissingText(const QString &path);
    // Saved, but the document could not be shown.
    static QString ShowFailedText(const QString &path);

    // The texts and hidden editor the writers paste through.
    ReportClipboard Texts;
    FieldExpander ExpandMergeFields;

    // What OutputQuestionnaireToWord writes.
    bool BlankOutput = false;
    QString QuestionnaireName; // blank form: the stored questionnaire
    qint32 MergeSurveyID = 0;  // questions and answers: the survey
    QString OutputPath;        // a bare name or relative path is taken from ProjectDirectory
    QString ProjectDirectory;
    TransferMode Mode = tmMergeSurvey;

    // The output as a full path: a path without a folder, or a relative
    // one, is taken from the project directory.
    static QString FullOutputPath(const QString &path, const QString &projectDirectory);

    // Writes the blank form or the questions-and-answers document and saves
    // it to OutputPath. Whatever fails, the word processor is told to quit
    // unless the user chose to see the document, the failure is told
    // through the owner, and the call returns; true when the document was
    // saved.
    bool OutputQuestionnaireToWord(Database &dataDB, Database &questionDB, const Owner &owner,
                                   const AppLog *log = nullptr);

    // The questions-and-answers section, written at the start of the
    // paragraph after the selected heading, which stays. Loads the survey
    // and its report texts itself. Engine errors pass to the caller.
    // IndentAnswers is clear afterwards.
    static void WriteQuestionnaireAnswers(WordEngine &engine, ReportClipboard &texts, Database &dataDB,
                                          Database &questionDB, qint32 surveyID, const FieldExpander &expand,
                                          const AppLog *log = nullptr);

    // The walk over loaded questions shared by the three: per question its
    // bold numbered line, then the choices with the texts of the chosen
    // ones, the report texts of the answer codes, or the blank layout.
    // Every question's part ends with a paragraph mark.
    static void WriteQuestions(WordEngine &engine, ReportClipboard &texts, Form form,
                               const std::vector<SQuestion> &questions, const std::vector<SAnswer> &answers,
                               ReportStream &reportTexts, const FieldExpander &expand,
                               LoadProgress *progress = nullptr);
};
