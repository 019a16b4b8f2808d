// Tests of the Help menu: each command opens its page in the viewer, and the frame's end closes it.
#include "tests/shell/frame_fixture.h"

#include "platform/help_viewer.h"
#include "shell/help_commands.h"

namespace {

TEST_F(FrameTest, HelpCommandsOpenTheirPagesWithoutABoard)
{
    RegisterHelpCommands();
    const std::pair<int, const char*> Cases[]
        = { { 124, "index.html" }, { 123, "using_help.html" }, { 121, "topic1.html" }, { 122, "topic2.html" },
              { 126, "topic3.html" }, { 125, "topic4.html" }, { 129, "topic5.html" }, { 127, "topic6.html" } };
    for (auto [Command, Page] : Cases) {
        PostCommand(Command);
        Pump();
        EXPECT_EQ(GetHelpViewerPage(), Page) << Command;
    }
    // The router's help is offered in the full menu only.
    OpenBoardWindow("HELP");
    PostCommand(128);
    Pump();
    EXPECT_EQ(GetHelpViewerPage(), "shape_router.html");
    CloseHelp();
    EXPECT_FALSE(IsHelpViewerShown());
}

TEST(HelpPagesTest, TopicsMapOntoPagesAndUnknownOnesFallBackToTheViewersHelp)
{
    EXPECT_EQ(HelpPageFor(ProgramHelpFile, HELP_CONTEXT, 4), "topic4.html");
    EXPECT_EQ(HelpPageFor(ProgramHelpFile, HELP_CONTEXT, 7), "");
    EXPECT_TRUE(RunHelp(ProgramHelpFile, HELP_CONTEXT, 7));
    EXPECT_EQ(GetHelpViewerPage(), "using_help.html");
    EXPECT_TRUE(RunHelp(ProgramHelpFile, HELP_QUIT, 0));
    EXPECT_FALSE(IsHelpViewerShown());
    std::string Version;
    GetVersionText(Version);
    EXPECT_EQ(Version, "Version 2.5.4");
}

} // namespace
