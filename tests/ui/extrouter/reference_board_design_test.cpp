// The design files of the reference boards, loaded as the program loads them: sound to our reader, one
// line per component, routed track and via, and the boards untouched by the export.
#include "tests/extrouter/sexpr_check.h"
#include "tests/shell/frame_fixture.h"

#include "extrouter/design_file.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "platform/message_box.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Loads routed reference boards, writes each one out as a design file, and compares the text with
// counts taken from the model before the export. Occurrences does the counting in the text; it
// moves on one character after a match, so overlapping matches count too. The net layers and the
// modified flag are recorded or cleared before the export and checked after it, to show that
// writing leaves the board alone.
int Occurrences(const std::string& Text, const std::string& Part)
{
    int N = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++N;
    return N;
}

class ReferenceBoardDesignTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // No box is expected in these tests, so one that appears fails the test with its text.
        SetMessageBoxResponder([](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            ADD_FAILURE() << "unexpected box: " << Text;
            return DefaultMessageBoxAnswer(Kind);
        });
    }
};

TEST_F(ReferenceBoardDesignTest, RoutedBoardsGiveSoundDesignFiles)
{
    for (const char* Name : { "n200-routed.pcb", "n1000-routed.pcb" }) {
        // Each round starts from a new board, not from the one loaded in the round before.
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        const std::string Board = std::string(KDX_SOURCE_DIR) + "/../shared/boards/" + Name;
        // GTEST_SKIP returns from the test, so a missing file ends the remaining rounds as well.
        if (!std::filesystem::exists(Board))
            GTEST_SKIP() << Board << " is not here";
        bool ViewRestored = false;
        ASSERT_EQ(LoadBoardFile(Board, ViewRestored), lr_Loaded) << Name;
        // Cleared after the load, so a nonzero value later can come only from the export.
        CurrentBoard->Modified = 0;
        int Components = 0, Tracks = 0, Nets = 0;
        std::vector<TLayer> Layers;
        ForEachComponent([&](TComponent*) { ++Components; });
        ForEachSignalTrack([&](TTrack*) { ++Tracks; });
        ForEachNet([&](TNet* N) {
            // Only nets with at least two nodes are expected in the file; an empty or single-node
            // net adds 0.
            Nets += N->NodeList && N->NodeList->Next ? 1 : 0;
            Layers.push_back(N->Layer);
        });
        // Rules out a board without tracks, for which the comparison of wires would pass as 0
        // against 0.
        ASSERT_GT(Tracks, 0) << Name;

        const std::string Path = (Home / "board.dsn").string();
        ASSERT_EQ(WriteDesignFile(Path), 0) << Name;
        std::ifstream In(Path, std::ios::binary);
        const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        EXPECT_EQ(CheckDesignFile(Text), "") << Name;
        EXPECT_EQ(Occurrences(Text, "(component "), Components) << Name;
        EXPECT_EQ(Occurrences(Text, "(image "), Components) << Name;
        EXPECT_EQ(Occurrences(Text, "(wire (path "), Tracks) << Name;
        EXPECT_EQ(Occurrences(Text, "\n    (net "), Nets) << Name; // the network's own lines
        EXPECT_EQ(CurrentBoard->Modified, 0) << Name;
        std::vector<TLayer> After;
        ForEachNet([&](TNet* N) { After.push_back(N->Layer); });
        EXPECT_EQ(After, Layers) << Name;
    }
}

} // namespace
