#pragma once

// What the main window asks of the handheld exchange and report output:
// the import and export dialogs and the merge of the selection in the
// project tree. Disabled while no implementation is installed.
class ExchangeCommands
{
public:
    virtual ~ExchangeCommands() = default;

    virtual void ImportFromHandheld() = 0;
    virtual void ExportToHandheld() = 0;
    // Merges the survey, or every survey of the project, selected in the
    // project tree; the main window has checked that the selection is one.
    virtual void MergeSelection() = 0;
};
