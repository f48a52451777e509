/*
 * Builds a scratch project environment for the dialog tests: three blank databases in a temporary
 * folder, two project folders, two questionnaires, and a window whose tree and MDI area act as the
 * main window's. MainProjects is wired to that host through callbacks that record what it does
 * (recent names, made and activated windows, picker starts) and feed it answers, such as the
 * folders queued in pickedDirectories. Helpers send key and mouse events straight to widgets.
 * FakeSurveyWindow asks through the prompt service, so scripted answers decide whether it may
 * close. TearDown deletes the sub-windows before MainProjects is destroyed.
 */
#pragma once

#include "common/TempDir.h"
#include "settings/ProgramSettings.h"
#include "platform/Database.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "projects/BlankDatabases.h"
#include "projects/DatabaseLocations.h"
#include "projects/forms/MainProjects.h"
#include "projects/forms/SurveyChild.h"
#include "questionnaires/QuestionnaireList.h"
#include "testing/ScriptedPromptService.h"
#include "common/DialogScript.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTreeWidget>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Lets gtest print QString values as quoted text in its failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A survey window that asks Yes/No/Cancel through the prompt service while
// it holds changes, as the real one does.
class FakeSurveyWindow : public SurveyChild
{
public:
    // The object name serves as the response name quoted in the save prompt.
    explicit FakeSurveyWindow(const QString &name) { setObjectName(name); }
    void Save() override
    {
        ++saved;
        modified = false;
    }
    int saved = 0;
    bool modified = false;

protected:
    // An unmodified window closes without asking. Otherwise Yes saves and closes, No closes
    // without saving, and any other answer, Cancel included, keeps the window open.
    bool AskToClose() override
    {
        if (!modified)
            return true;
        const PromptService::Result answer =
            MessageBox(this, QStringLiteral("Changes have been made to response '%1'.").arg(objectName()),
                       QStringLiteral("Save Changes?"), PromptService::YesNoCancel, PromptService::Question);
        if (answer == PromptService::IdYes)
            Save();
        return answer == PromptService::IdYes || answer == PromptService::IdNo;
    }
};

// Keys and clicks as the user gives them.
inline void TypeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (const QChar c : text) {
        // Key code 0 with the character as text, so the widget receives typed text rather than a
        // particular key; each character gets a press and then a release.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void MouseAt(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    // A release carries no held buttons, while a press or double-click carries the given one; the
    // global position is mapped from the widget point.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void ClickAt(QWidget *widget, const QPoint &at)
{
    MouseAt(widget, QEvent::MouseButtonPress, at);
    MouseAt(widget, QEvent::MouseButtonRelease, at);
}

inline void DoubleClickAt(QWidget *widget, const QPoint &at)
{
    // Press, release, double-click, release is the order Qt delivers a real double-click in, so
    // handlers for either clicks or the double-click event fire.
    ClickAt(widget, at);
    MouseAt(widget, QEvent::MouseButtonDblClick, at);
    MouseAt(widget, QEvent::MouseButtonRelease, at);
}

inline void ClickCell(QTableWidget *grid, int row, int column, bool twice = false)
{
    // Aims at the centre of the cell's rectangle and sends the events to the viewport, since that
    // is the widget whose coordinates visualRect uses.
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    if (twice)
        DoubleClickAt(grid->viewport(), at);
    else
        ClickAt(grid->viewport(), at);
}

inline void ProcessEvents()
{
    // A plain processEvents does not deliver DeferredDelete events, so they are sent explicitly
    // between two passes, letting deleteLater'd objects go.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The project commands over scratch databases, a tree and a window area
// standing in for the main window's.
class ProjectFormsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainDir = dir.file(QStringLiteral("db"));
        projectDir = dir.file(QStringLiteral("jobs"));
        otherDir = dir.file(QStringLiteral("other"));
        ASSERT_TRUE(QDir().mkpath(projectDir));
        ASSERT_TRUE(QDir().mkpath(otherDir));
        // CreateMissing returns the databases it made, and a fresh folder must get all three.
        ASSERT_EQ(BlankDatabases::CreateMissing(mainDir).size(), 3);
        // The project list is kept in the main database.
        projectDB.SetDatabaseFile(QDir(mainDir).filePath(BlankDatabases::MainDatabase));
        settings.MainDatabaseDirectory = mainDir;
        settings.ProjectDirectory = projectDir;
        questionnaires.QuestionnaireEntries.push_back(
            SQList{QStringLiteral("Phase One"), QStringLiteral("ASTM"), QStringLiteral("c:/t.doc"), QString(), 7, 0});
        questionnaires.QuestionnaireEntries.push_back(
            SQList{QStringLiteral("Short Form"), QStringLiteral("AAI"), QStringLiteral("c:/s.doc"), QString(), 3, 0});

        window.resize(800, 600);
        area = new QMdiArea(&window);
        tree = new QTreeWidget(&window);
        tree->setHeaderHidden(true);
        tree->setGeometry(0, 0, 240, 600);
        area->setGeometry(240, 0, 560, 600);
        window.show();

        MainProjects::Host host;
        host.Window = &window;
        host.Tree = tree;
        // Each child gets its own sub-window, which deletes itself when closed.
        host.AddChild = [this](MdiChild *child) {
            QMdiSubWindow *frame = area->addSubWindow(child);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->show();
        };
        // Hidden frames are left out, so a closed frame still awaiting deletion does not count as
        // an open child.
        host.Children = [this] {
            QList<MdiChild *> children;
            for (QMdiSubWindow *frame : area->subWindowList()) {
                if (!frame->isHidden())
                    children << qobject_cast<MdiChild *>(frame->widget());
            }
            return children;
        };
        host.ActivateChild = [this](MdiChild *child) {
            activated << child->objectName();
            // The child's parent widget is the QMdiSubWindow that addSubWindow wrapped it in.
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
        };
        host.AddRecentProject = [this](const QString &name) { recent << name; };
        // Each call records where the picker started and takes the next queued folder; an empty
        // queue answers nullopt.
        host.SelectDirectory = [this](const QString &start) -> std::optional<QString> {
            directoryStarts << start;
            if (pickedDirectories.empty())
                return std::nullopt;
            const QString folder = pickedDirectories.front();
            pickedDirectories.pop_front();
            return folder;
        };
        host.Questionnaires = &questionnaires;
        host.MakeSurveyWindow = [this](const QString &name, qint32 surveyID, TMacroEditor *macros) -> SurveyChild * {
            // Recorded as name and ID, e.g. "Site A #7".
            made << QStringLiteral("%1 #%2").arg(name).arg(surveyID);
            madeWithMacros << macros;
            return new FakeSurveyWindow(name);
        };
        host.LoadSurveyWindow = [](SurveyChild *) { return true; };
        projects = std::make_unique<MainProjects>(projectDB, dataDB, settings, host);
        ASSERT_TRUE(projects->LoadProjectList());
    }

    void TearDown() override
    {
        // The frames are deleted while MainProjects still exists, before it is reset.
        for (QMdiSubWindow *frame : area->subWindowList())
            delete frame;
        projects.reset();
    }

    // A project in the list and on disk.
    void makeProject(const QString &name, const QString &folder)
    {
        const QString blank = QDir(mainDir).filePath(BlankDatabases::BlankProjectDatabase);
        // QFile::copy will not overwrite, so creating one project twice in the same folder fails
        // this assertion.
        ASSERT_TRUE(QFile::copy(blank, DatabaseLocations::ProjectDatabaseFile(folder, name)));
        projects->AddProjectEntry(name, folder);
    }

    // The picker: selects the row of `entry` with a click and presses its button.
    static DialogScript::Step pickRow(int row, int column = 0)
    {
        // Looks for a grid named ProjectGrid, else List. It clicks the cell, triggers every action
        // named OpenBtn or OkBtn, and returns whatever result the dialog then has.
        return [row, column](QDialog &dialog) {
            auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("ProjectGrid"));
            if (!grid)
                grid = dialog.findChild<QTableWidget *>(QStringLiteral("List"));
            EXPECT_NE(grid, nullptr);
            ClickCell(grid, row, column);
            for (QAction *action : dialog.findChildren<QAction *>()) {
                if (action->objectName() == QStringLiteral("OpenBtn") || action->objectName() == QStringLiteral("OkBtn"))
                    action->trigger();
            }
            return dialog.result();
        };
    }

    QStringList surveyNodes() const
    {
        QStringList out;
        // Survey names are the children of the tree's first top-level item; an empty tree gives an
        // empty list.
        QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }

    QList<FakeSurveyWindow *> windows() const
    {
        QList<FakeSurveyWindow *> out;
        for (SurveyChild *w : projects->SurveyWindows())
            out << static_cast<FakeSurveyWindow *>(w);
        return out;
    }

    TempDir dir;
    QString mainDir, projectDir, otherDir;
    Database projectDB, dataDB;
    ProgramSettings settings;
    QuestionnaireList questionnaires;
    QWidget window;
    QMdiArea *area = nullptr;
    QTreeWidget *tree = nullptr;
    std::unique_ptr<MainProjects> projects;
    ScopedPrompts prompts;
    QStringList recent, made, activated, directoryStarts;
    // The macro editor each survey window was given for Insert Macro.
    QList<TMacroEditor *> madeWithMacros;
    // Folders handed out in order, one per SelectDirectory call.
    std::deque<QString> pickedDirectories;
};
