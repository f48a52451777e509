/*
 * Shows a modal dialog that merges completed surveys with their report templates. It fills its
 * list from the host's project tree: a survey node yields one entry, and a project node yields one
 * entry for each child survey that has an ID. SurveyEntries and the combo box hold the same order,
 * so combo index i is entry i. Merge and Merge All build a MergeJob and run it synchronously
 * through runJob. The job reports back through the progress, status, prompt and ThreadDone
 * methods, and ThreadDone closes the dialog. While an outside program runs, outsideProgram makes
 * Cancel the only open control.
 */
#include "TMergeFormDialog.h"

#include "MergePrompts.h"
#include "settings/ProgramSettings.h"
#include "exchange/MergeJob.h"
#include "platform/HelpSystem.h"
#include "platform/ProcessWait.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The customised window flags keep only a title, with no close button, so the dialog closes only
// through Cancel, Escape or a finished run.
TMergeFormDialog::TMergeFormDialog(Host host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_host(std::move(host))
{
    setObjectName(QStringLiteral("MergeFormDialog"));
    setWindowTitle(QStringLiteral("Merge Document"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Merge document"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *subtitle =
        new QLabel(QStringLiteral("Merge a completed survey questionnaire with a survey template"), this);

    Responses = new QComboBox(this);
    Responses->setObjectName(QStringLiteral("Responses"));
    Responses->setEditable(false);
    QuestionOnly = new QCheckBox(QStringLiteral("Output Questionnaire and Answers Only"), this);
    QuestionOnly->setObjectName(QStringLiteral("QuestionOnly"));
    Questionnaire = new QLabel(this);
    Questionnaire->setObjectName(QStringLiteral("Questionnaire"));
    Document = new QLabel(this);
    Document->setObjectName(QStringLiteral("Document"));
    OutputDocument = new QLineEdit(this);
    OutputDocument->setObjectName(QStringLiteral("OutputDocument"));
    SaveAsBtn = new QToolButton(this);
    SaveAsBtn->setObjectName(QStringLiteral("SaveAsBtn"));
    SaveAsBtn->setText(QStringLiteral("..."));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    Merge = new QPushButton(QStringLiteral("Merge"), this);
    Merge->setObjectName(QStringLiteral("Merge"));
    // As the default button, Merge is the one Enter presses.
    Merge->setDefault(true);
    MergeAll = new QPushButton(QStringLiteral("Merge All"), this);
    MergeAll->setObjectName(QStringLiteral("MergeAll"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Survey:"), this), 0, 0);
    grid->addWidget(Responses, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Questionnaire:"), this), 1, 0);
    grid->addWidget(Questionnaire, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Input Document:"), this), 2, 0);
    grid->addWidget(Document, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Output Document:"), this), 3, 0);
    grid->addWidget(OutputDocument, 3, 1);
    grid->addWidget(SaveAsBtn, 3, 2);
    grid->addWidget(QuestionOnly, 4, 1, 1, 2);
    grid->addWidget(ProgressBar, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Merge, MergeAll, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    // The width is fixed at 520, and the height is whatever the layout needs.
    resize(520, layout->sizeHint().height());

    CommandBoundary::Connect(Responses, &QComboBox::activated, this, &TMergeFormDialog::ResponsesChange);
    CommandBoundary::Connect(QuestionOnly, &QCheckBox::clicked, this, &TMergeFormDialog::QuestionOnlyClick);
    CommandBoundary::Connect(SaveAsBtn, &QToolButton::clicked, this, &TMergeFormDialog::SaveAsBtnClick);
    CommandBoundary::Connect(Merge, &QPushButton::clicked, this, &TMergeFormDialog::MergeClick);
    CommandBoundary::Connect(MergeAll, &QPushButton::clicked, this, &TMergeFormDialog::MergeAllClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &TMergeFormDialog::CancelClick);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, &TMergeFormDialog::HelpBtnClick);
}

TMergeFormDialog::~TMergeFormDialog() = default;

// The dialog is owned by the unique_ptr, so it is deleted as soon as the modal run returns. No
// state carries over to the next call.
void TMergeFormDialog::MergeSelection(Host host, QWidget *window)
{
    auto *dialog = new TMergeFormDialog(std::move(host), window);
    const std::unique_ptr<TMergeFormDialog> owned(dialog);
    DialogRunner::Exec(*dialog);
}

void TMergeFormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled once per showing: filling again on every activation would throw
    // away a path the user picked or typed.
    if (!m_filled) {
        m_filled = true;
        CommandBoundary::Run([this] { FormActivate(); }, this);
    }
}

// m_filled is set here too, so a direct call also stops later showings from refilling.
void TMergeFormDialog::FormActivate()
{
    m_filled = true;
    QTreeWidgetItem *node = m_host.ProjectTree ? m_host.ProjectTree->currentItem() : nullptr;
    // With no current node, the combo box and entries keep whatever they held before.
    if (!node)
        return;
    Responses->clear();
    SurveyEntries.clear();
    const auto surveyOf = [this](const QTreeWidgetItem *item) -> std::optional<qint32> {
        return m_host.SurveyIDOf ? m_host.SurveyIDOf(item) : std::nullopt;
    };
    // A node with a parent is a survey. A top-level node is a project whose children are the
    // surveys.
    if (node->parent()) {
        const std::optional<qint32> id = surveyOf(node);
        // A survey without an ID returns after the lists were cleared, leaving Merge as it was.
        // MergeClick then finds no entry and does nothing.
        if (!id)
            return;
        RInfo entry;
        ReadSurveyInfo(*id, entry);
        Responses->addItem(node->text(0));
        SurveyEntries.push_back(entry);
        Responses->setEnabled(false);
        MergeAll->setEnabled(false);
    } else {
        // Children without an ID are skipped in both lists, so the combo box and SurveyEntries
        // stay aligned.
        for (int i = 0; i < node->childCount(); ++i) {
            const std::optional<qint32> id = surveyOf(node->child(i));
            if (!id)
                continue;
            RInfo entry;
            ReadSurveyInfo(*id, entry);
            Responses->addItem(node->child(i)->text(0));
            SurveyEntries.push_back(entry);
        }
        Responses->setEnabled(true);
        MergeAll->setEnabled(true);
    }
    if (SurveyEntries.empty()) {
        Merge->setEnabled(false);
        MergeAll->setEnabled(false);
        return;
    }
    Responses->setCurrentIndex(0);
    const RInfo &first = SurveyEntries.front();
    Questionnaire->setText(first.Questionnaire);
    // The path is cut down to about 50 characters for the label, and the tooltip keeps the full
    // path.
    Document->setText(QuestionOnly->isChecked() ? QStringLiteral("N/A") : ShortenPath(first.ReportTemplate, 50));
    Document->setToolTip(first.ReportTemplate);
    OutputDocument->setText(first.OutputFile);
}

// This returns false without a data store or settings, and the entry is then left as the caller
// made it.
bool TMergeFormDialog::ReadSurveyInfo(qint32 surveyID, RInfo &entry)
{
    if (!m_host.DataDB || !m_host.Settings)
        return false;
    return MergeJob::ReadSurveyInfo(*m_host.DataDB, surveyID, m_host.Settings->ProjectDirectory, entry);
}

// Gives an empty string when nothing valid is selected.
QString TMergeFormDialog::chosenTemplate() const
{
    const int i = Responses->currentIndex();
    return i >= 0 && size_t(i) < SurveyEntries.size() ? SurveyEntries[size_t(i)].ReportTemplate : QString();
}

void TMergeFormDialog::ResponsesChange()
{
    const int i = Responses->currentIndex();
    if (i < 0 || size_t(i) >= SurveyEntries.size())
        return;
    const RInfo &entry = SurveyEntries[size_t(i)];
    Questionnaire->setText(entry.Questionnaire);
    Document->setText(QuestionOnly->isChecked() ? QStringLiteral("N/A") : entry.ReportTemplate);
    Document->setToolTip(entry.ReportTemplate);
    OutputDocument->setText(entry.OutputFile);
}

void TMergeFormDialog::QuestionOnlyClick()
{
    Document->setText(QuestionOnly->isChecked() ? QStringLiteral("N/A") : chosenTemplate());
}

bool TMergeFormDialog::QuestionOnlyChecked() const
{
    return QuestionOnly->isChecked();
}

void TMergeFormDialog::SaveAsBtnClick()
{
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Save As");
    dialog.directory = m_host.Settings ? m_host.Settings->QuestionDirectory : QString();
    dialog.fileName = QFileInfo(OutputDocument->text()).fileName();
    // Pipe-separated pairs of description and pattern; .doc is added when the user types no
    // suffix.
    dialog.filter = QStringLiteral("Word Documents (*.doc)|*.doc|Rich Text Documents (*.rtf)|*.rtf|All Files (*.*)|*.*");
    dialog.defaultSuffix = QStringLiteral("doc");
    dialog.confirmOverwrite = true;
    const QString path = PromptService::Current().SaveFileName(this, dialog);
    if (!path.isEmpty())
        OutputDocument->setText(path);
}

void TMergeFormDialog::MergeClick()
{
    if (ActiveJob)
        return;
    const int i = Responses->currentIndex();
    if (i < 0 || size_t(i) >= SurveyEntries.size())
        return;
    const QString projectDirectory = m_host.Settings ? m_host.Settings->ProjectDirectory : QString();
    // An empty resolved path still reaches the error message, which then shows the text as typed.
    const QString path = MergeJob::ResolveOutputPath(OutputDocument->text().trimmed(), projectDirectory);
    const QFileInfo info(path);
    // Only the folder is checked: an earlier report is replaced only by a
    // finished merge.
    if (path.isEmpty() || !MergeJob::FolderWritable(path) || (info.exists() && !info.isWritable())) {
        MessageBox(this,
                   QStringLiteral("The Document '") + (path.isEmpty() ? OutputDocument->text() : path)
                       + QStringLiteral("' Could not be openened for editing.\nMake sure the document is not open or "
                                        "read-only"),
                   QStringLiteral("Write Error"));
        return;
    }
    // A single merge names the survey, its template and the checked output path.
    MergeJob::Run run;
    run.Owner = this;
    run.Mode = tmMergeSurvey;
    run.SurveyID = SurveyEntries[size_t(i)].SurveyID;
    run.TemplatePath = SurveyEntries[size_t(i)].ReportTemplate;
    run.OutputPath = path;
    runJob(std::make_unique<MergeJob>(*m_host.DataDB, *m_host.QuestionDB,
                                      MergeJob::Settings{projectDirectory, m_host.Settings->SectionHeaderName,
                                                         m_host.Settings->ReportDirectory},
                                      std::move(run), m_host.Log));
}

// Merge All fills in no survey, template or output path, and the job works these out by itself.
void TMergeFormDialog::MergeAllClick()
{
    if (ActiveJob || SurveyEntries.empty())
        return;
    MergeJob::Run run;
    run.Owner = this;
    run.Mode = tmMergeAll;
    runJob(std::make_unique<MergeJob>(*m_host.DataDB, *m_host.QuestionDB,
                                      MergeJob::Settings{m_host.Settings->ProjectDirectory,
                                                         m_host.Settings->SectionHeaderName,
                                                         m_host.Settings->ReportDirectory},
                                      std::move(run), m_host.Log));
}

// Runs the job to its end before returning. A non-null ActiveJob marks the run, and the click
// handlers check it to refuse a second start.
void TMergeFormDialog::runJob(std::unique_ptr<MergeJob> job)
{
    ActiveJob = job.get();
    setRunning(true);
    // While LibreOffice converts, the event loop goes on: this dialog takes
    // clicks then, and only Cancel is open to them.
    const ProcessWait::Observer previous =
        ProcessWait::SetObserver([this](bool waiting) { outsideProgram(waiting); });
    try {
        job->Execute(); // ends with ThreadDone
    } catch (...) {
        // The dialog must stay closable whatever escaped.
        ProcessWait::SetObserver(previous);
        ActiveJob = nullptr;
        setRunning(false);
        throw;
    }
    // On the normal path the controls are not re-enabled, because ThreadDone has already closed
    // the dialog with result 2.
    ProcessWait::SetObserver(previous);
    ActiveJob = nullptr;
}

void TMergeFormDialog::setRunning(bool running)
{
    // Cancel is disabled too; only outsideProgram reopens it, and only while an outside program
    // runs.
    for (QWidget *w : std::initializer_list<QWidget *>{Merge, MergeAll, CancelBtn, SaveAsBtn, Responses, QuestionOnly,
                                                       HelpBtn})
        w->setEnabled(!running);
}

// Counts nested waits. The first start saves the bar and shows it busy, and only the matching last
// end restores it. Two starts move the count from 0 to 1 to 2, and two ends move it back to 1 and
// then 0, with one restore. An end at 0 is ignored.
void TMergeFormDialog::outsideProgram(bool waiting)
{
    if (waiting) {
        if (m_outsideWaits++ == 0) {
            m_barMaximum = ProgressBar->maximum();
            m_barValue = ProgressBar->value();
            ProgressBar->setRange(0, 0); // busy
            CancelBtn->setEnabled(true);
        }
        return;
    }
    if (m_outsideWaits > 0 && --m_outsideWaits == 0) {
        ProgressBar->setRange(0, m_barMaximum);
        ProgressBar->setValue(m_barValue);
        // Cancel stays disabled if the job is still running after the outside program.
        CancelBtn->setEnabled(!ActiveJob);
    }
}

void TMergeFormDialog::CancelClick()
{
    // A click while nothing outside runs is ignored, so the merge itself is never cut off.
    if (ActiveJob) {
        // In a run only an outside program can be cancelled; the run then
        // ends, saying the merge was cancelled.
        if (m_outsideWaits > 0)
            ProcessWait::CancelRunning();
        return;
    }
    // Result 2 is the same code ThreadDone uses when a run finishes.
    done(2);
}

void TMergeFormDialog::reject()
{
    // Escape closes the dialog like Cancel, never in the middle of a run.
    CancelClick();
}

void TMergeFormDialog::HelpBtnClick()
{
    HelpSystem::ShowTopic(HelpSystem::Merge);
}


void TMergeFormDialog::ShowMessage(const Outcome &message)
{
    MergePrompts::Show(this, message);
}

bool TMergeFormDialog::AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon)
{
    return MergePrompts::AskYesNo(this, text, caption, icon);
}

void TMergeFormDialog::ShowMergeStatus(const QString &text)
{
    StatusBar->showMessage(text);
}

void TMergeFormDialog::ThreadDone()
{
    StatusBar->showMessage(QStringLiteral("Done"));
    ActiveJob = nullptr;
    done(2);
}

void TMergeFormDialog::SetProgressMaximum(int max)
{
    // A maximum of 0 with the minimum at 0 would turn the bar into a busy indicator, so it never
    // goes below 1.
    ProgressBar->setMaximum(max > 0 ? max : 1);
}

void TMergeFormDialog::SetProgressPosition(int position)
{
    // Positions past the maximum are capped, so an overshooting count still shows a full bar.
    ProgressBar->setValue(qMin(position, ProgressBar->maximum()));
}

void TMergeFormDialog::StepProgress()
{
    ProgressBar->setValue(qMin(ProgressBar->value() + 1, ProgressBar->maximum()));
}

// Keeps the leading separators, the first component, the file name and as many of the last folders
// as fit, and puts "..." in place of the rest. With maximum 20, "C:\a\bbbbbbbb\cc\Report.doc" adds
// "cc", then stops at "bbbbbbbb". The result is "C:\...\cc\Report.doc".
QString TMergeFormDialog::ShortenPath(const QString &path, int maximum)
{
    // With maximum 50, a path of 46 characters or fewer is returned as it is.
    if (path.size() < maximum - 3)
        return path;
    const QChar sep = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    qsizetype lead = 0;
    // Leading separators, such as the two of a network path, go into the prefix, so the first
    // component is the first real name.
    while (lead < path.size() && path[lead] == sep)
        ++lead;
    const QString prefix = path.left(lead);
    const QString body = path.mid(lead);
    const qsizetype firstSep = body.indexOf(sep);
    const qsizetype lastSep = body.lastIndexOf(sep);
    // With no folder between the first component and the name, there is nothing to leave out.
    if (firstSep < 0 || firstSep == lastSep)
        return path; // nothing between the first component and the name to leave out
    const QString first = body.left(firstSep);
    QString result = body.mid(lastSep + 1);
    // Components between the first and the name, taken from the end.
    QString rest = body.mid(firstSep + 1, lastSep - firstSep - 1);
    while (!rest.isEmpty()) {
        const qsizetype cut = rest.lastIndexOf(sep);
        const QString component = rest.mid(cut + 1);
        // The test counts the first component, the new component, the tail so far and five more
        // characters.
        if (first.size() + component.size() + result.size() + 5 > maximum)
            break;
        result = component + sep + result;
        rest = cut < 0 ? QString() : rest.left(cut);
    }
    // If every middle folder fitted, the whole path is returned unshortened.
    if (rest.isEmpty())
        return path; // everything fitted
    return prefix + first + sep + QStringLiteral("...") + sep + result;
}
