/*
 * Runs the main window with the real questionnaire and project commands over scratch databases. It
 * checks that menu actions, the project tree's context menus and double-clicks reach the project
 * side, and that the window's controls are enabled or disabled to match. Keys and mouse clicks are
 * sent with QApplication::sendEvent, so their handlers have finished before the next statement
 * runs. Each dialog the commands bring up is answered by the next queued DialogScript step, or by
 * a ScopedHook that sees every dialog. The fixture builds the commands before FormCreate and
 * detaches them from the form before destroying them.
 */
#include "app/forms/MainProjectsHost.h"
#include "app/forms/MainQuestionsHost.h"
#include "app/forms/TMainForm.h"

#include "common/TempDir.h"
#include "platform/forms/DialogRunner.h"
#include "projects/BlankDatabases.h"
#include "projects/forms/MainProjects.h"
#include "projects/forms/TMacroEditor.h"
#include "projects/forms/TNewSurveyForm.h"
#include "projects/forms/TProjectForm.h"
#include "projects/forms/TResponseForm.h"
#include "app/forms/Artwork.h"
#include "questionnaires/forms/MainQuestions.h"
#include "testing/ScriptedPromptService.h"
#include "common/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <gtest/gtest.h>

namespace {
// The widget takes the focus first. Then one KeyPress carrying the character as its text is sent
// per character, with key code 0 and no matching release, so the widget works from the event text
// alone.
void typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Press, release, double-click, release is the sequence a real double-click produces. Releases
// report no button held; the others report the left button. Positions are given both in widget and
// in global coordinates.
void doubleClick(QWidget *widget, const QPoint &at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Separators come out as "-", so a whole menu can be compared with one list, e.g. New Survey, -,
// Close Project.
QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Returns the first action whose text matches exactly, or nullptr. The callers call trigger() on
// the result directly, so the item must exist.
QAction *menuItem(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The program's own project and questionnaire sides in a main window over
// scratch databases.
class MainProjectsWiringTest : public ::testing::Test
{
protected:
    // The steps run in a fixed order: databases, then settings, then the form that reads them,
    // then the questionnaire commands, then the project commands that take the questionnaire side.
    // The commands are attached before FormCreate. The data folder also serves as the program
    // folder. sync() puts the settings on disk before the form opens the file.
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        ASSERT_EQ(BlankDatabases::CreateMissing(data).size(), 3);
        QSettings raw(dir.file(QStringLiteral("settings.ini")), QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Project Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
        raw.sync();
        form = std::make_unique<TMainForm>(TMainForm::Environment{dir.file(QStringLiteral("settings.ini")), data});
        questions = std::make_unique<MainQuestions>(form->QuestionDB, form->Settings, &form->ProgramLog,
                                                    MainQuestionsHost::For(*form));
        projects = std::make_unique<MainProjects>(form->ProjectDB, form->DataDB, form->Settings,
                                                  MainProjectsHost::For(*form, questions.get()));
        form->SetQuestionnaireCommands(questions.get());
        form->SetProjectCommands(projects.get());
        form->FormCreate();
        // A list entry named Phase One is added after FormCreate, giving the questionnaire picker
        // something to offer.
        questions->List.QuestionnaireEntries.push_back(
            SQList{QStringLiteral("Phase One"), QStringLiteral("ASTM"), QStringLiteral("c:/t.doc"), QString(), 7, 0});
        // Sized and shown so that visualItemRect gives real geometry for the clicks the tests
        // send.
        form->resize(900, 700);
        form->show();
    }

    // The form's command pointers are cleared before the objects they point at are destroyed. The
    // project commands go before the questionnaire commands they were given, and the form goes
    // last.
    void TearDown() override
    {
        form->SetProjectCommands(nullptr);
        form->SetQuestionnaireCommands(nullptr);
        projects.reset();
        questions.reset();
        form.reset();
    }

    // Right-click on a node of the project tree.
    QMenu *rightClick(QTreeWidgetItem *node)
    {
        // Sends a mouse context-menu event to the viewport at the node's centre, in local and
        // global coordinates. It returns the form's ProjectTreePopup, whose actions reflect the
        // node under the pointer.
        QWidget *viewport = form->ProjectTree->viewport();
        const QPoint at = form->ProjectTree->visualItemRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return form->ProjectTreePopup;
    }

    // Declared first, so the scratch folder outlives every member that uses files in it.
    TempDir dir;
    QString data;
    ScopedPrompts prompts;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<MainQuestions> questions;
    std::unique_ptr<MainProjects> projects;
};
} // namespace

TEST_F(MainProjectsWiringTest, ANewProjectFromTheMenuBringsUpItsWindowTreeAndCommands)
{
    EXPECT_TRUE(form->Action(QStringLiteral("FileNewProject1"))->isEnabled());
    EXPECT_FALSE(form->CloseProject->isEnabled());
    EXPECT_FALSE(form->AddSurveyBtn->isEnabled());

    // The queued steps are consumed in order, one per dialog the commands run; the check after New
    // Survey confirms that all three were used.
    DialogScript script;
    std::deque<DialogRunner::Hook> &steps = script.steps;
    steps.push_back([](QDialog &dialog) {
        auto &project = static_cast<TProjectForm &>(dialog);
        typeText(project.ProjectName, QStringLiteral("Jones"));
        // Clicks OK and returns the dialog's own result, so the answer is whatever the OK handler
        // decided.
        project.OkBtn->click();
        return dialog.result();
    });
    steps.push_back([](QDialog &dialog) { // the questionnaire picker
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Questionnaire"));
        return int(QDialog::Accepted);
    });
    steps.push_back([](QDialog &dialog) {
        auto &survey = static_cast<TNewSurveyForm &>(dialog);
        typeText(survey.Name, QStringLiteral("Site A"));
        survey.OkBtn->click();
        return dialog.result();
    });

    form->Action(QStringLiteral("FileNewProject1"))->trigger();
    EXPECT_TRUE(projects->IsProjectOpen());
    EXPECT_FALSE(form->ProjectDocumentWindow->isHidden());
    EXPECT_TRUE(form->CloseProject->isEnabled());
    EXPECT_TRUE(form->AddSurveyBtn->isEnabled());
    EXPECT_EQ(form->RecentProjects(), QStringList{QStringLiteral("Jones")});
    // A new project gives the tree a single root and, as its menu shows, no survey yet, hence no
    // Merge item.
    ASSERT_EQ(form->ProjectTree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = form->ProjectTree->topLevelItem(0);

    // The root's menu: New Survey and Close Project; Merge only once it has surveys.
    QMenu *menu = rightClick(root);
    EXPECT_EQ(form->ProjectTree->currentItem(), root);
    EXPECT_EQ(menuTexts(menu), (QStringList{QStringLiteral("New Survey"), QStringLiteral("-"), QStringLiteral("Close Project")}));
    // The popup is closed before its item is triggered directly.
    menu->hide();
    menuItem(menu, QStringLiteral("New Survey"))->trigger();
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *survey = root->child(0);
    EXPECT_EQ(survey->text(0), QStringLiteral("Site A"));
    EXPECT_EQ(form->ProjectTree->currentItem(), survey);

    // Starting from the root shows that the right-click itself moves the selection to the survey
    // under the pointer.
    form->ProjectTree->setCurrentItem(root);
    menu = rightClick(survey);
    EXPECT_EQ(form->ProjectTree->currentItem(), survey) << "the click selects the node under the pointer";
    EXPECT_EQ(menuTexts(menu), (QStringList{QStringLiteral("Open Survey"), QStringLiteral("Merge Survey"),
                                             QStringLiteral("Delete Survey")}));
    menu->hide();
    menu = rightClick(root);
    // With one survey under the root, the root's menu gains &Merge, mnemonic included.
    EXPECT_EQ(menuTexts(menu), (QStringList{QStringLiteral("New Survey"), QStringLiteral("&Merge"), QStringLiteral("-"),
                                             QStringLiteral("Close Project")}));
    menu->hide();

    menuItem(menu, QStringLiteral("Close Project"))->trigger();
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(form->ProjectDocumentWindow->isHidden());
    EXPECT_FALSE(form->CloseProject->isEnabled());
    EXPECT_FALSE(form->AddSurveyBtn->isEnabled());
    EXPECT_EQ(form->ProjectTree->topLevelItemCount(), 0);
}

TEST_F(MainProjectsWiringTest, OpenWithAMissingDatabaseUsesTheDirectoryPickerAndAFailedOpenLeavesTheControlsOff)
{
    // The entry points at a folder that does not exist, so the open cannot find its database.
    projects->AddProjectEntry(QStringLiteral("Smith"), dir.file(QStringLiteral("nowhere")));
    DialogScript script;
    std::deque<DialogRunner::Hook> &steps = script.steps;
    steps.push_back([](QDialog &dialog) { // the project picker: the first row
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Project"));
        return int(QDialog::Accepted);
    });
    steps.push_back([](QDialog &dialog) { // the directory picker: cancelled
        EXPECT_EQ(dialog.objectName(), QStringLiteral("SelectDirForm"));
        return int(QDialog::Rejected);
    });
    // Queued before the command, since the prompt comes up while trigger() runs; after it, the
    // directory picker step is expected and is cancelled.
    prompts.service.AnswerMessage(PromptService::IdYes);
    form->Action(QStringLiteral("FileOpenProject1"))->trigger();
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(form->ProjectDocumentWindow->isHidden());
    EXPECT_FALSE(form->CloseProject->isEnabled());
    // The failed open adds nothing to the recent projects.
    EXPECT_TRUE(form->RecentProjects().isEmpty());
}

TEST_F(MainProjectsWiringTest, EditMacrosShowsTheMacroEditor)
{
    QStringList shown;
    // The hook sees every dialog shown. Exactly one must come up, and it must be the project
    // side's own MacroEditor instance.
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        shown << dialog.windowTitle();
        EXPECT_EQ(&dialog, projects->MacroEditor());
        return int(QDialog::Rejected);
    });
    form->Action(QStringLiteral("EditMacros1"))->trigger();
    EXPECT_EQ(shown.size(), 1);
    // Showing the editor raises no message.
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

TEST_F(MainProjectsWiringTest, ASurveyOpensInOneSurveyWindowThatClosesWithItsProject)
{
    // A stored questionnaire of one question for the survey to answer.
    form->QuestionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, "
                                            "FileName) VALUES ('Phase One', 'ASTM', 'c:/t.doc', 1, '')"));
    // One question in one section and subsection, so the survey has something to answer.
    form->QuestionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, "
                                            "ReportSection) VALUES (1, 'Phase One', 0, 'Site name?', 1, 0, 'R0')"));
    form->QuestionDB.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES ('Phase One', 0, 'Site')"));
    form->QuestionDB.Execute(QStringLiteral(
        "INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) VALUES ('Phase One', 0, 0, 'General')"));
    // The list entry is brought in line with the one question now stored.
    questions->List.QuestionnaireEntries[0].NumberOfQuestions = 1;

    DialogScript script;
    std::deque<DialogRunner::Hook> &steps = script.steps;
    steps.push_back([](QDialog &dialog) {
        auto &project = static_cast<TProjectForm &>(dialog);
        typeText(project.ProjectName, QStringLiteral("Jones"));
        project.OkBtn->click();
        return dialog.result();
    });
    // Accepts the questionnaire picker as offered, which selects Phase One.
    steps.push_back([](QDialog &) { return int(QDialog::Accepted); }); // Phase One
    steps.push_back([](QDialog &dialog) {
        auto &survey = static_cast<TNewSurveyForm &>(dialog);
        typeText(survey.Name, QStringLiteral("Site A"));
        survey.OkBtn->click();
        return dialog.result();
    });
    form->Action(QStringLiteral("FileNewProject1"))->trigger();
    form->AddSurveyBtn->trigger();
    // On failure, the text of any message shown is printed.
    EXPECT_TRUE(prompts.service.shown().isEmpty()) << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(projects->CurrentProject.Surveys().size(), 1u);
    const qint32 id = projects->CurrentProject.Surveys()[0].ID;
    ASSERT_EQ(form->Children().size(), 1);
    auto *window = qobject_cast<TResponseForm *>(form->Children()[0]);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->SurveyID, id);
    // The window is matched both by survey id and by the open project's database path.
    EXPECT_TRUE(window->Shows(id, projects->CurrentProject.DatabasePath()));
    // Its title bar shows the program's icon, not the toolkit's logo.
    const QImage programIcon = Artwork::ProgramIcon().pixmap(16).toImage();
    EXPECT_EQ(form->windowIcon().pixmap(16).toImage(), programIcon);
    EXPECT_EQ(window->parentWidget()->windowIcon().pixmap(16).toImage(), programIcon);

    // Double-clicks on its node bring that window forward and open no second one.
    QTreeWidgetItem *survey = form->ProjectTree->topLevelItem(0)->child(0);
    // Two double-clicks on an open survey's node must not add a second window.
    for (int i = 0; i < 2; ++i)
        doubleClick(form->ProjectTree->viewport(), form->ProjectTree->visualItemRect(survey).center());
    EXPECT_EQ(form->ProjectTree->currentItem(), survey);
    EXPECT_EQ(form->Children().size(), 1);
    // Closed, it opens again on a double-click.
    form->FileCloseItemClick();
    // Lets the close that FileCloseItemClick started finish before the children are counted.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->Children().isEmpty());
    doubleClick(form->ProjectTree->viewport(), form->ProjectTree->visualItemRect(survey).center());
    ASSERT_EQ(form->Children().size(), 1);
    EXPECT_EQ(qobject_cast<TResponseForm *>(form->Children()[0])->SurveyID, id);

    form->CloseProject->trigger();
    // Closing the project also closes its survey window once pending events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(projects->IsProjectOpen());
    EXPECT_TRUE(form->Children().isEmpty());
}

// The dialogs behind the menus cost nothing at start: none exists until its
// command runs, each is then made once and reused, and Escape closes it.
TEST_F(MainProjectsWiringTest, DialogsAreMadeWhenTheirCommandFirstRunsThenReused)
{
    // No dialog exists as a child of the form before any command has run.
    EXPECT_TRUE(form->findChildren<QDialog *>().isEmpty());
    // Gives the Open Project picker a row, so that command has a dialog to show.
    projects->AddProjectEntry(QStringLiteral("Smith"), dir.file(QStringLiteral("Smith"))); // for the project picker

    // Each command's action name paired with the objectName of the dialog it should bring up.
    const struct {
        const char *command;
        const char *dialog;
    } cases[] = {
        {"PreferencesMenuItem1", "PreferencesForm"},
        {"HelpAboutItem1", "AboutBox"},
        {"EditMacros1", "MacroEditor"},
        {"FileNewProject1", "ProjectForm"},
        {"FileOpenProject1", "OpenProjectForm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QList<QDialog *> shown;
        // Runs while the dialog is modal. It records the dialog and presses Escape in its focus
        // widget, or in the dialog when nothing has the focus. A failed ASSERT here leaves only
        // the lambda.
        auto escape = [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown << dialog;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &press);
        };
        for (int run = 0; run < 2; ++run) {
            // Queued before the trigger, so the timer fires inside the dialog's own event loop and
            // closes it. Two runs make it possible to compare the first and second instances.
            QTimer::singleShot(0, form.get(), escape);
            form->Action(QString::fromLatin1(c.command))->trigger();
        }
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], shown[1]);
        EXPECT_EQ(shown[0]->objectName(), QString::fromLatin1(c.dialog));
        // After Escape, the reused dialog is hidden but not destroyed.
        EXPECT_FALSE(shown[0]->isVisible());
    }
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}
