// The board document: lifetime, flags, container heads and view state of CurrentBoard.
#include "model/board.h"

#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/session_settings.h"
#include "model/track_window_index.h"
#include "model/undo_journal.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <new>

// Builds, resets and frees boards, and gives the rest of the model checked access to the one
// CurrentBoard points at. NewBoard allocates a board, makes it current and has ClearBoard set the
// starting values; DisposeBoard frees a board with the records linked to it. The accessors share a
// pattern: without a board a setter does nothing and a getter returns a fixed fallback. The list
// setters only store a head; linking and freeing records is the caller's work. The interaction
// flag at the end lives in SessionSettings and does not depend on a board.
TBoard* CurrentBoard = nullptr;

namespace {

constexpr double NoBoardGrid = 10.0;

// Gives Target its own heap copy of Source, or a default record when Source is null. A false
// result means the allocation failed and Target is null.
template <class T>
bool CopySettingsRecord(T*& Target, const T* Source)
{
    Target = new (std::nothrow) T(Source ? *Source : T {});
    return Target != nullptr;
}

// Frees the board object and the blocks it owns, but none of the primitives, components or nets
// hanging from it; those have to be gone already. Tables or settings that were not allocated are
// null, and deleting null does nothing, so NewBoard can call this on a half-built board.
void FreeBoardStorage(TBoard* B)
{
    NoteTrackListChange();
    delete B->HorizontalTrackTable;
    delete B->VerticalTrackTable;
    delete B->DiagonalTrackTable;
    delete B->ArtworkOptions;
    delete B->GerberOptions;
    delete B->PrintPlotOptions;
    delete B->PlacementSetup;
    delete B->DesignRules;
    delete B->PolygonSetup;
    delete B->RouterSetup;
    delete B->ShapeRouterSetup;
    delete B;
}

} // namespace

// Returns the new board as CurrentBoard, or nullptr with CurrentBoard unchanged. The previous
// board is not freed, so a caller that still needs it must save the pointer before the call.
TBoard* NewBoard()
{
    NoteTrackListChange();
    TBoard* B = new (std::nothrow) TBoard;
    if (!B)
        return nullptr;
    B->HorizontalTrackTable = new (std::nothrow) TTrackTable {};
    B->VerticalTrackTable = new (std::nothrow) TTrackTable {};
    B->DiagonalTrackTable = new (std::nothrow) TTrackTable {};
    bool Ok = B->HorizontalTrackTable && B->VerticalTrackTable && B->DiagonalTrackTable;
    // The settings of the board being worked on (or the defaults) carry over to the new one.
    Ok = Ok && CopySettingsRecord(B->ArtworkOptions, GetArtworkOptions());
    Ok = Ok && CopySettingsRecord(B->GerberOptions, GetGerberOptions());
    Ok = Ok && CopySettingsRecord(B->PrintPlotOptions, GetPrintPlotOptions());
    Ok = Ok && CopySettingsRecord(B->PlacementSetup, GetPlacementSetup());
    Ok = Ok && CopySettingsRecord(B->DesignRules, GetDesignRules());
    Ok = Ok && CopySettingsRecord(B->PolygonSetup, GetPolygonSetup());
    Ok = Ok && CopySettingsRecord(B->RouterSetup, GetRouterSetup());
    Ok = Ok && CopySettingsRecord(B->ShapeRouterSetup, GetShapeRouterSetup());
    if (!Ok) {
        FreeBoardStorage(B);
        return nullptr;
    }
    // The switch waits until all settings are copied, because they come from the board being
    // worked on. ClearBoard works on CurrentBoard, so it can only follow the switch.
    CurrentBoard = B;
    ClearBoard();
    return B;
}

// Resets the current board to an empty, untitled one. List heads and undo lists are overwritten
// without freeing what they point to, so the records must already be freed or held elsewhere. The
// window handle and the settings records stay as they are.
void ClearBoard()
{
    TBoard* B = CurrentBoard;
    if (!B)
        return;
    B->ViewX1 = B->ViewY1 = B->ViewX2 = B->ViewY2 = 0;
    B->PaintX1 = B->PaintY1 = B->PaintX2 = B->PaintY2 = 0;
    B->Modified = B->ModifiedSinceBackup = B->Named = 0;
    B->ExtentX1 = B->ExtentY1 = B->ExtentX2 = B->ExtentY2 = 0;
    B->Title.clear();
    // The tables are emptied in place, so pointers handed out by GetBoardHorizontalTrackTable and
    // its siblings stay valid.
    for (TTrackTable* T : { B->HorizontalTrackTable, B->VerticalTrackTable, B->DiagonalTrackTable })
        if (T)
            *T = TTrackTable {};
    B->TrackLists.fill(nullptr);
    B->StringLists.fill(nullptr);
    B->ArcLists.fill(nullptr);
    B->FillLists.fill(nullptr);
    B->PadLists.fill(nullptr);
    B->PolygonLists.fill(nullptr);
    B->ComponentList = nullptr;
    B->NetList = nullptr;
    B->ViaBuckets.fill(nullptr);
    B->RouteConnections = nullptr;
    B->GatheredVias = nullptr;
    B->GatheredTracks = nullptr;
    TBoardViewState& V = B->View;
    V.ViewCenterX = V.ViewCenterY = 0;
    V.OriginX = V.OriginY = 0;
    // All slots go dark, then 1 to LastDisplaySlot are lit, then the run from TopPasteLayer to
    // LastPlaneLayer is darkened again; the steps must keep this order. Slot 0 stays dark, as it
    // is unused.
    V.Visible.fill(0);
    for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
        V.Visible[static_cast<std::size_t>(Slot)] = 1;
    for (int Slot = TopPasteLayer; Slot <= LastPlaneLayer; ++Slot)
        V.Visible[static_cast<std::size_t>(Slot)] = 0;
    V.VisibleGrid1Imperial = V.VisibleGrid2Imperial = 1;
    V.SnapGridImperial = V.ImperialUnits = 1;
    V.VisibleGrid1 = 20.0 * UnitsPerMil;
    V.VisibleGrid2 = 1000.0 * UnitsPerMil;
    V.ComponentGrid = 20.0 * UnitsPerMil;
    V.SnapGrid = 20.0 * UnitsPerMil;
    V.EcoLogging = 1;
    // An untitled board has no log until it gets a name (".ECO" would land in whatever directory the
    // program runs in).
    V.EcoFileName = B->Title.empty() ? std::string() : ChangeExtension(B->Title, "ECO");
    V.CurrentLayer = 1;
    V.Zoom = MinZoom;
    if (ModelHooks.ResetDrawingState)
        ModelHooks.ResetDrawingState();
    V.ScrollBarsShown = 1;
    B->Placing = B->Busy = B->ViewReady = 0;
    B->UndoList = B->RedoList = nullptr;
}

namespace {

// Frees every record of a list; deliberately not a walk, which would stop on a pending abort and leak.
template <class T, class F>
void FreeChain(T* Head, F Free)
{
    while (Head) {
        T* Next = static_cast<T*>(Head->Next);
        Free(Head);
        Head = Next;
    }
}

} // namespace

// Frees a board and the records it holds, whether or not it is the current one. Null is ignored. A
// record must hang from just one of the chains walked here, or it would be freed twice.
void DisposeBoard(TBoard* Board)
{
    if (!Board)
        return;
    // The undo accessors and other model calls act on CurrentBoard, so the board being freed takes
    // that place for the duration.
    TBoard* Saved = CurrentBoard;
    CurrentBoard = Board;
    // The journals go first: they free the unlinked records only they keep.
    ClearUndoList();
    ClearRedoList();
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        FreeChain(Board->TrackLists[static_cast<std::size_t>(Layer)], FreeTrack);
    for (TTrackTable* T : { Board->HorizontalTrackTable, Board->VerticalTrackTable, Board->DiagonalTrackTable })
        if (T)
            for (auto& Bucket : *T)
                for (TTrack* Head : Bucket)
                    FreeChain(Head, FreeTrack);
    FreeChain(Board->GatheredTracks, FreeTrack);
    for (TVia* Head : Board->ViaBuckets)
        FreeChain(Head, FreeVia);
    FreeChain(Board->GatheredVias, FreeVia);
    for (int Layer = 1; Layer <= LastLayer; ++Layer) {
        const auto L = static_cast<std::size_t>(Layer);
        FreeChain(Board->ArcLists[L], FreeArc);
        FreeChain(Board->StringLists[L], FreeString);
        FreeChain(Board->FillLists[L], FreeFill);
        FreeChain(Board->PadLists[L], FreePad);
        FreeChain(Board->PolygonLists[L], FreePolygon);
    }
    FreeChain(Board->ComponentList, FreeComponentWithContents);
    FreeChain(Board->RouteConnections, FreeConnection);
    FreeChain(Board->NetList, FreeNetWithContents);
    FreeBoardStorage(Board);
    // If the freed board was the current one, restoring it would leave a dangling pointer, so no
    // board is current then. Otherwise the caller's board comes back.
    CurrentBoard = Saved == Board ? nullptr : Saved;
}

// Raises both flags together; they part when ClearBoardModifiedSinceBackup lowers the second
// alone, so a board can be backed up and still count as modified.
void MarkBoardModified()
{
    if (CurrentBoard)
        CurrentBoard->Modified = CurrentBoard->ModifiedSinceBackup = 1;
}
void ClearBoardModified()
{
    if (CurrentBoard)
        CurrentBoard->Modified = CurrentBoard->ModifiedSinceBackup = 0;
}
void ClearBoardModifiedSinceBackup()
{
    if (CurrentBoard)
        CurrentBoard->ModifiedSinceBackup = 0;
}

namespace {

void SetFlag(std::uint8_t TBoard::*Field, std::uint8_t Value)
{
    if (CurrentBoard)
        CurrentBoard->*Field = Value;
}

} // namespace

void MarkBoardNamed()
{
    SetFlag(&TBoard::Named, 1);
}
void ClearBoardNamed()
{
    SetFlag(&TBoard::Named, 0);
}
void SetBoardViewReady()
{
    SetFlag(&TBoard::ViewReady, 1);
}
void ClearBoardViewReady()
{
    SetFlag(&TBoard::ViewReady, 0);
}
void SetBoardBusy()
{
    SetFlag(&TBoard::Busy, 1);
}
void ClearBoardBusy()
{
    SetFlag(&TBoard::Busy, 0);
}
void SetBoardPlacing()
{
    SetFlag(&TBoard::Placing, 1);
}
void ClearBoardPlacing()
{
    SetFlag(&TBoard::Placing, 0);
}
void SetBoardScrollBarsShown()
{
    if (CurrentBoard)
        CurrentBoard->View.ScrollBarsShown = 1;
}
void ClearBoardScrollBarsShown()
{
    if (CurrentBoard)
        CurrentBoard->View.ScrollBarsShown = 0;
}

void GetBoardTitle(std::string& Text)
{
    Text = CurrentBoard ? CurrentBoard->Title : std::string();
}
std::string GetBoardTitle()
{
    return CurrentBoard ? CurrentBoard->Title : std::string();
}

// The title is the board's file name: kept whole in memory (paths may be longer than 80 characters).
void SetBoardTitle(const std::string& Text)
{
    // The Named flag and the ECO file name do not follow the title; they have to be set on their
    // own.
    if (!CurrentBoard)
        return;
    CurrentBoard->Title = Text;
    if (ModelHooks.SetWindowCaption)
        ModelHooks.SetWindowCaption(CurrentBoard->Window, Text);
}

// With a board open its handle is returned even when it is 0; the frame window stands in only when
// there is no board.
TWindowHandle GetBoardWindow()
{
    if (CurrentBoard)
        return CurrentBoard->Window;
    return ModelHooks.FrameWindow ? ModelHooks.FrameWindow() : 0;
}
void SetBoardWindow(TWindowHandle Handle)
{
    if (CurrentBoard)
        CurrentBoard->Window = Handle;
}
TUndoGroup* GetBoardUndoList()
{
    return CurrentBoard ? CurrentBoard->UndoList : nullptr;
}
// Replaces the head without freeing the groups linked before; the caller must have released them
// or still hold them.
void SetBoardUndoList(TUndoGroup* Group)
{
    if (CurrentBoard)
        CurrentBoard->UndoList = Group;
}
TUndoGroup* GetBoardRedoList()
{
    return CurrentBoard ? CurrentBoard->RedoList : nullptr;
}
void SetBoardRedoList(TUndoGroup* Group)
{
    if (CurrentBoard)
        CurrentBoard->RedoList = Group;
}

namespace {

bool ValidBucket(int Bucket)
{
    return Bucket >= 0 && Bucket < TrackBucketCount;
}

// Returns the address of one list head, so the same check serves reading and writing. A null
// table, a bucket outside 0 to 511 or a layer that is not a signal layer gives nullptr, which the
// getters turn into an empty list and the setters into no action.
TTrack** TableElement(TTrackTable* T, int Bucket, int Layer)
{
    if (!T || !ValidBucket(Bucket) || !IsSignalLayer(Layer))
        return nullptr;
    return &(*T)[static_cast<std::size_t>(Bucket)][static_cast<std::size_t>(Layer)];
}

// Works for each per-layer array of TBoard: the member pointer selects the array, and the record
// type and size are deduced from it. An invalid layer reads as an empty list.
template <class T, std::size_t N>
T* GetLayerHead(std::array<T*, N> TBoard::*Lists, int Layer)
{
    return CurrentBoard && IsBoardLayer(Layer) ? (CurrentBoard->*Lists)[static_cast<std::size_t>(Layer)] : nullptr;
}

template <class T, std::size_t N>
void SetLayerHead(std::array<T*, N> TBoard::*Lists, int Layer, T* Head)
{
    if (CurrentBoard && IsBoardLayer(Layer))
        (CurrentBoard->*Lists)[static_cast<std::size_t>(Layer)] = Head;
}

} // namespace

TVia* GetBoardViaList(int Bucket)
{
    return CurrentBoard && ValidBucket(Bucket) ? CurrentBoard->ViaBuckets[static_cast<std::size_t>(Bucket)] : nullptr;
}
void SetBoardViaList(int Bucket, TVia* Head)
{
    if (CurrentBoard && ValidBucket(Bucket))
        CurrentBoard->ViaBuckets[static_cast<std::size_t>(Bucket)] = Head;
}

TTrack* GetHorizontalTrackList(int Bucket, int Layer)
{
    TTrack** E = CurrentBoard ? TableElement(CurrentBoard->HorizontalTrackTable, Bucket, Layer) : nullptr;
    return E ? *E : nullptr;
}
void SetHorizontalTrackList(int Bucket, int Layer, TTrack* Head)
{
    if (TTrack** E = CurrentBoard ? TableElement(CurrentBoard->HorizontalTrackTable, Bucket, Layer) : nullptr)
        *E = Head;
}
TTrack* GetVerticalTrackList(int Bucket, int Layer)
{
    TTrack** E = CurrentBoard ? TableElement(CurrentBoard->VerticalTrackTable, Bucket, Layer) : nullptr;
    return E ? *E : nullptr;
}
void SetVerticalTrackList(int Bucket, int Layer, TTrack* Head)
{
    if (TTrack** E = CurrentBoard ? TableElement(CurrentBoard->VerticalTrackTable, Bucket, Layer) : nullptr)
        *E = Head;
}
TTrack* GetDiagonalTrackList(int Bucket, int Layer)
{
    TTrack** E = CurrentBoard ? TableElement(CurrentBoard->DiagonalTrackTable, Bucket, Layer) : nullptr;
    return E ? *E : nullptr;
}
void SetDiagonalTrackList(int Bucket, int Layer, TTrack* Head)
{
    if (TTrack** E = CurrentBoard ? TableElement(CurrentBoard->DiagonalTrackTable, Bucket, Layer) : nullptr)
        *E = Head;
}
// The table comes back raw: indexing it directly skips the checks of TableElement, so callers keep
// to buckets 0 to 511 and layers 1 to 16. It is freed with the board.
TTrackTable* GetBoardHorizontalTrackTable()
{
    return CurrentBoard ? CurrentBoard->HorizontalTrackTable : nullptr;
}
TTrackTable* GetBoardVerticalTrackTable()
{
    return CurrentBoard ? CurrentBoard->VerticalTrackTable : nullptr;
}
TTrackTable* GetBoardDiagonalTrackTable()
{
    return CurrentBoard ? CurrentBoard->DiagonalTrackTable : nullptr;
}

TTrack* GetBoardTrackList(int Layer)
{
    return GetLayerHead(&TBoard::TrackLists, Layer);
}
void SetBoardTrackList(int Layer, TTrack* Head)
{
    // Runs even if the layer is invalid and no head changes, because SetLayerHead does not report
    // whether it stored anything. Writing TrackLists directly would skip this notice.
    NoteTrackListChange();
    SetLayerHead(&TBoard::TrackLists, Layer, Head);
}
TArc* GetBoardArcList(int Layer)
{
    return GetLayerHead(&TBoard::ArcLists, Layer);
}
void SetBoardArcList(int Layer, TArc* Head)
{
    SetLayerHead(&TBoard::ArcLists, Layer, Head);
}
TFill* GetBoardFillList(int Layer)
{
    return GetLayerHead(&TBoard::FillLists, Layer);
}
void SetBoardFillList(int Layer, TFill* Head)
{
    SetLayerHead(&TBoard::FillLists, Layer, Head);
}
TStringPrim* GetBoardStringList(int Layer)
{
    return GetLayerHead(&TBoard::StringLists, Layer);
}
void SetBoardStringList(int Layer, TStringPrim* Head)
{
    SetLayerHead(&TBoard::StringLists, Layer, Head);
}
TPad* GetBoardPadList(int Layer)
{
    return GetLayerHead(&TBoard::PadLists, Layer);
}
void SetBoardPadList(int Layer, TPad* Head)
{
    SetLayerHead(&TBoard::PadLists, Layer, Head);
}
TPolygon* GetBoardPolygonList(int Layer)
{
    return GetLayerHead(&TBoard::PolygonLists, Layer);
}
void SetBoardPolygonList(int Layer, TPolygon* Head)
{
    SetLayerHead(&TBoard::PolygonLists, Layer, Head);
}

TComponent* GetBoardComponentList()
{
    return CurrentBoard ? CurrentBoard->ComponentList : nullptr;
}
void SetBoardComponentList(TComponent* Head)
{
    if (CurrentBoard)
        CurrentBoard->ComponentList = Head;
}
TNet* GetBoardNetList()
{
    return CurrentBoard ? CurrentBoard->NetList : nullptr;
}
void SetBoardNetList(TNet* Head)
{
    if (CurrentBoard)
        CurrentBoard->NetList = Head;
}
// Only unhooks the list; the nets themselves are not freed.
void ClearBoardNetList()
{
    SetBoardNetList(nullptr);
}
bool HasBoardNets()
{
    return GetBoardNetList() != nullptr;
}
TConnection* GetBoardRouteConnections()
{
    return CurrentBoard ? CurrentBoard->RouteConnections : nullptr;
}
void SetBoardRouteConnections(TConnection* Head)
{
    if (CurrentBoard)
        CurrentBoard->RouteConnections = Head;
}
TVia* GetBoardGatheredVias()
{
    return CurrentBoard ? CurrentBoard->GatheredVias : nullptr;
}
void SetBoardGatheredVias(TVia* Head)
{
    if (CurrentBoard)
        CurrentBoard->GatheredVias = Head;
}
TTrack* GetBoardGatheredTracks()
{
    return CurrentBoard ? CurrentBoard->GatheredTracks : nullptr;
}
void SetBoardGatheredTracks(TTrack* Head)
{
    if (CurrentBoard)
        CurrentBoard->GatheredTracks = Head;
}

// Without a board the lower corner is 0 and the upper one BoardLimit, so the area covers the full
// board range. A board just cleared has 0 in all four, an empty area until the setters run. The
// paint and extent getters follow the same scheme.
TCoord GetBoardViewX1()
{
    return CurrentBoard ? CurrentBoard->ViewX1 : 0;
}
TCoord GetBoardViewY1()
{
    return CurrentBoard ? CurrentBoard->ViewY1 : 0;
}
TCoord GetBoardViewX2()
{
    return CurrentBoard ? CurrentBoard->ViewX2 : BoardLimit;
}
TCoord GetBoardViewY2()
{
    return CurrentBoard ? CurrentBoard->ViewY2 : BoardLimit;
}
// Each view setter moves the matching paint edge along, so a smaller paint area has to be set
// after the view area.
void SetBoardViewX1(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->ViewX1 = CurrentBoard->PaintX1 = X;
}
void SetBoardViewY1(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->ViewY1 = CurrentBoard->PaintY1 = Y;
}
void SetBoardViewX2(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->ViewX2 = CurrentBoard->PaintX2 = X;
}
void SetBoardViewY2(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->ViewY2 = CurrentBoard->PaintY2 = Y;
}
// Afterwards view and paint area are equal. For example a view of 0,0 to 500,400 followed by a
// paint area of 100,100 to 200,200 keeps both; in the reverse order the paint area ends as 0,0 to
// 500,400.
void SetBoardViewArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    SetBoardViewX1(X1);
    SetBoardViewY1(Y1);
    SetBoardViewX2(X2);
    SetBoardViewY2(Y2);
}
TCoord GetBoardPaintX1()
{
    return CurrentBoard ? CurrentBoard->PaintX1 : 0;
}
TCoord GetBoardPaintY1()
{
    return CurrentBoard ? CurrentBoard->PaintY1 : 0;
}
TCoord GetBoardPaintX2()
{
    return CurrentBoard ? CurrentBoard->PaintX2 : BoardLimit;
}
TCoord GetBoardPaintY2()
{
    return CurrentBoard ? CurrentBoard->PaintY2 : BoardLimit;
}
void SetBoardPaintX1(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->PaintX1 = X;
}
void SetBoardPaintY1(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->PaintY1 = Y;
}
void SetBoardPaintX2(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->PaintX2 = X;
}
void SetBoardPaintY2(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->PaintY2 = Y;
}
void SetBoardPaintArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    SetBoardPaintX1(X1);
    SetBoardPaintY1(Y1);
    SetBoardPaintX2(X2);
    SetBoardPaintY2(Y2);
}
TCoord GetBoardExtentX1()
{
    return CurrentBoard ? CurrentBoard->ExtentX1 : 0;
}
TCoord GetBoardExtentY1()
{
    return CurrentBoard ? CurrentBoard->ExtentY1 : 0;
}
TCoord GetBoardExtentX2()
{
    return CurrentBoard ? CurrentBoard->ExtentX2 : BoardLimit;
}
TCoord GetBoardExtentY2()
{
    return CurrentBoard ? CurrentBoard->ExtentY2 : BoardLimit;
}
// Stores the corners as given, with no ordering or clamping, so callers pass the lower corner
// first.
void SetBoardExtents(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!CurrentBoard)
        return;
    CurrentBoard->ExtentX1 = X1;
    CurrentBoard->ExtentY1 = Y1;
    CurrentBoard->ExtentX2 = X2;
    CurrentBoard->ExtentY2 = Y2;
}
TCoord GetBoardOriginX()
{
    return CurrentBoard ? CurrentBoard->View.OriginX : 0;
}
TCoord GetBoardOriginY()
{
    return CurrentBoard ? CurrentBoard->View.OriginY : 0;
}
void SetBoardOriginX(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->View.OriginX = X;
}
void SetBoardOriginY(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->View.OriginY = Y;
}
void SetBoardOrigin(TCoord X, TCoord Y)
{
    SetBoardOriginX(X);
    SetBoardOriginY(Y);
}
void GetBoardViewCenter(TCoord& X, TCoord& Y)
{
    X = GetBoardViewCenterX();
    Y = GetBoardViewCenterY();
}
TCoord GetBoardViewCenterX()
{
    return CurrentBoard ? CurrentBoard->View.ViewCenterX : 0;
}
TCoord GetBoardViewCenterY()
{
    return CurrentBoard ? CurrentBoard->View.ViewCenterY : 0;
}
// The centre is held within 0 to BoardLimit, so -5 becomes 0; the origin setters above store a
// value unclamped.
void SetBoardViewCenterX(TCoord X)
{
    if (CurrentBoard)
        CurrentBoard->View.ViewCenterX = std::clamp(X, 0, BoardLimit);
}
void SetBoardViewCenterY(TCoord Y)
{
    if (CurrentBoard)
        CurrentBoard->View.ViewCenterY = std::clamp(Y, 0, BoardLimit);
}
// The 0.0 given without a board lies below MinZoom, so code that divides by the zoom must check
// for a board first.
double GetBoardZoom()
{
    return CurrentBoard ? CurrentBoard->View.Zoom : 0.0;
}
// Finite values are clamped, so 1.0 becomes 0.032 and 0 becomes 4e-7. The finiteness test has to
// come first, since std::clamp would pass a NaN through.
void SetBoardZoom(double Z)
{
    if (!CurrentBoard)
        return;
    // A non-finite zoom would poison every transform; it becomes the smallest zoom.
    CurrentBoard->View.Zoom = std::isfinite(Z) ? std::clamp(Z, MinZoom, MaxZoom) : MinZoom;
}
TLayer GetCurrentLayer()
{
    return CurrentBoard ? CurrentBoard->View.CurrentLayer : 1;
}
// The layer is stored unchecked, so the caller must pass a valid one.
void SetCurrentLayer(TLayer Layer)
{
    if (CurrentBoard)
        CurrentBoard->View.CurrentLayer = Layer;
}

namespace {

// Each grid getter goes through ToReal48 here, so the snap grid and the ClearBoard defaults, which
// are stored without it, get the same conversion as the other sizes.
double GetGrid(double TBoardViewState::*Field)
{
    return CurrentBoard ? ToReal48(CurrentBoard->View.*Field) : NoBoardGrid;
}

void SetGrid(double TBoardViewState::*Field, double G)
{
    if (CurrentBoard)
        CurrentBoard->View.*Field = G;
}

// Without a board the answer is true: units read as imperial and ECO logging as on. The inline
// flag tests in the header answer false instead.
bool GetViewFlag(std::uint8_t TBoardViewState::*Field)
{
    return CurrentBoard ? CurrentBoard->View.*Field != 0 : true;
}

void SetViewFlag(std::uint8_t TBoardViewState::*Field, bool Flag)
{
    if (CurrentBoard)
        CurrentBoard->View.*Field = Flag ? 1 : 0;
}

} // namespace

double GetSnapGrid()
{
    return GetGrid(&TBoardViewState::SnapGrid);
}
void SetSnapGrid(double G)
{
    // Snapping divides by the grid: a grid of 0 or less (or not a number) is refused.
    if (G > 0 && std::isfinite(G))
        SetGrid(&TBoardViewState::SnapGrid, G);
}
double GetVisibleGrid1()
{
    return GetGrid(&TBoardViewState::VisibleGrid1);
}
// Only the snap grid refuses bad sizes; here 0 or a negative number is stored, so readers must
// allow for it.
void SetVisibleGrid1(double G)
{
    SetGrid(&TBoardViewState::VisibleGrid1, ToReal48(G));
}
double GetVisibleGrid2()
{
    return GetGrid(&TBoardViewState::VisibleGrid2);
}
void SetVisibleGrid2(double G)
{
    SetGrid(&TBoardViewState::VisibleGrid2, ToReal48(G));
}
double GetComponentGrid()
{
    return GetGrid(&TBoardViewState::ComponentGrid);
}
void SetComponentGrid(double G)
{
    SetGrid(&TBoardViewState::ComponentGrid, ToReal48(G));
}
bool IsBoardImperialUnits()
{
    return GetViewFlag(&TBoardViewState::ImperialUnits);
}
void SetBoardImperialUnits(bool Flag)
{
    SetViewFlag(&TBoardViewState::ImperialUnits, Flag);
}
bool IsSnapGridImperial()
{
    return GetViewFlag(&TBoardViewState::SnapGridImperial);
}
// Changing the snap grid's unit also switches the board's unit. SetBoardImperialUnits does not
// work the other way round and leaves the snap grid's flag alone.
void SetSnapGridImperial(bool Flag)
{
    SetViewFlag(&TBoardViewState::SnapGridImperial, Flag);
    SetViewFlag(&TBoardViewState::ImperialUnits, Flag);
}
bool IsVisibleGrid1Imperial()
{
    return GetViewFlag(&TBoardViewState::VisibleGrid1Imperial);
}
void SetVisibleGrid1Imperial(bool Flag)
{
    SetViewFlag(&TBoardViewState::VisibleGrid1Imperial, Flag);
}
bool IsVisibleGrid2Imperial()
{
    return GetViewFlag(&TBoardViewState::VisibleGrid2Imperial);
}
void SetVisibleGrid2Imperial(bool Flag)
{
    SetViewFlag(&TBoardViewState::VisibleGrid2Imperial, Flag);
}

// Flips only the board unit; the grid sizes and their flags stay. The status line is updated last,
// once the new unit is in place.
void ToggleBoardUnits()
{
    if (!CurrentBoard)
        return;
    CurrentBoard->View.ImperialUnits = CurrentBoard->View.ImperialUnits ? 0 : 1;
    UpdateStatusLine();
}

// False without a board and for a slot out of range, which lets IsAnyLayerVisible take loose
// bounds.
bool IsLayerVisible(int Slot)
{
    return CurrentBoard && IsDisplaySlot(Slot) && CurrentBoard->View.Visible[static_cast<std::size_t>(Slot)] != 0;
}
void SetLayerVisible(int Slot, bool Flag)
{
    if (CurrentBoard && IsDisplaySlot(Slot))
        CurrentBoard->View.Visible[static_cast<std::size_t>(Slot)] = Flag ? 1 : 0;
}
bool IsAnyLayerVisible(int First, int Last)
{
    for (int Slot = First; Slot <= Last; ++Slot)
        if (IsLayerVisible(Slot))
            return true;
    return false;
}
bool IsEcoLogging()
{
    return GetViewFlag(&TBoardViewState::EcoLogging);
}
void SetEcoLogging(bool Flag)
{
    SetViewFlag(&TBoardViewState::EcoLogging, Flag);
}
void GetEcoFileName(std::string& Text)
{
    Text = GetEcoFileName();
}
// The fixed name is for the case of no board. An open board whose name is not set yet returns an
// empty string, which callers must expect.
std::string GetEcoFileName()
{
    return CurrentBoard ? CurrentBoard->View.EcoFileName : std::string("ECO.ECO");
}
// A file name: kept whole in memory.
void SetEcoFileName(const std::string& Text)
{
    if (CurrentBoard)
        CurrentBoard->View.EcoFileName = Text;
}

// Separate from the Busy flag of a board: it stays set when CurrentBoard changes. Without
// SessionSettings the call does nothing and the flag reads as false.
void SetInteractionBusy()
{
    if (SessionSettings)
        SessionSettings->InteractionBusy = 1;
}
void ClearInteractionBusy()
{
    if (SessionSettings)
        SessionSettings->InteractionBusy = 0;
}
bool IsInteractionBusy()
{
    return SessionSettings && SessionSettings->InteractionBusy;
}
