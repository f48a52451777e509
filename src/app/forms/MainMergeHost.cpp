/*
 * Fills the merge dialog's host from the main window's project tree, databases, settings and log,
 * then runs the merge for the tree's selection through that host.
 */
#include "MainMergeHost.h"

#include "TMainForm.h"
#include "projects/forms/ProjectTreeNode.h"

TMergeFormDialog::Host MainMergeHost::For(TMainForm &mainForm, SurveyIDOf surveyIDOf)
{
    TMergeFormDialog::Host host;
    host.ProjectTree = mainForm.ProjectTree;
    // An empty callback is replaced by ProjectTreeNode's SurveyID member function, wrapped as a
    // callable on the tree item.
    host.SurveyIDOf = surveyIDOf ? std::move(surveyIDOf) : SurveyIDOf(&ProjectTreeNode::SurveyID);
    host.DataDB = &mainForm.DataDB;
    host.QuestionDB = &mainForm.QuestionDB;
    host.Settings = &mainForm.Settings;
    host.Log = &mainForm.ProgramLog;
    return host;
}

void MainMergeHost::MergeSelection(TMainForm &mainForm, SurveyIDOf surveyIDOf)
{
    TMergeFormDialog::MergeSelection(For(mainForm, std::move(surveyIDOf)), &mainForm);
}
