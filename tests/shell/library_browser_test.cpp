// Library > Components...: the open libraries and their patterns, the preview's zoom, Place Whole Library
// with one undo group, deleting a pattern, and the layers given back on close.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/component_library.h"
#include "files/ui/library_browser.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "platform/controls.h"
#include "platform/message_box.h"

namespace {

class LibraryBrowserTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetMessageBoxResponder([](MessageBoxKind Kind, const std::string&, const std::string&) {
            return Kind == mbk_YesNo ? IDYES : IDOK;
        });
        PostCommand(110);
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        // A library of two patterns: a 2,000 mil track, and a pad.
        const std::string Name = (Home / "parts.LIB").string();
        ASSERT_TRUE(WriteNewLibraryFile(Name));
        Library = OpenComponentLibrary(Name);
        ASSERT_NE(Library, nullptr);
        TComponent C;
        CopyComponentDefaults(&C);
        TComponent* Made = AddComponent(C);
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopOverlayLayer;
        T.X2 = MilToUnits(2000);
        T.Width = MilToUnits(10);
        InsertComponentTrack(NewTrack(T), Made);
        ASSERT_TRUE(WriteComponentToLibrary(Library, Made, "LONG"));
        TPad P;
        CopyPadDefaults(&P);
        P.TopXSize = P.TopYSize = MilToUnits(60);
        P.Designator = "1";
        TComponent* Other = AddComponent(C);
        InsertComponentPad(NewPad(P), Other);
        ASSERT_TRUE(WriteComponentToLibrary(Library, Other, "PAD"));
        UnlinkComponent(Made);
        UnlinkComponent(Other);
        FreeComponentWithContents(Made);
        FreeComponentWithContents(Other);
        SetLayerVisible(TopSolderLayer, false);
    }
    void TearDown() override
    {
        CloseAllComponentLibraries();
        FrameTest::TearDown();
    }
    static void Choose(HWindow D, int List, int Line)
    {
        SetDlgItemCurSel(D, List, Line);
        SendMessage(D, WM_COMMAND, static_cast<WParam>(MakeLParam(List, LBN_SELCHANGE)), 0);
    }
    TComponentLibrary* Library = nullptr;
};

TEST_F(LibraryBrowserTest, ListsPreviewsAndPlacesTheWholeLibraryInOneUndoStep)
{
    int Patterns = 0;
    bool Shown = false, Fits = false;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(GetDlgItemCount(D, 101), 1);
        Patterns = GetDlgItemCount(D, 102);
        Choose(D, 102, 0); // LONG
        auto* Browser = dynamic_cast<TLibraryBrowseDialog*>(WindowFromHandle(D));
        ASSERT_NE(Browser, nullptr);
        Shown = Browser->IsPatternShown();
        Rect R;
        GetClientRect(GetDlgItem(D, 200), R);
        // The first halving of the zoom at which 2,000 mil fit the preview.
        const double Zoom = Browser->PreviewZoomValue();
        Fits = MilToUnits(2000) * Zoom <= R.Width() && MilToUnits(2000) * Zoom * 2 > R.Width();
        // The track ends stand out by half its width.
        EXPECT_NE(GetDlgItemText(D, 181).find("2010mil"), std::string::npos) << GetDlgItemText(D, 181);
    });
    Script->Click(404);
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Patterns, 2);
    EXPECT_TRUE(Shown);
    EXPECT_TRUE(Fits);
    int Placed = 0;
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        ++Placed;
        EXPECT_EQ(C->RefX, MilToUnits(1000));
        EXPECT_EQ(C->DesignatorString->Text, C->Pattern);
    }
    EXPECT_EQ(Placed, 2);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Place Whole Library");
    EXPECT_FALSE(IsLayerVisible(TopSolderLayer)) << "the board's own layer visibility comes back";
}

TEST_F(LibraryBrowserTest, DeleteRemovesThePatternFromTheLibrary)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([](HWindow D) { Choose(D, 102, 1); }); // PAD
    Script->Click(322);
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCount(D, 102), 1); });
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(FindLibraryEntry(Library, "PAD"), 0);
    EXPECT_NE(FindLibraryEntry(Library, "LONG"), 0);
}

} // namespace

namespace {

TEST_F(LibraryBrowserTest, EditOpensThePatternAsABoardAndSaveWritesItBack)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([](HWindow D) { Choose(D, 102, 0); }); // LONG
    Script->Click(777);
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ASSERT_NE(CurrentBoard, nullptr);
    std::string Library, Pattern;
    ASSERT_TRUE(SplitLibraryBoardTitle(CurrentBoard->Title, Library, Pattern)) << CurrentBoard->Title;
    EXPECT_EQ(Pattern, "LONG");
    EXPECT_EQ(GetBoardOriginX(), MilToUnits(50000));
    // The pattern's reference point lies on the origin; lengthen its track and save it back.
    TTrack* Track = nullptr;
    ForEachTrack([&](TTrack* T) { Track = T; });
    ASSERT_NE(Track, nullptr);
    EXPECT_EQ(std::min(Track->X1, Track->X2), MilToUnits(50000));
    UnlinkTrack(Track);
    Track->X2 = Track->X1 + MilToUnits(3000);
    InsertTrack(Track);
    PostCommand(114);
    Pump();
    EXPECT_FALSE(IsBoardModified());
    TLibraryPatternLists Lists;
    ASSERT_TRUE(ReadLibraryComponent(
        this->Library, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, "LONG"));
    ASSERT_NE(Lists.Tracks, nullptr);
    EXPECT_EQ(
        std::max(Lists.Tracks->X1, Lists.Tracks->X2) - std::min(Lists.Tracks->X1, Lists.Tracks->X2), MilToUnits(3000));
    FreeLibraryPatternLists(Lists);
}

} // namespace
