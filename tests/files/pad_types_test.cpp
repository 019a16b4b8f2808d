// The pad-type list and its files: the four first lines, the unit and shape conversions, the 200 limit,
// the writer's columns, and the current entry through deletions.
#include "files/pad_types.h"

#include "files_fixture.h"
#include "services/services.h"
#include "tests/support/pipe_watch.h"

// Loads small pad-type files through LoadPadTypeFile and checks the shared list it fills:
// PadTypes, PadTypeCount, CurrentPadTypeIndex, the name kept in SessionSettings and PadTemplate.
// PadTypes is indexed from 0, while CurrentPadTypeIndex and DeletePadType count from 1, with 0 for
// no current entry. All of that state outlives a test body, so the list is emptied on the way in
// and on the way out. Error texts are read back through Messages(), and dialogs are answered by
// queuing replies in Services before the call.
class PadTypesTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        ClearPadTypes();
    }
    // Runs in the reverse order of SetUp, because ClearPadTypes also resets the name in
    // SessionSettings and so belongs before the base teardown.
    void TearDown() override
    {
        ClearPadTypes();
        FilesTest::TearDown();
    }
    // Reuses one file name, so a second call replaces the text. The list is not cleared here:
    // whether old entries survive is left to the loader, which the bad-file test relies on.
    void Load(const std::string& Text)
    {
        WriteFile(PathOf("T.PAD"), Text);
        LoadPadTypeFile(PathOf("T.PAD"));
    }
};

TEST_F(PadTypesTest, EachFirstLineReadsItsOwnLayout)
{
    struct TCase {
        const char* Text;
        std::int16_t Shape;
        TCoord X, Y, Hole;
        std::int16_t LayerType;
    };
    // Value lines run shape, layer type, X, Y, hole, except in version 3.0, which has three
    // shape/X/Y groups and then layer type and hole. A mil is 10000 units, so 60 reads as 600000
    // and 28 as 280000.
    const TCase Cases[] = {
        // Version 1 holds whole mils.
        { "PADTYPEFILE\r\nround60\r\n1 1 60 60 28\r\n", 1, 600000, 600000, 280000, 1 },
        // Version 2.0 holds units.
        { "PADTYPEFILE 2.0\r\nrect\r\n2 0 500000 700000 0\r\n", 2, 500000, 700000, 0, 0 },
        // Macro code 3: octagon, Y follows X; code 4 is a round pad with both sizes.
        { "PADMACROFILE\r\nOCT\r\n3 1 60 80 30\r\n", 3, 600000, 600000, 300000, 1 },
        { "PADMACROFILE\r\nOVAL\r\n4 1 60 80 30\r\n", 1, 600000, 800000, 300000, 1 },
        // Further text after the magic; LF-only lines.
        { "PADTYPEFILE 3.0 written here\nP3\n1 100 200 2 300 400 3 500 600 1 50\n", 1, 100, 200, 50, 1 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        Load(C.Text);
        // A count of 1 on each pass shows that a good file replaces the list instead of adding to
        // it.
        ASSERT_EQ(PadTypeCount, 1);
        const TPadType& E = PadTypes[0];
        EXPECT_EQ(E.Shape[0], C.Shape);
        EXPECT_EQ(E.XSize[0], C.X);
        EXPECT_EQ(E.YSize[0], C.Y);
        EXPECT_EQ(E.HoleSize, C.Hole);
        EXPECT_EQ(E.LayerType, C.LayerType);
        EXPECT_EQ(CurrentPadTypeIndex, 1);
        EXPECT_EQ(SessionSettings->PadTypeName, E.Name);
    }
    // Version 3.0 keeps three groups apart.
    EXPECT_EQ(PadTypes[0].Shape[2], 3);
    // Reads the entry left by the last case, so the version 3.0 row must stay at the end of the
    // table.
    EXPECT_EQ(PadTypes[0].XSize[1], 300);
    EXPECT_EQ(PadTypes[0].YSize[2], 600);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PadTypesTest, FirstEntryBecomesCurrentAndSetsThePadTemplate)
{
    // The empty line between the two entries is skipped, and lower-case names are stored in
    // capitals. Layer type 0 puts the template on TopLayer, 1 on MultiLayer.
    Load("PADTYPEFILE 2.0\r\nsmd\r\n2 0 500000 700000 0\r\n\r\nthru\r\n1 1 600000 600000 300000\r\n");
    ASSERT_EQ(PadTypeCount, 2);
    EXPECT_EQ(PadTypes[0].Name, "SMD");
    EXPECT_EQ(SessionSettings->PadTypeName, "SMD");
    EXPECT_EQ(PadTemplate->Layer, TopLayer);
    EXPECT_EQ(PadTemplate->TopYSize, 700000);
    EXPECT_EQ(PadTemplate->TopShape, 2);
    SelectPadType("THRU");
    EXPECT_EQ(CurrentPadTypeIndex, 2);
    EXPECT_EQ(PadTemplate->Layer, MultiLayer);
    // A name that is not on the list leaves the selection where it was.
    SelectPadType("NONE");
    EXPECT_EQ(CurrentPadTypeIndex, 2);
}

TEST_F(PadTypesTest, BadFilesReportAndKeepOrStopTheList)
{
    Load("PADTYPEFILE\r\nA\r\n1 1 60 60 28\r\n");
    ASSERT_EQ(PadTypeCount, 1);
    // No magic: the list stays.
    Load("NOT A PAD FILE\r\nB\r\n1 1 60 60 28\r\n");
    EXPECT_EQ(PadTypeCount, 1);
    EXPECT_EQ(PadTypes[0].Name, "A");
    // Unknown macro codes are dropped without a message.
    Load("PADMACROFILE\r\nX\r\n5 1 60 60 28\r\nY\r\n1 1 60 60 28\r\n");
    // The dropped entry's value line is consumed with it; otherwise Y would not be read as a name.
    ASSERT_EQ(PadTypeCount, 1);
    EXPECT_EQ(PadTypes[0].Name, "Y");
    // A value that is not a number, one missing, one beyond a board length: read so far, then the message.
    const char* Bad[] = {
        "PADTYPEFILE\r\nA\r\n1 1 60 60 28\r\nB\r\n1 1 6x 60 28\r\n",
        "PADTYPEFILE\r\nA\r\n1 1 60 60 28\r\nB\r\n1 1 60\r\n",
        "PADTYPEFILE\r\nA\r\n1 1 60 60 28\r\nB\r\n",
        "PADTYPEFILE\r\nA\r\n1 1 60 60 28\r\nB\r\n1 1 600000 60 28\r\n",
        "PADTYPEFILE 2.0\r\nA\r\n1 1 60 60 28\r\nB\r\n1 1 99999999999 60 28\r\n",
    };
    for (const char* Text : Bad) {
        SCOPED_TRACE(Text);
        // Emptied per case so that the exact comparison below covers a single load. A is valid in
        // all five texts and B is broken, so a count of 1 means A was kept. In the fourth, 600000
        // mils would be 6000000000 units, more than 32 bits hold.
        Services->Messages.clear();
        Load(Text);
        EXPECT_EQ(PadTypeCount, 1);
        EXPECT_EQ(Messages(), std::vector<std::string> { "Bad Format In Pad Type File" });
    }
    // A missing file is reported and changes nothing.
    Services->Messages.clear();
    LoadPadTypeFile(PathOf("MISSING.PAD"));
    EXPECT_EQ(PadTypeCount, 1);
    EXPECT_EQ(Messages().size(), 1u);
    // So is a named pipe, at once.
    Services->Messages.clear();
    AbortRequested = false;
    ASSERT_TRUE(MakeNamedPipe(PathOf("PIPE.PAD")));
    // Must be running before the load starts: opening a pipe for reading normally blocks until a
    // writer appears, and the test would hang.
    TPipeWatch Watch(PathOf("PIPE.PAD"));
    LoadPadTypeFile(PathOf("PIPE.PAD"));
    EXPECT_FALSE(Watch.Stop()) << "the load waited on the pipe";
    EXPECT_EQ(PadTypeCount, 1);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Invalid File Access" });
}

TEST_F(PadTypesTest, TheListHoldsTwoHundred)
{
    std::string Text = "PADTYPEFILE 2.0\r\n";
    for (int I = 0; I < 250; ++I)
        Text += "P" + std::to_string(I) + "\r\n1 1 100 100 50\r\n";
    Load(Text);
    EXPECT_EQ(PadTypeCount, PadTypeListMax);
    // Fifty entries are over the limit, yet the message comes once.
    EXPECT_EQ(Messages(), std::vector<std::string> { "No Pad Type Space (200 Limit)" });
    EXPECT_TRUE(PadTypeListFull());
}

TEST_F(PadTypesTest, SaveAndLoadKeepEveryValueWithBlanksBetweenWideValues)
{
    // Arguments are the name, three shapes, three X sizes, three Y sizes, layer type and hole. The
    // file regroups them as shape, X, Y per group.
    AddPadType("WIDE", 1, 2, 3, 999999999, 10, -20, 123456789, 30, 40, 0, 100000000);
    AddPadType("NARROW", 3, 2, 1, 5, 6, 7, 8, 9, 10, 1, 11);
    SavePadTypeFile(PathOf("OUT.PAD"));
    std::string Written = ReadFile(PathOf("OUT.PAD"));
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(Written.rfind("PADTYPEFILE 3.0\r\nWIDE\r\n", 0), 0u);
    // The columns stay; a value as wide as its column still stands apart.
    EXPECT_NE(
        Written.find("     1 999999999 123456789     2       10       30     3      -20       40"), std::string::npos);
    EXPECT_NE(Written.find("     0 100000000\r\n"), std::string::npos);
    ClearPadTypes();
    LoadPadTypeFile(PathOf("OUT.PAD"));
    ASSERT_EQ(PadTypeCount, 2);
    EXPECT_EQ(PadTypes[0].Name, "WIDE");
    EXPECT_EQ(PadTypes[0].XSize[0], 999999999);
    EXPECT_EQ(PadTypes[0].YSize[0], 123456789);
    EXPECT_EQ(PadTypes[0].XSize[2], -20);
    EXPECT_EQ(PadTypes[0].Shape[1], 2);
    EXPECT_EQ(PadTypes[0].HoleSize, 100000000);
    EXPECT_EQ(PadTypes[1].Name, "NARROW");
    EXPECT_EQ(PadTypes[1].YSize[2], 10);
    EXPECT_EQ(PadTypes[1].LayerType, 1);
    EXPECT_EQ(CurrentPadTypeIndex, 1);
}

TEST_F(PadTypesTest, DeleteAndClearKeepTheCurrentIndexOnTheList)
{
    for (const char* N : { "A", "B", "C" })
        AddPadType(N, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    SelectPadType("C");
    // Removing an entry ahead of the current one moves it from 3 to 2; removing the current one
    // itself leaves no selection.
    DeletePadType(1);
    EXPECT_EQ(CurrentPadTypeIndex, 2);
    EXPECT_EQ(SessionSettings->PadTypeName, "C");
    DeletePadType(2);
    EXPECT_EQ(CurrentPadTypeIndex, 0);
    EXPECT_EQ(SessionSettings->PadTypeName, "");
    SelectPadType("B");
    ClearPadTypes();
    EXPECT_EQ(CurrentPadTypeIndex, 0);
    EXPECT_EQ(SessionSettings->PadTypeName, "");
}

TEST_F(PadTypesTest, MergeAppendsTheNamedEntryOnly)
{
    AddPadType("OWN", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    WriteFile(PathOf("M.PAD"), "PADTYPEFILE\r\nfirst\r\n1 1 10 10 5\r\nsecond\r\n2 0 20 30 0\r\n");
    // Both replies are queued before MergePadType asks for them. The typed "second" matches the
    // stored SECOND, and its single Y of 30 mils fills the middle group too.
    Services->AnswerFile(PathOf("M.PAD"));
    Services->AnswerPrompt("second");
    MergePadType();
    ASSERT_EQ(PadTypeCount, 2);
    EXPECT_EQ(PadTypes[1].Name, "SECOND");
    EXPECT_EQ(PadTypes[1].YSize[1], 300000);
    // Neither adding nor merging selects an entry.
    EXPECT_EQ(CurrentPadTypeIndex, 0);
    Services->AnswerFile(PathOf("M.PAD"));
    Services->AnswerPrompt("THIRD");
    MergePadType();
    EXPECT_EQ(PadTypeCount, 2);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Pad Type Not Found" });
}

TEST_F(PadTypesTest, PadToPlaceAnswersTheGlobalPadWhenTabPopsTheDialog)
{
    AddPadType("T1", 2, 2, 2, 7, 7, 7, 8, 8, 8, 1, 3);
    SelectPadType("T1");
    SessionSettings->TabPopsDialog = 0;
    std::string Name;
    TPadToPlace V;
    PadToPlace(Name, V);
    EXPECT_EQ(Name, "T1");
    EXPECT_EQ(V.YSize[1], 8);
    // Holds the layer type, 1, when a pad type answers, but a real layer when the template does.
    EXPECT_EQ(V.LayerTypeOrLayer, 1);
    SessionSettings->TabPopsDialog = 1;
    PadToPlace(Name, V);
    EXPECT_EQ(Name, "Global Pad");
    EXPECT_EQ(V.LayerTypeOrLayer, PadTemplate->Layer);
    SessionSettings->TabPopsDialog = 0;
}
