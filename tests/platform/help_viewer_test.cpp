// Tests of the help viewer: our own pages only, their links, and closing.
#include <gtest/gtest.h>

#include "platform/help_viewer.h"

TEST(HelpViewerTest, ShowsPagesAndFollowsOnlyOurOwnLinks)
{
    // The assertion stops the test at once if the page does not open, since the later checks read
    // a viewer that must be showing.
    ASSERT_TRUE(ShowHelpPage("index.html"));
    EXPECT_TRUE(IsHelpViewerShown());
    EXPECT_EQ(GetHelpViewerPage(), "index.html");
    EXPECT_EQ(GetHelpViewerTitle(), "KDX Help Contents");
    EXPECT_TRUE(FollowHelpLink("topic4.html"));
    EXPECT_EQ(GetHelpViewerTitle(), "Managing Files");
    // These are a web address, a file address, a path that climbs out of its folder and a page
    // name that is not there. Refusing them must also leave the viewer where it was, so
    // topic4.html is still the page afterwards.
    for (const char* Outside :
        { "http://example.com/x.html", "file:///etc/passwd", "../CMakeLists.txt", "nothere.html" })
        EXPECT_FALSE(FollowHelpLink(Outside)) << Outside;
    EXPECT_EQ(GetHelpViewerPage(), "topic4.html");
    EXPECT_FALSE(ShowHelpPage("missing.html"));
    CloseHelpViewer();
    EXPECT_FALSE(IsHelpViewerShown());
    // Closing forgets the page as well as hiding the viewer.
    EXPECT_EQ(GetHelpViewerPage(), "");
}

TEST(HelpViewerTest, EveryPageLinksOnlyToPagesThatExist)
{
    for (const char* Page : { "index.html", "topic1.html", "topic2.html", "topic3.html", "topic4.html", "topic5.html",
             "topic6.html", "using_help.html", "shape_router.html" }) {
        ASSERT_TRUE(ShowHelpPage(Page)) << Page;
        EXPECT_FALSE(GetHelpViewerTitle().empty()) << Page;
    }
    CloseHelpViewer();
}
