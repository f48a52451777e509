#pragma once

#include "ExchangeCommands.h"
#include "TExportForm.h"
#include "TImportForm.h"

#include <QPointer>
#include <functional>

class QWidget;

// The main window's handheld commands: the import and export dialogs, made
// once and kept for the run, and the merge of the project tree's selection
// when one is given (Provides says whether it is).
class HandheldExchange : public ExchangeCommands
{
public:
    HandheldExchange(TImportForm::Host importHost, TExportForm::Host exportHost, QWidget *window);
    ~HandheldExchange() override;

    TImportForm *ImportForm() const { return m_import; }
    TExportForm *ExportForm() const { return m_export; }

    // The merge's work; an empty one leaves the merge unavailable.
    void SetMerge(std::function<void()> merge) { m_merge = std::move(merge); }

    bool Provides(Command command) const override;
    void ImportFromHandheld() override;
    void ExportToHandheld() override;
    void MergeSelection() override;

private:
    QPointer<TImportForm> m_import;
    QPointer<TExportForm> m_export;
    std::function<void()> m_merge;
};
