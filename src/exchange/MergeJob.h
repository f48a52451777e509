#pragma once

#include "MergeOwner.h"
#include "RInfo.h"
#include "SurveyMerge.h"
#include "TransferMode.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class AppLog;

// The merge of surveys into report documents, run on the user-interface
// thread by the merge dialog (modes tmMergeSurvey and tmMergeAll). Each
// survey's report starts as the engine's copy of its template; the engine
// finds every heading in the section header style and the question whose
// report section equals the heading's text gets its report texts written
// there. The template is only read, and the report is saved in one piece
// at the end, so a run that fails leaves the template and any earlier
// report as they were.
//
// The job is the run's control: its mode, the surveys one after another,
// what the owner is told and the read transaction. Each survey is merged by
// a SurveyMerge of its own.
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

    // What the job is to make; fixed for its run. Every field has its
    // default, so a caller names only what it sets ({.Mode = tmMergeAll}).
    struct Run
    {
        MergeOwner *Owner = nullptr; // the dialog it reports to
        // tmMergeAll merges every one of the owner's MergeEntries; the fields
        // below name the survey of tmMergeSurvey.
        TransferMode Mode = tmMergeSurvey;
        qint32 SurveyID = 0;
        QString TemplatePath{};
        QString OutputPath{};
        // The blank form of the questionnaire named, not a survey's document.
        bool BlankOutput = false;
        QString QuestionnaireName{};
    };

    // dataDB: the open project's database; questionDB: the questionnaire
    // database; log: the trace log, or null.
    MergeJob(Database &dataDB, Database &questionDB, Settings settings, Run run, const AppLog *log = nullptr);
    MergeJob(const MergeJob &) = delete;
    MergeJob &operator=(const MergeJob &) = delete;

    // Runs the mode, then tells the owner ThreadDone. Whatever fails, the
    // engine is told to quit (unless the user kept the document), the status
    // is reset and ThreadDone still runs. A second call while one runs does
    // nothing.
    void Execute();
    bool IsRunning() const { return m_running; }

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
    // characters: a view of `raw`.
    static QStringView TrimHeading(QStringView raw);
    // The template to read: the stored path when it is a file, else a file
    // of the same name (compared without case) in `reportDirectory`; empty
    // when neither exists. `tried` gets the second place looked at.
    static QString LocateTemplate(const QString &stored, const QString &reportDirectory, QString *tried = nullptr);

    static const QString TraceSource; // "\MergeJob"

private:
    // A survey's merge tells the user through its job, keeps its skipped
    // insertions here and reads in the job's read transaction.
    friend class SurveyMerge;

    // The mode's surveys one after another.
    void MergeAllSurveys();
    // The report of one survey from its template.
    SurveyMerge::End MergeSurveyIntoWord(qint32 surveyID, const QString &templatePath, const QString &outputPath);
    void warnSkipped();
    // Says the user cancelled the merge into `outputPath`; `more` is added.
    void sayCancelled(const QString &outputPath, const QString &more);
    // Sets StatusText and shows it on the owner.
    void ShowStatus(const QString &text);
    // A message to the owner (traced as well, so a run without an owner
    // still leaves a word of it).
    void Message(const QString &text, const QString &caption, Outcome::Icon icon = Outcome::NoIcon);
    void Trace(const QString &label, const QString &text) const;
    static const QString MergeCaption; // "Merge Document", the caption of the run's warnings
    // A read transaction on both databases for the run's queries. It ends
    // before anything waits for the user, and while an outside program is
    // waited for: events run then, and what they write must not land in it.
    void BeginReading();
    void EndReading();

    Database &m_dataDB;
    Database &m_questionDB;
    const Settings m_settings;
    const Run m_run;
    const AppLog *m_log;
    bool m_running = false;
    QString StatusText;
    // Attachments and texts that could not be inserted during the run, as
    // lines for the warning shown after it.
    QStringList SkippedInsertions;
    std::optional<Transaction> m_dataRead; // while the run reads
    std::optional<Transaction> m_questionRead;
    bool m_readingPaused = false; // reading ended for a wait, to begin again after it
};
