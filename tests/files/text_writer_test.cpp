// The text writer: what it writes, the round trips of 2.70, of the 1.10 export and against the binary
// format, the selection file, and saves that fail.
#include "files/binary_board_reader.h"
#include "files/binary_board_writer.h"
#include "files/binary_format.h"
#include "files/board_file_io.h"
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
#include "files/text_board_writer.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_fields.h"
#include "model/status_word.h"
#include "tests/files/files_fixture.h"
#include "tests/files/text_fixtures.h"
#include "tests/support/board_generator.h"

#include <sstream>

namespace {

// Coordinates are counted in ten-thousandths of a mil. A 2.70 text file counts in thousandths, so
// it holds the value divided by 10, and a 1.10 file counts in whole mils, the value divided by
// 10,000.
constexpr TCoord Mil = 10'000;

// Copies a primitive to the heap and clears the links copied along with it, so the list insertion
// that follows starts from an unlinked node. Nothing here frees the copy: the callers hand it to
// an insert function.
template <class T>
T* Clone(const T& R)
{
    T* P = new T(R);
    P->Next = P->Prev = nullptr;
    return P;
}

// Collects the writer's pieces in memory, through a sink that accepts everything. The full save,
// the selection file and the 1.10 export share this signature, so a test picks one by argument. If
// the writer fails, the test is marked as failed but the bytes gathered so far are still returned.
std::string EncodeText(bool (*Writer)(TBinaryBlockSink, const std::string&) = WriteTextBoard)
{
    std::string Bytes;
    const bool Ok = Writer(
        [&](std::string_view Piece) {
            Bytes.append(Piece);
            return true;
        },
        "TEST.PCB");
    EXPECT_TRUE(Ok);
    return Bytes;
}

// The binary counterpart of EncodeText. It also serves as the means of comparing two boards: each
// is encoded and the bytes are compared.
std::string EncodeBinary()
{
    std::string Bytes;
    EXPECT_TRUE(WriteBinaryBoard(
        [&](std::string_view Block) {
            Bytes.append(Block);
            return true;
        },
        "TEST.PCB"));
    return Bytes;
}

// Splits at each CR LF and keeps empty lines: "A\r\n\r\nB\r\n" gives "A", "" and "B". Text after
// the last CR LF is not returned, but fails the check below.
std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
        Lines.push_back(Text.substr(Start, End - Start));
    // Start stands just past the last CR LF found, so it equals the size if nothing trails. An
    // empty text passes as well, with 0 on both sides.
    EXPECT_EQ(Start, Text.size()) << "every line ends with CR LF";
    return Lines;
}

// Reads into the board that is open, so the tests call OpenBoard first to keep the earlier
// contents out of the result. V must be the version the text was written in, and the view flag is
// dropped.
bool ReadText(const std::string& Text, int V)
{
    bool ViewRestored = false;
    return ReadTextBoardBytes(Text, V, "/boards/R.PCB", ViewRestored);
}

// Adds a track 10 mils wide on the top layer, to the component if one is given and otherwise to
// the free tracks. One test tells its own tracks from the sample's 12 mil track by this width, so
// change both together.
TTrack* AddTestTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TComponent* Owner = nullptr)
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2;
    T.Width = 10 * Mil;
    T.Layer = TopLayer;
    TTrack* R = Clone(T);
    if (Owner)
        InsertComponentTrack(R, Owner);
    else
        InsertTrack(R);
    return R;
}

} // namespace

// The parameter is the seed handed to GenerateBoard.
class TextRoundTrip : public FilesTest, public ::testing::WithParamInterface<std::uint32_t> { };

// The second and third texts are compared, not the first and second: a generated board can hold
// values finer than the file's unit, and the first trip through text settles them.
TEST_P(TextRoundTrip, WriteReadWriteGivesTheSameText)
{
    OpenBoard();
    GenerateBoard(GetParam(), TBoardShape {});
    const std::string First = EncodeText();
    OpenBoard();
    ASSERT_TRUE(ReadText(First, tv_270)) << ::testing::PrintToString(Messages());
    const std::string Second = EncodeText();
    OpenBoard();
    ASSERT_TRUE(ReadText(Second, tv_270));
    const std::string Third = EncodeText();
    EXPECT_EQ(Second, Third);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

// One board is saved in both formats, each save is read into a fresh board, and both boards are
// then encoded in binary. The comparison is thus between two results of the same writer, and a
// difference comes from what a format lost or changed on the way.
TEST_P(TextRoundTrip, SavedInBinaryAndInTextTheBoardReadsBackEqual)
{
    OpenBoard();
    GenerateBoard(GetParam(), TBoardShape {});
    // Once through text, every value is one both formats hold exactly.
    const std::string Text = EncodeText();
    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_270));
    const std::string Binary = EncodeBinary();
    const std::string TextAgain = EncodeText();
    OpenBoard();
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(Binary, bv_270, "B.PCB", ViewRestored));
    const std::string FromBinary = EncodeBinary();
    OpenBoard();
    ASSERT_TRUE(ReadText(TextAgain, tv_270));
    const std::string FromText = EncodeBinary();
    // Comparing inside EXPECT_TRUE keeps the raw binary bytes out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(FromBinary == FromText);
    // Against the binary save made before the reload, just the length is compared.
    EXPECT_EQ(Binary.size(), FromText.size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextRoundTrip, ::testing::Values(1u, 2u, 42u, 1234u));

// V is the version of the sample text, while EncodeText writes 2.70 whatever was read, hence
// tv_270 for the second read. Unlike the generated boards, the samples must be stable from the
// first save on.
TEST_F(FilesTest, EveryOlderTextVersionSavesAsTheSameBoardOnceRead)
{
    for (int V = 0; V < TextVersionCount; ++V) {
        OpenBoard();
        ASSERT_TRUE(ReadText(OneOfEachText(V), V)) << V << ::testing::PrintToString(Messages());
        const std::string First = EncodeText();
        OpenBoard();
        ASSERT_TRUE(ReadText(First, tv_270)) << V;
        EXPECT_EQ(First, EncodeText()) << V;
    }
}

// Lines are found by their distance from a keyword, so a line added to or taken from a record
// shifts the offsets used here.
TEST_F(FilesTest, TheLayoutOfATextSave)
{
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    AddTestTrack(5, 5, 5, 5, GetBoardComponentList()); // zero length: neither counted nor written
    AddTestTrack(-15, 0, 100, 0);
    const std::vector<std::string> L = LinesOf(EncodeText());
    ASSERT_GT(L.size(), 3u);
    EXPECT_EQ(L[0], "PCB FILE 6 VERSION 2.70");
    // The second figure counts tracks, those of components included: the sample's free track and
    // its component's track, plus the one from -15 to 100, make 3. The zero-length track is
    // missing from it.
    EXPECT_EQ(L[1], "1 3 2 1 1 1 1 1 2 1");
    EXPECT_EQ(L[2], "COMP");
    EXPECT_EQ(L[3], "DIP2");
    EXPECT_EQ(L[4].substr(0, 26), "0 0 1000000 1000000 1 1 1 ");
    EXPECT_EQ(L[4].substr(L[4].size() - 11), " 90.000 0 1");
    auto At = [&](const std::string& Keyword) {
        auto It = std::find(L.begin(), L.end(), Keyword);
        EXPECT_NE(It, L.end()) << Keyword;
        return It;
    };
    // -15 units is -1.5 thousandths of a mil: truncated toward zero.
    auto Track = std::find(L.begin(), L.end(), "0 0 -1 0 10 0 10000 1 1 0 0");
    // The other values of that line scale the same way: 100 units become 10, and the width of
    // 100,000 units becomes 10000.
    EXPECT_NE(Track, L.end());
    EXPECT_EQ(*(Track + 1), " 0 0 1");
    EXPECT_EQ(*(At("FV") + 1), "0 0 5000000 5000000 50000 28000 1 0 1 0 3000 15000 1");
    EXPECT_EQ(*(At("FP") + 1),
        "0 0 6000000 6000000 70000 50000 2 70000 50000 2 70000 50000 2 0 0 1 1 0 45.000 4000 "
        "1000 12000 11000 13000 2 1");
    EXPECT_EQ(*(At("FP") + 2), "TP");
    auto Net = At("NETDEF");
    // Between the parentheses stand the nodes, as component number and pad number, with 0 as the
    // component for a free pad. Taking thirteen lines up to DEFAULTS also proves that nothing else
    // follows the net's twelve.
    EXPECT_EQ(std::vector<std::string>(Net, Net + 13),
        (std::vector<std::string> { "NETDEF", "GND", "12000 50000 3 1", "(", " 1 1 ", " 0 1 ", ")", "{", " 1 2 1 0 0",
            "}", "1 2 5", "34 255 1", "DEFAULTS" }));
    auto Polygon = At("PG");
    EXPECT_EQ(*(Polygon + 10), " 0 1 0 0");
    // The next keyword directly after the eleventh line shows that the polygon record has ended
    // there.
    EXPECT_EQ(*(Polygon + 11), "FA");
    auto Defaults = At("DEFAULTS");
    // This line holds the zoom; the one 49 lines after the keyword holds the ECO file name.
    EXPECT_EQ(*(Defaults + 6), "3  0.002");
    EXPECT_EQ(*(Defaults + 49), "0 /boards/one.eco");
    auto Options = At("OPTIONS");
    // The keyword, 119 lines of options and the closing ENDPCB: the options are the last section
    // of the file.
    EXPECT_EQ(L.end() - Options, 1 + 119 + 1);
    EXPECT_EQ(L.back(), "ENDPCB");
}

TEST_F(FilesTest, ZoomStrokeWidthAndEcoNameComeBackFromATextSave)
{
    OpenBoard();
    // Three decimals would turn this zoom into 0.000, so it comes back only if the writer switches
    // to the exponent form.
    CurrentBoard->View.Zoom = 0.0002;
    CurrentBoard->View.EcoFileName = "/boards/log.eco";
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Text = "X";
    S.Height = 60 * Mil;
    S.LineWidth = 7 * Mil;
    S.Layer = TopOverlayLayer;
    InsertString(Clone(S));
    // Three rounds, each saving what the previous one read, so that a small error in one
    // conversion would add up and show.
    for (int Round = 0; Round < 3; ++Round) {
        const std::string Text = EncodeText();
        OpenBoard();
        ASSERT_TRUE(ReadText(Text, tv_270));
    }
    EXPECT_EQ(CurrentBoard->View.Zoom, 0.0002);
    EXPECT_EQ(CurrentBoard->View.EcoFileName, "/boards/log.eco");
    TStringPrim* Back = nullptr;
    // The loop keeps the last string visited, which is enough as the test inserts a single one.
    ForEachString([&](TStringPrim* R) { Back = R; });
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->LineWidth, 7 * Mil);
}

TEST_F(FilesTest, PadsAreNumberedWithinTheirComponentThenAmongTheFreePads)
{
    // Two components of two pads each and three free pads; the net's node is on U2's second pad.
    std::string Text = "PCB FILE 6 VERSION 2.70\r\n0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string Pad = "0 0 1000 1000 60 60 1 60 60 1 60 60 1 30 0 34 0 0 0.000 0 0 0 0 0 4 1\r\n";
    const std::string Str = "CS\r\n0 0 0 0 60000 0.000 0 1 17 0 0 0 0 9000 1\r\nU\r\n";
    // Both components get pads named A and B, in that order, so a pad's designator tells its
    // position but not its component.
    for (int C = 0; C < 2; ++C)
        Text += "COMP\r\nP\r\n0 0 0 0 1 1 0 0 0 0 0 0.000 1 1\r\n" + Str + Str + "CP\r\n" + Pad + "A\r\nCP\r\n" + Pad
            + "B\r\nENDCOMP\r\n";
    for (int P = 0; P < 3; ++P)
        Text += "FP\r\n" + Pad + "F\r\n";
    Text += "NETDEF\r\nN\r\n0 0 2 2\r\n(\r\n 2 2 \r\n)\r\n{\r\n}\r\n0 0 0\r\n34 0 0\r\nENDPCB\r\n";
    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_270)) << ::testing::PrintToString(Messages());
    TNet* N = GetBoardNetList();
    ASSERT_NE(N, nullptr);
    ASSERT_NE(N->NodeList, nullptr);
    ASSERT_NE(N->NodeList->Pad, nullptr);
    // B proves the second pad was taken, but both components have a B. That it is the one on the
    // second component follows from the node line checked at the end.
    EXPECT_EQ(N->NodeList->Pad->Designator, "B");
    const std::vector<std::string> L = LinesOf(EncodeText());
    // The indexes are gathered after the save, components first. Numbering restarts at 1 in each
    // component and once more for the free pads, which gives 1 2, 1 2 and 1 2 3.
    std::vector<int> PadIndexes;
    ForEachComponent(
        [&](TComponent* C) { ForEachPadInList([&](TPad* P) { PadIndexes.push_back(P->Index); }, C->PadList); });
    ForEachPad([&](TPad* P) { PadIndexes.push_back(P->Index); });
    EXPECT_EQ(PadIndexes, (std::vector<int> { 1, 2, 1, 2, 1, 2, 3 }));
    auto Open = std::find(L.begin(), L.end(), "(");
    ASSERT_NE(Open, L.end());
    EXPECT_EQ(*(Open + 1), " 2 2 ");
}

TEST_F(FilesTest, TheOneTenExportReadsBackThroughTheOneOneReader)
{
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    // Mid and bottom differ: the export writes the size on the pad's own layer (top).
    ForEachPad([](TPad* P) {
        P->BottomXSize = 99 * Mil;
        // One unit short of 6001 mils. The export must truncate this to 6000, while the ordinary
        // save, in thousandths, writes 60,009,999 / 10 = 6000999.
        P->X = 6000 * Mil + 9'999;
    });
    const std::string Text = EncodeText(ExportTextBoardV110);
    const std::vector<std::string> L = LinesOf(Text);
    EXPECT_EQ(L[0], "PCB FILE 6 VERSION 1.10");
    // The export leaves out polygons, defaults and options, which is why ENDPCB comes right after
    // the net further down.
    EXPECT_EQ(std::find(L.begin(), L.end(), "PG"), L.end());
    EXPECT_EQ(std::find(L.begin(), L.end(), "DEFAULTS"), L.end());
    EXPECT_EQ(std::find(L.begin(), L.end(), "OPTIONS"), L.end());
    auto Pad = std::find(L.begin(), L.end(), "FP");
    ASSERT_NE(Pad, L.end());
    EXPECT_EQ(*(Pad + 1), "0 0 6000 6000 70 50 2 0 0 1 1 0");
    auto Track = std::find(L.begin(), L.end(), "FT");
    // A track takes one line after its keyword here; the 2.70 save adds a second one, such as " 0
    // 0 1".
    EXPECT_EQ(*(Track + 2), "FF");
    auto Net = std::find(L.begin(), L.end(), "NETDEF");
    EXPECT_EQ(*(Net + 9), "}");
    EXPECT_EQ(*(Net + 10), "ENDPCB");
    // The next ordinary save is in thousandths of a mil again.
    EXPECT_NE(EncodeText().find("6000999 6000000"), std::string::npos);

    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_11)) << ::testing::PrintToString(Messages());
    TPad* P = nullptr;
    ForEachPad([&](TPad* R) { P = R; });
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->X, 6000 * Mil);
    // The export carries one size per pad, so the reader gives the bottom layer the 70 mils of the
    // top and the 99 set above is gone.
    EXPECT_EQ(P->BottomXSize, 70 * Mil);
    EXPECT_EQ(CountList(GetBoardComponentList()), 1);
    EXPECT_EQ(CountList(GetBoardNetList()->NodeList), 2);
    int Tracks = 0;
    // Adds 1 for each track of 12 mils, the width of the sample's free track, so this checks that
    // widths are scaled back from mils too.
    ForEachTrack([&](TTrack* T) { Tracks += T->Width == 12 * Mil; });
    EXPECT_EQ(Tracks, 1);
}

TEST_F(FilesTest, ASelectionFileHoldsOnlyTheSelectionWithoutReferences)
{
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    ForEachTrack([](TTrack* T) { SelectPrimitive(T); });
    const std::vector<std::string> L = LinesOf(EncodeText(WriteTextSelection));
    // The counts in the second line still describe the whole board: they name a component although
    // no COMP record follows.
    EXPECT_EQ(L,
        (std::vector<std::string> { "PCB FILE 6 VERSION 2.70", "1 2 2 1 1 1 1 1 2 1", "FT",
            "1 0 2000000 3000000 2500000 3000000 12000 1 0 0 0", " 0 0 1", "ENDPCB" }));
    // The track stays selected, so this second selection file holds the component and the track
    // together.
    ForEachComponent([](TComponent* C) { SelectPrimitive(C); });
    const std::string Text = EncodeText(WriteTextSelection);
    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_270));
    ASSERT_EQ(CountList(GetBoardComponentList()), 1);
    EXPECT_EQ(CountList(GetBoardComponentList()->PadList), 1);
    EXPECT_EQ(GetBoardNetList(), nullptr);
    int Tracks = 0;
    // With no net in the file, the track must come back without one.
    ForEachTrack([&](TTrack* T) { Tracks += T->Net == nullptr; });
    EXPECT_EQ(Tracks, 1);
}

TEST_F(FilesTest, ATextSaveThatFailsLeavesTheOldFile)
{
    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    // The hooks are global and are put back at the end. Use EXPECT rather than ASSERT in between:
    // a failed ASSERT returns at once and would leave the text hooks installed for later tests.
    TBoardFormatHooks Saved = BoardFormatHooks;
    InstallTextBoardFormat();
    const std::string Name = PathOf("T.PCB");
    WriteFile(Name, "old board");
    // The faults strike at different stages of a save, and after each the file under the real name
    // must still have its old contents.
    for (TSafeFileFault Fault : { TSafeFileFault::Write, TSafeFileFault::Flush, TSafeFileFault::Rename }) {
        InjectSafeFileFault(Fault);
        EXPECT_FALSE(SaveBoardFile(Name, bsf_Text));
        EXPECT_EQ(ReadFile(Name), "old board");
        // Cleared so that an abort request left by the failed save cannot carry over into the next
        // round.
        AbortRequested = false;
    }
    InjectSafeFileFault(TSafeFileFault::None);
    EXPECT_TRUE(SaveBoardFile(Name, bsf_Text11));
    EXPECT_EQ(ReadFile(Name).substr(0, 23), "PCB FILE 6 VERSION 1.10");
    EXPECT_TRUE(SaveBoardFile(Name, bsf_Text));
    OpenBoard();
    bool ViewRestored = false;
    // No version is passed here, so the loader has to tell from the file itself that it is a text
    // board.
    EXPECT_EQ(LoadBoardFile(Name, ViewRestored), lr_Loaded) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(ViewRestored);
    EXPECT_EQ(CountList(GetBoardComponentList()), 1);
    BoardFormatHooks = Saved;
}

// Reals go out in the format's fixed fields whether or not three decimals hold them; the grids (and a zoom
// that three decimals would lose) keep the exponent form of width 23.
TEST_F(FilesTest, RealsTakeTheFormatsFixedFields)
{
    // The width is a minimum: 0.0 in 6 places gets a leading blank, while 45.123 simply outgrows
    // 4. Minus zero loses its sign, 359.9996 rounds up to 360.000 without wrapping to 0, and
    // 1.0005 gives 1.000 because the nearest double lies just below it.
    const struct {
        double Value;
        int Width;
        const char* Text;
    } Cases[] = { { 45.1234567, 4, "45.123" }, { 90.0, 4, "90.000" }, { 0.0, 6, " 0.000" }, { -0.0, 4, "0.000" },
        { 359.9996, 4, "360.000" }, { 1.0005, 5, "1.000" }, { -12.25, 6, "-12.250" } };
    for (const auto& C : Cases)
        EXPECT_EQ(FormatTextReal(C.Value, C.Width, 3), C.Text) << C.Value;

    OpenBoard();
    ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
    ForEachArc([](TArc* A) { A->StartAngle = 45.1234567; });
    ForEachPad([](TPad* P) { P->Rotation = 30.0004; });
    GetBoardComponentList()->Rotation = 0.0;
    CurrentBoard->PrintPlotOptions->PrintScale = 1.23456;
    CurrentBoard->PrintPlotOptions->PrintXCorrect = CurrentBoard->PrintPlotOptions->PrintYCorrect = 1.0;
    CurrentBoard->ShapeRouterSetup->WireGrid = 0.1;
    CurrentBoard->View.Zoom = 0.002;
    const std::vector<std::string> L = LinesOf(EncodeText());
    // Gives the line Offset lines after the keyword, or an empty string if the keyword is absent
    // or the text ends before that line.
    auto After = [&](const std::string& Keyword, int Offset) {
        auto It = std::find(L.begin(), L.end(), Keyword);
        return It == L.end() || L.end() - It <= Offset ? std::string() : *(It + Offset);
    };
    const auto FreeArc = std::find_if(
        L.begin(), L.end(), [](const std::string& Line) { return Line.starts_with("0 0 4000000 4000000 100000 "); });
    // The centre at 4000 mils and the radius of 100 mils pick out the free arc, whatever other
    // arcs the board writes.
    ASSERT_NE(FreeArc, L.end());
    EXPECT_EQ(*FreeArc, "0 0 4000000 4000000 100000 45.123 360.000 10000 1 0 0");
    EXPECT_NE(After("FP", 1).find(" 30.000 "), std::string::npos) << After("FP", 1);
    // Two blanks precede the zero: one separates the fields, the other pads 0.000 to six places.
    // The 90.000 of the layout test fills all six.
    EXPECT_EQ(After("COMP", 2).substr(After("COMP", 2).size() - 11), "  0.000 0 1");
    EXPECT_EQ(After("DEFAULTS", 6), "3  0.002");
    EXPECT_EQ(After("OPTIONS", 7).substr(After("OPTIONS", 7).size() - 17), "1.235 1.000 1.000");
    const std::string WireGridLine = After("OPTIONS", 113);
    // The exponent form takes 23 places: a blank, sixteen characters of mantissa and six of
    // exponent.
    EXPECT_NE(WireGridLine.find(" 1.00000000000000E-0001"), std::string::npos) << WireGridLine;
    for (std::size_t I = 0; I < L.size(); ++I)
        if (L[I].find("E+") != std::string::npos || L[I].find("E-") != std::string::npos) {
            // Exponents may appear on two lines only, the fifth after DEFAULTS and the wire
            // grid's.
            EXPECT_TRUE(L[I] == After("DEFAULTS", 5) || L[I] == WireGridLine) << I << ": " << L[I];
        }
}

// A track shorter than the file's unit keeps its copper: its ends are written one file unit apart (along
// its longer side) rather than on one point, which the next save would drop.
TEST_F(FilesTest, TracksShorterThanTheFileUnitKeepTheirCopper)
{
    // Ends in tenths of a file unit from a corner on the file's grid: both ends of each fall on one file point.
    const struct {
        // In the first row the ends lie 0 and 5 tenths past the corner, so both truncate to the
        // corner itself. The second runs leftward with X as its longer side (7 against 3), the
        // third is vertical, and the last lies far out for the BoardLimit check below.
        TCoord CornerX, CornerY;
        int X1, Y1, X2, Y2;
    } Short[] = { { 1000 * Mil, 1000 * Mil, 0, 0, 5, 0 }, { 2000 * Mil, 2000 * Mil, 8, 0, 1, 3 },
        { 3000 * Mil, 3000 * Mil, 0, 9, 0, 0 }, { 99'998 * Mil, 500 * Mil, 1, 0, 9, 0 } };
    for (const bool Export : { false, true }) {
        OpenBoard();
        ASSERT_TRUE(ReadText(OneOfEachText(tv_270), tv_270));
        // One file unit in board units: a whole mil for the export, a thousandth of a mil for
        // 2.70.
        const TCoord Unit = Export ? 10'000 : 10;
        std::vector<TTrack*> Added;
        for (const auto& S : Short)
            Added.push_back(AddTestTrack(S.CornerX + S.X1 * Unit / 10, S.CornerY + S.Y1 * Unit / 10,
                S.CornerX + S.X2 * Unit / 10, S.CornerY + S.Y2 * Unit / 10));
        // Half a file unit long and owned by the component, so it is not in Added; the count of
        // the component's tracks below covers it.
        AddTestTrack(4000 * Mil, 4000 * Mil, 4000 * Mil + Unit / 2, 4000 * Mil, GetBoardComponentList());
        // The coordinates are copied now, since the tracks belong to the board that OpenBoard is
        // about to replace.
        std::vector<std::array<TCoord, 4>> Before;
        for (TTrack* T : Added)
            Before.push_back({ T->X1, T->Y1, T->X2, T->Y2 });
        const std::string Text = EncodeText(Export ? ExportTextBoardV110 : WriteTextBoard);
        OpenBoard();
        ASSERT_TRUE(ReadText(Text, Export ? tv_11 : tv_270)) << Export;
        std::vector<TTrack*> Back;
        ForEachTrack([&](TTrack* T) {
            if (T->Width == 10 * Mil)
                Back.push_back(T);
        });
        ASSERT_EQ(Back.size(), Added.size()) << Export;
        // The corners lie far apart: in order of X the tracks pair up.
        std::sort(Before.begin(), Before.end());
        std::sort(Back.begin(), Back.end(), [](const TTrack* A, const TTrack* B) { return A->X1 < B->X1; });
        for (std::size_t I = 0; I < Back.size(); ++I) {
            const TTrack* T = Back[I];
            EXPECT_TRUE(T->X1 != T->X2 || T->Y1 != T->Y2) << Export << " " << I;
            // Each end stays within the truncation and the one unit it may be moved on.
            const auto& B = Before[I];
            for (auto [Now, Was] : { std::pair { T->X1, B[0] }, { T->Y1, B[1] }, { T->X2, B[2] }, { T->Y2, B[3] } })
                EXPECT_LT(std::abs(Now - Was), 2 * Unit) << Export << " " << I;
            EXPECT_LE(std::max(T->X1, T->X2), BoardLimit);
        }
        // The sample component's own track and the short one added to it.
        EXPECT_EQ(CountList(GetBoardComponentList()->TrackList), 2) << Export;
        // Once read back, the tracks are saved as they are.
        if (!Export) {
            const std::string Second = EncodeText();
            OpenBoard();
            ASSERT_TRUE(ReadText(Second, tv_270));
            EXPECT_EQ(EncodeText(), Second);
        }
    }
}

// The board: every one of the routed reference board's tracks survives a text save.
TEST_F(FilesTest, TheRoutedReferenceBoardKeepsEveryTrackThroughATextSave)
{
    OpenBoard();
    const std::string Bytes = ReadFile(std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.pcb");
    ASSERT_FALSE(Bytes.empty());
    bool ViewRestored = false;
    ASSERT_TRUE(ReadBinaryBoardBytes(Bytes, bv_270, "n1000-routed.pcb", ViewRestored));
    int Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    // Pins the contents of the reference file, so that a different board there is noticed before
    // the round trip is judged.
    ASSERT_EQ(Tracks, 13'888);
    const std::string Text = EncodeText();
    OpenBoard();
    ASSERT_TRUE(ReadText(Text, tv_270));
    int Back = 0, Points = 0;
    ForEachTrack([&](TTrack* T) {
        ++Back;
        // Counts tracks whose ends came back on one point. The total alone would not reveal them,
        // as they would still be counted here and be dropped by the next save.
        Points += T->X1 == T->X2 && T->Y1 == T->Y2;
    });
    EXPECT_EQ(Back, Tracks);
    EXPECT_EQ(Points, 0);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}
