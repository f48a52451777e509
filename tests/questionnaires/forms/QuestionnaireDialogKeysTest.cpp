// The questionnaire dialogs with a name and a standard, driven from the
// keyboard: typed into, Tab to the next field, Enter takes the entries
// through OK (the default button), Escape cancels.
#include "questionnaires/forms/TNewQuestionnaireForm.h"
#include "questionnaires/forms/TQuestionGeneralForm.h"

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
    QLineEdit *standard = nullptr;
};

const struct Case {
    const char *what;
    std::function<Dialog()> make;
} cases[] = {
    {"questionnaire properties",
     [] {
         auto *form = new TQuestionGeneralForm;
         return Dialog{std::unique_ptr<QDialog>(form), form->NameEdit, form->StandardEdit};
     }},
    {"new questionnaire",
     [] {
         auto *form = new TNewQuestionnaireForm(nullptr, nullptr);
         return Dialog{std::unique_ptr<QDialog>(form), form->Name, form->Standard};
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

TEST(QuestionnaireDialogKeys, TabMovesOnAndEnterTakesTheEntries)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dialog d = c.make();
        showAndType(d, QStringLiteral("Phase I"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), d.standard);
        QTest::keyClicks(d.standard, QStringLiteral("ASTM"));
        QTest::keyClick(d.standard, Qt::Key_Return);
        EXPECT_EQ(d.dialog->result(), int(QDialog::Accepted));
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_EQ(d.name->text(), QStringLiteral("Phase I"));
        EXPECT_EQ(d.standard->text(), QStringLiteral("ASTM"));
    }
}

TEST(QuestionnaireDialogKeys, EscapeCancels)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dialog d = c.make();
        showAndType(d, QStringLiteral("Phase I"));
        QTest::keyClick(d.name, Qt::Key_Escape);
        EXPECT_EQ(d.dialog->result(), int(QDialog::Rejected));
        EXPECT_FALSE(d.dialog->isVisible());
    }
}
