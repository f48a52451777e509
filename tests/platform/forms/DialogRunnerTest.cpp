/*
 * Checks DialogRunner::Exec, which runs a dialog modally when no hook is set and otherwise shows
 * it, passes it once to the installed hook and hides it afterwards. A result the dialog sets while
 * the hook runs wins over the hook's return value, which is used otherwise. ScopedHook installs a
 * hook for its scope and restores the one before, and an Exec called inside a hook reaches the
 * same hook.
 */
#include "platform/forms/DialogRunner.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A small form as the program's dialogs are built: filled when shown, OK
// refuses an empty name.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        auto *layout = new QVBoxLayout(this);
        NameEdit = new QLineEdit(this);
        OkBtn = new QPushButton(QStringLiteral("OK"), this);
        layout->addWidget(NameEdit);
        layout->addWidget(OkBtn);
        connect(OkBtn, &QPushButton::clicked, this, [this] {
            if (!NameEdit->text().isEmpty())
                accept();
        });
    }
    QLineEdit *NameEdit;
    QPushButton *OkBtn;
    int shown = 0;

protected:
    // Counts shows and fills the name, so the hook can check that Exec showed the dialog once
    // before calling it.
    void showEvent(QShowEvent *event) override
    {
        ++shown;
        NameEdit->setText(QStringLiteral("proposed"));
        QDialog::showEvent(event);
    }
};
} // namespace

TEST(DialogRunner, WithoutHookRunsTheRealModalLoop)
{
    NameDialog dialog;
    // A zero-delay timer fires only once the modal loop is running, and done(5) ends it with that
    // result.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        dialog.done(5);
    });
    EXPECT_EQ(DialogRunner::Exec(dialog), 5);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogRunner, HookActsOnTheShownDialog)
{
    struct Case {
        const char *name;
        QString typed;
        bool clickOk;
        int hookResult;
        int expected;
        QString expectedName;
    };
    // When OK is clicked with a name, it accepts the dialog during the hook, so Accepted wins over
    // the hook's Rejected; with an empty name OK does nothing and the hook's Rejected stands;
    // without a click the hook's 7 is used.
    const Case cases[] = {
        {"OK clicked", QStringLiteral("Site 4"), true, QDialog::Rejected, QDialog::Accepted, QStringLiteral("Site 4")},
        {"OK refused, then cancelled", QString(), true, QDialog::Rejected, QDialog::Rejected, QString()},
        {"closed with the hook's result", QStringLiteral("x"), false, 7, 7, QStringLiteral("x")},
        {"fields left as the form filled them", QStringLiteral("proposed"), false, QDialog::Accepted,
         QDialog::Accepted, QStringLiteral("proposed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NameDialog dialog;
        int calls = 0;
        DialogRunner::ScopedHook hook([&](QDialog &shown) {
            ++calls;
            EXPECT_EQ(&shown, &dialog);
            EXPECT_TRUE(shown.isVisible());
            EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("proposed"));
            dialog.NameEdit->setText(c.typed);
            if (c.clickOk)
                dialog.OkBtn->click();
            return c.hookResult;
        });
        EXPECT_EQ(DialogRunner::Exec(dialog), c.expected);
        EXPECT_EQ(dialog.result(), c.expected);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.NameEdit->text(), c.expectedName);
    }
}

TEST(DialogRunner, HookMayDestroyTheDialog)
{
    // On the heap so the hook can delete it; Exec must not touch the dialog after the hook
    // returns, and the guard shows it is gone.
    auto *dialog = new NameDialog;
    QPointer<QDialog> guard(dialog);
    DialogRunner::ScopedHook hook([](QDialog &shown) {
        delete &shown;
        return 3;
    });
    EXPECT_EQ(DialogRunner::Exec(*dialog), 3);
    EXPECT_TRUE(guard.isNull());
}

TEST(DialogRunner, ScopedHookRestoresThePreviousOne)
{
    DialogRunner::ScopedHook outer([](QDialog &) { return 1; });
    {
        // The inner hook replaces the outer one while it lives: 2 inside this scope, 1 after it.
        DialogRunner::ScopedHook inner([](QDialog &) { return 2; });
        NameDialog dialog;
        EXPECT_EQ(DialogRunner::Exec(dialog), 2);
    }
    NameDialog dialog;
    EXPECT_EQ(DialogRunner::Exec(dialog), 1);
}

TEST(DialogRunner, NestedDialogsReachTheSameHook)
{
    std::vector<QString> seen;
    DialogRunner::ScopedHook hook([&](QDialog &shown) {
        seen.push_back(shown.objectName());
        if (shown.objectName() == QLatin1String("outer")) {
            // Exec re-entered from inside the hook reaches the same hook, so seen records outer,
            // then inner.
            QDialog inner;
            inner.setObjectName(QStringLiteral("inner"));
            EXPECT_EQ(DialogRunner::Exec(inner), 9);
            return 4;
        }
        return 9;
    });
    QDialog outer;
    outer.setObjectName(QStringLiteral("outer"));
    EXPECT_EQ(DialogRunner::Exec(outer), 4);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("outer"), QStringLiteral("inner")}));
}
