/*
 * Drives the new-project, new-survey and open-project dialogs as a user would, and checks what
 * they accept, what they refuse and what they report through the scripted prompt service. The
 * parameterized suite writes each name and folder straight into the fields and clicks OK. It then
 * expects one of two outcomes: acceptance with no prompt, or exactly one error prompt with the
 * case's text and caption while the dialog stays open. The other tests type through TypeText,
 * click grid cells, and use the fixture's project list and directory-picker queue. A folder must
 * be queued in pickedDirectories before the Change button is clicked.
 */
#include "ProjectFormsFixture.h"

#include "platform/forms/DirectoryEdit.h"
#include "projects/forms/TNewSurveyForm.h"
#include "projects/forms/TOpenProjectForm.h"
#include "projects/forms/TProjectForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// One row of the table. The label is both the printed parameter and the test name, with blanks
// turned into underscores. An empty message means OK must accept without prompting; otherwise the
// single error prompt must carry exactly this message and caption.
struct ProjectFormCase {
    const char *label;
    QString name;
    QString folder;
    QString message; // empty: OK closes the dialog
    QString caption;
};

// Prints only the label, so a failing case is reported by its label instead of by its QString
// fields.
void PrintTo(const ProjectFormCase &c, std::ostream *os)
{
    *os << c.label;
}

// A name of dots or with blanks at an end would make a hidden file or one
// named unlike the project.
QString OddName()
{
    // Shared by the four cases with a dot name or a blank at either end, so all of them expect one
    // identical text.
    return QStringLiteral("A project name cannot be \".\" or \"..\", nor begin or end with a blank.");
}

class ProjectFormChecks : public ::testing::TestWithParam<ProjectFormCase>
{
};
} // namespace

TEST_P(ProjectFormChecks, OkClosesOnlyOnAUsableNewName)
{
    const ProjectFormCase &c = GetParam();
    ScopedPrompts prompts;
    TProjectForm form;
    // Only "Smith" counts as already listed, which drives the "listed name" case; every other name
    // passes this check.
    form.SetIsListed([](const QString &name) { return name == QStringLiteral("Smith"); });
    // Prepare gets no proposed name and /jobs as the folder, then each case overwrites both fields
    // before OK.
    form.Prepare(QString(), QStringLiteral("/jobs"));
    form.show();
    // Put there as a paste or the caller's proposal would: the key filter never sees it.
    form.ProjectName->setText(c.name);
    form.ProjectLocation->setText(c.folder);
    form.OkBtn->click();
    // An empty message marks the accepting cases, such as "J.R. Jones", where inner dots are
    // allowed: OK must not prompt at all and must leave the result Accepted.
    if (c.message.isEmpty()) {
        EXPECT_TRUE(prompts.service.shown().isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        return;
    }
    // A refusal must come as exactly one prompt, so two checks firing for one OK would fail here.
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown()[0].text, c.message);
    EXPECT_EQ(prompts.service.shown()[0].caption, c.caption);
    EXPECT_EQ(prompts.service.shown()[0].icon, PromptService::Error);
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
    // Only "not Accepted" is required, because the dialog is still open and has not been given a
    // final result.
    EXPECT_NE(form.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ProjectFormChecks,
    ::testing::Values(
        ProjectFormCase{"blank name", QString(), QStringLiteral("/jobs"), QStringLiteral("Project Name can not be blank."),
                        QStringLiteral("Project Name")},
        ProjectFormCase{"blank folder", QStringLiteral("Jones"), QString(),
                        QStringLiteral("Project Directory can not be blank."), QStringLiteral("Project Directory")},
        ProjectFormCase{"pasted forbidden name", QStringLiteral("../Jones"), QStringLiteral("/jobs"),
                        QStringLiteral("A filename cannot contain: \n\\ ? # : * / \" < > |"), QStringLiteral("Name")},
        ProjectFormCase{"pasted control character", QStringLiteral("Jo\tnes"), QStringLiteral("/jobs"),
                        QStringLiteral("A filename cannot contain: \n\\ ? # : * / \" < > |"), QStringLiteral("Name")},
        ProjectFormCase{"single dot", QStringLiteral("."), QStringLiteral("/jobs"), OddName(), QStringLiteral("Name")},
        ProjectFormCase{"two dots", QStringLiteral(".."), QStringLiteral("/jobs"), OddName(), QStringLiteral("Name")},
        ProjectFormCase{"leading blank", QStringLiteral(" Jones"), QStringLiteral("/jobs"), OddName(), QStringLiteral("Name")},
        ProjectFormCase{"trailing blank", QStringLiteral("Jones "), QStringLiteral("/jobs"), OddName(), QStringLiteral("Name")},
        ProjectFormCase{"dots inside", QStringLiteral("J.R. Jones"), QStringLiteral("/jobs"), QString(), QString()},
        ProjectFormCase{"listed name", QStringLiteral("Smith"), QStringLiteral("/jobs"),
                        QStringLiteral("A project named 'Smith' is already in the project list."),
                        QStringLiteral("Project Name")},
        ProjectFormCase{"good name", QStringLiteral("Jones"), QStringLiteral("/jobs"), QString(), QString()}),
    [](const ::testing::TestParamInfo<ProjectFormCase> &paramInfo) {
        // Test names may not contain blanks, so "blank name" becomes "blank_name"; the labels must
        // stay distinct.
        std::string name = paramInfo.param.label;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(ProjectForm, TypedForbiddenCharactersAreDroppedAndExplained)
{
    ScopedPrompts prompts;
    TProjectForm form;
    form.show();
    // Prepare runs after show here, and the name field must still end up with focus.
    form.Prepare(QString(), QStringLiteral("/jobs"));
    EXPECT_EQ(form.focusWidget(), form.ProjectName);
    // Ten forbidden characters are mixed in (backslash, quote, ?, #, :, *, /, <, >, |). Each is
    // dropped as it is typed and raises its own prompt. The letters, the inner blank and ".x"
    // stay, which leaves "Smith .x"; blanks are only judged at the ends, on OK.
    TypeText(form.ProjectName, QStringLiteral("S\\\"m?i#t:h* /<>|.x"));
    EXPECT_EQ(form.ProjectName->text(), QStringLiteral("Smith .x"));
    ASSERT_EQ(prompts.service.shown().size(), 10);
    for (const auto &shown : prompts.service.shown()) {
        EXPECT_EQ(shown.text, TProjectForm::ForbiddenText);
        EXPECT_EQ(shown.caption, QStringLiteral("Name"));
        EXPECT_EQ(shown.icon, PromptService::Error);
    }
}

TEST(ProjectForm, CaptionsHintsAndSize)
{
    TProjectForm project;
    EXPECT_EQ(project.windowTitle(), QStringLiteral("New Project"));
    EXPECT_EQ(project.ProjectName->toolTip(), QStringLiteral("Enter the name of the project"));
    // The buttons are named for what they do.
    EXPECT_EQ(project.findChild<QPushButton *>(QStringLiteral("CancelBtn")), project.CancelBtn);
    EXPECT_EQ(project.CancelBtn->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(project.findChild<QPushButton *>(QStringLiteral("HelpBtn")), project.HelpBtn);
    EXPECT_EQ(project.HelpBtn->text(), QStringLiteral("Help"));
    TNewSurveyForm survey;
    EXPECT_EQ(survey.windowTitle(), QStringLiteral("New Survey"));
    EXPECT_EQ(survey.Name->toolTip(), QStringLiteral("Enter name to use for new Phase I ESA survey"));
    EXPECT_EQ(survey.OkBtn->toolTip(), QStringLiteral("Press to create new survey"));
    EXPECT_EQ(survey.CancelBtn->toolTip(), QStringLiteral("Press to not create a new survey"));
    EXPECT_EQ(survey.HelpBtn->toolTip(), QStringLiteral("Press for more information on creating a new survey"));
}

TEST(NewSurveyForm, AnEmptyNameKeepsTheDialogOpen)
{
    ScopedPrompts prompts;
    TNewSurveyForm form;
    form.show();
    form.OkBtn->click();
    ASSERT_EQ(prompts.service.messageTexts(), QStringList{QStringLiteral("Survey name cannot be empty")});
    // The survey dialog's empty-name prompt is captioned "Error", unlike the project form, whose
    // captions name the field.
    EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(form.isVisible());
    // After the refusal the same dialog still works: typing a name and pressing OK again accepts
    // it.
    TypeText(form.Name, QStringLiteral("Site A"));
    form.OkBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

class OpenProjectFormTest : public ProjectFormsFixture
{
};

TEST_F(OpenProjectFormTest, ChangeDirOnlyInTheOpenModeAndItMovesTheSelectedEntry)
{
    makeProject(QStringLiteral("Alpha"), projectDir);
    makeProject(QStringLiteral("Beta"), projectDir);
    TOpenProjectForm &form = *projects->OpenProjectForm();

    // In Delete mode the Change button stays hidden even on a Directory cell, and OK reads
    // "Delete".
    form.SetMode(TOpenProjectForm::Mode::Delete);
    ASSERT_TRUE(form.FormActivate());
    form.show();
    ClickCell(form.ProjectGrid, 1, TOpenProjectForm::DirectoryColumn);
    EXPECT_FALSE(form.ChangeBtn->isVisible());
    EXPECT_EQ(form.OpenBtn->text(), QStringLiteral("Delete"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Delete Project"));

    form.SetMode(TOpenProjectForm::Mode::Open);
    // FormActivate is called again after the mode change, before the grid is read.
    ASSERT_TRUE(form.FormActivate());
    EXPECT_EQ(form.ProjectGrid->item(1, 0)->text(), QStringLiteral("Beta"));
    ClickCell(form.ProjectGrid, 1, TOpenProjectForm::ProjectColumn);
    EXPECT_FALSE(form.ChangeBtn->isVisible());
    // The Change button appears only once a Directory cell is selected; clicking the Project cell
    // of the same row left it hidden.
    ClickCell(form.ProjectGrid, 1, TOpenProjectForm::DirectoryColumn);
    ASSERT_TRUE(form.ChangeBtn->isVisible());
    // The fixture's SelectDirectory pops this folder. With an empty queue the picker answers
    // nullopt.
    pickedDirectories.push_back(otherDir);
    ClickAt(form.ChangeBtn, form.ChangeBtn->rect().center());
    // The picker is started at the selected entry's current folder, so exactly one start,
    // projectDir, is recorded.
    EXPECT_EQ(directoryStarts, QStringList{projectDir});
    EXPECT_EQ(form.ProjectGrid->item(1, 1)->text(), otherDir);
    // Both the grid cell and the list entry of row 1 change, while row 0 keeps its folder.
    EXPECT_EQ(projects->List.ProjectEntries[1].Directory, otherDir);
    EXPECT_EQ(projects->List.ProjectEntries[0].Directory, projectDir);
    form.hide();
}

TEST_F(OpenProjectFormTest, AnEmptyListIsReportedAndEveryPickerReturnsNothing)
{
    DialogScript script; // no dialog may be shown
    projects->OpenProject();
    projects->DeleteProject();
    EXPECT_FALSE(projects->SelectProjectForExport().has_value());
    // Open, delete and export each report the empty list once, with the same text, caption and
    // icon.
    ASSERT_EQ(prompts.service.shown().size(), 3);
    for (const auto &shown : prompts.service.shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("There are no projects to open."));
        EXPECT_EQ(shown.caption, QStringLiteral("No Projects"));
        EXPECT_EQ(shown.icon, PromptService::Error);
    }
    EXPECT_FALSE(projects->IsProjectOpen());
}

TEST_F(OpenProjectFormTest, ADoubleClickPicksTheRow)
{
    makeProject(QStringLiteral("Alpha"), projectDir);
    makeProject(QStringLiteral("Beta"), otherDir);
    DialogScript script;
    script.Then([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Project to Export"));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("ProjectGrid"));
        // The step double-clicks row 1 and returns the result without pressing any button, so the
        // double-click alone must accept and pick Beta.
        ClickCell(grid, 1, 0, true);
        return dialog.result();
    });
    const auto chosen = projects->SelectProjectForExport();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, QStringLiteral("Beta"));
    // The pick carries the folder Beta was registered with, otherDir, not the default project
    // folder.
    EXPECT_EQ(chosen->directory, otherDir);
}
