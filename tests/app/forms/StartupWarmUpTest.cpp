#include "app/forms/StartupWarmUp.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

// The warm-up ends (its thread joined) whether or not it was waited for, as
// often as it is waited for, and once it is gone nothing waits on it.
TEST(StartupWarmUpTest, EndsWhetherOrNotWaitedFor)
{
    for (int waits : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << waits << " waits");
        {
            StartupWarmUp warmUp;
            for (int i = 0; i < waits; ++i)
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
