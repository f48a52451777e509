/*
 * Lists the projects and surveys stored on the handheld and imports a chosen survey, or all
 * surveys of a chosen project, into the open project or into a newly created one. Each device task
 * (listing, header query, import) is an ImportThread that StartJob hands to the host's job runner.
 * The transfer owner passes each job's status, lock, completion and steps back into this dialog,
 * and RunStep does the step's work here. Tree nodes refer to surveys by their index in
 * ListedSurveys and to project groups by their index in m_groups. Neither container is ever
 * shrunk, so those indices stay valid as long as the dialog lives. A query is tracked through
 * m_queryJob, and the per-job results are kept in maps keyed by the job's address until the job
 * finishes.
 */
#include "TImportForm.h"

#include "DialogTransferOwner.h"
#include "LinedStatusBar.h"
#include "exchange/HandheldImport.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
#include "platform/AppLog.h"
#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ToolbarImageList.h"
#include "projects/UserProject.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shown once an import job has been started and is waiting for the handheld; the job's own status
// messages replace it later.
const QString ConnectingText = QStringLiteral("Connecting to Pocket...");

// Makes a label in the parent's font with bold set. It is used for the captions above each value
// on the questionnaire page.
QLabel *BoldCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds the whole dialog once: the toolbar, the device tree on the left, and the hidden detail
// panel on the right. The panel holds two tab pages and two import buttons. The transfer owner is
// then wired to this dialog's callbacks, and every command goes through CommandBoundary.
TImportForm::TImportForm(Host host, QWidget *parent)
    : DeviceJobDialog(host, TimeoutInterval, parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import Pocket PC Data"));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    resize(525, 401);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Names both the action and its toolbar button, so each can be found by object name.
    auto action = [this](const char *name, const QString &caption) {
        QAction *a = ToolBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar->widgetForAction(a)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        return a;
    };
    GetDataBtn = action("GetDataBtn", QStringLiteral("Get Projects"));
    HelpContents = action("HelpContents", QStringLiteral("Help"));
    HelpContents->setToolTip(QStringLiteral("Help Contents"));
    CloseBtn = action("CloseBtn", QStringLiteral("Close"));

    ProjectView = new QTreeWidget(this);
    ProjectView->setObjectName(QStringLiteral("ProjectView"));
    ProjectView->setHeaderHidden(true);
    // A long value on the panel widens the dialog, never squeezes the tree.
    ProjectView->setMinimumWidth(TreeMinimumWidth);

    ProjectPanel = new QWidget(this);
    ProjectPanel->setObjectName(QStringLiteral("ProjectPanel"));
    // No fixed width: the panel is as wide as its values need, so a long
    // template path is shown whole.
    PageControl1 = new QTabWidget(ProjectPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QuestionnaireSheet = new QWidget;
    QuestionnaireSheet->setObjectName(QStringLiteral("QuestionnaireSheet"));
    auto *grid = new QGridLayout(QuestionnaireSheet);
    Name = new QLabel(QStringLiteral("Please select a response"), QuestionnaireSheet);
    Standard = new QLabel(QuestionnaireSheet);
    nQuestions = new QLabel(QuestionnaireSheet);
    Template = new QLabel(QuestionnaireSheet);
    Name->setObjectName(QStringLiteral("Name"));
    Standard->setObjectName(QStringLiteral("Standard"));
    nQuestions->setObjectName(QStringLiteral("nQuestions"));
    Template->setObjectName(QStringLiteral("Template"));
    // Each caption and its value take two rows of column 0. The four pairs fill rows 0 to 7, and
    // row 8 gets the stretch, which keeps them packed at the top.
    int row = 0;
    for (auto [caption, value] : {std::pair{"Name:", Name}, std::pair{"Standard:", Standard},
                                  std::pair{"Number of Questions:", nQuestions},
                                  std::pair{"Associated Document Template", Template}}) {
        grid->addWidget(BoldCaption(QString::fromLatin1(caption), QuestionnaireSheet), row++, 0);
        grid->addWidget(value, row++, 0);
    }
    grid->setRowStretch(row, 1);
    ProjectSheet = new QWidget;
    ProjectSheet->setObjectName(QStringLiteral("ProjectSheet"));
    ProjectList = new QTreeWidget(ProjectSheet);
    ProjectList->setObjectName(QStringLiteral("ProjectList"));
    ProjectList->setRootIsDecorated(false);
    ProjectList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Questionnaire")});
    ProjectList->header()->resizeSection(0, 75);
    ProjectList->header()->resizeSection(1, 178);
    (new QVBoxLayout(ProjectSheet))->addWidget(ProjectList);
    PageControl1->addTab(QuestionnaireSheet, QStringLiteral("Questionnaire"));
    PageControl1->addTab(ProjectSheet, QStringLiteral("Project"));
    // The Project page stays hidden until a project node is selected.
    PageControl1->setTabVisible(1, false);
    Import = new QPushButton(QStringLiteral("Import as New Project"), ProjectPanel);
    Import->setObjectName(QStringLiteral("Import"));
    ImportProject = new QPushButton(QStringLiteral("Import into Project"), ProjectPanel);
    ImportProject->setObjectName(QStringLiteral("ImportProject"));
    auto *panelLayout = new QVBoxLayout(ProjectPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PageControl1, 1);
    panelLayout->addWidget(Import);
    panelLayout->addWidget(ImportProject);
    // The panel stays hidden until a listing ends or is cancelled; ThreadDone and done show it.
    ProjectPanel->hide();

    // A listing that cannot be read says why on a line of its own.
    StatusBar = new LinedStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *middle = new QHBoxLayout;
    middle->addWidget(ProjectView, 1);
    middle->addWidget(ProjectPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar);

    // Status text reaches this dialog's bar only when it is aimed at the import dialog. Lock and
    // completion are filtered by job mode in LockDialog and ThreadDone, and every step goes to
    // RunStep.
    SetTransferOwner(new DialogTransferOwner(
        {[this](StatusBarTarget bar, const QString &text) {
             if (bar == StatusBarTarget::ImportDialog)
                 ShowTransferStatus(text);
         },
         [this](ImportThread &job) { LockDialog(job); }, [this](ImportThread &job) { ThreadDone(job); },
         [this](ImportThread &job, TransferStep step) { RunStep(job, step); }},
        this));

    CommandBoundary::Connect(GetDataBtn, &QAction::triggered, this, &TImportForm::GetDataBtnClick);
    CommandBoundary::Connect(HelpContents, &QAction::triggered, this, &TImportForm::HelpContentsClick);
    CommandBoundary::Connect(CloseBtn, &QAction::triggered, this, &TImportForm::CloseClick);
    CommandBoundary::Connect(Import, &QPushButton::clicked, this, &TImportForm::ImportClick);
    CommandBoundary::Connect(ImportProject, &QPushButton::clicked, this, &TImportForm::ImportProjectClick);
    // Timeout is the base dialog's timer, armed with TimeoutInterval; its handler also belongs to
    // the base.
    CommandBoundary::Connect(Timeout, &QTimer::timeout, this, &DeviceJobDialog::TimeoutTimer);
    CommandBoundary::Connect(ProjectView, &QTreeWidget::currentItemChanged, this, &TImportForm::ProjectViewChange);
}

TImportForm::~TImportForm()
{
    // A job outliving the dialog finds its owner gone; end its waits now.
    for (const std::weak_ptr<ImportThread> &weak : m_jobs)
        if (const std::shared_ptr<ImportThread> job = weak.lock())
            job->Cancel();
}

// The raw pointer serves only as an identity key, for m_queryJob and the two result maps. The
// finish callback is registered before Start, so it covers every job the runner accepts. Expired
// weak pointers are pruned before each push, so m_jobs holds only jobs that may still be alive.
bool TImportForm::StartJob(const std::shared_ptr<ImportThread> &job)
{
    // A query whose steps never ran (the job was cancelled) still ends the
    // query state once its thread is done.
    const ImportThread *raw = job.get();
    job->OnFinished(this, [this, raw] {
        if (m_queryJob == raw)
            EndQuery();
        m_importOk.erase(raw);
        m_headerProblems.erase(raw);
    });
    // A job the runner refuses is not tracked, and the caller decides what to undo.
    if (!m_host.Jobs->Start(job))
        return false;
    std::erase_if(m_jobs, [](const std::weak_ptr<ImportThread> &weak) { return weak.expired(); });
    m_jobs.push_back(job);
    return true;
}

// ListedSurveys is not emptied here, so a new listing appends after the old records and the
// indices stay unique.
void TImportForm::ClearTree()
{
    // A listing still fills the tree it started; its nodes stay.
    if (ListingRunning)
        return;
    CancelQueries();
    ProjectView->clear();
    Import->setEnabled(false);
    ImportProject->setEnabled(false);
}

void TImportForm::CancelQueries()
{
    // A query addresses the tree by position: it must not outlive the tree.
    for (const std::weak_ptr<ImportThread> &weak : m_jobs) {
        const std::shared_ptr<ImportThread> job = weak.lock();
        if (job && (job->Mode() == tmQuerySurvey || job->Mode() == tmQueryProject))
            job->Cancel();
    }
    EndQuery();
}

void TImportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program requests (show or exec) resets the form; a spontaneous show from the
    // window system keeps what is on screen.
    if (!event->spontaneous())
        CommandBoundary::Run([this] { FormActivate(); }, this);
}

void TImportForm::FormActivate()
{
    // A new showing starts without the last run's status and pages.
    if (!ListingRunning)
        StatusBar->clearMessage();
    PageControl1->setTabVisible(0, true);
    PageControl1->setTabVisible(1, false);
    PageControl1->setCurrentWidget(QuestionnaireSheet);
    for (QLabel *label : {Standard, nQuestions, Template})
        label->clear();
    Name->setText(QStringLiteral("Please select a response"));
    ProjectPanel->hide();
    // A running query keeps its wait cursor.
    if (!QueryRunning())
        ProjectView->unsetCursor();
    ImportProject->setEnabled(false);
    Import->setEnabled(false);
}

void TImportForm::GetDataBtnClick()
{
    ProjectList->clear();
    ClearTree();
    if (!CheckLink())
        return;
    // Paused when the dialog closed while it waited for the device.
    if (ResumeWaitingJob())
        return;
    // The dialog may be destroyed while the worker still runs; every hand-over checks this pointer
    // before touching the form.
    QPointer<TImportForm> form(this);
    const DeviceFileAccess files = m_files;
    // The hand-overs copy what they show: nothing of the worker's stack is
    // reached from the interface thread. The project node added last is
    // shared by the listing's hand-overs only.
    auto list = [form, files](ImportThread &self) {
        ImportThread *const worker = &self;
        // The index starts at -1. A survey reported before any project finds no top-level item, so
        // it gets no node, although its record is still kept.
        auto projectNode = std::make_shared<int>(-1);
        HandheldImport::ListingSink sink;
        sink.Status = [worker](const QString &text) { return worker->ShowStatus(text); };
        sink.AddProject = [worker, form, projectNode](const QString &name) {
            return worker->Synchronize([form, projectNode, name] {
                if (form)
                    CommandBoundary::Run([&] { *projectNode = form->AddDeviceProjectNode(name); }, form);
            });
        };
        sink.AddSurvey = [worker, form, projectNode](const tagPOCKET_RESPONSE_INFO &record) {
            return worker->Synchronize([form, projectNode, record] {
                if (form)
                    CommandBoundary::Run([&] { form->AddDeviceSurveyNode(*projectNode, record); }, form);
            });
        };
        sink.Trace = [](const QString &text) {
            AppLog().WriteLogLine(QStringLiteral("\\TImportForm"), QStringLiteral("ReadProjectListing"), text, 0);
        };
        HandheldImport::ReadProjectListing(files, self.DeviceRoot(), sink);
    };
    // A listing has no target, hence -1. If StartJob fails, neither the waiting state nor
    // ListingRunning is set.
    std::shared_ptr<ImportThread> job = MakeJob(tmListProjects, -1, std::move(list));
    if (!StartJob(job))
        return;
    BeginWaiting(job);
    ListingRunning = true;
}

// The node is appended at the end, so the index returned is the last top-level position, the one
// AddDeviceSurveyNode later looks up.
int TImportForm::AddDeviceProjectNode(const QString &name)
{
    auto *node = new QTreeWidgetItem(ProjectView, {name});
    node->setIcon(0, ToolbarImageList::Icon(ProjectImage));
    node->setData(0, ImageRole, ProjectImage);
    return ProjectView->indexOfTopLevelItem(node);
}

void TImportForm::AddDeviceSurveyNode(int projectNode, const tagPOCKET_RESPONSE_INFO &record)
{
    // The record is stored before the project is checked, so every listed survey keeps its index
    // even without a node. The node's RecordRole is that index: the 1st record gets 0, the 5th
    // gets 4.
    ListedSurveys.push_back(record);
    QTreeWidgetItem *project = ProjectView->topLevelItem(projectNode);
    if (!project)
        return;
    auto *node = new QTreeWidgetItem(project, {record.SurveyName});
    node->setIcon(0, ToolbarImageList::Icon(SurveyImage));
    node->setData(0, ImageRole, SurveyImage);
    node->setData(0, RecordRole, int(ListedSurveys.size() - 1));
}

void TImportForm::ShowTransferStatus(const QString &text)
{
    StatusBar->showMessage(text);
}

void TImportForm::LockDialog(ImportThread &job)
{
    // Only a listing locks the dialog; queries and imports leave it usable.
    if (job.Mode() != tmListProjects)
        return;
    // Close stays: it ends the listing (a damaged listing may take long).
    DeviceAnswered();
}

// Only the end of a listing opens the panel and marks the device as connected.
void TImportForm::ThreadDone(ImportThread &job)
{
    if (job.Mode() != tmListProjects)
        return;
    ProjectPanel->show();
    EndWaiting();
    Connected = true;
    if (!QueryRunning())
        ProjectView->unsetCursor();
    ListingRunning = false;
}

void TImportForm::CloseClick()
{
    close();
}

void TImportForm::done(int result)
{
    // Covers a listing whose job is still the waiting one while the dialog is locked.
    if (Locked() && WaitingJob()) {
        // The handheld has answered: closing ends the listing where it is;
        // what it listed so far stays in the tree.
        WaitingJob()->Cancel();
        EndWaiting();
        ProjectPanel->show();
        if (!QueryRunning())
            ProjectView->unsetCursor();
        StatusBar->showMessage(QStringLiteral("The listing was cancelled."));
    }
    // A job that has not yet reached the device is paused rather than ended. ListingRunning then
    // stays true, so ClearTree keeps the tree and the next Get Projects resumes the job.
    PauseWaitingJob();
    ListingRunning = WaitingJob() != nullptr;
    // The link is released on every close after a listing finished, so each new showing connects
    // again.
    if (Connected) {
        m_host.Link->Disconnect();
        Connected = false;
    }
    QDialog::done(result);
}

void TImportForm::HelpContentsClick()
{
    HelpSystem::ShowTopic(HelpSystem::ImportFromHandheld);
}

void TImportForm::ProjectViewChange(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Setting the current item during the revert raises this signal again, and the flag ignores
    // that second call.
    if (m_selectionReverting)
        return;
    if (QueryRunning()) {
        // The selection stays while a query runs.
        m_selectionReverting = true;
        ProjectView->setCurrentItem(previous);
        m_selectionReverting = false;
        return;
    }
    // The change is ignored while hidden, such as when ClearTree or a listing updates the tree.
    if (!isVisible() || !current)
        return;
    // Only top-level nodes are marked. Choosing a survey therefore sets every project back to the
    // plain image, because none of them equals the current item.
    for (int i = 0; i < ProjectView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = ProjectView->topLevelItem(i);
        const bool selected = node == current;
        node->setIcon(0, ToolbarImageList::Icon(selected ? ProjectSelectedImage : ProjectImage));
        node->setData(0, ImageRole, selected ? ProjectSelectedImage : ProjectImage);
    }
    // Only survey nodes carry RecordRole; project nodes carry just ImageRole.
    const QVariant record = current->data(0, RecordRole);
    if (record.isValid()) {
        SelectionKind = 0;
        const int index = record.toInt();
        if (index >= 0 && size_t(index) < ListedSurveys.size()) {
            // A header that was already read is shown at once. Otherwise a query job reads it, and
            // DisplaySurveyInfo shows it.
            if (ListedSurveys[size_t(index)].HeaderRead)
                ShowSurveyInfo(ListedSurveys[size_t(index)]);
            else
                StartQuery(index);
        }
        ImportProject->setEnabled(true);
        Import->setEnabled(false);
    } else if (current->childCount() > 0) {
        ProjectList->clear();
        PageControl1->setTabVisible(0, false);
        PageControl1->setTabVisible(1, true);
        PageControl1->setCurrentWidget(ProjectSheet);
        SelectionKind = 1;
        // Each selection makes a new group, even for a project chosen before, so m_groups grows
        // with every project selection.
        StartQuery(MakeGroup(current));
        Import->setEnabled(true);
        ImportProject->setEnabled(true);
    }
}

// Collects the record indices of the project's survey children into a new group and returns its
// index. Groups are never removed, so a running job's target stays valid after the tree is
// cleared.
int TImportForm::MakeGroup(QTreeWidgetItem *projectNode)
{
    std::vector<int> records;
    for (int i = 0; i < projectNode->childCount(); ++i) {
        const QVariant record = projectNode->child(i)->data(0, RecordRole);
        if (record.isValid())
            records.push_back(record.toInt());
    }
    m_groups.push_back(std::move(records));
    return int(m_groups.size() - 1);
}

void TImportForm::StartQuery(int target)
{
    // A query during a listing, or without a usable link, is dropped silently. The selection is
    // still shown, but with no details.
    if (ListingRunning || !m_host.Link->IsUsable())
        return;
    std::shared_ptr<ImportThread> job = MakeJob(SelectionKind == 0 ? tmQuerySurvey : tmQueryProject, target);
    ProjectView->setCursor(Qt::WaitCursor);
    // This is set before StartJob, so the finish callback recognises the job. If the start fails,
    // EndQuery clears it and the cursor.
    m_queryJob = job.get();
    if (!StartJob(job))
        EndQuery();
}

void TImportForm::EndQuery()
{
    m_queryJob = nullptr;
    ProjectView->unsetCursor();
}

void TImportForm::ShowSurveyInfo(const tagPOCKET_RESPONSE_INFO &record)
{
    if (SelectionKind == 0) {
        Name->setText(record.Questionnaire);
        Standard->setText(record.Standard);
        Template->setText(record.ReportTemplate);
        nQuestions->setText(QString::number(record.nQuestions));
        PageControl1->setTabVisible(0, true);
        PageControl1->setTabVisible(1, false);
        PageControl1->setCurrentWidget(QuestionnaireSheet);
        ProjectView->unsetCursor();
    } else {
        new QTreeWidgetItem(ProjectList, {record.SurveyName, record.Questionnaire});
    }
}

// The target may be -1, or an index from an earlier listing, so every lookup goes through the
// bounds-checked lambda. An index out of range simply skips its record.
void TImportForm::RunStep(ImportThread &job, TransferStep step)
{
    const std::vector<SQList> &questionnaires = m_host.Questionnaires();
    auto record = [this](qint32 index) -> tagPOCKET_RESPONSE_INFO * {
        return index >= 0 && size_t(index) < ListedSurveys.size() ? &ListedSurveys[size_t(index)] : nullptr;
    };
    switch (step) {
    case TransferStep::ReadSurveyHeader:
        if (tagPOCKET_RESPONSE_INFO *r = record(job.Target())) {
            QString problem;
            // The header is read into the listed record itself, so later selections of this survey
            // skip the query. Only an unreadable header keeps its problem, stored per job until
            // DisplaySurveyInfo shows it.
            if (HandheldImport::ReadSurveyHeader(m_files, *r, questionnaires, nullptr, &problem)
                == HandheldImport::HeaderResult::Unreadable)
                m_headerProblems[&job] = problem;
        }
        break;
    case TransferStep::DisplaySurveyInfo:
        if (tagPOCKET_RESPONSE_INFO *r = record(job.Target()))
            ShowSurveyInfo(tagPOCKET_RESPONSE_INFO(*r));
        // A header that could not be read says why, after the job's "Done".
        if (const auto it = m_headerProblems.find(&job); it != m_headerProblems.end()) {
            StatusBar->showMessage(QStringLiteral("Error: ") + it->second);
            m_headerProblems.erase(it);
        }
        EndQuery();
        break;
    // Each survey of the group has its header read if it is not read yet, and is then added as a
    // row on the Project page. A group of three surveys gives three rows.
    case TransferStep::QueryProjectSurveys:
        if (job.Target() >= 0 && size_t(job.Target()) < m_groups.size()) {
            for (int index : m_groups[size_t(job.Target())]) {
                if (tagPOCKET_RESPONSE_INFO *r = record(index)) {
                    if (!r->HeaderRead)
                        HandheldImport::ReadSurveyHeader(m_files, *r, questionnaires);
                    ShowSurveyInfo(tagPOCKET_RESPONSE_INFO(*r));
                }
            }
        }
        EndQuery();
        break;
    case TransferStep::ImportSurveyFile:
        ImportSurveyFile(job);
        break;
    case TransferStep::ImportProjectSurveys:
        ImportProjectSurveys(job);
        break;
    case TransferStep::ImportCompleted:
        ImportCompleted(job);
        break;
    }
}

// A host without a project accessor cannot receive imports; the user is told why before anything
// starts.
bool TImportForm::HasProjectSide()
{
    if (m_host.Project)
        return true;
    MessageBox(this, QStringLiteral("Projects are not available, so nothing can be imported."), QStringLiteral("Error"),
               PromptService::Ok, PromptService::Error);
    return false;
}

UserProject *TImportForm::OpenProject() const
{
    // A project that exists but is not open counts as none.
    UserProject *project = m_host.Project ? m_host.Project() : nullptr;
    return project && project->IsOpen() ? project : nullptr;
}

// An index out of range fails with no message, while a missing project fails with one that names
// the survey. Both are checked before any file is touched.
Outcome TImportForm::ImportRecord(int index)
{
    UserProject *project = OpenProject();
    if (index < 0 || size_t(index) >= ListedSurveys.size())
        return Outcome::Failed();
    tagPOCKET_RESPONSE_INFO &record = ListedSurveys[size_t(index)];
    if (!project)
        return Outcome::Failed(
            QStringLiteral("No project is open.\nThe survey '%1' has not been imported.").arg(record.SurveyName),
            QStringLiteral("Error"), Outcome::ErrorIcon);
    return HandheldImport::ImportSurveyFile(m_files, *project, record, m_host.Questionnaires());
}

void TImportForm::ImportSurveyFile(ImportThread &job)
{
    const Outcome result = ImportRecord(job.Target());
    // The result is kept per job until ImportCompleted decides whether to announce success.
    m_importOk[&job] = result.Ok();
    ShowOutcome(this, result);
}

// Every survey of the group is tried, even after a failure. For a group of three with one failure,
// one message lists that survey, the job is marked not ok, and no success notice follows.
void TImportForm::ImportProjectSurveys(ImportThread &job)
{
    QStringList failures;
    if (job.Target() >= 0 && size_t(job.Target()) < m_groups.size()) {
        for (int index : m_groups[size_t(job.Target())]) {
            const Outcome result = ImportRecord(index);
            if (!result)
                failures << result.Text();
        }
    }
    m_importOk[&job] = failures.isEmpty();
    if (!failures.isEmpty())
        MessageBox(this,
                   QStringLiteral("These surveys have not been imported:\n\n") + failures.join(QStringLiteral("\n\n")),
                   QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
}

// The entry is consumed here. A job with no entry, because its import step never ran, counts as
// failed and shows nothing.
void TImportForm::ImportCompleted(ImportThread &job)
{
    const auto it = m_importOk.find(&job);
    const bool ok = it != m_importOk.end() && it->second;
    if (it != m_importOk.end())
        m_importOk.erase(it);
    if (!ok)
        return;
    // The application's own box: the notice may come after the dialog closed.
    MessageBox(nullptr,
               job.Mode() == tmImportProject ? QStringLiteral("The Phase I ESA project has been imported.")
                                                   : QStringLiteral("The Phase I ESA survey has been imported."),
               QStringLiteral("Imported Successfully"), PromptService::Ok, PromptService::Exclamation);
}

// Imports the selection into the project that is already open, asking the host to open one first
// when needed.
void TImportForm::ImportProjectClick()
{
    QTreeWidgetItem *node = ProjectView->currentItem();
    if (!node || !ImportProject->isEnabled() || !HasProjectSide())
        return;
    // The open-project command may show a picker the user can cancel, so the open project is
    // checked again afterwards.
    if (!OpenProject()) {
        if (m_host.OpenProject)
            m_host.OpenProject();
        if (!OpenProject())
            return;
    }
    if (!CheckLink())
        return;
    // A survey node imports that one survey. A project node with surveys imports its whole group.
    // Any other node starts nothing and leaves the status unchanged.
    const QVariant record = node->data(0, RecordRole);
    // The job says what it does once the handheld answers; until then the
    // status says what it waits for.
    if (record.isValid() ? StartJob(MakeJob(tmImportSurvey, record.toInt()))
                         : node->childCount() > 0 && StartJob(MakeJob(tmImportProject, MakeGroup(node))))
        StatusBar->showMessage(ConnectingText);
}

// Only a project node with surveys qualifies. Its name is proposed for the new project, and all
// its surveys go into that project.
void TImportForm::ImportClick()
{
    QTreeWidgetItem *node = ProjectView->currentItem();
    if (!node || !Import->isEnabled() || node->data(0, RecordRole).isValid() || node->childCount() == 0
        || !HasProjectSide())
        return;
    // The link is checked before the project is created, so a missing handheld does not leave an
    // empty new project behind.
    if (!CheckLink() || !m_host.CreateProject || !m_host.CreateProject(node->text(0)))
        return;
    UserProject *project = OpenProject();
    if (!project)
        return;
    // The new project is recorded in the recent list before its import starts, even if the import
    // later fails.
    if (m_host.AddRecentProject)
        m_host.AddRecentProject(project->ProjectName());
    if (StartJob(MakeJob(tmImportProject, MakeGroup(node))))
        StatusBar->showMessage(ConnectingText);
}
