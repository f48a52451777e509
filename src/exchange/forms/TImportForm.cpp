#include "TImportForm.h"

#include "DialogTransferOwner.h"
#include "exchange/HandheldImport.h"
#include "exchange/ImportThread.h"
#include "exchange/RapiBinding.h"
#include "exchange/TransferJobs.h"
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

const QString UnableToLocateText = QStringLiteral(
    "The PocketPC could not be located.\nMake sure it is connected to your computer and switched on");

QLabel *BoldCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TImportForm::TImportForm(Host host, QWidget *parent)
    : QDialog(parent), m_host(std::move(host)), m_files(*m_host.Link)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import Pocket PC Data"));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    resize(525, 401);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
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

    ProjectPanel = new QWidget(this);
    ProjectPanel->setObjectName(QStringLiteral("ProjectPanel"));
    ProjectPanel->setFixedWidth(278);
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
    ProjectPanel->hide();

    StatusBar = new QStatusBar(this);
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

    Timeout = new QTimer(this);
    Timeout->setObjectName(QStringLiteral("Timeout"));
    Timeout->setInterval(TimeoutInterval);

    m_owner = new DialogTransferOwner(
        {[this](StatusBarTarget bar, const QString &text) {
             if (bar == StatusBarTarget::ImportDialog)
                 ShowTransferStatus(text);
         },
         [this](ImportThread &job) { LockDialog(job); }, [this](ImportThread &job) { ThreadDone(job); },
         [this](ImportThread &job, TransferStep step) { RunStep(job, step); }},
        this);

    CommandBoundary::Connect(GetDataBtn, &QAction::triggered, this, &TImportForm::GetDataBtnClick);
    CommandBoundary::Connect(HelpContents, &QAction::triggered, this, &TImportForm::HelpContentsClick);
    CommandBoundary::Connect(CloseBtn, &QAction::triggered, this, &TImportForm::CloseClick);
    CommandBoundary::Connect(Import, &QPushButton::clicked, this, &TImportForm::ImportClick);
    CommandBoundary::Connect(ImportProject, &QPushButton::clicked, this, &TImportForm::ImportProjectClick);
    CommandBoundary::Connect(Timeout, &QTimer::timeout, this, &TImportForm::TimeoutTimer);
    CommandBoundary::Connect(ProjectView, &QTreeWidget::currentItemChanged, this, &TImportForm::ProjectViewChange);
}

TImportForm::~TImportForm()
{
    // A job outliving the dialog finds its owner gone; end its waits now.
    for (const std::weak_ptr<ImportThread> &weak : m_jobs)
        if (const std::shared_ptr<ImportThread> job = weak.lock())
            job->Cancel();
}

bool TImportForm::CheckLink()
{
    if (m_host.Link->IsUsable())
        return true;
    const QString problem = m_host.Link->TakeFirstReport();
    if (!problem.isEmpty())
        MessageBox(this, problem, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
    return false;
}

std::shared_ptr<ImportThread> TImportForm::MakeJob(TransferMode mode, qint32 target)
{
    auto job = std::make_shared<ImportThread>(*m_host.Link, m_host.DeviceRoot ? m_host.DeviceRoot() : QString());
    job->SetForm(m_owner);
    job->SetMode(mode);
    job->SetTarget(target);
    return job;
}

bool TImportForm::StartJob(const std::shared_ptr<ImportThread> &job)
{
    if (!m_host.Jobs->Start(job))
        return false;
    std::erase_if(m_jobs, [](const std::weak_ptr<ImportThread> &weak) { return weak.expired(); });
    m_jobs.push_back(job);
    // A query whose steps never ran (the job was cancelled) still ends the
    // query state once its thread is done.
    const ImportThread *raw = job.get();
    connect(job->Thread(), &QThread::finished, this, [this, raw] {
        if (m_queryJob == raw)
            EndQuery();
        m_importOk.erase(raw);
    }, Qt::QueuedConnection);
    return true;
}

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
        if (job && (job->TransferMode == tmQuerySurvey || job->TransferMode == tmQueryProject))
            job->Cancel();
    }
    EndQuery();
}

void TImportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CommandBoundary::Run([this] { FormActivate(); }, this);
}

void TImportForm::FormActivate()
{
    ProjectPanel->hide();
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
    if (m_listingJob) {
        // Paused when the dialog closed while it waited for the device.
        m_listingJob->Resume();
        return;
    }
    std::shared_ptr<ImportThread> job = MakeJob(tmListProjects, -1);
    QPointer<TImportForm> form(this);
    const DeviceFileAccess files = m_files;
    job->SetWorkerRoutine([form, files](ImportThread &self) {
        HandheldImport::ListingSink sink;
        sink.Status = [&self](const QString &text) { return self.ShowStatus(text); };
        sink.AddProject = [&self, form](const QString &name) {
            return self.Synchronize([&] {
                if (form)
                    CommandBoundary::Run([&] { form->AddDeviceProjectNode(self, name); }, form);
            });
        };
        sink.AddSurvey = [&self, form](const tagPOCKET_RESPONSE_INFO &record) {
            return self.Synchronize([&] {
                if (form)
                    CommandBoundary::Run([&] { form->AddDeviceSurveyNode(self, record); }, form);
            });
        };
        HandheldImport::ReadProjectListing(files, sink);
    });
    m_deviceAnswered = false;
    Timeout->start();
    if (!StartJob(job)) {
        Timeout->stop();
        return;
    }
    m_listingJob = job;
    ListingRunning = true;
}

void TImportForm::AddDeviceProjectNode(ImportThread &job, const QString &name)
{
    auto *node = new QTreeWidgetItem(ProjectView, {name});
    node->setIcon(0, ToolbarImageList::Icon(ProjectImage));
    node->setData(0, ImageRole, ProjectImage);
    job.CurrentProjectNode = ProjectView->indexOfTopLevelItem(node);
}

void TImportForm::AddDeviceSurveyNode(ImportThread &job, const tagPOCKET_RESPONSE_INFO &record)
{
    ListedSurveys.push_back(record);
    QTreeWidgetItem *project = ProjectView->topLevelItem(job.CurrentProjectNode);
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
    if (job.TransferMode != tmListProjects)
        return;
    Timeout->stop();
    m_deviceAnswered = true;
    m_locked = true;
    CloseBtn->setEnabled(false);
}

void TImportForm::ThreadDone(ImportThread &job)
{
    if (job.TransferMode != tmListProjects)
        return;
    ProjectPanel->show();
    Timeout->stop();
    m_listingJob.reset();
    Connected = true;
    m_locked = false;
    CloseBtn->setEnabled(true);
    if (!QueryRunning())
        ProjectView->unsetCursor();
    ListingRunning = false;
}

void TImportForm::TimeoutTimer()
{
    Timeout->stop();
    MessageBox(this, UnableToLocateText, QStringLiteral("Unable to Locate"), PromptService::Ok, PromptService::NoIcon);
    // Only a listing that still waits for the device is worth another warning.
    if (ListingRunning && !m_deviceAnswered && m_listingJob && !m_listingJob->IsPaused() && isVisible())
        Timeout->start();
}

void TImportForm::CloseClick()
{
    close();
}

void TImportForm::done(int result)
{
    // Once the handheld has answered, the listing runs to its end first.
    if (m_locked)
        return;
    if (ListingRunning && m_listingJob)
        m_listingJob->Pause();
    Timeout->stop();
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
    if (m_selectionReverting)
        return;
    if (QueryRunning()) {
        // The selection stays while a query runs.
        m_selectionReverting = true;
        ProjectView->setCurrentItem(previous);
        m_selectionReverting = false;
        return;
    }
    if (!isVisible() || !current)
        return;
    for (int i = 0; i < ProjectView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = ProjectView->topLevelItem(i);
        const bool selected = node == current;
        node->setIcon(0, ToolbarImageList::Icon(selected ? ProjectSelectedImage : ProjectImage));
        node->setData(0, ImageRole, selected ? ProjectSelectedImage : ProjectImage);
    }
    const QVariant record = current->data(0, RecordRole);
    if (record.isValid()) {
        SelectionKind = 0;
        const int index = record.toInt();
        if (index >= 0 && size_t(index) < ListedSurveys.size()) {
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
        StartQuery(MakeGroup(current));
        Import->setEnabled(true);
        ImportProject->setEnabled(true);
    }
}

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
    if (ListingRunning || !m_host.Link->IsUsable())
        return;
    std::shared_ptr<ImportThread> job = MakeJob(SelectionKind == 0 ? tmQuerySurvey : tmQueryProject, target);
    ProjectView->setCursor(Qt::WaitCursor);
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

void TImportForm::RunStep(ImportThread &job, TransferStep step)
{
    const std::vector<SQList> &questionnaires = m_host.Questionnaires();
    auto record = [this](qint32 index) -> tagPOCKET_RESPONSE_INFO * {
        return index >= 0 && size_t(index) < ListedSurveys.size() ? &ListedSurveys[size_t(index)] : nullptr;
    };
    switch (step) {
    case TransferStep::ReadSurveyHeader:
        if (tagPOCKET_RESPONSE_INFO *r = record(job.Target))
            HandheldImport::ReadSurveyHeader(m_files, *r, questionnaires);
        break;
    case TransferStep::DisplaySurveyInfo:
        if (tagPOCKET_RESPONSE_INFO *r = record(job.Target))
            ShowSurveyInfo(tagPOCKET_RESPONSE_INFO(*r));
        EndQuery();
        break;
    case TransferStep::QueryProjectSurveys:
        if (job.Target >= 0 && size_t(job.Target) < m_groups.size()) {
            for (int index : m_groups[size_t(job.Target)]) {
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
    UserProject *project = m_host.Project ? m_host.Project() : nullptr;
    return project && project->IsOpen() ? project : nullptr;
}

bool TImportForm::ImportRecord(int index, QString *failure)
{
    UserProject *project = OpenProject();
    if (index < 0 || size_t(index) >= ListedSurveys.size())
        return false;
    tagPOCKET_RESPONSE_INFO &record = ListedSurveys[size_t(index)];
    if (!project) {
        *failure = QStringLiteral("No project is open.\nThe survey '%1' has not been imported.").arg(record.SurveyName);
        return false;
    }
    const Outcome result = HandheldImport::ImportSurveyFile(m_files, *project, record, m_host.Questionnaires());
    if (!result)
        *failure = result.Text();
    return bool(result);
}

void TImportForm::ImportSurveyFile(ImportThread &job)
{
    QString failure;
    const bool ok = ImportRecord(job.Target, &failure);
    m_importOk[&job] = ok;
    if (!ok && !failure.isEmpty())
        MessageBox(this, failure, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
}

void TImportForm::ImportProjectSurveys(ImportThread &job)
{
    QStringList failures;
    if (job.Target >= 0 && size_t(job.Target) < m_groups.size()) {
        for (int index : m_groups[size_t(job.Target)]) {
            QString failure;
            if (!ImportRecord(index, &failure))
                failures << failure;
        }
    }
    m_importOk[&job] = failures.isEmpty();
    if (!failures.isEmpty())
        MessageBox(this,
                   QStringLiteral("These surveys have not been imported:\n\n") + failures.join(QStringLiteral("\n\n")),
                   QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
}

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
               job.TransferMode == tmImportProject ? QStringLiteral("The Phase I ESA project has been imported.")
                                                   : QStringLiteral("The Phase I ESA survey has been imported."),
               QStringLiteral("Imported Successfully"), PromptService::Ok, PromptService::Exclamation);
}

void TImportForm::ImportProjectClick()
{
    QTreeWidgetItem *node = ProjectView->currentItem();
    if (!node || !ImportProject->isEnabled() || !HasProjectSide())
        return;
    if (!OpenProject()) {
        if (m_host.OpenProject)
            m_host.OpenProject();
        if (!OpenProject())
            return;
    }
    if (!CheckLink())
        return;
    const QVariant record = node->data(0, RecordRole);
    if (record.isValid())
        StartJob(MakeJob(tmImportSurvey, record.toInt()));
    else if (node->childCount() > 0)
        StartJob(MakeJob(tmImportProject, MakeGroup(node)));
}

void TImportForm::ImportClick()
{
    QTreeWidgetItem *node = ProjectView->currentItem();
    if (!node || !Import->isEnabled() || node->data(0, RecordRole).isValid() || node->childCount() == 0
        || !HasProjectSide())
        return;
    if (!CheckLink() || !m_host.CreateProject || !m_host.CreateProject(node->text(0)))
        return;
    UserProject *project = OpenProject();
    if (!project)
        return;
    if (m_host.AddRecentProject)
        m_host.AddRecentProject(project->ProjectName());
    StartJob(MakeJob(tmImportProject, MakeGroup(node)));
}
