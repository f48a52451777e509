/*
 * Classifies project-tree items by depth: an item with no parent is the root, and a child of the
 * root counts as a survey only while it carries a SurveyIDRole value.
 */
#include "ProjectTreeNode.h"

#include <QTreeWidgetItem>

bool ProjectTreeNode::IsRoot(const QTreeWidgetItem *node)
{
    return node && !node->parent();
}

bool ProjectTreeNode::IsSurvey(const QTreeWidgetItem *node)
{
    return SurveyID(node).has_value();
}

std::optional<qint32> ProjectTreeNode::SurveyID(const QTreeWidgetItem *node)
{
    if (!node || !node->parent() || node->parent()->parent())
        return std::nullopt;
    const QVariant value = node->data(0, SurveyIDRole);
    if (!value.isValid())
        return std::nullopt;
    return qint32(value.toInt());
}
