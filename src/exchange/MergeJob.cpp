#include "MergeJob.h"

#include "AnswerRtf.h"
#include "projects/MergeFieldValues.h"
#include "documents/AtomicFile.h"
#include "documents/WordEngine.h"
#include "platform/AppLog.h"
#include "platform/Cp1252.h"
#include "platform/Database.h"
#include "platform/ProcessWait.h"
#include "projects/SurveyLoadProgress.h"
#include "questionnaires/LoadProgress.h"
#include "questionnaires/QuestionTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <utility>

const QString MergeJob::TraceSource = QStringLiteral("\\MergeJob");

namespace {

const QString FileCreationCaption = QStringLiteral("File Creation Error");
const QString MergeCaption = QStringLiteral("Merge Document");

// Report texts are RTF in the stored code page; characters outside it (never
// written by our editor) become "?".
QByteArray toStoredBytes(const QString &text)
{
    // Most texts are ASCII, which is Latin-1 and the code page alike: one
    // look over the text tells.
    char16_t any = 0;
    for (const QChar ch : text)
        any = char16_t(any | ch.unicode());
    if (any < 0x80)
        return text.toLatin1();
    // One byte per character, written in place: this runs for every report
    // text of a merge.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *to++ = char(c);
            continue;
        }
        const int b = Cp1252::Encode(c);
        *to++ = b < 0 ? '?' : char(b);
    }
    return out;
}

bool isBlankOrControl(QChar ch)
{
    return ch.unicode() <= 0x20 || ch.unicode() == 0x7F || ch.category() == QChar::Other_Control
           || ch == QChar::Nbsp;
}

QString messageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

// Runs a call when the scope ends, however it ends.
class ScopeEnd
{
public:
    explicit ScopeEnd(std::function<void()> call) : m_call(std::move(call)) {}
    ~ScopeEnd() { m_call(); }
    ScopeEnd(const ScopeEnd &) = delete;
    ScopeEnd &operator=(const ScopeEnd &) = delete;

private:
    std::function<void()> m_call;
};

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

MergeJob::MergeJob(Database &dataDB, Database &questionDB, Settings settings, const AppLog *log)
    : m_dataDB(dataDB), m_questionDB(questionDB), m_settings(std::move(settings)), m_log(log)
{
}

MergeJob::~MergeJob()
{
    QuitEngine();
}

void MergeJob::Trace(const QString &label, const QString &text) const
{
    if (m_log)
        m_log->WriteLogLine(TraceSource, label, text, 0);
}

void MergeJob::BeginReading()
{
    if (m_dataRead)
        return;
    m_dataRead.emplace(m_dataDB);
    m_questionRead.emplace(m_questionDB);
}

void MergeJob::EndReading()
{
    // Nothing was written in them; a database that went away during the
    // run has nothing left to keep.
    for (std::optional<Transaction> *read : {&m_questionRead, &m_dataRead}) {
        if (!*read)
            continue;
        try {
            (*read)->Commit();
        } catch (const std::exception &) {
        }
        read->reset();
    }
}

void MergeJob::Message(const QString &text, const QString &caption, Outcome::Icon icon)
{
    // No database stays locked while a message waits for the user; the
    // queries after it read on their own.
    EndReading();
    Trace(caption, text);
    if (OwnerForm)
        OwnerForm->ShowMessage(Outcome::Failed(text, caption, icon));
}

void MergeJob::ShowStatus(const QString &text)
{
    StatusText = text;
    if (OwnerForm)
        OwnerForm->ShowMergeStatus(text);
}

void MergeJob::QuitEngine()
{
    if (!WordServer)
        return;
    try {
        WordServer->FileExit(WordEngine::DoNotSaveChanges);
    } catch (const Error &e) {
        Trace(QStringLiteral("FileExit"), e.message());
    }
    WordServer.reset();
}

void MergeJob::Execute()
{
    if (m_running)
        return;
    m_running = true;
    SkippedInsertions.clear();
    try {
        if (Mode == tmMergeAll)
            MergeAllSurveys();
        else if (BlankOutput || (OwnerForm && OwnerForm->QuestionOnlyChecked()))
            OutputQuestionnaireToWord(); // the blank form has no QuestionOnly to read
        else if (MergeSurveyIntoWord() == SurveyEnd::Cancelled)
            sayCancelled(QString());
    } catch (const std::exception &e) {
        // A failure nobody expected (a database that went away, an engine
        // that stopped answering): the run still ends cleanly.
        QuitEngine();
        Message(QStringLiteral("The merge could not be completed.\n") + messageOf(e), QStringLiteral("Error"),
                Outcome::ErrorIcon);
    }
    QuitEngine();
    warnSkipped();
    ShowStatus(QString());
    m_running = false;
    if (OwnerForm)
        OwnerForm->ThreadDone();
}

void MergeJob::warnSkipped()
{
    if (SkippedInsertions.isEmpty())
        return;
    Message(QStringLiteral("These pictures or files could not be inserted into the report:\n")
                + SkippedInsertions.join(QLatin1Char('\n')),
            MergeCaption, Outcome::WarningIcon);
    SkippedInsertions.clear();
}

void MergeJob::MergeAllSurveys()
{
    if (!OwnerForm)
        return;
    const std::vector<RInfo> entries = OwnerForm->MergeEntries();
    const QStringList outputs = DistinctOutputPaths(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        OutputPath = outputs[qsizetype(i)];
        TemplatePath = entries[i].ReportTemplate;
        MergeSurveyID = entries[i].SurveyID;
        try {
            if (OwnerForm->QuestionOnlyChecked()) {
                OutputQuestionnaireToWord();
            } else if (MergeSurveyIntoWord() == SurveyEnd::Cancelled) {
                // The user stopped the run: the surveys after this one are
                // not merged either.
                sayCancelled(i + 1 < entries.size() ? QStringLiteral("\nThe surveys after '") + entries[i].SurveyName
                                                          + QStringLiteral("' were not merged.")
                                                    : QString());
                return;
            }
        } catch (const std::exception &e) {
            // One survey that fails does not stop the others.
            QuitEngine();
            Message(QStringLiteral("The merge of survey '") + entries[i].SurveyName
                        + QStringLiteral("' could not be completed.\n") + messageOf(e),
                    QStringLiteral("Error"), Outcome::ErrorIcon);
        }
    }
}

MergeJob::SurveyEnd MergeJob::MergeSurveyIntoWord()
{
    QString creationError = QStringLiteral("The report template '") + TemplatePath
                            + QStringLiteral("' could not be opened or the report file '") + OutputPath
                            + QStringLiteral("' could not be created.");
    // A template path from another computer: the same file in this
    // computer's template folder.
    QString tried;
    const QString found = LocateTemplate(TemplatePath, m_settings.ReportDirectory, &tried);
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
        || SameFile(TemplatePath, OutputPath) || !FolderWritable(OutputPath)) {
        Message(creationError, FileCreationCaption);
        return SurveyEnd::Stopped;
    }
    AtomicFile::RemoveLeftovers(OutputPath);

    ShowStatus(QStringLiteral("Initializing..."));
    // One read transaction on each database while the run reads: SQLite then
    // takes its lock and checks its page cache once, not at every query. It
    // ends before a message is shown and before the report is saved, and
    // while an outside program (LibreOffice converting a document) is waited
    // for: the event loop runs then, and a hand-over of a transfer job or a
    // timer that writes must not write into the run's transaction.
    const ScopeEnd readingEnd([this] { EndReading(); });
    const ProcessWait::Interruption readingPaused(
        [this] {
            m_readingPaused = m_dataRead.has_value();
            EndReading();
        },
        [this] {
            if (!std::exchange(m_readingPaused, false))
                return;
            try {
                BeginReading();
            } catch (const std::exception &e) {
                // The next query says what is wrong with the database.
                Trace(QStringLiteral("Reading"), messageOf(e));
            }
        });
    BeginReading();
    LoadProgress *bar = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    OwnerProgress progress(bar);

    // Nothing of a survey merged before carries over.
    m_rewriter = AnswerRtf();
    CurrentResponse = SurveyResponse{};
    AnswerCodeList = {};
    FoundHeading.clear();
    ShowStatus(QStringLiteral("Loading survey responses..."));
    SurveyAnswers = std::make_unique<ResponseClass>(m_dataDB, m_questionDB, m_log);
    // The answers are read when a heading first needs them (see readAnswerBlock).
    const Outcome loaded =
        SurveyAnswers->GetResponsesFromFile(MergeSurveyID, &progress, ResponseClass::AnswerRows::Later);
    m_answerBlocksRead.assign(size_t(SurveyAnswers->QuestionCount() / AnswerBlock + 1), false);
    if (loaded.HasMessage())
        Message(loaded.Text(), loaded.Caption(), loaded.MessageIcon());

    ShowStatus(QStringLiteral("Loading report template..."));
    ReportTexts = ReportStream();
    // Report texts, too, are read a block at a time with the answers; only
    // numbers out of order make them be read all at once.
    m_reportTextsByBlock = ReportStream::NumbersRise(SurveyAnswers->QuestionNums());
    if (m_reportTextsByBlock)
        ReportTexts.Resize(int(SurveyAnswers->QuestionNums().size()));
    else
        ReportTexts.LoadReportTexts(m_questionDB, SurveyAnswers->Questionnaire(), SurveyAnswers->QuestionNums());
    progress.SetProgressPosition(0);

    if (const SurveyEnd opened = openTemplate(); opened != SurveyEnd::Done)
        return opened;

    ProgressMax = SurveyAnswers->QuestionCount();
    progress.SetProgressMaximum(ProgressMax);
    ShowStatus(QStringLiteral("Merging response to '") + SurveyAnswers->Questionnaire() + QStringLiteral("'..."));

    const Headings headings = mergeHeadings();
    if (bar)
        bar->SetProgressPosition(ProgressMax); // every heading was looked at
    if (headings.matched <= 0 && QFileInfo::exists(OutputPath)) {
        // Nothing was merged: the template's bare copy never replaces a report.
        QuitEngine();
        const QString report = QDir::toNativeSeparators(OutputPath);
        if (headings.found > 0)
            Message(QStringLiteral("No section header in the style '") + SectionHeaderStyle
                        + QStringLiteral("' of the report template '") + QDir::toNativeSeparators(TemplatePath)
                        + QStringLiteral("' matched a question, so the report '") + report
                        + QStringLiteral("' was left as it was."),
                    MergeCaption, Outcome::WarningIcon);
        else
            Message(QStringLiteral("No section header was found, so the report '") + report
                        + QStringLiteral("' was left as it was."),
                    MergeCaption, Outcome::WarningIcon);
        return SurveyEnd::Stopped;
    }
    EndReading();
    return finish(Mode != tmMergeAll) ? SurveyEnd::Done : SurveyEnd::Stopped;
}

MergeJob::SurveyEnd MergeJob::openTemplate()
{
    ShowStatus(QStringLiteral("Opening Word..."));
    try {
        WordServer = WordEngine::Create();
        ShowStatus(QStringLiteral("Opening document..."));
        WordServer->FileOpen(TemplatePath);
    } catch (const Error &e) {
        Trace(QStringLiteral("Open"), e.message());
        QuitEngine();
        const auto *engineError = dynamic_cast<const WordEngineError *>(&e);
        if (engineError && engineError->WasCancelled())
            return SurveyEnd::Cancelled;
        Message(QStringLiteral("Cannot start Word Application. Make sure Word is installed and is not currently "
                               "running.\n")
                    + e.message(),
                QStringLiteral("Cannot Start Word"));
        return SurveyEnd::Stopped;
    }
    return SurveyEnd::Done;
}

void MergeJob::sayCancelled(const QString &more)
{
    Message(QStringLiteral("The merge was cancelled, so the report '") + QDir::toNativeSeparators(OutputPath)
                + QStringLiteral("' was left as it was.") + more,
            MergeCaption, Outcome::InformationIcon);
}

MergeJob::Headings MergeJob::mergeHeadings()
{
    WordEngine &engine = *WordServer;
    LoadProgress *bar = OwnerForm ? OwnerForm->MergeProgress() : nullptr;
    engine.StartOfDocument();
    AttachmentPaths.clear();
    AttachmentIsPicture.clear();
    engine.StartOfDocument();
    engine.EditFindClearFormatting();
    SectionHeaderStyle = m_settings.SectionHeaderName;
    try {
        engine.EditFindStyle(SectionHeaderStyle);
    } catch (const WordEngineError &e) {
        Trace(QStringLiteral("EditFindStyle"), e.message());
        Message(QStringLiteral("Section header could not be located\nThe style '") + SectionHeaderStyle
                    + QStringLiteral("' is not in the report template '") + QDir::toNativeSeparators(TemplatePath)
                    + QStringLiteral("'."),
                QStringLiteral("Error"));
        return Headings{};
    }
    // Each heading finds its question through one index made for the run:
    // the first question, in questionnaire order, with that report section.
    QHash<QString, int> questionOfSection;
    const int count = SurveyAnswers ? SurveyAnswers->QuestionCount() : 0;
    for (int i = 0; i < count; ++i) {
        const SurveyResponse view = SurveyAnswers->ResponseAt(i);
        if (view.Question && view.Answer && !questionOfSection.contains(view.Question->ReportSection))
            questionOfSection.insert(view.Question->ReportSection, i);
    }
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
        const QString t = TrimHeading(raw);
        FoundHeading = raw.mid(t.size());
        if (t.contains(QLatin1String("Phase I Questionnaire"))) {
            ++headings.matched;
            WriteQuestionnaireAnswers();
        } else if (s + 1 < e) {
            const auto match = questionOfSection.constFind(t);
            if (match != questionOfSection.cend()) {
                const int i = *match;
                ++headings.matched;
                readAnswerBlock(i);
                SurveyAnswers->SelectResponse(i, CurrentResponse);
                AnswerCodeList = AnswerCodes::BuildAnswerCodes(CurrentResponse);
                if (CurrentResponse.Question->Type & 0x10000)
                    MergeAnswersReplacing(i);
                else
                    MergeAnswersBelow(i);
            }
        }
        engine.EditFind();
        if (bar)
            bar->StepProgress();
    }
    return headings;
}

void MergeJob::readAnswerBlock(int i)
{
    const size_t block = size_t(i / AnswerBlock);
    if (block >= m_answerBlocksRead.size() || m_answerBlocksRead[block])
        return;
    m_answerBlocksRead[block] = true;
    // The visited marks go into no report.
    SurveyAnswers->LoadAnswers(MergeSurveyID, int(block) * AnswerBlock, int(block + 1) * AnswerBlock,
                               ResponseClass::VisitedMarks::Skipped);
    if (m_reportTextsByBlock)
        ReportTexts.LoadRisingReportTexts(m_questionDB, SurveyAnswers->Questionnaire(), SurveyAnswers->QuestionNums(),
                                          int(block) * AnswerBlock, int(block + 1) * AnswerBlock);
}

bool MergeJob::finish(bool ask)
{
    try {
        WordServer->FileSaveAs(OutputPath);
    } catch (const Error &e) {
        Trace(QStringLiteral("Save"), e.message());
        QuitEngine();
        Message(AtomicFile::SaveFailedText(OutputPath, QStringLiteral("The merged document could not be saved"),
                                           e.message()),
                QStringLiteral("Error"), Outcome::ErrorIcon);
        return false;
    }
    // Saved: what follows can only fail to show it.
    const QString name = QFileInfo(OutputPath).fileName();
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
        WordServer->AppShow();
        WordServer.reset();
    } catch (const Error &e) {
        Trace(QStringLiteral("Show"), e.message());
        QuitEngine();
        Message(QStringLiteral("The merged document was saved as '") + QDir::toNativeSeparators(OutputPath)
                    + QStringLiteral("' but could not be opened.\n") + e.message(),
                QStringLiteral("Merge Complete"), Outcome::WarningIcon);
    }
    return true;
}

void MergeJob::MergeAnswersReplacing(int q)
{
    writeAnswers(q, Writer::Replacing);
}

void MergeJob::MergeAnswersBelow(int q)
{
    writeAnswers(q, Writer::Below);
}

void MergeJob::writeAnswers(int q, Writer writer)
{
    if (!WordServer || !CurrentResponse.Answer || !CurrentResponse.Question)
        return;
    WordEngine &engine = *WordServer;
    const QByteArray header = ReportClipboard::CopySelectionRtf(engine);
    if (writer == Writer::Below) {
        engine.EndOfLine();
        engine.LineDown();
    }
    if (header.isEmpty()) {
        Trace(QStringLiteral("No heading RTF"), CurrentResponse.Question->ReportSection);
        return;
    }

    const SAnswer &main = *CurrentResponse.Answer;
    const qint32 type = CurrentResponse.Question->Type;
    const int code = QuestionTypeCode(type);
    const bool table = writer == Writer::Replacing ? IsRepeatedGroupCode(code)
                                                   : (code == StorageTanksType || code == BuildingsType);

    // A repeated group without instances has no rows: nothing is written.
    const size_t rows = AnswerCodes::RowCount(type, main);
    size_t p = 0;
    for (size_t r = 0; r < rows; ++r) {
        if (p >= AnswerCodeList.size() || AnswerCodeList[p] <= 0)
            break;
        const qint32 count = AnswerCodeList[p];
        if (p + size_t(count) >= AnswerCodeList.size())
            break;
        SAnswer row = AnswerCodes::Row(type, main, r);
        const SurveyResponse view{&row, CurrentResponse.Question, CurrentResponse.QuestionNumber};
        const bool firstRow = r == 0;
        for (qint32 n = count; n >= 1; --n) {
            const qint32 response = AnswerCodeList[p + size_t(n)];
            const QString text = ReportTexts.GetReportText(q, response);
            Clipboard.HeaderTail = FoundHeading;
            // The report text, its fields filled, is read once (by the
            // reader, in AnswerRtf) and goes in shaped after the heading.
            Clipboard.AnswerText = ExpandMergeFields(view, text, response, type, WordServer.get());
            if (Clipboard.AnswerText == "0" || Clipboard.AnswerText == "\n")
                Clipboard.AnswerText = ReportClipboard::NotApplicable;
            AnswerRtf::Fragment fragment = m_rewriter.Rewrite(header, Clipboard.AnswerText, firstRow, table, main);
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
            pasteWithAttachments(q, response);
        }
        p += size_t(count) + 1;
    }
}

bool MergeJob::pasteWithAttachments(int q, int code)
{
    WordEngine &engine = *WordServer;
    const QString where = CurrentResponse.Question ? CurrentResponse.Question->ReportSection : QString();
    try {
        engine.EditPasteSpecial();
    } catch (const WordEngineError &e) {
        Trace(QStringLiteral("Paste skipped"), QStringLiteral("%1 (question %2, text %3): %4")
                                                   .arg(where).arg(q + 1).arg(code).arg(e.message()));
        SkippedInsertions.append(QStringLiteral("%1: report text %2").arg(where).arg(code));
        for (const QString &path : std::as_const(AttachmentPaths))
            SkippedInsertions.append(path);
        return false;
    }
    for (qsizetype j = 0; j < AttachmentPaths.size(); ++j) {
        try {
            if (AttachmentIsPicture.value(j))
                engine.InsertPicture(AttachmentPaths[j]);
            else
                engine.InsertFile(AttachmentPaths[j]);
        } catch (const WordEngineError &e) {
            Trace(QStringLiteral("Attachment skipped"), AttachmentPaths[j] + QStringLiteral(": ") + e.message());
            for (qsizetype k = j; k < AttachmentPaths.size(); ++k)
                SkippedInsertions.append(AttachmentPaths[k]);
            return false;
        }
    }
    return true;
}

QByteArray MergeJob::ExpandMergeFields(const SurveyResponse &view, const QString &text, int response, qint32 type,
                                       WordEngine *)
{
    AttachmentPaths.clear();
    AttachmentIsPicture.clear();
    QByteArray out = toStoredBytes(text);
    qsizetype from = 0;
    while (from <= out.size()) {
        qsizetype start = 0;
        qsizetype length = 0;
        QString name;
        const QByteArray group = MergeFieldValues::FindMergeField(out, start, length, from, name);
        if (group.isEmpty() || length <= 0)
            break;
        const bool blankAfter = MergeValue::NeedsBlankAfter(out, start + length);
        const int index = MergeFieldValues::MatchMergeFieldName(name);
        const QByteArray value =
            ExpandedValue(view, index, response, type, blankAfter, AttachmentPaths, AttachmentIsPicture);
        out.replace(start, length, value);
        // Go on after the value: nothing a value holds is ever taken for a
        // field.
        from = start + value.size();
    }
    return out;
}

namespace {
// A text value as it goes into a report text, its markers' paths gathered.
QString valueText(const MergeValue &value, bool blankAfter, QStringList &paths, QList<bool> &isPicture)
{
    const MergeValue::Attachments attachments{paths, isPicture};
    return value.ReportText(blankAfter, &attachments);
}
} // namespace

QByteArray MergeJob::ExpandedValue(const SurveyResponse &view, int index, int response, qint32 type, bool blankAfter,
                                   QStringList &paths, QList<bool> &isPicture)
{
    if (index < 0)
        return QByteArray();
    const MergeValue value =
        MergeFieldValues::FormatMergeValue(view, MergeFieldValues::ResponseFieldIndex(index, type, response));
    if (value.IsRtf())
        return value.rtf();
    if (value.IsEmpty())
        return QByteArray();
    QByteArray rtf = MergeValue::FromText(valueText(value, blankAfter, paths, isPicture)).ToRtf();
    // The value's \uN escapes carry one fallback character; the text around
    // may have the reader skip more (\ucN) and so eat the value's own.
    if (rtf.contains("\\u"))
        rtf.insert(1, "\\uc1 ");
    return rtf;
}

QString MergeJob::TrimHeading(const QString &raw)
{
    qsizetype b = 0;
    qsizetype e = raw.size();
    while (b < e && isBlankOrControl(raw[b]))
        ++b;
    while (e > b && isBlankOrControl(raw[e - 1]))
        --e;
    return raw.mid(b, e - b);
}

QString MergeJob::LocateTemplate(const QString &stored, const QString &reportDirectory, QString *tried)
{
    if (tried)
        tried->clear();
    if (stored.isEmpty())
        return QString();
    if (QFileInfo(stored).isFile())
        return stored;
    // The name after the last separator of either kind: the stored path may
    // be a Windows one.
    const qsizetype cut = std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    const QString name = stored.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || reportDirectory.isEmpty())
        return QString();
    const QDir dir(reportDirectory);
    if (tried)
        *tried = dir.filePath(name);
    if (!dir.exists())
        return QString();
    QString match;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden)) {
        if (entry.fileName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The exact spelling wins over another that differs only in case.
        if (entry.fileName() == name)
            return entry.filePath();
        if (match.isEmpty())
            match = entry.filePath();
    }
    return match;
}

QString MergeJob::SafeFileName(const QString &name)
{
    QString out = name;
    for (QChar &ch : out) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    }
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("Survey");
    return out;
}

QString MergeJob::OutputFileFor(const QString &projectDirectory, const QString &surveyName)
{
    return QDir(projectDirectory).filePath(SafeFileName(surveyName) + QStringLiteral(".doc"));
}

QString MergeJob::ResolveOutputPath(const QString &typed, const QString &projectDirectory)
{
    if (typed.isEmpty())
        return QString();
    if (QFileInfo(typed).isAbsolute())
        return QDir::cleanPath(typed);
    return QDir::cleanPath(QDir(projectDirectory).absoluteFilePath(typed));
}

QStringList MergeJob::DistinctOutputPaths(const std::vector<RInfo> &entries)
{
    QStringList out;
    QSet<QString> taken;
    for (const RInfo &entry : entries) {
        const QFileInfo info(entry.OutputFile);
        QString path = entry.OutputFile;
        for (int n = 2; taken.contains(QDir::cleanPath(path).toLower()); ++n) {
            const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
            path = info.dir().filePath(info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix);
        }
        taken.insert(QDir::cleanPath(path).toLower());
        out.append(path);
    }
    return out;
}

bool MergeJob::ReadSurveyInfo(Database &dataDB, qint32 surveyID, const QString &projectDirectory, RInfo &entry)
{
    auto q = dataDB.Query(QStringLiteral("SELECT Questionnaire, SurveyName, ReportTemplate, nQuestions FROM Surveys "
                                         "WHERE SurveyID = ?"),
                          {surveyID});
    if (!q.Next())
        return false;
    entry.Questionnaire = q.Value(0).toString();
    entry.SurveyName = q.Value(1).toString();
    entry.ReportTemplate = q.Value(2).toString();
    entry.nQuestions = qint32(q.Value(3).toLongLong());
    entry.OutputFile = OutputFileFor(projectDirectory, entry.SurveyName);
    entry.SurveyID = surveyID;
    return true;
}

bool MergeJob::FolderWritable(const QString &path)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    if (!dir.exists() || info.isDir())
        return false;
    QTemporaryFile probe(dir.filePath(QStringLiteral(".merge-probe-XXXXXX")));
    return probe.open();
}

bool MergeJob::SameFile(const QString &a, const QString &b)
{
    const QFileInfo ia(a);
    const QFileInfo ib(b);
    const QString ca = ia.canonicalFilePath();
    const QString cb = ib.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(ia.absoluteFilePath()).compare(QDir::cleanPath(ib.absoluteFilePath()),
                                                          Qt::CaseInsensitive) == 0;
}
