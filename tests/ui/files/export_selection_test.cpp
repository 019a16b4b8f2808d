// Export Selection: nothing selected is refused with the system's message; a selection becomes a text
// board file that opens as a board of its own.
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
#include "model/containers.h"
#include "model/primitive_fields.h"
#include "model/status_word.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"
#include "tests/files/text_fixtures.h"
#include "ui/files/export_selection.h"

TEST_F(FilesTest, ExportSelectionWritesTheSelectedObjectsOnly)
{
    OpenBoard();
    bool ViewRestored = false;
    // The board is read from text in memory and the path merely names it, so the directory is
    // still empty for the count of its entries below.
    ASSERT_TRUE(ReadTextBoardBytes(OneOfEachText(tv_270), tv_270, PathOf("ONE.PCB"), ViewRestored));
    ExportSelectionCommand();
    EXPECT_EQ(Messages(), std::vector<std::string> { "Nothing Has Been Selected" });
    // The refusal comes before anything is written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 0);

    // The component and the via are selected but no track, so a track in the exported file would
    // be an unselected one.
    ForEachComponent([](TComponent* C) { SelectPrimitive(C); });
    ForEachVia([](TVia* V) { SelectPrimitive(V); });
    Services->AnswerFile(PathOf("PART.PCB"));
    ExportSelectionCommand();
    EXPECT_FALSE(AbortRequested);
    const std::string Text = ReadFile(PathOf("PART.PCB"));
    // A match at position 0 means that the text begins with this header.
    ASSERT_EQ(Text.rfind("PCB FILE 6 VERSION 2.70\r\n", 0), 0u) << Text;
    EXPECT_EQ(Text.find("NETDEF"), std::string::npos);
    EXPECT_EQ(Text.find("DEFAULTS"), std::string::npos);

    // Kept to show that the exported text is read into another board than the one it came from.
    TBoard* Before = CurrentBoard;
    OpenBoard();
    ASSERT_TRUE(ReadTextBoardBytes(Text, tv_270, PathOf("PART.PCB"), ViewRestored));
    EXPECT_EQ(CountList(GetBoardComponentList()), 1);
    int Vias = 0, Tracks = 0;
    // Counts just the vias without a net. The file defines no nets, so the exported via has to
    // come back with none.
    ForEachVia([&](TVia* V) { Vias += V->Net == nullptr; });
    ForEachTrack([&](TTrack*) { ++Tracks; });
    EXPECT_EQ(Vias, 1);
    EXPECT_EQ(Tracks, 0);
    EXPECT_NE(CurrentBoard, Before);
}
