/*
 * Keeps a QTreeWidget in step with one UserProject through its signals: opening rebuilds the tree
 * from the project's surveys, an added survey appends a node and selects it, a deleted one
 * rebuilds the tree, and closing empties it. The project window and the button states belong to
 * the main window and are switched through the Controls callbacks, each skipped when unset.
 * Observe must be called whenever a different project is to be shown; it drops its earlier
 * connections first.
 */
#include "ProjectTreeView.h"

#include "ProjectTreeNode.h"
#include "platform/forms/ToolbarImageList.h"
#include "projects/UserProject.h"

#include <QTreeWidget>

ProjectTreeView::ProjectTreeView(QTreeWidget *tree, Controls controls) : m_tree(tree), m_controls(std::move(controls)) {}

void ProjectTreeView::Observe(UserProject *project)
{
    // Without this, the previous project's signals would keep rebuilding or clearing this tree
    // after a switch.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_project = project;
    if (!project)
        return;
    m_connections << connect(project, &UserProject::projectOpened, this, &ProjectTreeView::showOpenedProject)
                  << connect(project, &UserProject::projectClosed, this, &ProjectTreeView::clearClosedProject)
                  << connect(project, &UserProject::surveyAdded, this, &ProjectTreeView::addSurvey)
                  // The last survey moved into the gap: the tree shows the new order.
                  << connect(project, &UserProject::surveyDeleted, this, &ProjectTreeView::rebuildTree)
                  << connect(project, &QObject::destroyed, this, [this] {
                         // Qt already drops a destroyed sender's connections, so only the stored
                         // handles and the pointer are forgotten, and rebuildTree then returns
                         // early.
                         m_project = nullptr;
                         m_connections.clear();
                     });
}

void ProjectTreeView::call(const std::function<void(bool)> &control, bool on)
{
    if (control)
        control(on);
}

void ProjectTreeView::showOpenedProject()
{
    call(m_controls.ShowProjectWindow, true);
    rebuildTree();
    // Enabled only after the rebuild, once the tree holds the survey nodes those commands read
    // their SurveyID from.
    call(m_controls.SetSurveyCommandsEnabled, true);
}

void ProjectTreeView::clearClosedProject()
{
    call(m_controls.SetSurveyCommandsEnabled, false);
    if (m_tree)
        m_tree->clear();
    call(m_controls.SetCloseProjectEnabled, false);
    call(m_controls.ShowProjectWindow, false);
}

void ProjectTreeView::rebuildTree()
{
    if (!m_tree || !m_project)
        return;
    m_tree->clear();
    // A closed project leaves the tree empty, so RootNode is null and any later addSurveyNode does
    // nothing.
    if (!m_project->IsOpen())
        return;
    auto *root = new QTreeWidgetItem(m_tree, {UserProject::RootText});
    root->setData(0, ProjectTreeNode::ImageRole, RootImage);
    root->setIcon(0, ToolbarImageList::Icon(RootImage));
    // A survey without a name stays in the project but gets no node.
    for (const UserProject::Survey &survey : m_project->Surveys()) {
        if (!survey.Name.isEmpty())
            addSurveyNode(survey.Name, survey.ID);
    }
    m_tree->expandAll();
}

void ProjectTreeView::addSurvey(qint32 surveyID, const QString &name)
{
    addSurveyNode(name, surveyID);
    // Without a root no node was made, so nothing is found and the current item stays as it was.
    if (QTreeWidgetItem *node = SurveyNode(surveyID))
        m_tree->setCurrentItem(node);
}

void ProjectTreeView::addSurveyNode(const QString &text, qint32 surveyID)
{
    QTreeWidgetItem *root = RootNode();
    if (!root)
        return;
    auto *node = new QTreeWidgetItem(root, {text});
    node->setData(0, ProjectTreeNode::SurveyIDRole, surveyID);
    node->setData(0, ProjectTreeNode::ImageRole, SurveyImage);
    node->setIcon(0, ToolbarImageList::Icon(SurveyImage));
    root->setExpanded(true);
}

QTreeWidgetItem *ProjectTreeView::RootNode() const
{
    return m_tree && m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem *ProjectTreeView::SurveyNode(qint32 surveyID) const
{
    QTreeWidgetItem *root = RootNode();
    for (int i = 0; root && i < root->childCount(); ++i) {
        // Comparing an empty optional with an ID is false, so children without an ID are passed
        // over; with duplicate IDs the first child wins.
        if (ProjectTreeNode::SurveyID(root->child(i)) == surveyID)
            return root->child(i);
    }
    return nullptr;
}
