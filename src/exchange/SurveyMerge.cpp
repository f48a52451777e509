/*
 * Merges one survey into a Word document through a WordEngine. CheckFiles settles the template and
 * output paths first. MergeIntoWord then loads the responses, opens the template and finds every
 * heading in the section-header style. Under or in place of each matching heading it writes the
 * question's answers, then saves and may show the report. Answers and report texts are read in
 * blocks of AnswerBlock questions only when a heading needs them. Each answer text gets its merge
 * fields filled, is rewritten as RTF shaped after the heading, put in the engine's slot and pasted
 * with its attachments. WordServer is shared by every step; QuitEngine, run on each failure and
 * from the destructor, closes it unsaved and resets it.
 */
#include "SurveyMerge.h"

#include "MergeJob.h"
#include "documents/AtomicFile.h"
#include "documents/WordEngine.h"
#include "projects/SurveyLoadProgress.h"
#include "questionnaires/LoadProgress.h"
#include "questionnaires/QuestionTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <utility>

namespace {

const QString FileCreationCaption = QStringLiteral("File Creation Error");

// Progress reported to the owner's bar, or nowhere.
class OwnerProgress : public SurveyLoadProgress
{
public:
    explicit OwnerProgress(LoadProgress *bar) : m_bar(bar) {}
    void SetProgressMaximum(int max) override { if (m_bar) m_bar->SetProgressMaximum(max); }
    void SetProgressPosition(int pos) override { if (m_bar) m_bar->SetProgressPosition(pos); }
    void StepProgress() override { if (m_bar) m_bar->StepProgress(); }

private:
    LoadProgress *m_bar;
};

} // namespace

// Only references to the job's databases and log, and a pointer to its owner form, are held, so
// the job must outlive this merge.
SurveyMerge::SurveyMerge(MergeJob &job, qint32 surveyID, QString templatePath, QString outputPath)
    : m_job(job), m_dataDB(job.m_dataDB), m_questionDB(job.m_questionDB), m_log(job.m_log), OwnerForm(job.m_run.Owner),
      MergeSurveyID(surveyID), TemplatePath(std::move(templatePath)), OutputPath(std::move(outputPath))
{
}

SurveyMerge::~SurveyMerge()
{
    // After finish has shown the report, WordServer is already reset, so this quits nothing and
    // the user keeps the document open.
    QuitEngine();
}

void SurveyMerge::Trace(const QString &label, const QString &text) const
{
    m_job.Trace(label, text);
}

void SurveyMerge::QuitEngine()
{
    if (!WordServer)
        return;
    // A failing exit is only traced, so error paths and the destructor still release the engine;
    // the reset below happens either way.
    try {
        WordServer->FileExit(WordEngine::DoNotSaveChanges);
    } catch (const Error &e) {
        Trace(QStringLiteral("FileExit"), e.message());
    }
    WordServer.reset();
}

bool SurveyMerge::CheckFiles()
{
    // Built before the lookup so that the alternative path tried can be appended to it.
    QString creationError = QStringLiteral("The report template '") + TemplatePath
                            + QStringLiteral("' could not be opened or the report file '") + OutputPath
                            + QStringLiteral("' could not be created.");
    // A template path from another computer: the same file in this
    // computer's template folder.
    QString tried;
    // An empty result with a non-empty tried means the lookup in the report folder failed too; the
    // message then names that path.
    const QString found = MergeJob::LocateTemplate(TemplatePath, m_job.m_settings.ReportDirectory, &tried);
    if (!found.isEmpty() && found != TemplatePath) {
        Trace(QStringLiteral("Template"), TemplatePath + QStringLiteral(" -> ") + found);
        TemplatePath = found;
    } else if (found.isEmpty() && !tried.isEmpty()) {
        creationError += QStringLiteral("\nThe template was also looked for as '") + QDir::toNativeSeparators(tried)
                         + QStringLiteral("'.");
    }
    // The template is only ever read: an output that is the template, a
    // template that is not a readable file, or a folder the report cannot be
    // written to stop the run before anything is touched.
    const QFileInfo templateInfo(TemplatePath);
    if (TemplatePath.isEmpty() || !templateInfo.isFile() || !templateInfo.isReadable() || OutputPath.isEmpty()
        || MergeJob::SameFile(TemplatePath, OutputPath) || !MergeJob::FolderWritable(OutputPath)) {
        m_job.Message(creationError, FileCreationCaption);
        return false;
    }
    // Leftovers of the output path are cleared only once every check has passed.
    AtomicFile::RemoveLeftovers(OutputPath);
    return true;
}

SurveyMerge::End SurveyMerge::MergeIntoWord(bool ask)
{
    // With no owner form the bar is null and OwnerProgress drops every report.
    LoadProgress *bar = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    OwnerProgress progress(bar);

    m_job.ShowStatus(QStringLiteral("Loading survey responses..."));
    SurveyAnswers = std::make_unique<ResponseClass>(m_dataDB, m_questionDB, m_log);
    // The answers are read when a heading first needs them (see readAnswerBlock).
    const Outcome loaded =
        SurveyAnswers->GetResponsesFromFile(MergeSurveyID, &progress, ResponseClass::AnswerRows::Later);
    // One flag per block of AnswerBlock questions: with 70 questions and blocks of 32, 70/32+1
    // gives 3 flags, for questions 0-31, 32-63 and 64-95.
    m_answerBlocksRead.assign(size_t(SurveyAnswers->QuestionCount() / AnswerBlock + 1), false);
    // A message from the load is shown, but the merge goes on with what was loaded.
    if (loaded.HasMessage())
        m_job.Message(loaded.Text(), loaded.Caption(), loaded.MessageIcon());

    m_job.ShowStatus(QStringLiteral("Loading report template..."));
    // Report texts, too, are read a block at a time with the answers; only
    // numbers out of order make them be read all at once.
    m_reportTextsByBlock = ReportStream::NumbersRise(SurveyAnswers->QuestionNums());
    // With rising numbers ReportTexts is only sized here and filled block by block in
    // readAnswerBlock; otherwise every text is loaded now.
    if (m_reportTextsByBlock)
        ReportTexts.Resize(int(SurveyAnswers->QuestionNums().size()));
    else
        ReportTexts.LoadReportTexts(m_questionDB, SurveyAnswers->Questionnaire(), SurveyAnswers->QuestionNums());
    progress.SetProgressPosition(0);

    // openTemplate has already told the user of a Stopped end; Cancelled comes back untold.
    if (const End opened = openTemplate(); opened != End::Done)
        return opened;

    ProgressMax = SurveyAnswers->QuestionCount();
    progress.SetProgressMaximum(ProgressMax);
    m_job.ShowStatus(QStringLiteral("Merging response to '") + SurveyAnswers->Questionnaire() + QStringLiteral("'..."));

    const Headings headings = mergeHeadings();
    if (bar)
        bar->SetProgressPosition(ProgressMax); // every heading was looked at
    // Only an existing report is protected: when the output file does not exist yet, the
    // template's copy is still saved.
    if (headings.matched <= 0 && QFileInfo::exists(OutputPath)) {
        // Nothing was merged: the template's bare copy never replaces a report.
        QuitEngine();
        const QString report = QDir::toNativeSeparators(OutputPath);
        // found is -1 when the style was missing; that case takes the second message, after
        // mergeHeadings has already shown its own.
        if (headings.found > 0)
            m_job.Message(QStringLiteral("No section header in the style '") + SectionHeaderStyle
                              + QStringLiteral("' of the report template '") + QDir::toNativeSeparators(TemplatePath)
                              + QStringLiteral("' matched a question, so the report '") + report
                              + QStringLiteral("' was left as it was."),
                          MergeJob::MergeCaption, Outcome::WarningIcon);
        else
            m_job.Message(QStringLiteral("No section header was found, so the report '") + report
                              + QStringLiteral("' was left as it was."),
                          MergeJob::MergeCaption, Outcome::WarningIcon);
        return End::Stopped;
    }
    // Every heading is merged, so reading ends before the save and the question to open the
    // report.
    m_job.EndReading();
    return finish(ask) ? End::Done : End::Stopped;
}

SurveyMerge::End SurveyMerge::openTemplate()
{
    m_job.ShowStatus(QStringLiteral("Opening Word..."));
    try {
        // Creation and opening share one handler, so a failure of either leaves no engine behind.
        WordServer = WordEngine::Create();
        m_job.ShowStatus(QStringLiteral("Opening document..."));
        WordServer->FileOpen(TemplatePath);
    } catch (const Error &e) {
        Trace(QStringLiteral("Open"), e.message());
        QuitEngine();
        // Only a WordEngineError can report a cancelled conversion; that end is returned without
        // any message.
        const auto *engineError = dynamic_cast<const WordEngineError *>(&e);
        if (engineError && engineError->WasCancelled())
            return End::Cancelled;
        m_job.Message(QStringLiteral("Cannot start Word Application. Make sure Word is installed and is not currently "
                                     "running.\n")
                          + e.message(),
                      QStringLiteral("Cannot Start Word"));
        return End::Stopped;
    }
    return End::Done;
}

SurveyMerge::Headings SurveyMerge::mergeHeadings()
{
    WordEngine &engine = *WordServer;
    LoadProgress *bar = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    // Searches start from the top of the document, and attachments left by an earlier expansion
    // are dropped.
    engine.StartOfDocument();
    m_fields.ClearAttachments();
    engine.StartOfDocument();
    engine.EditFindClearFormatting();
    // Kept in SectionHeaderStyle for the messages of MergeIntoWord.
    SectionHeaderStyle = m_job.m_settings.SectionHeaderName;
    try {
        engine.EditFindStyle(SectionHeaderStyle);
    } catch (const WordEngineError &e) {
        Trace(QStringLiteral("EditFindStyle"), e.message());
        m_job.Message(QStringLiteral("Section header could not be located\nThe style '") + SectionHeaderStyle
                          + QStringLiteral("' is not in the report template '") + QDir::toNativeSeparators(TemplatePath)
                          + QStringLiteral("'."),
                      QStringLiteral("Error"));
        // An empty Headings has found -1 and matched 0.
        return Headings{};
    }
    // Each heading finds its question through one index made for the run:
    // the first question, in questionnaire order, with that report section.
    // Made at its full size, and from the last question back, so that one
    // insert a question leaves the first of each section in place; its keys
    // are views of the questions' own texts, which the run leaves as they are.
    QHash<QStringView, int> questionOfSection;
    // Without loaded answers the index stays empty and no heading matches a question.
    const int count = SurveyAnswers ? SurveyAnswers->QuestionCount() : 0;
    questionOfSection.reserve(count);
    // QHash::insert replaces an earlier value, so going backwards the first question wins: with
    // "Roof" at questions 5 and 2, 5 goes in first, then 2 replaces it.
    for (int i = count - 1; i >= 0; --i) {
        const SurveyResponse view = SurveyAnswers->ResponseAt(i);
        // Questions without a question record or an answer are left out, so no heading can reach
        // them.
        if (view.Question && view.Answer)
            questionOfSection.insert(view.Question->ReportSection, i);
    }
    // The first find is made here; each turn of the loop makes the next one at its end.
    engine.EditFind();
    int previousStart = -1;
    Headings headings;
    headings.found = 0;
    while (engine.EditFindFound() != 0) {
        const int s = engine.GetSelStartPos();
        const int e = engine.GetSelEndPos();
        // Every find moves on through the document; one that does not would
        // never end.
        if (s <= previousStart)
            break;
        previousStart = s;
        ++headings.found;
        const QString raw = engine.GetText(s, e);
        const QStringView t = MergeJob::TrimHeading(raw);
        // FoundHeading keeps what follows the trimmed text's length in raw, for the answer writers
        // as the heading's tail.
        FoundHeading = raw.mid(t.size());
        // A questionnaire heading counts as matched whatever its length and writes the whole
        // questions-and-answers section.
        if (t.contains(QLatin1String("Phase I Questionnaire"))) {
            ++headings.matched;
            WriteQuestionnaireAnswers();
        } else if (s + 1 < e) {
            const auto match = questionOfSection.constFind(t);
            if (match != questionOfSection.cend()) {
                const int i = *match;
                ++headings.matched;
                // The question's block is read before selecting it, so its answer is loaded.
                readAnswerBlock(i);
                SurveyAnswers->SelectResponse(i, CurrentResponse);
                AnswerCodeList = AnswerCodes::BuildAnswerCodes(CurrentResponse);
                // With bit 0x10000 of the question's type set, the answers replace the heading;
                // otherwise they go below it.
                if (CurrentResponse.Question->Type & 0x10000)
                    MergeAnswersReplacing(i);
                else
                    MergeAnswersBelow(i);
            }
        }
        engine.EditFind();
        // The bar steps once for each heading found, matched or not.
        if (bar)
            bar->StepProgress();
    }
    return headings;
}

void SurveyMerge::readAnswerBlock(int i)
{
    // Question 40 lies in block 1, which loads the questions from 32 to 64.
    const size_t block = size_t(i / AnswerBlock);
    // A block past the flags is ignored; the flag is set before loading, so each block is
    // requested at most once.
    if (block >= m_answerBlocksRead.size() || m_answerBlocksRead[block])
        return;
    m_answerBlocksRead[block] = true;
    // The visited marks go into no report.
    SurveyAnswers->LoadAnswers(MergeSurveyID, int(block) * AnswerBlock, int(block + 1) * AnswerBlock,
                               ResponseClass::VisitedMarks::Skipped);
    // When numbers do not rise, every report text was loaded in MergeIntoWord and only the answers
    // are read here.
    if (m_reportTextsByBlock)
        ReportTexts.LoadRisingReportTexts(m_questionDB, SurveyAnswers->Questionnaire(), SurveyAnswers->QuestionNums(),
                                          int(block) * AnswerBlock, int(block + 1) * AnswerBlock);
}

bool SurveyMerge::finish(bool ask)
{
    try {
        // A failed save quits the engine and tells the user; the merge ends Stopped.
        WordServer->FileSaveAs(OutputPath);
    } catch (const Error &e) {
        Trace(QStringLiteral("Save"), e.message());
        QuitEngine();
        m_job.Message(AtomicFile::SaveFailedText(OutputPath, QuestionnaireOutput::SaveFailedText, e.message()),
                      QStringLiteral("Error"), Outcome::ErrorIcon);
        return false;
    }
    // Saved: what follows can only fail to show it.
    const QString name = QFileInfo(OutputPath).fileName();
    // Without asking, or without an owner form, the engine quits and the document closes.
    const bool open = ask && OwnerForm
                      && OwnerForm->AskYesNo(QStringLiteral("The merge of document '") + name
                                                 + QStringLiteral("' has completed successfully.\r\nOpen "
                                                                  "document in Word?"),
                                             QStringLiteral("Merge Complete"), Outcome::InformationIcon);
    if (!open) {
        QuitEngine();
        return true;
    }
    try {
        // Released without FileExit, so Word stays open with the saved report and the destructor's
        // QuitEngine finds no engine.
        WordServer->AppShow();
        WordServer.reset();
    } catch (const Error &e) {
        Trace(QStringLiteral("Show"), e.message());
        QuitEngine();
        m_job.Message(QStringLiteral("The merged document was saved as '") + QDir::toNativeSeparators(OutputPath)
                          + QStringLiteral("' but could not be opened.\n") + e.message(),
                      QStringLiteral("Merge Complete"), Outcome::WarningIcon);
    }
    return true;
}

void SurveyMerge::MergeAnswersReplacing(int q)
{
    writeAnswers(q, Writer::Replacing);
}

void SurveyMerge::MergeAnswersBelow(int q)
{
    writeAnswers(q, Writer::Below);
}

void SurveyMerge::writeAnswers(int q, Writer writer)
{
    // Nothing is written without an engine or a selected response.
    if (!WordServer || !CurrentResponse.Answer || !CurrentResponse.Question)
        return;
    WordEngine &engine = *WordServer;
    // The heading's RTF is copied while it is still selected. Below then moves the caret to the
    // next line; Replacing keeps the selection for the paste to replace.
    const QByteArray header = ReportClipboard::CopySelectionRtf(engine);
    if (writer == Writer::Below) {
        engine.EndOfLine();
        engine.LineDown();
    }
    // Checked after the move, so for Below the caret has already left the heading.
    if (header.isEmpty()) {
        Trace(QStringLiteral("No heading RTF"), CurrentResponse.Question->ReportSection);
        return;
    }

    const SAnswer &main = *CurrentResponse.Answer;
    const qint32 type = CurrentResponse.Question->Type;
    const int code = QuestionTypeCode(type);
    // Rows are rewritten as table rows for repeated groups when replacing, and for storage tanks
    // and buildings when writing below.
    const bool table = writer == Writer::Replacing ? IsRepeatedGroupCode(code)
                                                   : (code == StorageTanksType || code == BuildingsType);

    // A repeated group without instances has no rows: nothing is written.
    const size_t rows = AnswerCodes::RowCount(type, main);
    size_t p = 0;
    for (size_t r = 0; r < rows; ++r) {
        // The list ending, or a count of zero or less, stops the rows even if more remain.
        if (p >= AnswerCodeList.size() || AnswerCodeList[p] <= 0)
            break;
        const qint32 count = AnswerCodeList[p];
        // A row whose codes would run past the list's end is not written.
        if (p + size_t(count) >= AnswerCodeList.size())
            break;
        SAnswer row = AnswerCodes::Row(type, main, r);
        const SurveyResponse view{&row, CurrentResponse.Question, CurrentResponse.QuestionNumber};
        const bool firstRow = r == 0;
        // A row's codes are taken from last to first: with [2, 7, 9], text 9 is written before
        // text 7.
        for (qint32 n = count; n >= 1; --n) {
            const qint32 response = AnswerCodeList[p + size_t(n)];
            const QString text = ReportTexts.GetReportText(q, response);
            Clipboard.HeaderTail = FoundHeading;
            // The report text, its fields filled, is read once (by the
            // reader, in AnswerRtf) and goes in shaped after the heading.
            Clipboard.AnswerText = ExpandMergeFields(view, text, response, type, WordServer.get());
            // The same "0" or line-feed check as ReportClipboard, so an empty answer is written as
            // "N/A".
            if (Clipboard.AnswerText == "0" || Clipboard.AnswerText == "\n")
                Clipboard.AnswerText = ReportClipboard::NotApplicable;
            AnswerRtf::Fragment fragment = m_rewriter.Rewrite(header, Clipboard.AnswerText, firstRow, table, main);
            // An empty fragment skips this code only; the row's other codes are still written.
            if (!fragment.rtf) {
                Trace(QStringLiteral("Nothing to paste"), CurrentResponse.Question->ReportSection);
                continue;
            }
            // A fragment made as its RTF reads goes in without being read
            // again; the RTF is written only if the engine asks for it.
            if (fragment.document)
                engine.SetClipboardFragment(std::move(fragment.document), std::move(fragment.rtf));
            else
                ReportClipboard::PutRtf(engine, fragment.rtf());
            // The result is not checked: a failed paste skips this text's remaining attachments,
            // and the next code is still written.
            pasteWithAttachments(q, response);
        }
        p += size_t(count) + 1;
    }
}

QByteArray SurveyMerge::ExpandMergeFields(const SurveyResponse &view, const QString &text, int response, qint32 type,
                                          WordEngine *engine)
{
    // m_fields keeps the attachment paths of the text just expanded, for pasteWithAttachments to
    // insert.
    return m_fields.ExpandMergeFields(view, text, response, type, engine);
}

bool SurveyMerge::pasteWithAttachments(int q, int code)
{
    WordEngine &engine = *WordServer;
    // References into m_fields, read after the expansion that filled them.
    const QStringList &paths = m_fields.ExpandedAttachmentPaths();
    const QList<bool> &isPicture = m_fields.ExpandedAttachmentIsPicture();
    const QString where = CurrentResponse.Question ? CurrentResponse.Question->ReportSection : QString();
    try {
        // A failed paste records the text and every one of its attachments as skipped.
        engine.EditPasteSpecial();
    } catch (const WordEngineError &e) {
        Trace(QStringLiteral("Paste skipped"), QStringLiteral("%1 (question %2, text %3): %4")
                                                   .arg(where).arg(q + 1).arg(code).arg(e.message()));
        m_job.SkippedInsertions.append(QStringLiteral("%1: report text %2").arg(where).arg(code));
        m_job.SkippedInsertions.append(paths);
        return false;
    }
    for (qsizetype j = 0; j < paths.size(); ++j) {
        try {
            // QList::value gives false past the list's end, so such a path is inserted as a file.
            if (isPicture.value(j))
                engine.InsertPicture(paths[j]);
            else
                engine.InsertFile(paths[j]);
        } catch (const WordEngineError &e) {
            Trace(QStringLiteral("Attachment skipped"), paths[j] + QStringLiteral(": ") + e.message());
            // The failing attachment and all later ones are recorded as skipped; those inserted
            // before stay in the document.
            m_job.SkippedInsertions.append(paths.mid(j));
            return false;
        }
    }
    return true;
}

// The merge's own field expansion; the questionnaire documents insert no
// attachments, so the markers it cuts out are dropped.
QuestionnaireOutput::FieldExpander SurveyMerge::questionnaireExpander()
{
    // The lambda captures this, so it must not outlive the merge; the unnamed int is ignored.
    return [this](const SurveyResponse &view, const QString &text, int, int response, qint32 type, WordEngine &engine) {
        QByteArray expanded = ExpandMergeFields(view, text, response, type, &engine);
        // Attachments are dropped after each expansion so none of them carries over to a later
        // text.
        m_fields.ClearAttachments();
        return expanded;
    };
}

void SurveyMerge::WriteQuestionnaireAnswers()
{
    if (!WordServer)
        return;
    QuestionnaireOutput::WriteQuestionnaireAnswers(*WordServer, Clipboard, m_dataDB, m_questionDB, MergeSurveyID,
                                                   questionnaireExpander(), m_log);
}

void SurveyMerge::OutputQuestionnaireToWord()
{
    // Leftovers of the full output path are cleared before the output starts.
    AtomicFile::RemoveLeftovers(QuestionnaireOutput::FullOutputPath(OutputPath, m_job.m_settings.ProjectDirectory));
    QuestionnaireOutput output;
    output.BlankOutput = m_job.m_run.BlankOutput;
    output.QuestionnaireName = m_job.m_run.QuestionnaireName;
    output.MergeSurveyID = MergeSurveyID;
    output.OutputPath = OutputPath;
    output.ProjectDirectory = m_job.m_settings.ProjectDirectory;
    output.Mode = m_job.m_run.Mode;
    output.ExpandMergeFields = questionnaireExpander();

    QuestionnaireOutput::Owner owner;
    owner.ShowStatus = [this](const QString &text) { m_job.ShowStatus(text); };
    // Without an owner form there is no progress bar, and AskYesNo answers no.
    owner.Progress = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    owner.AskYesNo = [this](const QString &text, const QString &caption) {
        return OwnerForm && OwnerForm->AskYesNo(text, caption, Outcome::InformationIcon);
    };
    owner.ShowError = [this](const QString &text, const QString &caption) {
        m_job.Message(text, caption, Outcome::ErrorIcon);
    };
    output.OutputQuestionnaireToWord(m_dataDB, m_questionDB, owner, m_log);
}
