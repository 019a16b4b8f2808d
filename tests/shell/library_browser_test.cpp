// Library > Components...: the open libraries and their patterns, the preview's zoom, Place Whole Library
// with one undo group, deleting a pattern, and the layers given back on close.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/component_library.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "ui/files/library_browser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class LibraryBrowserTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Yes/no questions are answered yes and other boxes OK, so no message box waits for a
        // person while Pump runs. The answer stays in force until FrameTest::TearDown clears it or
        // a test sets its own.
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
        // One set of defaults serves both components; what tells the patterns apart is the
        // primitive inserted into each and the name it is written under.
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
        // The components were needed just to be written out. They are unlinked before they are
        // freed, so the board's list keeps no pointer to them, and the board is empty again for
        // the tests that count what gets placed.
        UnlinkComponent(Made);
        UnlinkComponent(Other);
        FreeComponentWithContents(Made);
        FreeComponentWithContents(Other);
        // Hidden on purpose, so that a test can tell whether the browser gives the board its own
        // layer visibility back.
        SetLayerVisible(TopSolderLayer, false);
    }
    void TearDown() override
    {
        // The libraries are closed while their directory still exists, since FrameTest::TearDown
        // lets go of the temporary directory. This also runs after a test that has already closed
        // them.
        CloseAllComponentLibraries();
        FrameTest::TearDown();
    }
    // Selects a line and then sends the dialog the notification a list box gives when a person
    // picks one: the list's id in the low word, LBN_SELCHANGE in the high word. Being sent and not
    // posted, it has been handled when Choose returns.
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
    // The steps are just queued here and run from the script's timer inside the dialog's modal
    // loop. They must be in place before the command is posted, because Pump does not come back
    // until the dialog has closed.
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([&](HWindow D) {
        EXPECT_EQ(GetDlgItemCount(D, 101), 1);
        Patterns = GetDlgItemCount(D, 102);
        Choose(D, 102, 0); // LONG
        auto* Browser = dynamic_cast<TLibraryBrowseDialog*>(WindowFromHandle(D));
        // A failed ASSERT leaves this lambda and not the test. The step still counts as done, so
        // the later clicks close the dialog, and Shown and Fits stay false for the checks below.
        ASSERT_NE(Browser, nullptr);
        Shown = Browser->IsPatternShown();
        Rect R;
        GetClientRect(GetDlgItem(D, 200), R);
        // The first halving of the zoom at which 2,000 mil fit the preview.
        const double Zoom = Browser->PreviewZoomValue();
        // The track must fit at this zoom and no longer fit at twice it. In a preview 150 pixels
        // wide, a track drawn 100 long passes, as 200 would not fit; one drawn 70 long fails, as
        // 140 would have fitted too.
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
    // Both copies are expected with their reference point at 1,000 mil across and with the
    // pattern's name as designator, LONG and PAD.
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
    // Read in a step of its own, so the modal loop has turned and handled the click before the
    // lines are counted.
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemCount(D, 102), 1); });
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // Zero means the library has no entry of that name. LONG is looked up as well, to show that
    // the deletion took the chosen pattern and left the other.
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
    // This string hides the fixture's Library pointer for the rest of the test, which is why the
    // read further down says this->Library.
    std::string Library, Pattern;
    ASSERT_TRUE(SplitLibraryBoardTitle(CurrentBoard->Title, Library, Pattern)) << CurrentBoard->Title;
    EXPECT_EQ(Pattern, "LONG");
    EXPECT_EQ(GetBoardOriginX(), MilToUnits(50000));
    // The pattern's reference point lies on the origin; lengthen its track and save it back.
    TTrack* Track = nullptr;
    ForEachTrack([&](TTrack* T) { Track = T; });
    ASSERT_NE(Track, nullptr);
    EXPECT_EQ(std::min(Track->X1, Track->X2), MilToUnits(50000));
    // The track is off the board while its end changes, so that it is inserted with its final
    // coordinates.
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
    // The ends are compared by size because the stored track may run in either direction.
    EXPECT_EQ(
        std::max(Lists.Tracks->X1, Lists.Tracks->X2) - std::min(Lists.Tracks->X1, Lists.Tracks->X2), MilToUnits(3000));
    FreeLibraryPatternLists(Lists);
    // Neither the pattern's board nor the new board under it has a board file, so neither keeps an ECO log
    // (the program runs in the test's directory).
    SendMessage(static_cast<HWindow>(GetBoardWindow()), WM_CLOSE);
    Pump();
    for (const auto& Entry : std::filesystem::directory_iterator(Home))
        EXPECT_NE(Entry.path().extension(), ".ECO") << Entry.path();
}

// A pattern edited as a board goes back into its library or nowhere: the board file that shares the
// library's name beside it, and that file's backup, are never written over.
TEST_F(LibraryBrowserTest, APatternBoardIsNeverSavedOverTheBoardFileBesideItsLibrary)
{
    // A copy of the name, so that the lambdas changing the file's permissions need not go through
    // Library, which a later case closes.
    const std::string LibraryName = Library->FileName;
    const auto Put = [](const std::filesystem::path& Name, const std::string& Text) {
        std::ofstream(Name, std::ios::binary) << Text;
    };
    // Files are written and read in binary, so the comparison is byte for byte. A missing file
    // reads as an empty string and fails it as well.
    const auto Get = [](const std::filesystem::path& Name) {
        std::ifstream In(Name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    };
    Put(Home / "parts.PCB", "the board beside the library");
    Put(Home / "parts.BAK", "its backup");
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([](HWindow D) { Choose(D, 102, 0); }); // LONG
    Script->Click(777);
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    std::vector<std::string> Boxes;
    // Takes the place of the fixture's responder: it records each text and answers OK to
    // everything, yes/no questions included.
    SetMessageBoxResponder([&](MessageBoxKind, const std::string& Text, const std::string&) {
        Boxes.push_back(Text);
        return IDOK;
    });
    TTrack* Track = nullptr;
    ForEachTrack([&](TTrack* T) { Track = T; });
    ASSERT_NE(Track, nullptr);
    // Sets the length from X1, so calls do not add up. The board is marked modified by hand, and
    // the checks after each save rely on that flag.
    const auto Lengthen = [Track](TCoord Length) {
        UnlinkTrack(Track);
        Track->X2 = Track->X1 + Length;
        InsertTrack(Track);
        MarkBoardModified();
    };
    // Gives -1 when the pattern cannot be read or has no track, which no expected length equals.
    // The lists are freed in either case.
    const auto StoredLength = [this] {
        TLibraryPatternLists Lists;
        TCoord Length = -1;
        if (ReadLibraryComponent(
                Library, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, "LONG")
            && Lists.Tracks)
            Length = std::max(Lists.Tracks->X1, Lists.Tracks->X2) - std::min(Lists.Tracks->X1, Lists.Tracks->X2);
        FreeLibraryPatternLists(Lists);
        return Length;
    };

    // Break runs just before the command and Mend just after it; either may be empty. Box is a
    // part of the message expected, and an empty Box means the save must succeed.
    struct TCase {
        const char* Name;
        int Command;
        std::function<void()> Break, Mend;
        std::string Box;
    };
    const std::string ReadOnly = "Cannot Write to Read-Only File";
    // Setting permissions replaces the old ones by default, so the write bit goes; FreeLibrary
    // puts it back for the next case.
    const std::function<void()> LockLibrary
        = [&] { std::filesystem::permissions(LibraryName, std::filesystem::perms::owner_read); };
    const std::function<void()> FreeLibrary = [&] {
        std::filesystem::permissions(
            LibraryName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    };
    // Takes the pattern's one track off the board without freeing it, so RefillBoard can insert
    // the same track and the next Lengthen can unlink it again.
    const std::function<void()> EmptyBoard = [&] { UnlinkTrack(Track); };
    const std::function<void()> RefillBoard = [&] { InsertTrack(Track); };
    // The order matters. The sixth case closes the libraries and nothing reopens them, so the
    // seventh needs no Break, and the save that must succeed has to come before both.
    const TCase Cases[] = {
        { "Save into a read-only library", 114, LockLibrary, FreeLibrary, ReadOnly },
        { "Save All into a read-only library", 115, LockLibrary, FreeLibrary, ReadOnly },
        { "Save of an empty pattern", 114, EmptyBoard, RefillBoard, "No Selected Primitives" },
        { "Save All of an empty pattern", 115, EmptyBoard, RefillBoard, "No Selected Primitives" },
        { "Save All into the library", 115, nullptr, nullptr, "" },
        { "Save with no library open", 114, [] { CloseAllComponentLibraries(); }, nullptr,
            "No Libraries Have Been Opened" },
        { "Save All with no library open", 115, nullptr, nullptr, "No Libraries Have Been Opened" },
    };
    TCoord Length = MilToUnits(2000);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case has a length of its own, from 2,100 mil in the first to 2,500 in the fifth,
        // the one that succeeds. A length stored by an earlier, refused save would therefore not
        // match.
        Length += MilToUnits(100);
        Lengthen(Length);
        if (C.Break)
            C.Break();
        Boxes.clear();
        PostCommand(C.Command);
        Pump();
        if (C.Mend)
            C.Mend();
        EXPECT_EQ(Get(Home / "parts.PCB"), "the board beside the library");
        EXPECT_EQ(Get(Home / "parts.BAK"), "its backup");
        if (C.Box.empty()) {
            // The message after the check is evaluated only when the check fails, so front() is
            // not called on an empty vector.
            EXPECT_TRUE(Boxes.empty()) << Boxes.front();
            EXPECT_FALSE(IsBoardModified());
            EXPECT_EQ(StoredLength(), Length);
        } else {
            EXPECT_TRUE(std::any_of(
                Boxes.begin(), Boxes.end(), [&](const std::string& B) { return B.find(C.Box) != std::string::npos; }));
            // A refused save must leave the board marked as modified, since its changes are stored
            // nowhere.
            EXPECT_TRUE(IsBoardModified());
        }
    }
}

} // namespace

namespace {

// Place hides the browser while the board window takes the move: the proposed designator, the comment,
// a click that puts the copy down, and a cancelled second copy that brings the browser back.
TEST_F(LibraryBrowserTest, PlacePutsTheBrowsedPatternDownWithTheComponentMove)
{
    constexpr TCoord Low = 1'000'000, Pixel = 100'000;
    const TPixelBoard View = OpenPixelBoard("PLACE.PCB", Low, Pixel);
    SessionSettings->OnlineDrc = 0;
    // Whole multiples of Pixel from Low, so the point lies on the snap grid and survives the trip
    // through pixels unchanged: AtX is 21,000,000 and gives PX 200, and AtY is 16,000,000 and
    // gives 150 pixels up from the bottom.
    const TCoord AtX = Low + 200 * Pixel, AtY = Low + 150 * Pixel;
    const int PX = static_cast<int>((AtX - Low) / Pixel), PY = View.Height - static_cast<int>((AtY - Low) / Pixel);
    bool HiddenWhileMoving = false;
    std::string Proposed;
    HWindow Browser = 0;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Do([&](HWindow D) {
        // Kept because the script's target moves on to the prompts that follow, while the
        // browser's visibility is checked from one of them.
        Browser = D;
        Choose(D, 102, 1); // PAD
    });
    Script->Click(323);
    Script->WaitFor("ENTER_UCASE_STR");
    Script->Do([&](HWindow D) { Proposed = GetDlgItemText(D, 101); });
    Script->Type(101, "J7");
    Script->Click(IDOK);
    Script->WaitFor("ENTER_UNIT");
    Script->Type(101, "HEADER");
    // OK, and the mouse for the move that follows: it waits in the queue for the move's pick loop.
    Script->Do([&, PX, PY](HWindow D) {
        HiddenWhileMoving = Browser && !IsWindowVisible(Browser);
        // The button is clicked here and not by Script->Click, so that the click and the mouse
        // input for the move are queued together in one step.
        HWindow Ok = GetDlgItem(D, IDOK);
        SimulateMouse(Ok, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Ok, WM_LBUTTONUP, 4, 4);
        SimulateMouse(View.Window, WM_MOUSEMOVE, PX - 20, PY - 20);
        SimulateMouse(View.Window, WM_MOUSEMOVE, PX, PY);
        SimulateMouse(View.Window, WM_LBUTTONDOWN, PX, PY);
        SimulateMouse(View.Window, WM_LBUTTONUP, PX, PY);
    });
    Script->WaitFor("ENTER_UCASE_STR");
    Script->Click(IDCANCEL);
    // Waiting again makes the returned browser the script's target; without it the OK would go to
    // the cancelled prompt.
    Script->WaitFor("LIBRARY_BROWSE");
    Script->Click(IDOK);
    PostCommand(173);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Proposed, NextDesignatorLike("PAD"));
    EXPECT_TRUE(HiddenWhileMoving);
    ASSERT_EQ(CurrentBoard, View.Board->Document);
    TComponent* C = CurrentBoard->ComponentList;
    ASSERT_NE(C, nullptr);
    // The cancelled second copy must leave no component behind.
    EXPECT_EQ(C->Next, nullptr);
    EXPECT_EQ(C->Pattern, "PAD");
    EXPECT_EQ(C->DesignatorString->Text, "J7");
    EXPECT_EQ(C->CommentString->Text, "HEADER");
    EXPECT_EQ(C->RefX, AtX);
    EXPECT_EQ(C->RefY, AtY);
    ASSERT_NE(C->PadList, nullptr);
    EXPECT_EQ(C->PadList->X, AtX);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Place Component");
    // Component, designator, comment and pad went down as one group, so a single Undo has to empty
    // the list.
    PostCommand(99); // Undo
    Pump();
    EXPECT_EQ(CurrentBoard->ComponentList, nullptr);
}

} // namespace
