/*
 * Drives the project and survey commands end to end through their real forms. Each test stages
 * project databases on disk with the fixture and queues the user's answers in advance: dialog
 * steps on a DialogScript and button choices on prompts.service. It then runs one command on
 * projects and checks the open project, the project list, the tree, the fake survey windows and
 * the files. Answers must be queued before the command that shows the dialog or prompt, and
 * several answers are used in the order their dialogs appear. The helpers here wrap sequences that
 * many tests repeat: opening by name, creating a survey through both dialogs, finding tree nodes,
 * double-clicking and re-reading the stored project list.
 */
#include "ProjectFormsFixture.h"

#include "platform/forms/DirectoryEdit.h"
#include "projects/UserProject.h"
#include "projects/forms/ProjectTreeNode.h"
#include "projects/forms/ProjectTreeView.h"
#include "projects/forms/TMacroEditor.h"
#include "projects/forms/TNewSurveyForm.h"
#include "projects/forms/TProjectForm.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace {
class MainProjectsTest : public ProjectFormsFixture
{
protected:
    // ASSERT_EQ inside a void helper returns only from the helper, so a failed open is recorded
    // but the calling test keeps running.
    void openProject(const QString &name)
    {
        ASSERT_EQ(projects->OpenRecentProject(name), ProjectCommands::OpenResult::Opened);
    }

    // New Survey through both dialogs, as the user fills them.
    void newSurvey(int questionnaireRow, const QString &name)
    {
        // Two dialog steps are queued in the order NewSurvey shows them: first the questionnaire
        // picker, where the given row is chosen, then the New Survey form, where the name is typed
        // and OK is clicked.
        DialogScript script;
        script.Then(pickRow(questionnaireRow));
        script.Then([name](QDialog &dialog) {
            auto &form = static_cast<TNewSurveyForm &>(dialog);
            TypeText(form.Name, name);
            form.OkBtn->click();
            // The step returns the dialog's own result after OK, so the command sees whatever the
            // form decided rather than a forced Accepted.
            return dialog.result();
        });
        projects->NewSurvey();
        EXPECT_TRUE(script.Done());
    }

    QTreeWidgetItem *node(const QString &text) const
    {
        // The search is exact and recursive, so it finds survey nodes under the root; with
        // duplicate names the first match is returned, and nullptr when there is none.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    void doubleClick(QTreeWidgetItem *item)
    {
        // The tree's double-click reaches the command as the main window wires it.
        tree->setCurrentItem(item);
        // Setting the current item first matters because OpenSelectedSurvey acts on the tree's
        // selection, not on an argument.
        projects->OpenSelectedSurvey();
    }

    QStringList storedDirectories()
    {
        // A fresh ProjectList is loaded from projectDB, so this shows what was written to the
        // database rather than the in-memory projects->List.
        ProjectList stored;
        EXPECT_TRUE(stored.LoadProjectList(projectDB).Ok());
        QStringList out;
        for (const SPList &e : stored.ProjectEntries)
            out << e.ProjectName + QLatin1Char('@') + QFileInfo(e.Directory).fileName();
        return out;
    }
};
} // namespace

TEST_F(MainProjectsTest, NewProjectFromTheDialogOpensItWithTheRootAlone)
{
    DialogScript script;
    script.Then([this](QDialog &dialog) {
        auto &form = static_cast<TProjectForm &>(dialog);
        // The form must open with the location already set to projectDir and an empty name.
        EXPECT_EQ(form.ProjectLocation->text(), projectDir);
        EXPECT_TRUE(form.ProjectName->text().isEmpty());
        TypeText(form.ProjectName, QStringLiteral("Jones"));
        form.OkBtn->click();
        return dialog.result();
    });
    projects->NewProject();
    EXPECT_TRUE(projects->IsProjectOpen());
    EXPECT_TRUE(QFileInfo(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Jones"))).isFile());
    EXPECT_TRUE(projects->HasProject(QStringLiteral("Jones")));
    EXPECT_EQ(recent, QStringList{QStringLiteral("Jones")});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Phase I ESA Surveys"));
    // The root is identified by its image role and by having no survey ID.
    EXPECT_EQ(root->data(0, ProjectTreeNode::ImageRole).toInt(), ProjectTreeView::RootImage);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(ProjectTreeNode::SurveyID(root).has_value());
}

TEST_F(MainProjectsTest, ACancelledNewProjectChangesNothing)
{
    DialogScript script;
    // Returning Rejected without touching the dialog stands for the user pressing Cancel.
    script.Then([](QDialog &) { return int(QDialog::Rejected); });
    projects->NewProject();
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_EQ(projects->List.ProjectCount(), 0);
    EXPECT_TRUE(recent.isEmpty());
}

TEST_F(MainProjectsTest, OpenWithAMissingDatabaseOffersAnotherFolderAndKeepsIt)
{
    makeProject(QStringLiteral("Alpha"), projectDir);
    makeProject(QStringLiteral("Smith"), projectDir);
    // Moving Smith's database into otherDir leaves its list entry pointing at a folder that no
    // longer holds it.
    ASSERT_TRUE(QFile::rename(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Smith")),
                              DatabaseLocations::ProjectDatabaseFile(otherDir, QStringLiteral("Smith"))));
    DialogScript script;
    // Row 1 is Smith because the picker lists Alpha first.
    script.Then(pickRow(1));
    prompts.service.AnswerMessage(PromptService::IdYes);
    // The Yes answer leads to a directory picker. That picker starts in the entry's old folder,
    // which is checked through directoryStarts, and it returns otherDir from this queue.
    pickedDirectories.push_back(otherDir);
    projects->OpenProject();

    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text,
              QStringLiteral("Project 'Smith' could not be opened. Select a different directory?"));
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Cannot find Project Database"));
    EXPECT_EQ(prompts.service.shown()[0].buttons, PromptService::YesNo);
    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
    EXPECT_EQ(directoryStarts, QStringList{projectDir});
    EXPECT_TRUE(projects->IsProjectOpen());
    EXPECT_EQ(projects->CurrentProject.ProjectName(), QStringLiteral("Smith"));
    // Only Smith's entry is redirected, and Alpha's entry at row 0 keeps projectDir.
    EXPECT_EQ(projects->List.ProjectEntries[1].Directory, otherDir);
    EXPECT_EQ(projects->List.ProjectEntries[0].Directory, projectDir);
    // The open command writes the list back into the database it came from.
    EXPECT_EQ(storedDirectories(), (QStringList{QStringLiteral("Alpha@jobs"), QStringLiteral("Smith@other")}));
    EXPECT_EQ(recent, QStringList{QStringLiteral("Smith")});
}

TEST_F(MainProjectsTest, OpenWithAMissingDatabaseAndNoLeavesNothingOpen)
{
    makeProject(QStringLiteral("Alpha"), projectDir);
    makeProject(QStringLiteral("Smith"), projectDir);
    // Alpha is opened first so the test can show that a failed open of another project still
    // leaves nothing open.
    openProject(QStringLiteral("Alpha"));
    QFile::remove(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Smith")));
    DialogScript script;
    script.Then(pickRow(1));
    // Answering No skips the directory picker, so directoryStarts stays empty.
    prompts.service.AnswerMessage(PromptService::IdNo);
    projects->OpenProject();
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(projects->CurrentProject.ProjectName().isEmpty());
    EXPECT_TRUE(projects->CurrentProject.Directory().isEmpty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(directoryStarts.isEmpty());
    EXPECT_TRUE(recent.isEmpty());
}

TEST_F(MainProjectsTest, DeleteActsOnTheSelectedRowOfTwoProjectsOfOneName)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    makeProject(QStringLiteral("Smith"), otherDir);
    // Two entries share the name Smith, so the test finds the row of the otherDir copy instead of
    // assuming an order between equal names.
    const int row = projects->List.ProjectEntries[0].Directory == otherDir ? 0 : 1;
    DialogScript script;
    script.Then(pickRow(row));
    prompts.service.AnswerMessage(PromptService::IdYes);
    projects->DeleteProject();
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text, QStringLiteral("Delete project Smith?"));
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Delete Project?"));
    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Exclamation);
    // Only the file in the picked row's folder goes, which shows that deletion follows the row and
    // not the name.
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocations::ProjectDatabaseFile(otherDir, QStringLiteral("Smith"))));
    EXPECT_TRUE(QFileInfo::exists(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Smith"))));
    ASSERT_EQ(projects->List.ProjectCount(), 1);
    EXPECT_EQ(projects->List.ProjectEntries[0].Directory, projectDir);
}

TEST_F(MainProjectsTest, DeletingTheOpenProjectClosesItAndItsSurveyWindows)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    makeProject(QStringLiteral("Smith"), otherDir);
    openProject(QStringLiteral("Smith"));
    const QString openFolder = projects->CurrentProject.Directory();
    newSurvey(0, QStringLiteral("Site A"));
    ASSERT_EQ(windows().size(), 1);
    windows()[0]->modified = true;

    // The namesake in the other folder is not the open project.
    const QString otherFolder = openFolder == projectDir ? otherDir : projectDir;
    DialogScript script;
    script.Then(pickRow(projects->List.ProjectEntries[0].Directory == otherFolder ? 0 : 1));
    prompts.service.AnswerMessage(PromptService::IdYes);
    projects->DeleteProject();
    EXPECT_TRUE(projects->IsProjectOpen());
    EXPECT_EQ(windows().size(), 1);

    prompts.service.clear();
    // After the first deletion only the open Smith remains, so it is row 0.
    script.Then(pickRow(0));
    prompts.service.AnswerMessage(PromptService::IdYes); // delete
    prompts.service.AnswerMessage(PromptService::IdNo);  // the survey's own question: do not save
    projects->DeleteProject();
    // ProcessEvents lets queued events run, so the survey window's close has taken effect before
    // windows() is checked.
    ProcessEvents();
    // Two prompts are expected: the delete confirmation and the save question from the modified
    // survey window.
    EXPECT_EQ(prompts.service.shown().size(), 2);
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocations::ProjectDatabaseFile(openFolder, QStringLiteral("Smith"))));
    EXPECT_EQ(projects->List.ProjectCount(), 0);
}

TEST_F(MainProjectsTest, AMissingOrUndeletableFileIsReportedAndTheEntryStillGoes)
{
    makeProject(QStringLiteral("Alpha"), projectDir);
    // Alpha keeps its list entry but loses its database file.
    QFile::remove(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Alpha")));
    // A folder where the database should be is never removed.
    projects->AddProjectEntry(QStringLiteral("Beta"), projectDir);
    // mkpath creates a directory at the path where Beta's database file would be, so the delete
    // finds something that is not a file.
    ASSERT_TRUE(QDir().mkpath(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Beta"))));
    makeProject(QStringLiteral("Gamma"), projectDir);

    DialogScript script;
    script.Then(pickRow(0));
    // Both picks are queued now, and each DeleteProject call uses one in turn.
    script.Then(pickRow(0));
    prompts.service.AnswerMessage(PromptService::IdYes);
    // The Ok answers the missing-file error for Alpha, and the last Yes confirms the Gamma
    // deletion, giving three prompts in all.
    prompts.service.AnswerMessage(PromptService::IdOk);
    prompts.service.AnswerMessage(PromptService::IdYes);
    projects->DeleteProject(); // Alpha; Gamma takes its place
    EXPECT_EQ(projects->List.ProjectEntries[0].ProjectName, QStringLiteral("Gamma"));
    projects->DeleteProject(); // Gamma
    ASSERT_EQ(prompts.service.shown().size(), 3);
    EXPECT_EQ(prompts.service.shown()[1].text, QStringLiteral("Project file does not exist. Unable to delete file."));
    EXPECT_EQ(prompts.service.shown()[1].caption, QStringLiteral("Error - Project File Does Not Exist"));
    // The entry for the missing Alpha is removed even though its delete failed, leaving only Beta.
    EXPECT_EQ(projects->List.ProjectCount(), 1);

    script.Then(pickRow(0));
    prompts.service.clear();
    prompts.service.AnswerMessage(PromptService::IdYes);
    // Only the confirmation is answered here, and the second prompt is the error about failing to
    // delete the file.
    projects->DeleteProject(); // Beta, a folder
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown()[1].text, QStringLiteral("Unable to delete Project file."));
    EXPECT_EQ(prompts.service.shown()[1].caption, QStringLiteral("Error - Cannot delete file"));
    EXPECT_TRUE(QFileInfo(DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Beta"))).isDir());
    // The directory survives while Beta's entry is still dropped, emptying the list.
    EXPECT_EQ(projects->List.ProjectCount(), 0);
}

TEST_F(MainProjectsTest, NewSurveyEndToEndAndOneWindowPerSurvey)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    openProject(QStringLiteral("Smith"));
    // Row 1 of the questionnaire picker is the Short Form questionnaire, whose fields are checked
    // below.
    newSurvey(1, QStringLiteral("Site A"));

    const UserProject &project = projects->CurrentProject;
    ASSERT_EQ(project.Surveys().size(), 1u);
    const qint32 id = project.Surveys()[0].ID;
    // The fake window factory records each made window as name plus survey ID, e.g. "Site A #7"
    // for ID 7.
    EXPECT_EQ(made, QStringList{QStringLiteral("Site A #%1").arg(id)});
    // Its Insert Macro picks from the project's one macro editor.
    ASSERT_EQ(madeWithMacros.size(), 1);
    EXPECT_NE(madeWithMacros[0], nullptr);
    EXPECT_EQ(madeWithMacros[0], projects->MacroEditor());
    EXPECT_EQ(project.Surveys()[0].Questionnaire.Name, QStringLiteral("Short Form"));
    EXPECT_EQ(project.Surveys()[0].Questionnaire.Standard, QStringLiteral("AAI"));
    EXPECT_EQ(project.Surveys()[0].Questionnaire.NumberOfQuestions, 3);
    EXPECT_EQ(project.Surveys()[0].Questionnaire.ReportTemplate, QStringLiteral("c:/s.doc"));
    ASSERT_EQ(windows().size(), 1);
    // The window is tied to both the survey ID and the open project's database path.
    EXPECT_TRUE(windows()[0]->Shows(id, project.DatabasePath()));

    QTreeWidgetItem *survey = node(QStringLiteral("Site A"));
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(tree->currentItem(), survey);
    EXPECT_EQ(ProjectTreeNode::SurveyID(survey), id);
    EXPECT_EQ(survey->data(0, ProjectTreeNode::ImageRole).toInt(), ProjectTreeView::SurveyImage);
    // Creating the survey selects its node and expands the parent so the node is visible.
    EXPECT_TRUE(survey->parent()->isExpanded());

    doubleClick(survey);
    // A second double-click on an open survey only activates its existing window, which is why
    // made keeps one entry and activated has two.
    doubleClick(survey);
    EXPECT_EQ(windows().size(), 1);
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(activated, (QStringList{QStringLiteral("Site A"), QStringLiteral("Site A")}));

    // Once closed, a double-click opens it again.
    windows()[0]->CloseWithoutAsking();
    ProcessEvents();
    doubleClick(node(QStringLiteral("Site A")));
    EXPECT_EQ(windows().size(), 1);
    EXPECT_EQ(made.size(), 2);
}

TEST_F(MainProjectsTest, TheRootOrNoNodeIsNoSurvey)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    openProject(QStringLiteral("Smith"));
    newSurvey(0, QStringLiteral("Site A"));
    // made is cleared so that only the double-clicks below can add to it.
    made.clear();
    windows()[0]->CloseWithoutAsking();
    ProcessEvents();

    // The root carries no survey ID, so opening and deleting it do nothing, and neither does
    // running both with no current item.
    doubleClick(tree->topLevelItem(0));
    projects->DeleteSurvey();
    tree->setCurrentItem(nullptr);
    projects->OpenSelectedSurvey();
    projects->DeleteSurvey();
    EXPECT_TRUE(made.isEmpty());
    // Not even a confirmation is shown for these cases.
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(surveyNodes(), QStringList{QStringLiteral("Site A")});
}

TEST_F(MainProjectsTest, DeleteSurveyAsksThenClosesItsWindowWithoutSaving)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    openProject(QStringLiteral("Smith"));
    newSurvey(0, QStringLiteral("Site A"));
    newSurvey(0, QStringLiteral("Site B"));
    ASSERT_EQ(windows().size(), 2);
    for (FakeSurveyWindow *w : windows())
        w->modified = true;

    tree->setCurrentItem(node(QStringLiteral("Site A")));
    // Answering No to the confirmation keeps both surveys.
    prompts.service.AnswerMessage(PromptService::IdNo);
    projects->DeleteSurvey();
    // The tree still lists both surveys after the No.
    EXPECT_EQ(surveyNodes(), (QStringList{QStringLiteral("Site A"), QStringLiteral("Site B")}));

    prompts.service.clear();
    prompts.service.AnswerMessage(PromptService::IdYes);
    // Site A is still the current node, so this second delete acts on it.
    projects->DeleteSurvey();
    ProcessEvents();
    ASSERT_EQ(prompts.service.shown().size(), 1) << "the survey's own question is not asked";
    EXPECT_EQ(prompts.service.shown()[0].text, QStringLiteral("Delete survey Site A?"));
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Delete Phase I Survey?"));
    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Exclamation);
    EXPECT_EQ(surveyNodes(), QStringList{QStringLiteral("Site B")});
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(windows()[0]->objectName(), QStringLiteral("Site B"));
    // The deleted survey's window closes without saving even though it was modified, and Site B's
    // window is untouched.
    EXPECT_EQ(windows()[0]->saved, 0);
    // The Surveys table in the data database is read directly to show that the row is gone from
    // storage, not just from the tree.
    auto q = dataDB.Query(QStringLiteral("SELECT SurveyName FROM Surveys"));
    QStringList stored;
    while (q.Next())
        stored << q.Text(0);
    EXPECT_EQ(stored, QStringList{QStringLiteral("Site B")});
}

TEST_F(MainProjectsTest, CancelInASurveyWindowKeepsTheProjectAndTheWindows)
{
    makeProject(QStringLiteral("Smith"), projectDir);
    makeProject(QStringLiteral("Jones"), projectDir);
    openProject(QStringLiteral("Smith"));
    newSurvey(0, QStringLiteral("Site A"));
    newSurvey(0, QStringLiteral("Site B"));
    // Only the second window is modified, so closing asks exactly one save question.
    windows()[1]->modified = true;

    // Cancel on that question stops the close, leaving the project and both windows open.
    prompts.service.AnswerMessage(PromptService::IdCancel);
    projects->CloseProject();
    EXPECT_TRUE(projects->IsProjectOpen());
    EXPECT_EQ(windows().size(), 2);
    EXPECT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Save Changes?"));

    // Opening another project asks again, and Cancel keeps everything too.
    prompts.service.AnswerMessage(PromptService::IdCancel);
    // Opening another project must first close the current one, so the same question comes back
    // and Cancel yields the Cancelled result.
    EXPECT_EQ(projects->OpenRecentProject(QStringLiteral("Jones")), ProjectCommands::OpenResult::Cancelled);
    EXPECT_EQ(projects->CurrentProject.ProjectName(), QStringLiteral("Smith"));
    EXPECT_EQ(windows().size(), 2);

    // Yes saves the modified window, and the close then goes through, clearing the windows and the
    // tree.
    prompts.service.AnswerMessage(PromptService::IdYes);
    projects->CloseProject();
    ProcessEvents();
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(MainProjectsTest, RecentProjectsAndTheImportedEntries)
{
    // An unknown name gives NotFound, while a listed entry without a database gives Failed.
    EXPECT_EQ(projects->OpenRecentProject(QStringLiteral("Nobody")), ProjectCommands::OpenResult::NotFound);
    projects->AddProjectEntry(QStringLiteral("Gone"), projectDir);
    EXPECT_EQ(projects->OpenRecentProject(QStringLiteral("Gone")), ProjectCommands::OpenResult::Failed);
    EXPECT_FALSE(projects->IsProjectOpen());
    makeProject(QStringLiteral("Alpha"), otherDir);
    EXPECT_EQ(projects->OpenRecentProject(QStringLiteral("Alpha")), ProjectCommands::OpenResult::Opened);
    EXPECT_EQ(projects->CurrentProject.Directory(), otherDir);
    // Alpha, added after Gone, is still at row 0.
    EXPECT_EQ(projects->List.ProjectEntries[0].ProjectName, QStringLiteral("Alpha")) << "kept sorted";
}

TEST_F(MainProjectsTest, EditMacrosShowsTheEditorInEditorMode)
{
    settings.QuestionDirectory = otherDir;
    DialogScript script;
    script.Then([](QDialog &) { return int(QDialog::Rejected); });
    // The shared editor is first shown as a picker, as a survey window's Insert Macro would, so
    // the next check proves that EditMacros switches it back.
    projects->MacroEditor()->ShowModal(TMacroEditor::Mode::Picker); // a survey window's Insert Macro came first
    script.Then([this](QDialog &dialog) {
        auto &editor = static_cast<TMacroEditor &>(dialog);
        EXPECT_EQ(&editor, projects->MacroEditor());
        EXPECT_EQ(editor.CurrentMode(), TMacroEditor::Mode::Editor);
        EXPECT_FALSE(editor.MacroSectionBar->isHidden());
        EXPECT_FALSE(editor.MacroBar->isHidden());
        // QuestionDirectory must come from the settings set at the start of the test.
        EXPECT_EQ(editor.QuestionDirectory, otherDir);
        return int(QDialog::Rejected);
    });
    projects->EditMacros();
    EXPECT_TRUE(script.Done());
}

TEST_F(MainProjectsTest, ALinkInPlaceOfTheDatabaseIsNeitherDeletedNorFollowed)
{
    makeProject(QStringLiteral("Real"), otherDir);
    const QString target = DatabaseLocations::ProjectDatabaseFile(otherDir, QStringLiteral("Real"));
    projects->AddProjectEntry(QStringLiteral("Linked"), projectDir);
    const QString link = DatabaseLocations::ProjectDatabaseFile(projectDir, QStringLiteral("Linked"));
    // A symbolic link to Real's database is placed where Linked's database would be.
    ASSERT_TRUE(QFile::link(target, link));

    DialogScript script;
    script.Then(pickRow(0)); // Linked sorts first
    prompts.service.AnswerMessage(PromptService::IdYes);
    projects->DeleteProject();
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown()[1].text, QStringLiteral("Unable to delete Project file."));
    // Deleting Linked fails with the usual error and removes neither the link nor the file it
    // points to, though Linked's entry goes.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(target).isFile());
    ASSERT_EQ(projects->List.ProjectCount(), 1);
    EXPECT_EQ(projects->List.ProjectEntries[0].ProjectName, QStringLiteral("Real"));
}

TEST_F(MainProjectsTest, EnterPicksTheSelectedRowInEveryPicker)
{
    // Each picker: the arrow key moves to the second row, Enter picks it as
    // a double click does. Enter on a picker with no row picks nothing.
    const auto pressOn = [](QWidget *target, int key) {
        // A press and its release are both sent directly to the widget, so no window focus or
        // event loop is needed.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    const auto downAndEnter = [&](const char *gridName, int enterKey) {
        // The step finds the grid by object name and rejects the dialog if it is missing, so a
        // renamed grid fails the test instead of leaving the dialog open.
        return [=](QDialog &dialog) {
            auto *grid = dialog.findChild<QTableWidget *>(QString::fromLatin1(gridName));
            EXPECT_NE(grid, nullptr);
            if (!grid)
                return int(QDialog::Rejected);
            grid->setFocus();
            EXPECT_EQ(grid->currentRow(), 0);
            pressOn(grid, Qt::Key_Down);
            EXPECT_EQ(grid->currentRow(), 1);
            pressOn(grid, enterKey);
            // Returning dialog.result() shows whether Enter really accepted the dialog.
            return dialog.result();
        };
    };
    makeProject(QStringLiteral("Alpha"), projectDir);
    makeProject(QStringLiteral("Beta"), otherDir);
    makeProject(QStringLiteral("Gamma"), projectDir);

    // Every picker is run once with Return and once with Enter, since keyboards send either.
    for (const int enterKey : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        SCOPED_TRACE(enterKey);
        {
            DialogScript script;
            script.Then(downAndEnter("ProjectGrid", enterKey));
            projects->OpenProject();
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(script.titles, QStringList{QStringLiteral("Open Project")});
            // The pickers list Alpha, Beta, Gamma, so one step down from row 0 picks Beta.
            EXPECT_EQ(projects->CurrentProject.ProjectName(), QStringLiteral("Beta"));
        }
        {
            DialogScript script;
            script.Then(downAndEnter("List", enterKey));
            script.Then([](QDialog &dialog) {
                auto &form = static_cast<TNewSurveyForm &>(dialog);
                TypeText(form.Name, QStringLiteral("North"));
                form.OkBtn->click();
                return dialog.result();
            });
            projects->NewSurvey();
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(script.titles, (QStringList{QStringLiteral("Select Questionnaire"), QStringLiteral("New Survey")}));
            ASSERT_FALSE(projects->CurrentProject.Surveys().empty());
            EXPECT_EQ(projects->CurrentProject.Surveys().back().Questionnaire.Name, QStringLiteral("Short Form"));
        }
        // Windows and project are closed at the end of each round so the next OpenProject starts
        // with nothing open.
        ASSERT_TRUE(projects->CloseSurveyWindows());
        projects->CloseProject();
    }

    prompts.service.AnswerMessage(PromptService::IdYes);
    DialogScript script;
    script.Then(downAndEnter("ProjectGrid", Qt::Key_Return));
    // The delete picker is checked with Return only, and its row 1 is again Beta.
    projects->DeleteProject();
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("Delete Project")});
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text, QStringLiteral("Delete project Beta?"));
    EXPECT_FALSE(projects->HasProject(QStringLiteral("Beta")));
    // Beta's database in otherDir is removed along with its entry.
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocations::ProjectDatabaseFile(otherDir, QStringLiteral("Beta"))));
}
