#pragma once

#include "ExchangeCommands.h"
#include "TExportForm.h"
#include "TImportForm.h"

#include <QPointer>

class QWidget;

// The main window's handheld commands: the import and export dialogs, made
// once and kept for the run. The merge is not here; Provides says so.
class HandheldExchange : public ExchangeCommands
{
public:
    HandheldExchange(TImportForm::Host importHost, TExportForm::Host exportHost, QWidget *window);
    ~HandheldExchange() override;

    TImportForm *ImportForm() const { return m_import; }
    TExportForm *ExportForm() const { return m_export; }

    bool Provides(Command command) const override;
    void ImportFromHandheld() override;
    void ExportToHandheld() override;
    void MergeSelection() override;

private:
    QPointer<TImportForm> m_import;
    QPointer<TExportForm> m_export;
};
