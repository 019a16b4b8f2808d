// The library browser.
#include "ui/files/library_browser.h"

#include "edit/place_commands.h"
#include "files/component_instancing.h"
#include "files/component_library.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "services/name_lists.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/redraw.h"
#include "view/view_transform.h"

#include <algorithm>

namespace {

constexpr int LibraryList = Dlg::LibraryBrowse::Listbox101;
constexpr int PatternList = Dlg::LibraryBrowse::Listbox102;
constexpr int AddButton = Dlg::LibraryBrowse::Add;
constexpr int CreateButton = Dlg::LibraryBrowse::Create;
constexpr int RemoveButton = Dlg::LibraryBrowse::Remove;
constexpr int NewButton = Dlg::LibraryBrowse::New;
constexpr int RenameButton = Dlg::LibraryBrowse::Rename;
constexpr int EditButton = Dlg::LibraryBrowse::Edit;
constexpr int EditAsButton = Dlg::LibraryBrowse::EditAs;
constexpr int DeleteButton = Dlg::LibraryBrowse::Delete;
constexpr int PlaceButton = Dlg::LibraryBrowse::Place;
constexpr int Preview = Dlg::LibraryBrowse::Ownerbutton200;
constexpr int XSizeText = Dlg::LibraryBrowse::XSize;
constexpr int YSizeText = Dlg::LibraryBrowse::YSize;
constexpr int ShowWholeButton = Dlg::LibraryBrowse::ShowWhole;
constexpr int ExpandButton = Dlg::LibraryBrowse::Expand;
constexpr int ContractButton = Dlg::LibraryBrowse::Contract;
constexpr int AddAllButton = Dlg::LibraryBrowse::AddAllComponents;
constexpr int PlaceAllButton = Dlg::LibraryBrowse::PlaceWholeLibrary;
constexpr int ReportButton = Dlg::LibraryBrowse::Report;
constexpr int ConfirmRemoveText = 55;
constexpr int ConfirmRenameText = 57;
constexpr int ReportFileNameText = 358;
constexpr int LibraryFullTextId = 187;

// Reads Next only after Proc has run, so Proc must neither delete the element nor unlink it.
template <typename T>
void ForList(T* Head, auto Proc)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        Proc(P);
}

} // namespace

// The push buttons all go through OnButton, so their actions can be written without looking at the
// notification. The two list boxes get handlers of their own, as they react to other codes.
TLibraryBrowseDialog::TLibraryBrowseDialog(Window* Parent)
    : TBaseDialog(Parent, "LIBRARY_BROWSE")
{
    Bind(WM_DRAWITEM, &TLibraryBrowseDialog::WMDrawItem);
    BindCommand(LibraryList, &TLibraryBrowseDialog::LibraryChanged);
    BindCommand(PatternList, &TLibraryBrowseDialog::PatternChanged);
    BindCommand(AddButton, [this](Message& M) { OnButton(M, [this] { AddLibrary(); }); });
    BindCommand(CreateButton, [this](Message& M) { OnButton(M, [this] { CreateLibrary(); }); });
    BindCommand(RemoveButton, [this](Message& M) { OnButton(M, [this] { RemoveLibrary(); }); });
    BindCommand(RenameButton, [this](Message& M) { OnButton(M, [this] { RenamePattern(); }); });
    BindCommand(NewButton, [this](Message& M) { OnButton(M, [this] { NewPattern(); }); });
    BindCommand(EditButton, [this](Message& M) { OnButton(M, [this] { EditPattern(false); }); });
    BindCommand(EditAsButton, [this](Message& M) { OnButton(M, [this] { EditPattern(true); }); });
    BindCommand(DeleteButton, [this](Message& M) { OnButton(M, [this] { DeletePattern(); }); });
    BindCommand(ShowWholeButton, [this](Message& M) { OnButton(M, [this] { FitPreview(); }); });
    BindCommand(ExpandButton, [this](Message& M) { OnButton(M, [this] { Zoom(2.0); }); });
    BindCommand(ContractButton, [this](Message& M) { OnButton(M, [this] { Zoom(0.5); }); });
    BindCommand(AddAllButton, [this](Message& M) { OnButton(M, [this] { AddAllComponents(); }); });
    BindCommand(PlaceButton, [this](Message& M) { OnButton(M, [this] { PlacePattern(); }); });
    BindCommand(PlaceAllButton, [this](Message& M) { OnButton(M, [this] { PlaceWholeLibrary(); }); });
    BindCommand(ReportButton, [this](Message& M) { OnButton(M, [this] { WriteReport(); }); });
}

TLibraryBrowseDialog::~TLibraryBrowseDialog()
{
    // The lists may already have been freed by Restore, which is harmless only as long as the free
    // leaves the heads empty. LoadPreview and ClearPreview depend on this as well.
    FreeLibraryPatternLists(Lists);
}

void TLibraryBrowseDialog::OnButton(Message& Msg, const std::function<void()>& Action)
{
    // A button can send other notifications under the same id, such as focus changes; only a click
    // may run the action.
    if (HiWord(Msg.wparam) == BN_CLICKED)
        Action();
}

void TLibraryBrowseDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    if (CurrentBoard) {
        // The preview shows every layer but the masks and planes; the board gets its own back on close.
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
            // Saved by slot number, so element 0 stays unused. Restore reads the array with the
            // same indices.
            SavedVisibility[static_cast<std::size_t>(Slot)] = IsLayerVisible(Slot);
            SetLayerVisible(Slot, Slot < TopPasteLayer || Slot > LastPlaneLayer);
        }
    }
    FillLibraries();
}

// Undoes what SetupWindow did to the board's layers. Ok and Cancel both call it before the base
// class closes the dialog; a further way of closing would have to do so too, or the board would
// keep the preview's layers.
void TLibraryBrowseDialog::Restore()
{
    FreeLibraryPatternLists(Lists);
    if (CurrentBoard)
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            SetLayerVisible(Slot, SavedVisibility[static_cast<std::size_t>(Slot)]);
}

void TLibraryBrowseDialog::Ok(Message& Msg)
{
    Restore();
    TBaseDialog::Ok(Msg);
}

void TLibraryBrowseDialog::Cancel(Message& Msg)
{
    Restore();
    TBaseDialog::Cancel(Msg);
}

// Looks the library up by the file name shown in the list on every call instead of keeping a
// pointer, so a library that was closed is not reached through an old one. The result is null with
// nothing selected.
TComponentLibrary* TLibraryBrowseDialog::SelectedLibrary()
{
    const int Line = GetDlgItemCurSel(Handle(), LibraryList);
    return Line < 0 ? nullptr : FindOpenLibrary(GetDlgItemString(Handle(), LibraryList, Line));
}

std::string TLibraryBrowseDialog::SelectedPattern()
{
    const int Line = GetDlgItemCurSel(Handle(), PatternList);
    return Line < 0 ? std::string() : GetDlgItemString(Handle(), PatternList, Line);
}

// Lists the open libraries again and selects the first. The pattern list is refilled by a direct
// call and does not wait for a notification about the selection.
void TLibraryBrowseDialog::FillLibraries()
{
    BeginBusyCursor();
    ResetDlgItemContent(Handle(), LibraryList);
    for (TComponentLibrary* L = OpenLibraries; L; L = L->Next)
        AddDlgItemString(Handle(), LibraryList, L->FileName);
    if (GetDlgItemCount(Handle(), LibraryList) > 0)
        SetDlgItemCurSel(Handle(), LibraryList, 0);
    EndBusyCursor();
    FillPatterns();
}

// Lists the patterns of the selected library. The names pass through the shared name list, which
// counts from 1, and have to be copied out before anything else fills it. The preview is cleared
// because the new list has no selected pattern.
void TLibraryBrowseDialog::FillPatterns()
{
    BeginBusyCursor();
    ResetDlgItemContent(Handle(), PatternList);
    Shown = SelectedLibrary();
    if (Shown && ListLibraryComponents(Shown))
        for (int I = 1; I <= GetNameListCount(); ++I)
            AddDlgItemString(Handle(), PatternList, GetNameListItem(I));
    EndBusyCursor();
    ClearPreview();
}

void TLibraryBrowseDialog::LibraryChanged(Message& Msg)
{
    const int Code = HiWord(Msg.wparam);
    if (Code == LBN_SELCHANGE || Code == LBN_DBLCLK)
        FillPatterns();
}

void TLibraryBrowseDialog::PatternChanged(Message& Msg)
{
    const int Code = HiWord(Msg.wparam);
    // While a paint is under way the lists are being drawn; LoadPreview would free them, so the
    // change is not acted on then.
    if ((Code == LBN_SELCHANGE || Code == LBN_DBLCLK) && !Painting)
        LoadPreview();
}

void TLibraryBrowseDialog::ClearPreview()
{
    FreeLibraryPatternLists(Lists);
    ComponentShown = false;
    RepaintPreview();
}

// Replaces the pattern held in Lists by the selected one and fits it to the box. If nothing is
// selected or the reading fails, the lists are emptied again, because a failed read may have
// filled some of them, and the empty preview is painted.
void TLibraryBrowseDialog::LoadPreview()
{
    FreeLibraryPatternLists(Lists);
    ComponentShown = false;
    TComponentLibrary* L = SelectedLibrary();
    const std::string Name = SelectedPattern();
    if (L && !Name.empty()
        && ReadLibraryComponent(
            L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, Name)) {
        ComponentShown = true;
        // The extents of the texts are computed after loading, before FitPreview asks for the
        // rectangle of each text.
        ForList(Lists.Strings, [](TStringPrim* S) { ComputeStringExtents(S); });
        FitPreview();
        return;
    }
    FreeLibraryPatternLists(Lists);
    RepaintPreview();
}

// Joins the rectangles of all primitives into one. The first rectangle is taken as it is, so a
// starting value of zero does not pull the box towards the origin. With no primitives it returns
// false and leaves the four arguments alone.
bool TLibraryBrowseDialog::PatternExtent(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2) const
{
    bool Any = false;
    auto Add = [&](TCoord A1, TCoord B1, TCoord A2, TCoord B2) {
        if (!Any) {
            X1 = A1, Y1 = B1, X2 = A2, Y2 = B2;
            Any = true;
            return;
        }
        X1 = std::min(X1, A1), Y1 = std::min(Y1, B1), X2 = std::max(X2, A2), Y2 = std::max(Y2, B2);
    };
    // Wraps a rectangle getter into a procedure for ForList, so that each primitive type supplies
    // only its getter.
    auto Box = [&](auto Getter) {
        return [&, Getter](auto* P) {
            TCoord A1, B1, A2, B2;
            Getter(P, A1, B1, A2, B2);
            Add(A1, B1, A2, B2);
        };
    };
    ForList(Lists.Tracks,
        Box([](TTrack* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetTrackRectangle(P, A, B, C, D); }));
    ForList(
        Lists.Vias, Box([](TVia* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetViaRectangle(P, A, B, C, D); }));
    ForList(Lists.Fills,
        Box([](TFill* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetFillRectangle(P, A, B, C, D); }));
    ForList(
        Lists.Arcs, Box([](TArc* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetArcRectangle(P, A, B, C, D); }));
    ForList(
        Lists.Pads, Box([](TPad* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetPadRectangle(P, A, B, C, D); }));
    ForList(Lists.Strings,
        Box([](TStringPrim* P, TCoord& A, TCoord& B, TCoord& C, TCoord& D) { GetStringRectangle(P, A, B, C, D); }));
    return Any;
}

void TLibraryBrowseDialog::FitPreview()
{
    if (!ComponentShown)
        return;
    // The zeros matter for a pattern without primitives: PatternExtent does not set them then, and
    // the size comes out as 0.
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    PatternExtent(X1, Y1, X2, Y2);
    // Each half is taken before adding, so that the sum of two large coordinates cannot overflow.
    CentreX = X1 / 2 + X2 / 2;
    CentreY = Y1 / 2 + Y2 / 2;
    Width = X2 - X1;
    Height = Y2 - Y1;
    Rect R;
    GetClientRect(GetDlgItem(Handle(), Preview), R);
    // Starts at the largest zoom and halves it until both sides fit or the lower limit stops it.
    // If the pattern is five times too wide at MaxZoom, three halvings bring it to 0.625 of the
    // box. The zoom is a power-of-two step below MaxZoom, so the pattern seldom fills the box
    // exactly.
    PreviewZoom = MaxZoom;
    while (PreviewZoom > MinZoom && (Width * PreviewZoom > R.Width() || Height * PreviewZoom > R.Height()))
        PreviewZoom /= 2;
    RepaintPreview();
}

// Changes the scale around the unchanged centre; the clamp keeps repeated clicks within the
// limits.
void TLibraryBrowseDialog::Zoom(double Factor)
{
    if (!ComponentShown)
        return;
    PreviewZoom = std::clamp(PreviewZoom * Factor, MinZoom, MaxZoom);
    RepaintPreview();
}

void TLibraryBrowseDialog::RepaintPreview()
{
    // The background need not be erased here, since WMDrawItem fills the whole box itself before
    // drawing.
    if (HWindow Item = GetDlgItem(Handle(), Preview))
        InvalidateRect(Item, nullptr, false);
    // The sizes follow the unit of the board and read zero while no pattern is shown, although
    // Width and Height still hold the numbers of the last one.
    const bool Mil = IsBoardImperialUnits();
    SetDlgItemText(Handle(), XSizeText, "X Size: " + FormatCoordIn(ComponentShown ? Width : 0, Mil));
    SetDlgItemText(Handle(), YSizeText, "Y Size: " + FormatCoordIn(ComponentShown ? Height : 0, Mil));
}

// Draws the pattern with the board's own drawing routines. These take their scale, area and target
// from global state, so that state is pointed at the preview box, used and put back. Every value
// changed here has to be restored before returning, or the board window would draw with the
// preview's view.
void TLibraryBrowseDialog::WMDrawItem(Message& Msg)
{
    const auto* Item = reinterpret_cast<const DrawItemInfo*>(Msg.lparam);
    // Painting also keeps the handler from being entered again: a nested call would save the
    // preview's view as if it were the board's.
    if (!Item || !Item->Dc || Item->CtlID != Preview || Painting)
        return;
    Painting = true;
    const Rect& R = Item->ItemRect;
    HGdiObj Background = CreateSolidBrush(GetLayerColor(BackgroundSlot));
    FillRect(Item->Dc, R, Background);
    DeleteObject(Background);
    if (ComponentShown && CurrentBoard) {
        // The board's view, zoom and client rectangle lend themselves to the preview for one paint.
        const TClientRect SavedClient = BoardClientRect;
        const double SavedZoom = GetBoardZoom();
        const TCoord VX1 = GetBoardViewX1(), VY1 = GetBoardViewY1(), VX2 = GetBoardViewX2(), VY2 = GetBoardViewY2();
        BoardClientRect = { R.left, R.top, R.right, R.bottom };
        SetBoardZoom(PreviewZoom);
        // Half the box in board units. A box 200 pixels wide at a zoom of 0.5 pixels per unit
        // shows 400 units, 200 on each side of the centre.
        const TCoord HalfW = static_cast<TCoord>(R.Width() / PreviewZoom / 2);
        const TCoord HalfH = static_cast<TCoord>(R.Height() / PreviewZoom / 2);
        auto Clamp
            = [](std::int64_t V) { return static_cast<TCoord>(std::clamp<std::int64_t>(V, -BoardLimit, BoardLimit)); };
        // The sums are formed in 64 bits and then limited to the board, since a small zoom makes
        // the visible area very large.
        SetBoardViewArea(Clamp(std::int64_t(CentreX) - HalfW), Clamp(std::int64_t(CentreY) - HalfH),
            Clamp(std::int64_t(CentreX) + HalfW), Clamp(std::int64_t(CentreY) + HalfH));
        InstallDrawingContext(Item->Dc);
        ForList(Lists.Tracks, [](TTrack* P) { DrawTrack(P); });
        ForList(Lists.Vias, [](TVia* P) { DrawVia(P); });
        ForList(Lists.Fills, [](TFill* P) { DrawFill(P); });
        ForList(Lists.Arcs, [](TArc* P) { DrawArc(P); });
        ForList(Lists.Pads, [](TPad* P) { DrawPad(P); });
        ForList(Lists.Strings, [](TStringPrim* P) { DrawString(P); });
        // The drawing context is taken away before the view is restored, so nothing meant for the
        // board is drawn into the preview.
        RemoveDrawingContext();
        BoardClientRect = SavedClient;
        SetBoardZoom(SavedZoom);
        SetBoardViewArea(VX1, VY1, VX2, VY2);
    }
    Painting = false;
}

void TLibraryBrowseDialog::AddLibrary()
{
    // The browser is disabled while the file is asked for, so its buttons cannot change the lists
    // behind the prompt. The other methods that ask something do the same, and each path must
    // enable it again.
    EnableWindow(Handle(), false);
    AskAndOpenLibrary();
    EnableWindow(Handle(), true);
    FillLibraries();
}

void TLibraryBrowseDialog::CreateLibrary()
{
    EnableWindow(Handle(), false);
    CreateComponentLibrary();
    EnableWindow(Handle(), true);
    FillLibraries();
}

void TLibraryBrowseDialog::RemoveLibrary()
{
    TComponentLibrary* L = SelectedLibrary();
    if (!L)
        return;
    // The line is removed while it is still selected, and the library is closed after that. Shown
    // is reset below because it may point to the library just closed.
    DeleteDlgItemString(Handle(), LibraryList, GetDlgItemCurSel(Handle(), LibraryList));
    CloseComponentLibrary(L);
    ResetDlgItemContent(Handle(), PatternList);
    Shown = nullptr;
    ClearPreview();
}

void TLibraryBrowseDialog::DeletePattern()
{
    TComponentLibrary* L = SelectedLibrary();
    const std::string Name = SelectedPattern();
    if (!L || Name.empty())
        return;
    // Checked before the question, so that nobody confirms a deletion that cannot be done.
    if (L->ReadOnly) {
        ReportReadOnlyFile(L->FileName);
        return;
    }
    EnableWindow(Handle(), false);
    // The line leaves the list only when the library reports success. The disabled window keeps
    // the selection on the same line during the question.
    if (AskYesNo(ConfirmRemoveText) == id_Yes && DeleteLibraryComponent(L, Name)) {
        DeleteDlgItemString(Handle(), PatternList, GetDlgItemCurSel(Handle(), PatternList));
        ClearPreview();
    }
    EnableWindow(Handle(), true);
}

void TLibraryBrowseDialog::RenamePattern()
{
    TComponentLibrary* L = SelectedLibrary();
    const std::string Old = SelectedPattern();
    if (!L || Old.empty())
        return;
    if (L->ReadOnly) {
        ReportReadOnlyFile(L->FileName);
        return;
    }
    EnableWindow(Handle(), false);
    // The new name is asked for with the old one proposed; a name in use is refused rather than
    // deleting that pattern before anything is renamed.
    std::string New = Old;
    std::string Text = New;
    if (EnterValue(Text, "New Library Component Name", static_cast<int>(PatternNameMax), 0)) {
        // Cuts the entered name to the length a pattern name may have, before it is compared with
        // the names in use; otherwise two long names could look different here and be equal when
        // stored.
        New = Text.substr(0, PatternNameMax);
        if (New != Old && FindLibraryEntry(L, New))
            ShowErrorText("Component name is already used: " + New);
        else if (New != Old && AskYesNo(ConfirmRenameText) == id_Yes && RenameLibraryComponent(L, Old, New))
            FillPatterns();
    }
    EnableWindow(Handle(), true);
}

void TLibraryBrowseDialog::AddAllComponents()
{
    TComponentLibrary* L = SelectedLibrary();
    EnableWindow(Handle(), false);
    // The patterns are listed again only if something was written; otherwise the selection and the
    // preview stay as they are.
    const bool Wrote = AddAllComponentsToLibrary(L);
    EnableWindow(Handle(), true);
    if (Wrote)
        FillPatterns();
}

// Builds a component from every pattern in the list without asking for anything. All of them are
// put at the same point, 1000 mil from zero on both axes, so they lie on top of each other until
// they are moved.
void TLibraryBrowseDialog::PlaceWholeLibrary()
{
    TComponentLibrary* L = SelectedLibrary();
    if (!L || !CurrentBoard || GetDlgItemCount(Handle(), PatternList) == 0)
        return;
    EnableWindow(Handle(), false);
    BeginBusyCursor();
    // One undo group for the whole placement, so one Undo takes it all back.
    BeginUndoGroup("Place Whole Library");
    const TCoord At = MilToUnits(1000);
    for (int I = 0; I < GetDlgItemCount(Handle(), PatternList); ++I) {
        const std::string Name = GetDlgItemString(Handle(), PatternList, I);
        TLibraryPatternLists Pattern;
        // A pattern that cannot be read is skipped and the others are still placed.
        if (!ReadLibraryComponent(
                L, Pattern.Vias, Pattern.Pads, Pattern.Tracks, Pattern.Fills, Pattern.Arcs, Pattern.Strings, Name))
            continue;
        // When the build fails, the primitives still belong to this loop and have to be freed
        // here.
        if (!BuildComponent(Name, Name, "", Pattern, At, At))
            FreeLibraryPatternLists(Pattern);
    }
    EndBusyCursor();
    EnableWindow(Handle(), true);
    RefreshBoardWindow();
}

// Copies of the selected pattern are placed on the board with the component move until a question or a
// positioning is cancelled; the board window takes the input meanwhile.
void TLibraryBrowseDialog::PlacePattern()
{
    TComponentLibrary* L = SelectedLibrary();
    const std::string Name = SelectedPattern();
    if (!L || Name.empty() || !CurrentBoard)
        return;
    TBoard* Board = CurrentBoard;
    // Hidden, the browser leaves the board window to the designer until the copies are placed.
    ShowWindow(Handle(), SW_HIDE);
    SetFocus(FrameWindowHandle);
    for (;;) {
        // Read afresh for each copy, since placing a copy uses up the lists.
        TLibraryPatternLists Pattern;
        if (!ReadLibraryComponent(
                L, Pattern.Vias, Pattern.Pads, Pattern.Tracks, Pattern.Fills, Pattern.Arcs, Pattern.Strings, Name))
            break;
        // The designator is proposed from the pattern's name and the comment from the last
        // component placed. Cancelling either question ends the loop.
        std::string Designator = NextDesignatorLike(Name);
        std::string Comment = LastPlacedComment;
        if (!AskDesignator(Designator) || !AskComment(Comment)) {
            FreeLibraryPatternLists(Pattern);
            break;
        }
        // Input the designer gives after the questions is the move's: nothing is dispatched before it.
        CurrentBoard = Board;
        // Every copy gets a group of its own, so Undo takes back one component at a time.
        BeginUndoGroup("Place Component");
        const bool Placed = PlaceLibraryComponent(Name, Designator, Comment, Pattern);
        FreeLibraryPatternLists(Pattern);
        // The preview is loaded again after each copy, from the selection that the hidden browser
        // still has.
        ClearPreview();
        LoadPreview();
        if (!Placed)
            break;
    }
    ShowWindow(Handle(), SW_SHOW);
    SetFocus(Handle());
}

// Writes the names as the pattern list shows them, one to a line, under the library's name with
// the extension REP. The viewer is opened only after the report was committed.
void TLibraryBrowseDialog::WriteReport()
{
    TComponentLibrary* L = SelectedLibrary();
    if (!L)
        return;
    std::string Name = SetFileExtension(L->FileName, "REP");
    EnableWindow(Handle(), false);
    if (PromptSaveFile(Name, "REP", ReportFileNameText)) {
        BeginBusyCursor();
        TReportText R(Name);
        R.Line("Library Component List For : " + L->FileName);
        R.Line();
        for (int I = 0; I < GetDlgItemCount(Handle(), PatternList); ++I)
            R.Line(GetDlgItemString(Handle(), PatternList, I));
        const bool Written = R.Commit();
        EndBusyCursor();
        if (Written)
            RunReportViewer(Name, false);
        else
            ShowErrorText("The report could not be written:\n" + Name);
    }
    EnableWindow(Handle(), true);
}

// Opens a new board window holding the pattern (none for a new one) with its reference point at the
// board's origin; saving that board writes it back into the library under Name.
void TLibraryBrowseDialog::EditLibraryComponent(TComponentLibrary* L, const std::string& Name, bool Load)
{
    const std::string Title = LibraryBoardTitle(L->FileName, Name);
    TLibraryPatternLists Pattern;
    if (Load
        && !ReadLibraryComponent(L, Pattern.Vias, Pattern.Pads, Pattern.Tracks, Pattern.Fills, Pattern.Arcs,
            Pattern.Strings, SelectedPattern()))
        return;
    EnableWindow(Handle(), false);
    // The message is sent and not posted, so the command has finished when CurrentBoard is tested.
    // If there is no board, the primitives already read are freed here.
    SendMessage(FrameWindowHandle, WM_COMMAND, 110);
    if (!CurrentBoard) {
        FreeLibraryPatternLists(Pattern);
        EnableWindow(Handle(), true);
        return;
    }
    SetBoardTitle(Title);
    // Moves the pattern to the middle of the board's range, as patterns are stored around their
    // reference point: a pad at (100, -50) mil lands at (50100, 49950) mil. The board's origin is
    // set to the same point below, so the coordinates shown stay those of the pattern.
    const TCoord Origin = MilToUnits(50000);
    SetTransformOffset(Origin, Origin);
    SetTransformCenter(0, 0);
    SetTransformRotation(0, false);
    SetTransformOrder(false);
    // Moves a list into the board one element at a time. The head advances before the links are
    // cleared, as the rest of the list would be lost otherwise. Each element is transformed before
    // it is inserted, so the board never holds it at its library position. The board owns what it
    // accepts; what it refuses is deleted here.
    auto Move = [](auto*& Head, auto Transform, auto Insert) {
        while (Head) {
            auto* P = Head;
            Head = static_cast<std::remove_reference_t<decltype(Head)>>(P->Next);
            P->Next = P->Prev = nullptr;
            Transform(P);
            if (!Insert(P))
                delete P;
        }
    };
    Move(Pattern.Tracks, TransformTrack, InsertTrack);
    Move(Pattern.Pads, TransformPad, InsertPad);
    Move(Pattern.Arcs, TransformArc, InsertArc);
    Move(Pattern.Vias, TransformVia, InsertVia);
    Move(Pattern.Fills, TransformFill, InsertFill);
    Move(Pattern.Strings, TransformString, InsertString);
    SetBoardOrigin(Origin, Origin);
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot) {
        SetLayerVisible(Slot, true);
        // Restore applies the saved flags to the current board, which is the new one by now.
        // Without this, closing the browser would give it the layers of the board before.
        SavedVisibility[static_cast<std::size_t>(Slot)] = true;
    }
    UpdateBoardExtents();
    SendMessage(FrameWindowHandle, WM_COMMAND, 539);
    EnableWindow(Handle(), true);
    if (Load)
        LoadPreview();
}

void TLibraryBrowseDialog::EditPattern(bool AsNewName)
{
    TComponentLibrary* L = SelectedLibrary();
    std::string Name = SelectedPattern();
    if (!L || Name.empty())
        return;
    if (AsNewName) {
        if (!AskEditAsComponentName(L, Name) || Name.empty())
            return;
        // A new name needs a free entry in the library, while an existing one is written over.
        // This is checked before the board window opens, so that the user does not edit a pattern
        // the library has no room for.
        if (Name != SelectedPattern() && !FindLibraryEntry(L, Name) && !FindFreeLibraryEntry(L)) {
            ShowErrorById(LibraryFullTextId);
            return;
        }
    }
    EditLibraryComponent(L, Name, true);
}

void TLibraryBrowseDialog::NewPattern()
{
    TComponentLibrary* L = SelectedLibrary();
    if (!L)
        return;
    std::string Name;
    if (!AskNewComponentName(L, Name) || Name.empty())
        return;
    if (!FindLibraryEntry(L, Name) && !FindFreeLibraryEntry(L)) {
        ShowErrorById(LibraryFullTextId);
        return;
    }
    // Nothing is loaded, so the new board starts empty and gets only the title that ties it to the
    // library entry.
    EditLibraryComponent(L, Name, false);
    FillPatterns();
}

void RunLibraryBrowser()
{
    // The dialog deletes itself when it closes.
    RunModalDialog(new TLibraryBrowseDialog(MainFrameWindow()));
}

void RegisterLibraryBrowserCommand()
{
    SetCommandHandler(Cmd::LibraryComponents, [](TMainFrame*) { RunLibraryBrowser(); });
}
