#include "ProjectTreeView.h"

#include "ProjectTreeNode.h"
#include "platform/forms/ToolbarImageList.h"

#include <QTreeWidget>

ProjectTreeView::ProjectTreeView(QTreeWidget *tree, Controls controls) : m_tree(tree), m_controls(std::move(controls)) {}

void ProjectTreeView::ShowProjectWindow(bool shown)
{
    if (m_controls.ShowProjectWindow)
        m_controls.ShowProjectWindow(shown);
}

void ProjectTreeView::ClearTree()
{
    m_tree->clear();
}

void ProjectTreeView::AddRootNode(const QString &text, int image)
{
    auto *root = new QTreeWidgetItem(m_tree, {text});
    root->setData(0, ProjectTreeNode::ImageRole, image);
    root->setIcon(0, ToolbarImageList::Icon(image));
}

void ProjectTreeView::AddSurveyNode(const QString &text, qint32 surveyID, int image)
{
    QTreeWidgetItem *root = RootNode();
    if (!root)
        return;
    auto *node = new QTreeWidgetItem(root, {text});
    node->setData(0, ProjectTreeNode::SurveyIDRole, surveyID);
    node->setData(0, ProjectTreeNode::ImageRole, image);
    node->setIcon(0, ToolbarImageList::Icon(image));
    root->setExpanded(true);
}

void ProjectTreeView::SelectSurveyNode(qint32 surveyID)
{
    if (QTreeWidgetItem *node = SurveyNode(surveyID))
        m_tree->setCurrentItem(node);
}

void ProjectTreeView::ExpandAll()
{
    m_tree->expandAll();
}

void ProjectTreeView::SetSurveyCommandsEnabled(bool enabled)
{
    if (m_controls.SetSurveyCommandsEnabled)
        m_controls.SetSurveyCommandsEnabled(enabled);
}

void ProjectTreeView::SetCloseProjectEnabled(bool enabled)
{
    if (m_controls.SetCloseProjectEnabled)
        m_controls.SetCloseProjectEnabled(enabled);
}

QTreeWidgetItem *ProjectTreeView::RootNode() const
{
    return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem *ProjectTreeView::SurveyNode(qint32 surveyID) const
{
    QTreeWidgetItem *root = RootNode();
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (ProjectTreeNode::SurveyID(root->child(i)) == surveyID)
            return root->child(i);
    }
    return nullptr;
}
