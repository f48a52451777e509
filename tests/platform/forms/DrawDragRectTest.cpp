#include "platform/forms/DrawDragRect.h"

#include <QApplication>
#include <QRubberBand>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QList<QRubberBand *> outlines(QWidget &widget)
{
    return widget.findChildren<QRubberBand *>();
}

QList<QRubberBand *> topLevelOutlines()
{
    QList<QRubberBand *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *band = qobject_cast<QRubberBand *>(w))
            found.append(band);
    return found;
}

// Every test starts and ends with nothing drawn and nothing remembered.
class DrawDragRectTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        DrawDragRect(nullptr, std::nullopt);
        DrawDragRect(nullptr, std::nullopt);
    }
};
} // namespace

TEST_F(DrawDragRectTest, NothingDrawnEraseReturnsZeroAndChangesNothing)
{
    QWidget widget;
    widget.resize(300, 200);
    widget.show();
    EXPECT_EQ(DrawDragRect(&widget, std::nullopt), QRect(0, 0, 0, 0));
    EXPECT_TRUE(outlines(widget).isEmpty());
    EXPECT_TRUE(topLevelOutlines().isEmpty());
}

TEST_F(DrawDragRectTest, DrawMoveAndErase)
{
    QWidget widget;
    widget.resize(300, 200);
    widget.show();
    const QRect first(10, 0, 4, 200);
    const QRect second(40, 0, 4, 200);

    // The first outline: nothing was erased before.
    EXPECT_EQ(DrawDragRect(&widget, first), QRect());
    ASSERT_EQ(outlines(widget).size(), 1);
    EXPECT_TRUE(outlines(widget).first()->isVisible());
    EXPECT_EQ(outlines(widget).first()->geometry(), first);

    // The same rectangle again draws nothing new and leaves it up.
    EXPECT_EQ(DrawDragRect(&widget, first), first);
    ASSERT_EQ(outlines(widget).size(), 1);
    EXPECT_TRUE(outlines(widget).first()->isVisible());
    EXPECT_EQ(outlines(widget).first()->geometry(), first);

    // Moving: the old outline goes, the new one stays.
    DrawDragRect(&widget, second);
    ASSERT_EQ(outlines(widget).size(), 1);
    EXPECT_EQ(outlines(widget).first()->geometry(), second);

    // Erasing returns where it was and leaves nothing on the widget.
    EXPECT_EQ(DrawDragRect(&widget, std::nullopt), second);
    EXPECT_TRUE(outlines(widget).isEmpty());

    // A second erase has nothing left to erase.
    EXPECT_EQ(DrawDragRect(&widget, std::nullopt), QRect());

    // After an erase, drawing returns the rectangle erased last.
    DrawDragRect(&widget, first);
    EXPECT_EQ(DrawDragRect(&widget, second), QRect());
    EXPECT_EQ(DrawDragRect(&widget, std::nullopt), second);
    DrawDragRect(&widget, first);
    EXPECT_EQ(DrawDragRect(&widget, second), second);
}

TEST_F(DrawDragRectTest, TheKeptOutlineIsSharedByAllCallers)
{
    QWidget splitterOwner;
    QWidget tree;
    splitterOwner.resize(300, 200);
    tree.resize(100, 100);
    splitterOwner.show();
    tree.show();
    const QRect rect(20, 0, 4, 200);
    DrawDragRect(&splitterOwner, rect);
    // Another caller erases it, with or without its own widget.
    EXPECT_EQ(DrawDragRect(&tree, std::nullopt), rect);
    EXPECT_TRUE(outlines(splitterOwner).isEmpty());
    EXPECT_TRUE(outlines(tree).isEmpty());

    // Drawing over another widget takes the outline off the first.
    DrawDragRect(&splitterOwner, rect);
    DrawDragRect(&tree, QRect(1, 1, 10, 10));
    EXPECT_TRUE(outlines(splitterOwner).isEmpty());
    ASSERT_EQ(outlines(tree).size(), 1);
    EXPECT_EQ(DrawDragRect(nullptr, std::nullopt), QRect(1, 1, 10, 10));
    EXPECT_TRUE(outlines(tree).isEmpty());
}

TEST_F(DrawDragRectTest, WidgetDestroyedWhileAnOutlineIsUp)
{
    const QRect rect(5, 5, 20, 20);
    {
        QWidget widget;
        widget.resize(100, 100);
        widget.show();
        DrawDragRect(&widget, rect);
    }
    // The outline went with its widget; the rectangle is still known.
    EXPECT_EQ(DrawDragRect(nullptr, std::nullopt), rect);
}

TEST_F(DrawDragRectTest, ScreenOutlineWithoutWidget)
{
    const QRect rect(100, 100, 50, 30);
    DrawDragRect(nullptr, rect);
    ASSERT_EQ(topLevelOutlines().size(), 1);
    EXPECT_TRUE(topLevelOutlines().first()->isVisible());
    EXPECT_EQ(topLevelOutlines().first()->geometry(), rect);
    EXPECT_EQ(DrawDragRect(nullptr, std::nullopt), rect);
    EXPECT_TRUE(topLevelOutlines().isEmpty());
}

TEST_F(DrawDragRectTest, EmptyRectangleIsKeptButShowsNothing)
{
    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    const QRect line(10, 10, 0, 50);
    DrawDragRect(&widget, line);
    EXPECT_TRUE(outlines(widget).isEmpty());
    EXPECT_EQ(DrawDragRect(&widget, std::nullopt), line);
}
