#pragma once

#include "DeviceJobDialog.h"
#include "exchange/HandheldExport.h"
#include "questionnaires/QuestionnaireModel.h"

#include <functional>
#include <memory>
#include <vector>

class Database;
class ImportThread;
class QAction;
class QCheckBox;
class QStatusBar;
class QToolBar;
class QTreeWidget;

// "Export Questionnaires": sends the checked stored questionnaires, and on
// request the text-macro library, to the handheld. Made once and kept for
// the run, so a paused export survives between showings.
class TExportForm : public DeviceJobDialog
{
    Q_OBJECT
public:
    struct Host : DeviceHost
    {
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

    bool ExportRunning = false;
    // What the last finished export could not do; empty after a full success.
    QStringList LastFailures() const { return m_lastFailures; }

    void ExportClick();
    void CloseClick();
    void HelpContentsClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void LockDialog(ImportThread &job);
    void ThreadDone(ImportThread &job);
    HandheldExport::Plan BuildPlan(bool updateMacros);

    Host m_host;
    std::shared_ptr<QStringList> m_failures;
    QStringList m_lastFailures;
    bool m_connectionHeld = false;
};
