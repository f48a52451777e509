#include "MergeJob.h"

#include "platform/AppLog.h"
#include "platform/Database.h"
#include "platform/ProcessWait.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <utility>

const QString MergeJob::TraceSource = QStringLiteral("\\MergeJob");
const QString MergeJob::MergeCaption = QStringLiteral("Merge Document");

namespace {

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

} // namespace

MergeJob::MergeJob(Database &dataDB, Database &questionDB, Settings settings, Run run, const AppLog *log)
    : m_dataDB(dataDB), m_questionDB(questionDB), m_settings(std::move(settings)), m_run(std::move(run)), m_log(log)
{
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
    if (m_run.Owner)
        m_run.Owner->ShowMessage(Outcome::Failed(text, caption, icon));
}

void MergeJob::ShowStatus(const QString &text)
{
    StatusText = text;
    if (m_run.Owner)
        m_run.Owner->ShowMergeStatus(text);
}

void MergeJob::Execute()
{
    if (m_running)
        return;
    m_running = true;
    SkippedInsertions.clear();
    try {
        if (m_run.Mode == tmMergeAll) {
            MergeAllSurveys();
        } else if (m_run.BlankOutput || (m_run.Owner && m_run.Owner->QuestionOnlyChecked())) {
            // The blank form has no QuestionOnly to read.
            SurveyMerge(*this, m_run.SurveyID, m_run.TemplatePath, m_run.OutputPath).OutputQuestionnaireToWord();
        } else if (MergeSurveyIntoWord(m_run.SurveyID, m_run.TemplatePath, m_run.OutputPath)
                   == SurveyMerge::End::Cancelled) {
            sayCancelled(m_run.OutputPath, QString());
        }
    } catch (const std::exception &e) {
        // A failure nobody expected (a database that went away, an engine
        // that stopped answering): the run still ends cleanly, the survey's
        // engine told to quit as its merge was left.
        Message(QStringLiteral("The merge could not be completed.\n") + messageOf(e), QStringLiteral("Error"),
                Outcome::ErrorIcon);
    }
    warnSkipped();
    ShowStatus(QString());
    m_running = false;
    if (m_run.Owner)
        m_run.Owner->ThreadDone();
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
    if (!m_run.Owner)
        return;
    const std::vector<RInfo> entries = m_run.Owner->MergeEntries();
    const QStringList outputs = DistinctOutputPaths(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString &output = outputs[qsizetype(i)];
        try {
            if (m_run.Owner->QuestionOnlyChecked()) {
                SurveyMerge(*this, entries[i].SurveyID, entries[i].ReportTemplate, output).OutputQuestionnaireToWord();
            } else if (MergeSurveyIntoWord(entries[i].SurveyID, entries[i].ReportTemplate, output)
                       == SurveyMerge::End::Cancelled) {
                // The user stopped the run: the surveys after this one are
                // not merged either.
                sayCancelled(output, i + 1 < entries.size() ? QStringLiteral("\nThe surveys after '")
                                                                  + entries[i].SurveyName
                                                                  + QStringLiteral("' were not merged.")
                                                            : QString());
                return;
            }
        } catch (const std::exception &e) {
            // One survey that fails does not stop the others; its engine was
            // told to quit as its merge was left.
            Message(QStringLiteral("The merge of survey '") + entries[i].SurveyName
                        + QStringLiteral("' could not be completed.\n") + messageOf(e),
                    QStringLiteral("Error"), Outcome::ErrorIcon);
        }
    }
}

SurveyMerge::End MergeJob::MergeSurveyIntoWord(qint32 surveyID, const QString &templatePath,
                                               const QString &outputPath)
{
    SurveyMerge survey(*this, surveyID, templatePath, outputPath);
    if (!survey.CheckFiles())
        return SurveyMerge::End::Stopped;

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
    return survey.MergeIntoWord(m_run.Mode != tmMergeAll);
}

void MergeJob::sayCancelled(const QString &outputPath, const QString &more)
{
    Message(QStringLiteral("The merge was cancelled, so the report '") + QDir::toNativeSeparators(outputPath)
                + QStringLiteral("' was left as it was.") + more,
            MergeCaption, Outcome::InformationIcon);
}

QStringView MergeJob::TrimHeading(QStringView raw)
{
    qsizetype b = 0;
    qsizetype e = raw.size();
    while (b < e && isBlankOrControl(raw[b]))
        ++b;
    while (e > b && isBlankOrControl(raw[e - 1]))
        --e;
    return raw.sliced(b, e - b);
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
