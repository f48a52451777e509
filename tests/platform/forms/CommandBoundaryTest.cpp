#include "platform/DatabaseError.h"
#include "testing/ScriptedPromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "questionnaires/Pocketfuncs.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {
struct NotAStdException {
};

// A widget whose handler fails, as a form's event handler might.
class FailingWidget : public QWidget
{
public:
    std::function<void()> fail;
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            ++handled;
            fail();
            return true;
        }
        return QWidget::event(event);
    }
};

struct Case {
    const char *name;
    std::function<void()> fail;
    QString expected;
};

std::vector<Case> failures()
{
    return {
        {"database error", [] { throw DatabaseError(QStringLiteral("The database 'x.mdb' cannot be found.")); },
         QStringLiteral("The database 'x.mdb' cannot be found.")},
        {"exchange-file error", [] { throw ExchangeFileError(QStringLiteral("The file ends too early.")); },
         QStringLiteral("The file ends too early.")},
        {"standard exception with non-ASCII text",
         [] { throw std::runtime_error(QStringLiteral("Caf\u00e9 failed").toStdString()); },
         QStringLiteral("Caf\u00e9 failed")},
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("There is not enough memory to complete the command.")},
        {"something else", [] { throw NotAStdException(); }, QStringLiteral("An unexpected error occurred.")},
        {"empty message", [] { throw std::runtime_error(""); }, QStringLiteral("An unexpected error occurred.")},
    };
}
} // namespace

TEST(CommandBoundary, ShowsEveryErrorAndGoesOn)
{
    for (const Case &c : failures()) {
        SCOPED_TRACE(c.name);
        ScopedPrompts prompts;
        bool after = false;
        EXPECT_FALSE(CommandBoundary::Run([&] {
            c.fail();
            after = true;
        }));
        EXPECT_FALSE(after);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &shown = prompts.service.shown().first();
        EXPECT_EQ(shown.kind, ScriptedPromptService::Shown::MessageBox);
        EXPECT_EQ(shown.text, c.expected);
        EXPECT_EQ(shown.caption, QStringLiteral("Error"));
        EXPECT_EQ(shown.icon, PromptService::Error);
        EXPECT_EQ(shown.buttons, PromptService::Ok);
    }
}

TEST(CommandBoundary, SuccessfulCommandShowsNothing)
{
    ScopedPrompts prompts;
    int runs = 0;
    EXPECT_TRUE(CommandBoundary::Run([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

TEST(CommandBoundary, ErrorInAnEventHandlerIsShownAndTheEventCountsAsHandled)
{
    // The application object delivers every event through Deliver; here the
    // events go through Qt's own delivery with a failing handler.
    for (const Case &c : failures()) {
        SCOPED_TRACE(c.name);
        ScopedPrompts prompts;
        FailingWidget widget;
        widget.fail = c.fail;
        QEvent event(QEvent::User);
        EXPECT_TRUE(CommandBoundary::Deliver([&] { return qApp->QApplication::notify(&widget, &event); }));
        EXPECT_EQ(widget.handled, 1);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown().first().text, c.expected);
        EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
        EXPECT_EQ(prompts.service.shown().first().icon, PromptService::Error);

        // The widget and the application go on working.
        widget.fail = [] {};
        EXPECT_TRUE(CommandBoundary::Deliver([&] { return qApp->QApplication::notify(&widget, &event); }));
        EXPECT_EQ(widget.handled, 2);
        EXPECT_EQ(prompts.service.shown().size(), 1);
    }
}

TEST(CommandBoundary, DeliverPassesTheHandlersAnswerOn)
{
    ScopedPrompts prompts;
    EXPECT_FALSE(CommandBoundary::Deliver([] { return false; }));
    EXPECT_TRUE(CommandBoundary::Deliver([] { return true; }));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}
