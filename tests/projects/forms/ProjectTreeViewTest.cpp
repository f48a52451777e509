/*
 * Drives a ProjectTreeView through a UserProject's life and checks, after each change, both the
 * QTreeWidget it fills and the calls it makes to its three Controls callbacks. The changes are
 * create, add and delete surveys, close, close again, reopen, and a failed open. Shown renders the
 * tree as one comparable string. Each callback appends to a shared controls list, which is cleared
 * before every step, so a step's expectation holds only the calls its own change made. The last
 * part checks that after Observe(nullptr) the view no longer reacts to changes in the project.
 */
#include "common/TempDir.h"
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/ProjectList.h"
#include "projects/UserProject.h"
#include "projects/forms/ProjectTreeNode.h"
#include "projects/forms/ProjectTreeView.h"

#include <QDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Every literal goes through fromUtf8, so expected strings and node texts are compared as QString.
QString S(const char *text) { return QString::fromUtf8(text); }

// The tree as text: each node's caption, image and survey; the current node
// marked with a star.
QString Shown(const QTreeWidget &tree)
{
    QStringList nodes;
    const auto describe = [&](const QTreeWidgetItem *node) {
        // Column 0 holds the caption, and the image number comes from ImageRole in brackets: a
        // node with text A and ImageRole 12 renders as A[12].
        QString text = node->text(0) + S("[%1]").arg(node->data(0, ProjectTreeNode::ImageRole).toInt());
        // Only nodes that carry a survey id get the #id suffix; the root in the expected strings
        // never does.
        if (const auto id = ProjectTreeNode::SurveyID(node))
            text += S("#%1").arg(*id);
        // The star marks the tree's current item, so the expected strings also assert which node
        // is selected.
        if (tree.currentItem() == node)
            text += S("*");
        return text;
    };
    // Only two levels are walked, the top-level nodes and their direct children; anything deeper
    // would not appear in the string.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *root = tree.topLevelItem(i);
        nodes << describe(root);
        for (int j = 0; j < root->childCount(); ++j)
            nodes << S("  ") + describe(root->child(j)) + (root->isExpanded() ? S("") : S(" (folded)"));
    }
    // An empty tree gives an empty string, which is what the steps after a close compare with
    // QString().
    return nodes.join(S("\n"));
}

// A name and a single question are all AddSurvey is given in these steps.
SQList Questionnaire()
{
    SQList q;
    q.Name = S("Q");
    q.NumberOfQuestions = 1;
    return q;
}
} // namespace

TEST(ProjectTreeView, TheTreeAndTheButtonsFollowTheProject)
{
    TempDir dir;
    const QString mainDir = dir.file(S("db"));
    const QString projectDir = dir.file(S("jobs"));
    ASSERT_TRUE(QDir().mkpath(projectDir));
    // CreateMissing is expected to make three databases in the empty folder; CreateProject below
    // is pointed at that folder.
    ASSERT_EQ(BlankDatabases::CreateMissing(mainDir).size(), 3);
    Database dataDB;
    ProjectList list;
    UserProject project(dataDB);
    QTreeWidget tree;
    QStringList controls;
    // Each callback logs one line in call order, its flag printed as 1 or 0, so the order of
    // window, surveys and close calls is part of each expectation.
    ProjectTreeView view(&tree, ProjectTreeView::Controls{
                                    [&](bool on) { controls << S("window %1").arg(on); },
                                    [&](bool on) { controls << S("surveys %1").arg(on); },
                                    [&](bool on) { controls << S("close %1").arg(on); },
                                });
    // From here on the view follows the project, including the create in the first step.
    view.Observe(&project);
    std::map<QString, qint32> ids;

    // Each step pairs one change to the project with the tree it should leave and the control
    // calls it should make.
    const struct {
        const char *label;
        std::function<void()> change;
        QString tree;
        QStringList controls;
    } steps[] = {
        {"create",
         [&] { ASSERT_TRUE(project.CreateProject(S("Smith"), projectDir, mainDir, list).Ok()); },
         S("Phase I ESA Surveys[13]"), {S("window 1"), S("surveys 1")}},
        {"add a survey: its node is selected",
         [&] { ids["A"] = project.AddSurvey(S("A"), Questionnaire()); },
         S("Phase I ESA Surveys[13]\n  A[12]#1*"), {}},
        {"add two more",
         [&] {
             // Ids follow creation order: A got 1, so B and C get 2 and 3 in the expected tree,
             // and C, the last added, becomes current.
             ids["B"] = project.AddSurvey(S("B"), Questionnaire());
             ids["C"] = project.AddSurvey(S("C"), Questionnaire());
         },
         S("Phase I ESA Surveys[13]\n  A[12]#1\n  B[12]#2\n  C[12]#3*"), {}},
        {"delete the first: the last takes its place",
         [&] { project.DeleteSurvey(ids["A"]); },
         S("Phase I ESA Surveys[13]\n  C[12]#3\n  B[12]#2"), {}},
        {"close", [&] { project.UnloadProject(); }, QString(),
         {S("surveys 0"), S("close 0"), S("window 0")}},
        {"close again: nothing to tell", [&] { project.UnloadProject(); }, QString(), {}},
        {"reopen: the surveys in table order",
         [&] { ASSERT_TRUE(project.LoadProject(S("Smith"), projectDir)); },
         S("Phase I ESA Surveys[13]\n  B[12]#2\n  C[12]#3"), {S("window 1"), S("surveys 1")}},
        {"a project that is not there: the open one closes",
         [&] { EXPECT_FALSE(project.LoadProject(S("Gone"), projectDir)); }, QString(),
         {S("surveys 0"), S("close 0"), S("window 0")}},
    };
    for (const auto &step : steps) {
        // SCOPED_TRACE puts the step's label on any failure reported inside the loop body.
        SCOPED_TRACE(step.label);
        // Cleared before the change, so a step such as the second close, which tells the controls
        // nothing, expects an empty list.
        controls.clear();
        step.change();
        // An ASSERT inside a step's lambda only returns from the lambda, so a failed create or
        // load is still followed by these two checks.
        EXPECT_EQ(Shown(tree), step.tree);
        EXPECT_EQ(controls, step.controls);
    }

    // A view that no longer observes leaves the tree alone.
    ASSERT_TRUE(project.LoadProject(S("Smith"), projectDir));
    // The project is loaded before detaching, so the add and unload that follow are real changes
    // the view would otherwise show.
    view.Observe(nullptr);
    controls.clear();
    project.AddSurvey(S("D"), Questionnaire());
    project.UnloadProject();
    // The tree keeps what the reload showed: no node for D, and not cleared by the unload.
    EXPECT_EQ(Shown(tree), S("Phase I ESA Surveys[13]\n  B[12]#2\n  C[12]#3"));
    // No callback ran after detaching either.
    EXPECT_TRUE(controls.isEmpty());
}
