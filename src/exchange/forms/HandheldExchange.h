#pragma once

#include "ExchangeCommands.h"
#include "TExportForm.h"
#include "TImportForm.h"

#include <QPointer>
#include <functional>

class QWidget;

// The main window's handheld commands: the import and export dialogs, made
// when first opened and kept for the run, and the merge of the project tree's selection
// when one is given (Provides says whether it is).
class HandheldExchange : public ExchangeCommands
{
public:
    HandheldExchange(TImportForm::Host importHost, TExportForm::Host exportHost, QWidget *window);
    ~HandheldExchange() override;

    // Null once the window that owns them is gone.
    TImportForm *ImportForm();
    TExportForm *ExportForm();

    // The merge's work; an empty one leaves the merge unavailable.
    void SetMerge(std::function<void()> merge) { m_merge = std::move(merge); }

    bool Provides(Command command) const override;
    void ImportFromHandheld() override;
    void ExportToHandheld() override;
    void MergeSelection() override;

private:
    TImportForm::Host m_importHost;
    TExportForm::Host m_exportHost;
    QPointer<QWidget> m_window;
    bool m_importMade = false;
    bool m_exportMade = false;
    QPointer<TImportForm> m_import;
    QPointer<TExportForm> m_export;
    std::function<void()> m_merge;
};
