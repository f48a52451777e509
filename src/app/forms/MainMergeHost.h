#pragma once

#include "exchange/forms/TMergeFormDialog.h"

class TMainForm;

// Connects the merge dialog to the main window: its project tree, the
// databases, the settings and the trace log.
class MainMergeHost
{
public:
    using SurveyIDOf = std::function<std::optional<qint32>(const QTreeWidgetItem *)>;

    // surveyIDOf: the survey a project-tree node stands for; by default the
    // SurveyID the project tree keeps on its survey nodes.
    static TMergeFormDialog::Host For(TMainForm &mainForm, SurveyIDOf surveyIDOf = {});
    // The merge action's work: the dialog over the main window for the
    // tree's selection, shown modally and destroyed.
    static void MergeSelection(TMainForm &mainForm, SurveyIDOf surveyIDOf = {});
};
