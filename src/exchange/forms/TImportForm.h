#pragma once

#include "DeviceJobDialog.h"
#include "exchange/tagPOCKET_RESPONSE_INFO.h"
#include "exchange/TransferMode.h"
#include "platform/Outcome.h"
#include "questionnaires/QuestionnaireModel.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ImportThread;
class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class UserProject;

// "Import Pocket PC Data": lists the projects and surveys on the handheld
// and brings surveys into the open project or a new one. Made once and kept
// for the run, so the listed surveys and a paused listing survive between
// showings.
class TImportForm : public DeviceJobDialog
{
    Q_OBJECT
public:
    struct Host : DeviceHost
    {
        // The open project's store; null while the project side is missing.
        std::function<UserProject *()> Project;
        // The open-project command, picker included.
        std::function<void()> OpenProject;
        // The New Project dialog with a proposed name; true when the project
        // was made and is the open one.
        std::function<bool(const QString &proposedName)> CreateProject;
        std::function<void(const QString &name)> AddRecentProject;
    };

    static constexpr int TimeoutInterval = 100000;
    static constexpr int ProjectImage = 13;
    static constexpr int ProjectSelectedImage = 14;
    static constexpr int SurveyImage = 12;
    // The narrowest the project tree gets, whatever the panel beside it shows.
    static constexpr int TreeMinimumWidth = 200;
    // Item data: a survey node's index into ListedSurveys, and a node's image.
    static constexpr int RecordRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit TImportForm(Host host, QWidget *parent = nullptr);
    ~TImportForm() override;

    QToolBar *ToolBar;
    QAction *GetDataBtn;
    QAction *HelpContents;
    QAction *CloseBtn;
    QStatusBar *StatusBar;
    QTreeWidget *ProjectView;
    QWidget *ProjectPanel;
    QTabWidget *PageControl1;
    QWidget *QuestionnaireSheet;
    QWidget *ProjectSheet;
    QLabel *Name;
    QLabel *Standard;
    QLabel *nQuestions;
    QLabel *Template;
    QTreeWidget *ProjectList;
    QPushButton *Import;
    QPushButton *ImportProject;

    // Every survey listed since the dialog was made; records never move.
    std::deque<tagPOCKET_RESPONSE_INFO> ListedSurveys;
    bool ListingRunning = false;
    qint32 SelectionKind = 0;

    // The main window's import command: empties the tree before showing.
    void ClearTree();
    bool QueryRunning() const { return m_queryJob != nullptr; }

    void GetDataBtnClick();
    void CloseClick();
    void HelpContentsClick();
    void ImportProjectClick();
    void ImportClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void ProjectViewChange(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void StartQuery(int target);
    void ShowSurveyInfo(const tagPOCKET_RESPONSE_INFO &record);
    void EndQuery();
    void ShowTransferStatus(const QString &text);
    void LockDialog(ImportThread &job);
    void ThreadDone(ImportThread &job);
    void RunStep(ImportThread &job, TransferStep step);
    // The new node's index among the projects.
    int AddDeviceProjectNode(const QString &name);
    void AddDeviceSurveyNode(int projectNode, const tagPOCKET_RESPONSE_INFO &record);
    // Brings one listed survey into the open project; a failure carries
    // the message the user is shown (none for a record that is gone).
    Outcome ImportRecord(int index);
    void ImportSurveyFile(ImportThread &job);
    void ImportProjectSurveys(ImportThread &job);
    void ImportCompleted(ImportThread &job);
    bool StartJob(const std::shared_ptr<ImportThread> &job);
    int MakeGroup(QTreeWidgetItem *projectNode);
    void CancelQueries();
    UserProject *OpenProject() const;
    bool HasProjectSide();

    Host m_host;
    const ImportThread *m_queryJob = nullptr; // identity only, never used to reach the job
    std::vector<std::weak_ptr<ImportThread>> m_jobs;
    // The surveys of a project a query or import works on, by record index.
    std::vector<std::vector<int>> m_groups;
    std::map<const ImportThread *, bool> m_importOk;
    std::map<const ImportThread *, QString> m_headerProblems;
    bool m_selectionReverting = false;
};
