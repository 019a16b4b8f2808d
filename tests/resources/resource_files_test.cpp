// The embedded resource table.
#include <gtest/gtest.h>

#include "resources/resource_files.h"

// Checks that an unknown name gives empty content and is reported absent.
TEST(ResourceFiles, UnknownNameAnswersEmpty)
{
    EXPECT_TRUE(FindResourceFile("no/such/file").empty());
    EXPECT_FALSE(HasResourceFile("no/such/file"));
}
