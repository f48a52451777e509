/*
 * Checks that Select returns the starting folder when nothing else is picked, the folder given to
 * SelectDirectory when one is, and a starting folder that does not exist unchanged.
 */
#include "app/forms/TSelectDirForm.h"

#include "common/TempDir.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(TSelectDirForm, SelectReturnsTheStartOrTheFolderChosenInTheList)
{
    TempDir dir;
    const QString other = dir.file(QStringLiteral("other"));
    QDir().mkpath(other);
    TSelectDirForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Directory"));

    // The trailing slash is kept, and the result must match this text exactly.
    const QString start = dir.path() + QStringLiteral("/");
    form.SetCurrentDir(start);
    form.SelectBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.CurrentDirectory(), start);

    // Resets the start before picking, so the chosen folder replaces it.
    form.SetCurrentDir(start);
    form.SelectDirectory(other);
    EXPECT_EQ(form.CurrentDir->text(), other);
    form.SelectBtn->click();
    EXPECT_EQ(form.CurrentDirectory(), other);

    // A starting folder that does not exist still comes back unchanged.
    form.SetCurrentDir(dir.file(QStringLiteral("not there")));
    form.SelectBtn->click();
    EXPECT_EQ(form.CurrentDirectory(), dir.file(QStringLiteral("not there")));
}
