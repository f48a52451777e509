/*
 * Checks that ShowOutcome turns a failed Outcome with a message into one OK box with its text,
 * caption and mapped icon, and shows nothing for a success or a failure without text; its answer
 * says whether a box appeared.
 */
#include "platform/PromptService.h"

#include "testing/ScriptedPromptService.h"

#include <gtest/gtest.h>

// One way of showing an outcome: a failure with a message gets one OK box
// with its text, caption and icon; a success or a silent failure none.
TEST(ShowOutcome, ShowsFailuresWithTheirIcon)
{
    // Each case pairs an outcome with whether a box is expected and the prompt icon it must map
    // to, for example WarningIcon to Exclamation.
    const struct Case {
        const char *what;
        Outcome outcome;
        bool shown;
        PromptService::Icon icon;
    } cases[] = {
        {"success", Outcome(), false, PromptService::NoIcon},
        {"silent failure", Outcome::Failed(), false, PromptService::NoIcon},
        {"no icon", Outcome::Failed(QStringLiteral("t"), QStringLiteral("c")), true, PromptService::NoIcon},
        {"error", Outcome::Failed(QStringLiteral("t"), QStringLiteral("c"), Outcome::ErrorIcon), true, PromptService::Error},
        {"warning", Outcome::Failed(QStringLiteral("t"), QStringLiteral("c"), Outcome::WarningIcon), true,
         PromptService::Exclamation},
        {"information", Outcome::Failed(QStringLiteral("t"), QStringLiteral("c"), Outcome::InformationIcon), true,
         PromptService::Information},
    };
    for (const Case &c : cases) {
        // A fresh ScopedPrompts for each case, so the count covers only that case's boxes.
        ScopedPrompts prompts;
        EXPECT_EQ(ShowOutcome(nullptr, c.outcome), c.shown) << c.what;
        ASSERT_EQ(prompts.service.shown().size(), c.shown ? 1 : 0) << c.what;
        if (!c.shown)
            continue;
        const auto &box = prompts.service.shown()[0];
        EXPECT_EQ(box.text, QStringLiteral("t")) << c.what;
        EXPECT_EQ(box.caption, QStringLiteral("c")) << c.what;
        EXPECT_EQ(box.buttons, PromptService::Ok) << c.what;
        EXPECT_EQ(box.icon, c.icon) << c.what;
    }
}
