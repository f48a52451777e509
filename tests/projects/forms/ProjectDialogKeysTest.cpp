// The New Project and New Survey dialogs driven from the keyboard: typed
// into, Tab to the next field, Enter takes the entries through OK (the
// default button) or says what is missing and stays, Escape cancels.
#include "platform/forms/DirectoryEdit.h"
#include "projects/forms/TNewSurveyForm.h"
#include "projects/forms/TProjectForm.h"
#include "testing/ScriptedPromptService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Dialog {
    std::unique_ptr<QDialog> dialog;
    QLineEdit *name = nullptr;
    QWidget *next = nullptr; // where Tab goes from the name
    QString blankNameText;   // what Enter with no name says
};

const struct Case {
    const char *what;
    std::function<Dialog()> make;
} cases[] = {
    {"new project",
     [] {
         auto *form = new TProjectForm;
         form->Prepare(QString(), QStringLiteral("/tmp"));
         return Dialog{std::unique_ptr<QDialog>(form), form->ProjectName, form->ProjectLocation->lineEdit(),
                       QStringLiteral("Project Name can not be blank.")};
     }},
    {"new survey",
     [] {
         auto *form = new TNewSurveyForm;
         return Dialog{std::unique_ptr<QDialog>(form), form->Name, form->OkBtn,
                       QStringLiteral("Survey name cannot be empty")};
     }},
};

// Shows the dialog, active, with the name field focused and typed into.
void showAndType(const Dialog &d, const QString &name)
{
    d.dialog->show();
    QApplication::setActiveWindow(d.dialog.get());
    d.name->setFocus();
    QTest::keyClicks(d.name, name);
}

} // namespace

TEST(ProjectDialogKeys, TabMovesOnAndEnterTakesTheEntries)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPrompts prompts;
        const Dialog d = c.make();
        showAndType(d, QStringLiteral("Jones"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.next);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), d.name);
        QTest::keyClick(d.name, Qt::Key_Return);
        EXPECT_EQ(d.dialog->result(), int(QDialog::Accepted));
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_EQ(d.name->text(), QStringLiteral("Jones"));
        EXPECT_TRUE(prompts.service.shown().isEmpty());
    }
}

TEST(ProjectDialogKeys, EnterWithoutANameSaysSoAndStays)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPrompts prompts;
        const Dialog d = c.make();
        showAndType(d, QStringLiteral("  "));
        QTest::keyClick(d.name, Qt::Key_Return);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown().at(0).text, d.blankNameText);
        EXPECT_TRUE(d.dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.name);
    }
}

TEST(ProjectDialogKeys, EscapeCancels)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dialog d = c.make();
        showAndType(d, QStringLiteral("Jones"));
        QTest::keyClick(d.name, Qt::Key_Escape);
        EXPECT_EQ(d.dialog->result(), int(QDialog::Rejected));
        EXPECT_FALSE(d.dialog->isVisible());
    }
}
