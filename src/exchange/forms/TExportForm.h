#pragma once

#include "exchange/DeviceFileAccess.h"
#include "exchange/HandheldExport.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class Database;
class DialogTransferOwner;
class ImportThread;
class QAction;
class QCheckBox;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class RapiBinding;
class TransferJobs;

// "Export Questionnaires": sends the checked stored questionnaires, and on
// request the text-macro library, to the handheld. Made once and kept for
// the run, so a paused export survives between showings.
class TExportForm : public QDialog
{
    Q_OBJECT
public:
    struct Host
    {
        const RapiBinding *Link = nullptr;
        TransferJobs *Jobs = nullptr;
        std::function<QString()> DeviceRoot;
        std::function<const std::vector<SQList> &()> Questionnaires;
        Database *QuestionDB = nullptr;
        Database *MainDB = nullptr; // holds the text-macro library
    };

    static constexpr int TimeoutInterval = 10000;

    explicit TExportForm(Host host, QWidget *parent = nullptr);
    ~TExportForm() override;

    QToolBar *ToolBar;
    QCheckBox *ExportMacro;
    QAction *ExportBtn;
    QAction *HelpContents;
    QAction *CloseBtn;
    QTreeWidget *Questionnaires;
    QStatusBar *StatusBar;
    QTimer *Timeout;

    bool ExportRunning = false;
    bool Connected = false;

    bool Locked() const { return m_locked; }
    // What the last finished export could not do; empty after a full success.
    QStringList LastFailures() const { return m_lastFailures; }

    void ExportClick();
    void CloseClick();
    void HelpContentsClick();
    void TimeoutTimer();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void LockDialog(ImportThread &job);
    void ThreadDone(ImportThread &job);
    HandheldExport::Plan BuildPlan(bool updateMacros);

    Host m_host;
    DeviceFileAccess m_files;
    DialogTransferOwner *m_owner;
    std::shared_ptr<ImportThread> m_exportJob;
    std::shared_ptr<QStringList> m_failures;
    QStringList m_lastFailures;
    bool m_deviceAnswered = false;
    bool m_locked = false;
    bool m_connectionHeld = false;
};
