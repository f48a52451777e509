/*
 * Checks that CommandBoundary keeps a failing command from stopping the program. Run executes a
 * callable, catches whatever it throws, shows one OK error box captioned Error and answers false.
 * Deliver wraps event delivery the same way and reports a failed event as handled. Connect binds a
 * signal to a handler through the same catch, so a throwing slot ends in that box. ScopedPrompts
 * records boxes instead of showing them, and the cases check the text chosen for each kind of
 * exception and that widgets still take input afterwards.
 */
#include "platform/DatabaseError.h"
#include "testing/ScriptedPromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "questionnaires/Pocketfuncs.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {
// Derives from nothing, so only a catch-all can take it, and the boundary falls back to its
// generic text.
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
        // Counted before fail runs, so handled shows the handler was entered even when it throws
        // and the return below is never reached.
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

// Rebuilt for each test so Run and Deliver meet the same six failures: the program's own errors
// and std exceptions show their text as it is (toStdString gives UTF-8, so the accented text
// matches only if what() is read as UTF-8), bad_alloc gets a fixed memory message, and an unknown
// type or an empty what() gets the generic one.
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
        // The throw must stop the command: after stays false and Run answers false.
        EXPECT_FALSE(CommandBoundary::Run([&] {
            c.fail();
            after = true;
        }));
        EXPECT_FALSE(after);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        const auto &shown = prompts.service.shown().first();
        // Exactly one message box per failure, with the fixed Error caption, the error icon and
        // only an OK button.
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
        // The qualified call skips the application object's own notify override, so Deliver's
        // catch is the only one between the throw and the test; it answers true, so the event
        // counts as handled.
        EXPECT_TRUE(CommandBoundary::Deliver([&] { return qApp->QApplication::notify(&widget, &event); }));
        EXPECT_EQ(widget.handled, 1);
        ASSERT_EQ(prompts.service.shown().size(), 1);
        EXPECT_EQ(prompts.service.shown().first().text, c.expected);
        EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
        EXPECT_EQ(prompts.service.shown().first().icon, PromptService::Error);

        // The widget and the application go on working.
        widget.fail = [] {};
        // With a handler that no longer throws, the same event goes through again: handled reaches
        // 2 and no second box appears.
        EXPECT_TRUE(CommandBoundary::Deliver([&] { return qApp->QApplication::notify(&widget, &event); }));
        EXPECT_EQ(widget.handled, 2);
        EXPECT_EQ(prompts.service.shown().size(), 1);
    }
}

TEST(CommandBoundary, DeliverPassesTheHandlersAnswerOn)
{
    ScopedPrompts prompts;
    // Without a throw, Deliver returns exactly what the wrapped delivery returned, false included.
    EXPECT_FALSE(CommandBoundary::Deliver([] { return false; }));
    EXPECT_TRUE(CommandBoundary::Deliver([] { return true; }));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

namespace {
// A click as the user makes it: press and release of the left button over
// the middle of the widget.
void Click(QWidget *widget)
{
    // The middle of the widget, so both press and release land inside it and a button emits
    // clicked on the release.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The release carries no held buttons, as after a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A small window whose buttons are bound as the forms bind theirs.
class Window : public QWidget
{
public:
    Window()
    {
        auto *layout = new QVBoxLayout(this);
        failing = new QPushButton(QStringLiteral("Fail"), this);
        working = new QPushButton(QStringLiteral("Work"), this);
        toggle = new QPushButton(QStringLiteral("Toggle"), this);
        // Checkable, so a click emits toggled with true.
        toggle->setCheckable(true);
        text = new QLineEdit(this);
        layout->addWidget(failing);
        layout->addWidget(working);
        layout->addWidget(toggle);
        layout->addWidget(text);
        // The three bindings cover a lambda, a member function and a signal with an argument; the
        // failing one counts before it throws, so the count shows the slot ran.
        CommandBoundary::Connect(failing, &QPushButton::clicked, this, [this] {
            ++failures;
            throw DatabaseError(QStringLiteral("The database 'x.mdb' is locked."));
        });
        CommandBoundary::Connect(working, &QPushButton::clicked, this, &Window::Work);
        CommandBoundary::Connect(toggle, &QPushButton::toggled, this, [this](bool on) { toggledOn = on; });
    }
    void Work() { ++works; }

    QPushButton *failing;
    QPushButton *working;
    QPushButton *toggle;
    QLineEdit *text;
    int failures = 0;
    int works = 0;
    bool toggledOn = false;
};
} // namespace

TEST(CommandBoundary, AClickWhoseHandlerThrowsIsShownAndTheWindowGoesOn)
{
    ScopedPrompts prompts;
    Window window;
    // Shown so the layout has given each button the size that Click aims at.
    window.show();

    Click(window.failing);
    EXPECT_EQ(window.failures, 1);
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().first().text, QStringLiteral("The database 'x.mdb' is locked."));
    EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.service.shown().first().icon, PromptService::Error);

    // The button is not left pressed, and the window takes clicks and keys.
    EXPECT_FALSE(window.failing->isDown());
    // The release finished despite the throw, so the button is not left down; other buttons and a
    // key press must still work after it.
    EXPECT_TRUE(window.isVisible());
    Click(window.working);
    EXPECT_EQ(window.works, 1);
    Click(window.toggle);
    EXPECT_TRUE(window.toggledOn) << "the handler gets the signal's arguments";
    window.text->setFocus();
    // A key press with text, sent to the focused line edit, which must then hold "a".
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window.text, &key);
    EXPECT_EQ(window.text->text(), QStringLiteral("a"));

    // The same failing command again: shown again, once.
    Click(window.failing);
    // Every failing click gets its own box: two clicks, two boxes.
    EXPECT_EQ(window.failures, 2);
    EXPECT_EQ(prompts.service.shown().size(), 2);
}
