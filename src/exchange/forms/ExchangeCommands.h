#pragma once

// What the main window asks of the handheld exchange and report output:
// the import and export dialogs and the merge of the selection in the
// project tree. Disabled while no implementation is installed; an
// implementation that lacks one of them says so with Provides, and the main
// window keeps that command disabled.
class ExchangeCommands
{
public:
    enum class Command { ImportFromHandheld, ExportToHandheld, MergeSelection };

    virtual ~ExchangeCommands() = default;

    virtual bool Provides(Command) const { return true; }

    virtual void ImportFromHandheld() = 0;
    virtual void ExportToHandheld() = 0;
    // Merges the survey, or every survey of the project, selected in the
    // project tree; the main window has checked that the selection is one.
    virtual void MergeSelection() = 0;
};
