#include "HandheldExchange.h"

#include "platform/Error.h"
#include "platform/forms/DialogRunner.h"

HandheldExchange::HandheldExchange(TImportForm::Host importHost, TExportForm::Host exportHost, QWidget *window)
    : m_import(new TImportForm(std::move(importHost), window)), m_export(new TExportForm(std::move(exportHost), window))
{
    m_import->setModal(true);
    m_export->setModal(true);
}

HandheldExchange::~HandheldExchange()
{
    delete m_import.data();
    delete m_export.data();
}

bool HandheldExchange::Provides(Command command) const
{
    return command != Command::MergeSelection;
}

void HandheldExchange::ImportFromHandheld()
{
    if (!m_import)
        return;
    m_import->ClearTree();
    DialogRunner::Exec(*m_import);
}

void HandheldExchange::ExportToHandheld()
{
    if (m_export)
        DialogRunner::Exec(*m_export);
}

void HandheldExchange::MergeSelection()
{
    throw Error(QStringLiteral("The merge is not available in this program."));
}
