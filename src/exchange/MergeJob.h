#pragma once

#include "projects/AnswerCodes.h"
#include "AnswerRtf.h"
#include "MergeOwner.h"
#include "QuestionnaireOutput.h"
#include "RInfo.h"
#include "ReportClipboard.h"
#include "TransferMode.h"
#include "platform/Database.h"
#include "projects/ResponseClass.h"
#include "questionnaires/ReportStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class AppLog;
class Database;
class WordEngine;

// The merge of surveys into report documents, run on the user-interface
// thread by the merge dialog (modes tmMergeSurvey and tmMergeAll). Each
// survey's report starts as the engine's copy of its template; the engine
// finds every heading in the section header style and the question whose
// report section equals the heading's text gets its report texts written
// there. The template is only read, and the report is saved in one piece
// at the end, so a run that fails leaves the template and any earlier
// report as they were.
class MergeJob
{
public:
    // Settings the run reads.
    struct Settings
    {
        QString ProjectDirectory;
        QString SectionHeaderName;
        // Where a template whose stored path does not exist here (a path
        // from another computer) is looked for by its file name.
        QString ReportDirectory;
    };

    // dataDB: the open project's database; questionDB: the questionnaire
    // database; log: the trace log, or null.
    MergeJob(Database &dataDB, Database &questionDB, Settings settings, const AppLog *log = nullptr);
    ~MergeJob();
    MergeJob(const MergeJob &) = delete;
    MergeJob &operator=(const MergeJob &) = delete;

    void SetForm(MergeOwner *owner) { OwnerForm = owner; }
    void SetMode(TransferMode mode) { Mode = mode; }
    void SetOutputDocument(const QString &path) { OutputPath = path; }
    void SetReportTemplate(const QString &path) { TemplatePath = path; }
    void SetSurveyID(qint32 id) { MergeSurveyID = id; }
    void SetBlankOutput(bool blank) { BlankOutput = blank; }
    void SetQuestionnaireName(const QString &name) { QuestionnaireName = name; }

    // Runs the mode, then tells the owner ThreadDone. Whatever fails, the
    // engine is told to quit (unless the user kept the document), the status
    // is reset and ThreadDone still runs. A second call while one runs does
    // nothing.
    void Execute();
    bool IsRunning() const { return m_running; }

    // The report text with every merge field replaced by the view's value.
    // `response` is the response number (answer code) the text was chosen
    // by: for the multiple-choice types (3, 12, 13) a field reads the
    // strings of that response (index + 10 + response). Text values go in
    // as escaped text; the picture and file markers are cut out of them into
    // the attachment lists below, which are refilled. The engine is not
    // used; it is taken for the callers' symmetry.
    QByteArray ExpandMergeFields(const SurveyResponse &view, const QString &text, int response, qint32 type,
                                 WordEngine *engine = nullptr);
    // The attachments of the text last expanded: a path, and true for a
    // picture, false for a file.
    const QStringList &ExpandedAttachmentPaths() const { return AttachmentPaths; }
    const QList<bool> &ExpandedAttachmentIsPicture() const { return AttachmentIsPicture; }
    // The value of one field as it goes into the text: the same rules as
    // above, attachments appended to `paths` and `isPicture`.
    static QByteArray ExpandedValue(const SurveyResponse &view, int index, int response, qint32 type, bool blankAfter,
                                    QStringList &paths, QList<bool> &isPicture);

    // Output paths. A survey name made safe as a file name: / \ : * ? " < >
    // | and control characters become "_"; "." or ".." (or nothing) become
    // "Survey".
    static QString SafeFileName(const QString &name);
    // ProjectDirectory + the safe name + ".doc".
    static QString OutputFileFor(const QString &projectDirectory, const QString &surveyName);
    // A typed output path: a bare name or a relative path is taken from
    // ProjectDirectory.
    static QString ResolveOutputPath(const QString &typed, const QString &projectDirectory);
    // The entries' output paths with " (2)", " (3)", ... added before the
    // extension where two would name the same file.
    static QStringList DistinctOutputPaths(const std::vector<RInfo> &entries);
    // Fills one entry from table Surveys; false when the survey has no row.
    static bool ReadSurveyInfo(Database &dataDB, qint32 surveyID, const QString &projectDirectory, RInfo &entry);
    // Whether the folder of the path exists and a file can be created in it.
    static bool FolderWritable(const QString &path);
    // Whether two paths name the same file.
    static bool SameFile(const QString &a, const QString &b);
    // A heading's text without leading and trailing blanks and control
    // characters.
    static QString TrimHeading(const QString &raw);
    // The template to read: the stored path when it is a file, else a file
    // of the same name (compared without case) in `reportDirectory`; empty
    // when neither exists. `tried` gets the second place looked at.
    static QString LocateTemplate(const QString &stored, const QString &reportDirectory, QString *tried = nullptr);

    static const QString TraceSource; // "\MergeJob"

private:
    // How the merge of one survey ended.
    enum class SurveyEnd { Done, Stopped, Cancelled };

    // Job control: the mode's surveys one after another, the messages and
    // status texts for the owner.
    void MergeAllSurveys();
    void warnSkipped();
    // Says the user cancelled the merge of the survey; `more` is added.
    void sayCancelled(const QString &more);
    // Sets StatusText and shows it on the owner.
    void ShowStatus(const QString &text);
    // A message to the owner (traced as well, so a run without an owner
    // still leaves a word of it).
    void Message(const QString &text, const QString &caption, Outcome::Icon icon = Outcome::NoIcon);
    void Trace(const QString &label, const QString &text) const;

    // The merge of one survey: MergeSurveyID into OutputPath. Every end but
    // Cancelled has told the user of itself.
    SurveyEnd MergeSurveyIntoWord();
    // Opens the template in a new engine: Stopped, the message shown, when
    // that failed; Cancelled when the user cancelled its conversion.
    SurveyEnd openTemplate();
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
    // A read transaction on both databases for the run's queries. It ends
    // before anything waits for the user, and while an outside program is
    // waited for: events run then, and what they write must not land in it.
    void BeginReading();
    void EndReading();

    // The writers of one question (index q) under the heading the engine has
    // selected; CurrentResponse and AnswerCodeList are prepared for it.
    void MergeAnswersReplacing(int q);
    void MergeAnswersBelow(int q);
    // The questions-and-answers section under a heading holding "Phase I
    // Questionnaire", and the questions-and-answers document.
    void WriteQuestionnaireAnswers();
    void OutputQuestionnaireToWord();
    // The merge's own field expansion for the questionnaire documents.
    QuestionnaireOutput::FieldExpander questionnaireExpander();

    // Job control.
    MergeOwner *OwnerForm = nullptr;
    TransferMode Mode = tmMergeSurvey;
    QString StatusText;
    QString OutputPath;
    QString TemplatePath;
    qint32 MergeSurveyID = 0;
    bool BlankOutput = false;
    QString QuestionnaireName;
    // Attachments and texts that could not be inserted during the run, as
    // lines for the warning shown after it.
    QStringList SkippedInsertions;

    // The survey being merged; each survey's merge starts them afresh.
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
    // The attachments of the text last expanded: a path, and true for a
    // picture, false for a file.
    QStringList AttachmentPaths;
    QList<bool> AttachmentIsPicture;

    enum class Writer { Replacing, Below };
    void writeAnswers(int q, Writer writer);
    // Pastes the text in the slot and inserts the attachments; false when a
    // paste or insertion failed (the rest of the text is then skipped).
    bool pasteWithAttachments(int q, int code);

    Database &m_dataDB;
    Database &m_questionDB;
    std::optional<Transaction> m_dataRead; // while the run reads
    std::optional<Transaction> m_questionRead;
    Settings m_settings;
    const AppLog *m_log;
    bool m_running = false;
    // Rewrites the answers of the survey being merged.
    AnswerRtf m_rewriter;
    std::vector<bool> m_answerBlocksRead;
    bool m_reportTextsByBlock = false; // report texts read with the answers' blocks
    bool m_readingPaused = false; // reading ended for a wait, to begin again after it
};
