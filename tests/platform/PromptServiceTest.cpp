#include "platform/PromptService.h"

#include "testing/ScriptedPromptService.h"

#include <gtest/gtest.h>

// With no answer given, a box is answered so that nothing changes, by the
// program's own default service (no service installed) and by the test double.
TEST(PromptService, UnansweredBoxesChangeNothing)
{
    const struct {
        PromptService::Buttons buttons;
        PromptService::Result answer;
    } cases[] = {
        {PromptService::Ok, PromptService::IdOk},
        {PromptService::OkCancel, PromptService::IdCancel},
        {PromptService::YesNo, PromptService::IdNo},
        {PromptService::YesNoCancel, PromptService::IdCancel},
        {PromptService::RetryCancel, PromptService::IdCancel},
    };
    PromptService *installed = PromptService::Install(nullptr);
    for (const auto &c : cases) {
        EXPECT_EQ(PromptService::SafeAnswer(c.buttons), c.answer) << int(c.buttons);
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), c.buttons), c.answer) << int(c.buttons);
    }
    {
        ScopedPrompts prompts;
        for (const auto &c : cases)
            EXPECT_EQ(MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), c.buttons), c.answer) << int(c.buttons);
    }
    PromptService::Install(installed);
}
