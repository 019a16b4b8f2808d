// The service hooks start in their headless state.
#include <gtest/gtest.h>

#include "model/services.h"

TEST(Services, AbortFlagStartsClear)
{
    EXPECT_FALSE(AbortRequested);
}
