/*
 * Builds the import and export dialogs on first use as children of the main window, shows them
 * modally, and runs the merge callback when one was set. Each dialog is made once; its QPointer
 * turns null if the window deletes it, and it is not built again.
 */
#include "HandheldExchange.h"

#include "platform/Error.h"
#include "platform/forms/DialogRunner.h"

HandheldExchange::HandheldExchange(TImportForm::Host importHost, TExportForm::Host exportHost, QWidget *window)
    : m_importHost(std::move(importHost)), m_exportHost(std::move(exportHost)), m_window(window)
{
}

TImportForm *HandheldExchange::ImportForm()
{
    // Made once: one the window has deleted stays gone.
    if (!m_importMade && m_window) {
        m_importMade = true;
        m_import = new TImportForm(m_importHost, m_window);
        m_import->setModal(true);
    }
    return m_import;
}

TExportForm *HandheldExchange::ExportForm()
{
    if (!m_exportMade && m_window) {
        m_exportMade = true;
        m_export = new TExportForm(m_exportHost, m_window);
        m_export->setModal(true);
    }
    return m_export;
}

HandheldExchange::~HandheldExchange()
{
    // A dialog the window has already destroyed leaves a null QPointer, and deleting null does
    // nothing.
    delete m_import.data();
    delete m_export.data();
}

bool HandheldExchange::Provides(Command command) const
{
    return command != Command::MergeSelection || bool(m_merge);
}

void HandheldExchange::ImportFromHandheld()
{
    TImportForm *form = ImportForm();
    if (!form)
        return;
    // The import tree is emptied before each showing.
    form->ClearTree();
    DialogRunner::Exec(*form);
}

void HandheldExchange::ExportToHandheld()
{
    if (TExportForm *form = ExportForm())
        DialogRunner::Exec(*form);
}

void HandheldExchange::MergeSelection()
{
    if (m_merge) {
        m_merge();
        return;
    }
    // Reached only when no merge was set, the case in which Provides reports the merge as
    // unavailable.
    throw Error(QStringLiteral("The merge is not available in this program."));
}
