#include "app/forms/StartupWarmUp.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

// The warm-up ends (its thread joined) whatever point the start reached,
// and once it is gone nothing waits on it.
TEST(StartupWarmUpTest, EndsInEveryStateTheStartCanLeaveIt)
{
    struct Case {
        const char *name;
        bool applicationReady;
        bool waitForFonts;
    };
    const Case cases[] = {
        {"never told the application exists", false, false},
        {"waited for, never told the application exists", false, true},
        {"told the application exists, never waited for", true, false},
        {"told and waited for", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            StartupWarmUp warmUp;
            if (c.applicationReady)
                warmUp.ApplicationReady();
            if (c.waitForFonts)
                StartupWarmUp::WaitForFonts();
        }
        StartupWarmUp::WaitForFonts();
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

TEST(StartupWarmUpTest, WaitingWithoutAWarmUpReturnsAtOnce)
{
    StartupWarmUp::WaitForFonts();
    SUCCEED();
}
