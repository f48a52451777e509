#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

// Opens the window's File menu with Alt+F, walks down it with the arrow key
// to the first command that has a hint, checks that the hint reached the
// status bar, and closes the menu with Escape. The window must be active.
inline void ExpectFileMenuHintsByKeys(QMainWindow &form)
{
    auto *file = form.findChild<QMenu *>(QStringLiteral("File1"));
    ASSERT_NE(file, nullptr);
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
    const QAction *hinted = nullptr;
    for (int step = 0; step < 10 && !hinted; ++step) {
        QTest::keyClick(file, Qt::Key_Down);
        const QAction *active = file->activeAction();
        if (active && !active->menu() && !active->statusTip().isEmpty())
            hinted = active;
    }
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(form.statusBar()->currentMessage(), hinted->statusTip());
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_FALSE(file->isVisible());
}
