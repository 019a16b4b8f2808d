// The output walk: plot codes, output lists, the membership filters, the walks and the output transform.
#include "output/walk/plot_walk.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/record_gather.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/track_window_index.h"
#include "output/walk/connection_check.h"
#include "output/walk/travel_order.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <bit>
#include <vector>

// The output lists, indexed by layer number. They hold the board's own records, not copies, from
// PrepareOutputLists until RestoreOutputLists puts them back.
std::array<TTrack*, LastLayer + 1> OutputTracks {};
std::array<TFill*, LastLayer + 1> OutputFills {};
std::array<TArc*, LastLayer + 1> OutputArcs {};
std::array<TStringPrim*, LastLayer + 1> OutputStrings {};
std::array<TPad*, LastLayer + 1> OutputPads {};
TVia* OutputVias = nullptr;
TComponent* OutputComponents = nullptr;

// The filters read this to decide what belongs on the plot, so it must be set before any record is
// sent through them. It is ignored in composite mode.
TPlotCode CurrentPlotCode = 0;
bool CompositeMode = false;
// The layer a composite walk is drawing now; it has a meaning only while CompositeMode is set.
TLayer CompositeLayer = 0;
bool PlotMirrorActive = false;
TCoord PlotOffsetX = 0, PlotOffsetY = 0;

namespace {

// The output's drawing procedures. A null one means that kind of record is silently skipped.
TPlotArcProc ArcProc = nullptr;
TPlotFillProc FillProc = nullptr;
TPlotPadProc PadProc = nullptr;
TPlotStringProc StringProc = nullptr;
TPlotTrackProc TrackProc = nullptr;
TPlotViaProc ViaProc = nullptr;

// Guards the pair of calls: a second prepare does nothing, and neither does a restore without a
// prepare.
bool Prepared = false;
// The board the lists came from: restoring must put them back there, whatever became current meanwhile.
TBoard* PreparedBoard = nullptr;
std::array<bool, LastLayer + 1> CompositeEnables {};

// Indexed by plot code, so the order must follow the code numbers: 1 gives "TL", 16 gives "BL" and
// 23 gives "P1". Entry 0 is empty.
const char* const CodeSuffixes[LastPlotCode + 1]
    = { "", "TL", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "BL", "TO", "BO", "TP",
          "BP", "TS", "BS", "P1", "P2", "P3", "P4", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "KO", "M1",
          "M2", "M3", "M4", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "PT", "PB" };

// Falls back on default options when none are loaded, so callers need no null test.
const TArtworkOptions& Art()
{
    static const TArtworkOptions None {};
    const TArtworkOptions* A = GetArtworkOptions();
    return A ? *A : None;
}

bool IncludesMech(int N)
{
    const TArtworkOptions& A = Art();
    switch (N) {
    case 1:
        return A.IncludeMech1;
    case 2:
        return A.IncludeMech2;
    case 3:
        return A.IncludeMech3;
    case 4:
        return A.IncludeMech4;
    default:
        return false;
    }
}

bool IsCopperCode(int Code)
{
    return Code >= 1 && Code <= 16;
}

bool IsPlaneCode(int Code)
{
    return Code >= pc_FirstPlane && Code <= pc_LastPlane;
}

bool ExcludingUnconnected()
{
    return !Art().IncludeUnconnectedPads;
}

// Next is read before Proc runs, so Proc may unlink the record or move it to another list. An
// abort takes effect between records, never inside one.
template <class T, class F>
void WalkList(T* Head, F Proc)
{
    for (T* P = Head; P && !AbortRequested;) {
        T* Next = static_cast<T*>(P->Next);
        Proc(P);
        P = Next;
    }
}

template <class T>
T* ListTail(T* Head)
{
    while (Head && Head->Next)
        Head = static_cast<T*>(Head->Next);
    return Head;
}

// Re-inserts from the tail, so a list taken whole from the board gets back its order.
template <class T>
void ReinsertFromTail(T*& Head, bool (*Insert)(T*))
{
    for (T* P = ListTail(Head); P;) {
        T* Prev = static_cast<T*>(P->Prev);
        P->Next = P->Prev = nullptr;
        Insert(P);
        P = Prev;
    }
    Head = nullptr;
}

// Re-inserts from the head: a gathered list runs opposite to its buckets, so this gets their order back.
template <class T>
void ReinsertFromHead(T*& Head, bool (*Insert)(T*))
{
    for (T* P = Head; P;) {
        T* Next = static_cast<T*>(P->Next);
        P->Next = P->Prev = nullptr;
        Insert(P);
        P = Next;
    }
    Head = nullptr;
}

// Building a list this way reverses the order in which records arrive, which is why
// ReinsertFromHead is the right way back for such lists.
template <class T>
void PushFront(T*& Head, T* P)
{
    P->Prev = nullptr;
    P->Next = Head;
    if (Head)
        Head->Prev = P;
    Head = P;
}

// Each via is unlinked before it is pushed, because both lists use the same Next and Prev fields.
void TakeAllVias()
{
    ForEachVia([](TVia* V) {
        UnlinkVia(V);
        PushFront(OutputVias, V);
    });
}

// The output tracks of each layer in their list's order while the lists are taken whole (none sorted):
// the walks and the restore read them from here with the records fetched ahead, not by their links.
std::array<std::vector<TRecordLinks*>, LastLayer + 1> TrackOrder;
// True while TrackOrder matches the layer's output list. When false, the links are the only valid
// order.
std::array<bool, LastLayer + 1> TrackOrderKept {};

// The layer's tracks all leave its lists, each put in front of the output list in the walk's order, as
// unlinking them one by one would leave them.
void TakeLayerTracks(int Layer)
{
    const auto L = static_cast<std::size_t>(Layer);
    std::vector<TRecordLinks*>& Order = TrackOrder[L];
    Order.clear();
    TrackOrderKept[L] = false;
    if (!CurrentBoard || AbortRequested)
        return;
    // The records are gathered before the bucket heads are cleared, since those heads are the way
    // to reach them.
    GatherTracks(Order, Layer);
    // Only signal layers have their tracks in the three direction tables as well as in the plain
    // list.
    if (IsSignalLayer(Layer))
        for (TTrackTable* T :
            { CurrentBoard->HorizontalTrackTable, CurrentBoard->VerticalTrackTable, CurrentBoard->DiagonalTrackTable })
            if (T)
                for (auto& Bucket : *T)
                    Bucket[L] = nullptr;
    CurrentBoard->TrackLists[L] = nullptr;
    for (TRecordLinks* R : Order)
        PushFront(OutputTracks[L], static_cast<TTrack*>(R));
    // Pushing to the front left the list running opposite to Order. If A, B, C were gathered, the
    // list reads C, B, A, and the reversal makes the vector say the same.
    std::reverse(Order.begin(), Order.end());
    TrackOrderKept[L] = true;
    NoteTrackListChange();
}

// Follows the kept vector when there is one, otherwise the links. Both give the same order; the
// vector only lets coming records be fetched early.
template <class F>
void WalkOutputTracks(std::size_t L, F Proc)
{
    if (!TrackOrderKept[L]) {
        WalkList(OutputTracks[L], Proc);
        return;
    }
    const std::vector<TRecordLinks*>& Order = TrackOrder[L];
    for (std::size_t I = 0; I < Order.size() && !AbortRequested; ++I) {
        FetchRecordAhead(Order, I);
        Proc(static_cast<TTrack*>(Order[I]));
    }
}

// Takes each list whole by copying its head and clearing the board's, so the records keep their
// links and order. Tracks need their own step because they are spread over buckets.
void DetachLayer(int Layer)
{
    const auto L = static_cast<std::size_t>(Layer);
    TakeLayerTracks(Layer);
    OutputFills[L] = GetBoardFillList(Layer);
    SetBoardFillList(Layer, nullptr);
    OutputStrings[L] = GetBoardStringList(Layer);
    SetBoardStringList(Layer, nullptr);
    OutputArcs[L] = GetBoardArcList(Layer);
    SetBoardArcList(Layer, nullptr);
    OutputPads[L] = GetBoardPadList(Layer);
    SetBoardPadList(Layer, nullptr);
}

// The sorted counterpart of DetachLayer. After an abort the remaining kinds are not taken and stay
// in the board, which the restore accepts because their output lists are null.
void SortLayer(int Layer)
{
    const auto L = static_cast<std::size_t>(Layer);
    // Sorting gives the tracks a new order, so a kept vector would no longer describe the list.
    TrackOrderKept[L] = false;
    OutputTracks[L] = SortTracksForPlot(Layer);
    if (!AbortRequested)
        OutputFills[L] = SortFillsForPlot(Layer);
    if (!AbortRequested)
        OutputStrings[L] = SortStringsForPlot(Layer);
    if (!AbortRequested)
        OutputArcs[L] = SortArcsForPlot(Layer);
    if (!AbortRequested)
        OutputPads[L] = SortPadsForPlot(Layer);
}

// Composite filters.
bool CompositeOwnLayer(const TPrimitive* P)
{
    return P->Layer == CompositeLayer && IsCompositeLayerEnabled(P->Layer);
}

// Multi-layer pads also show on the plane layers. The enable tested is that of the pad's own
// layer, so on a plane they depend on the multi-layer being switched on.
bool CompositePad(const TPad* P)
{
    const bool Layer = P->Layer == CompositeLayer
        || (P->Layer == MultiLayer && CompositeLayer >= FirstPlaneLayer && CompositeLayer <= LastPlaneLayer);
    return Layer && IsCompositeLayerEnabled(P->Layer);
}

// Decides whether a pad belongs on the current final plot. Pads on the plot's own layer pass at
// once; the cases below add pads from other layers, such as top and multi-layer pads on the top
// solder mask. Paste plots leave multi-layer pads out.
bool FinalPad(const TPad* P)
{
    const int Code = CurrentPlotCode;
    const int L = P->Layer;
    if (IsOnCurrentPlot(L))
        return true;
    switch (Code) {
    case pc_TopSolder:
        return L == TopLayer || L == MultiLayer;
    case pc_BottomSolder:
        return L == BottomLayer || L == MultiLayer;
    case pc_TopPaste:
        return L == TopLayer;
    case pc_BottomPaste:
        return L == BottomLayer;
    case pc_TopPadMaster:
        return L == MultiLayer || L == TopLayer;
    case pc_BottomPadMaster:
        return L == MultiLayer || L == BottomLayer;
    // Only the through-hole drill codes are named: the via-pair drill plots take vias and no pads
    // from here.
    case pc_DrillDrawing:
    case pc_DrillGuide:
        return P->HoleSize > 0;
    default:
        return (IsCopperCode(Code) || IsPlaneCode(Code)) && L == MultiLayer;
    }
}

// Pair 0 runs through the whole board, and pair n joins copper layers 2n-1 and 2n: pair 3 shows on
// codes 5 and 6. The solder masks therefore take pair 1 at the top and pair 8 at the bottom,
// besides pair 0.
bool FinalVia(const TVia* V)
{
    const int Code = CurrentPlotCode;
    const int Pair = V->LayerPair;
    if (IsCopperCode(Code))
        return Pair == 0 || Code == 2 * Pair - 1 || Code == 2 * Pair;
    if (IsPlaneCode(Code))
        return Pair == 0;
    if (Code == pc_TopSolder)
        return Pair == 0 || Pair == 1;
    if (Code == pc_BottomSolder)
        return Pair == 0 || Pair == 8;
    const int DrillPair = PlotCodeDrillPair(Code);
    return DrillPair >= 0 && Pair == DrillPair;
}

// LayerMask keeps copper layer n in bit n-1, so code 16 tests bit 15. Plots other than copper
// answer false, so callers use this only for copper codes.
bool ConnectedOnCurrentPlot(const TPrimitive* P)
{
    const int Code = CurrentPlotCode;
    return Code >= 1 && Code <= 16 && (P->LayerMask & (1u << (Code - 1))) != 0;
}

// The connected entry still runs the normal filter afterwards; it only adds a condition.
void WalkLayerPads(int Layer, bool ThroughConnection)
{
    if (Layer < FirstLayer || Layer > LastLayer)
        return;
    if (ThroughConnection)
        WalkList(OutputPads[static_cast<std::size_t>(Layer)], PlotPadIfConnected);
    else
        WalkList(OutputPads[static_cast<std::size_t>(Layer)], PlotPadFiltered);
}

// Tracks, fills, strings and arcs of one layer through their filtered entries.
void WalkLayerOthers(int Layer)
{
    const auto L = static_cast<std::size_t>(Layer);
    WalkOutputTracks(L, PlotTrackFiltered);
    WalkList(OutputFills[L], PlotFillFiltered);
    WalkList(OutputStrings[L], PlotStringFiltered);
    WalkList(OutputArcs[L], PlotArcFiltered);
}

// The lists of the plot's own layer, pads first. Codes without a layer have nothing here.
void PlotLayerLists(int Code)
{
    const int L = PlotCodeLayer(Code);
    if (L == 0)
        return;
    WalkLayerPads(L, IsCopperCode(Code) && ExcludingUnconnected());
    WalkLayerOthers(L);
}

void WalkVias(bool ThroughConnection)
{
    if (ThroughConnection)
        WalkList(OutputVias, PlotViaIfConnected);
    else
        WalkList(OutputVias, PlotViaFiltered);
}

// Sends all of a component's records through the filters, which pick those of the current plot.
// CollectFinalPlots repeats this order by hand, so a change here must be made there too.
void PlotComponentPrimitives(TComponent* C)
{
    const bool Connected = !CompositeMode && IsCopperCode(CurrentPlotCode) && ExcludingUnconnected();
    WalkList(C->ArcList, PlotArcFiltered);
    WalkList(C->FillList, PlotFillFiltered);
    if (Connected)
        WalkList(C->PadList, PlotPadIfConnected);
    else
        WalkList(C->PadList, PlotPadFiltered);
    WalkList(C->StringList, PlotStringFiltered);
    WalkList(C->TrackList, PlotTrackFiltered);
    if (Connected)
        WalkList(C->ViaList, PlotViaIfConnected);
    else
        WalkList(C->ViaList, PlotViaFiltered);
    // The walks above stop by themselves on an abort, but the two texts are drawn directly and
    // need this test.
    if (AbortRequested)
        return;
    // The comment and designator are held by their own pointers, so walking StringList is not what
    // draws them.
    if (C->CommentShown && C->CommentString)
        PlotStringFiltered(C->CommentString);
    if (C->DesignatorShown && C->DesignatorString)
        PlotStringFiltered(C->DesignatorString);
}

// The board's own lists of a final plot, in the order the plot wants them.
void WalkFinalPlotLists(int Code)
{
    const bool Connected = ExcludingUnconnected();
    if (Code == pc_TopSolder) {
        WalkLayerPads(MultiLayer, false);
        WalkLayerPads(TopLayer, false);
        WalkVias(false);
        PlotLayerLists(Code);
    } else if (Code == pc_BottomSolder) {
        PlotLayerLists(Code);
        WalkLayerPads(MultiLayer, false);
        WalkLayerPads(BottomLayer, false);
        WalkVias(false);
    } else if (Code == pc_TopPaste || Code == pc_BottomPaste) {
        PlotLayerLists(Code);
        WalkLayerPads(Code == pc_TopPaste ? TopLayer : BottomLayer, false);
    } else if (PlotCodeDrillPair(Code) >= 0 || IsPlaneCode(Code)) {
        PlotLayerLists(Code);
        WalkLayerPads(MultiLayer, false);
        // The through-hole drill plots take the holes of free single-layer pads too, as they take those
        // of component pads; the filter passes only pads with a hole.
        if (Code == pc_DrillGuide || Code == pc_DrillDrawing)
            for (int L = TopLayer; L <= BottomLayer && !AbortRequested; ++L)
                WalkLayerPads(L, false);
        WalkVias(false);
    } else if (IsCopperCode(Code)) {
        PlotLayerLists(Code);
        WalkVias(Connected);
        WalkLayerPads(MultiLayer, Connected);
        WalkLayerOthers(MultiLayer);
    } else if (Code == pc_TopPadMaster || Code == pc_BottomPadMaster) {
        WalkLayerPads(MultiLayer, false);
        WalkLayerPads(Code == pc_TopPadMaster ? TopLayer : BottomLayer, false);
    } else {
        PlotLayerLists(Code);
    }
}

// The included mechanical layers, which every final plot but their own takes after the components.
void WalkFinalPlotMech(int Code)
{
    for (int N = 1; N <= 4 && !AbortRequested; ++N) {
        // A mechanical layer's own plot has already drawn it through PlotLayerLists, so taking it
        // again would draw it twice.
        if (!IncludesMech(N) || Code == pc_KeepOut + N)
            continue;
        const int L = FirstMechLayer + N - 1;
        WalkLayerPads(L, false);
        WalkLayerOthers(L);
    }
}

} // namespace

// Several codes can share one layer: all drill guide codes give the drill guide layer, and the
// drawings likewise. Zero means the code has no layer.
TLayer PlotCodeLayer(int Code)
{
    if (Code >= 1 && Code <= 26)
        return static_cast<TLayer>(Code);
    if (Code >= pc_DrillGuide && Code <= pc_LastDrillGuide)
        return DrillGuideLayer;
    if (Code == pc_KeepOut)
        return KeepOutLayer;
    if (Code >= pc_FirstMech && Code <= pc_FirstMech + 3)
        return static_cast<TLayer>(FirstMechLayer + Code - pc_FirstMech);
    if (Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing)
        return DrillDrawingLayer;
    if (Code == pc_TopPadMaster)
        return TopLayer;
    if (Code == pc_BottomPadMaster)
        return BottomLayer;
    return 0;
}

std::string PlotCodeSuffix(int Code)
{
    if (Code < FirstPlotCode || Code > LastPlotCode)
        return {};
    return CodeSuffixes[Code];
}

// The through-hole code gives 0 and the next ones 1 and up, the same numbers a via keeps in
// LayerPair. Minus one marks a plot that is not a drill plot.
int PlotCodeDrillPair(int Code)
{
    if (Code >= pc_DrillGuide && Code <= pc_LastDrillGuide)
        return Code - pc_DrillGuide;
    if (Code >= pc_DrillDrawing && Code <= pc_LastDrillDrawing)
        return Code - pc_DrillDrawing;
    return -1;
}

bool AreOutputListsPrepared()
{
    return Prepared;
}

void SetCompositeLayerEnables(const std::array<bool, LastLayer + 1>& Enables)
{
    CompositeEnables = Enables;
}

bool IsCompositeLayerEnabled(int Layer)
{
    return Layer >= FirstLayer && Layer <= LastLayer && CompositeEnables[static_cast<std::size_t>(Layer)];
}

// Says whether a layer is worth sorting. A layer answered false is still detached and can still be
// walked, for example the top layer's pads on a paste plot. Layers shared by several codes are
// needed if one of those codes is on, and the multi-layer is always needed for final artwork.
bool IsLayerNeededForOutput(bool FinalArtwork, int Layer)
{
    if (!FinalArtwork)
        return IsCompositeLayerEnabled(Layer);
    const auto& On = Art().PlotLayers;
    const auto Any = [&](int From, int To) {
        for (int C = From; C <= To; ++C)
            if (On[static_cast<std::size_t>(C)])
                return true;
        return false;
    };
    if (Layer >= 1 && Layer <= 26)
        return On[static_cast<std::size_t>(Layer)];
    if (Layer == DrillGuideLayer)
        return Any(pc_DrillGuide, pc_LastDrillGuide);
    if (Layer == KeepOutLayer)
        return On[pc_KeepOut];
    if (Layer >= FirstMechLayer && Layer <= LastMechLayer)
        return On[static_cast<std::size_t>(pc_FirstMech + Layer - FirstMechLayer)];
    if (Layer == DrillDrawingLayer)
        return Any(pc_DrillDrawing, pc_LastDrillDrawing);
    return Layer == MultiLayer;
}

// Moves the board's records into the output lists, sorted for short travel or in board order. Each
// call that sets Prepared must be followed by RestoreOutputLists, even after an abort, or the
// board stays empty and busy.
void PrepareOutputLists(bool FinalArtwork, bool Sorted)
{
    if (Prepared || !CurrentBoard)
        return;
    Prepared = true;
    PreparedBoard = CurrentBoard;
    // No auto-backup, repaint or mouse handler may see the board while its containers are empty.
    SetBoardBusy();
    // The connection check searches the board for touching copper, so it must run before anything
    // is detached.
    if (ExcludingUnconnected())
        CheckInternalConnections();
    OutputTracks.fill(nullptr);
    TrackOrderKept.fill(false);
    OutputFills.fill(nullptr);
    OutputArcs.fill(nullptr);
    OutputStrings.fill(nullptr);
    OutputPads.fill(nullptr);
    OutputVias = nullptr;
    OutputComponents = nullptr;
    if (Sorted) {
        if (!AbortRequested)
            OutputVias = SortViasForPlot();
        if (!AbortRequested)
            OutputComponents = SortComponentsForPlot();
    } else {
        if (!AbortRequested)
            TakeAllVias();
        OutputComponents = GetBoardComponentList();
        SetBoardComponentList(nullptr);
    }
    // An abort ends the loop and leaves the remaining layers in the board. Their output lists are
    // null, so the restore has nothing to put back for them.
    for (int L = FirstLayer; L <= LastLayer && !AbortRequested; ++L) {
        const bool Mech = L >= FirstMechLayer && L <= LastMechLayer && IncludesMech(L - FirstMechLayer + 1);
        // Included mechanical layers are drawn on other plots too, so they are sorted even when
        // their own plot is off.
        const bool Wanted = IsLayerNeededForOutput(FinalArtwork, L) || (FinalArtwork && Mech);
        if (Sorted && Wanted)
            SortLayer(L);
        else
            DetachLayer(L);
    }
}

// Puts every record back and answers whether the run had been aborted. The flag itself is cleared
// here, so the caller must use the result to learn of a cancel.
bool RestoreOutputLists()
{
    if (!Prepared)
        return false;
    // A composite walk's mode ends with its run: the next job's walks are final ones until it says not.
    CompositeMode = false;
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    TBoard* Saved = CurrentBoard;
    // The insert procedures take no board, so the lists' own board is made current while they run.
    CurrentBoard = PreparedBoard;
    ReinsertFromHead(OutputVias, InsertVia);
    ReinsertFromTail(OutputComponents, InsertComponent);
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        const auto I = static_cast<std::size_t>(L);
        if (TrackOrderKept[I]) {
            // The kept order is the list's: the records go back as they come, fetched ahead.
            const std::vector<TRecordLinks*>& Order = TrackOrder[I];
            for (std::size_t K = 0; K < Order.size(); ++K) {
                FetchRecordAhead(Order, K);
                TTrack* T = static_cast<TTrack*>(Order[K]);
                // Old links still point into the output list and are cleared before the record
                // joins a board list.
                T->Next = T->Prev = nullptr;
                InsertTrack(T);
            }
            // Emptied so that the head walk below finds nothing and does not insert these tracks
            // again.
            OutputTracks[I] = nullptr;
            TrackOrderKept[I] = false;
            // Swapping with an empty vector gives the memory back, which clear() would not
            // promise.
            std::vector<TRecordLinks*>().swap(TrackOrder[I]);
        }
        ReinsertFromHead(OutputTracks[I], InsertTrack);
        ReinsertFromTail(OutputFills[I], InsertFill);
        ReinsertFromTail(OutputStrings[I], InsertString);
        ReinsertFromTail(OutputArcs[I], InsertArc);
        ReinsertFromTail(OutputPads[I], InsertPad);
    }
    // Done while PreparedBoard is still current, as it was when the board was marked busy.
    ClearBoardBusy();
    CurrentBoard = Saved;
    Prepared = false;
    PreparedBoard = nullptr;
    return Aborted;
}

void InstallPlotCallbacks(TPlotArcProc Arc, TPlotFillProc Fill, TPlotPadProc Pad, TPlotStringProc String,
    TPlotTrackProc Track, TPlotViaProc Via)
{
    ArcProc = Arc;
    FillProc = Fill;
    PadProc = Pad;
    StringProc = String;
    TrackProc = Track;
    ViaProc = Via;
}

// Rounds the offset to whole mils, so that it adds no fraction of a mil to a coordinate: 2.6 mils
// becomes 3.
void SetPlotOffset(TCoord DX, TCoord DY)
{
    PlotOffsetX = Round(DX / static_cast<double>(UnitsPerMil)) * UnitsPerMil;
    PlotOffsetY = Round(DY / static_cast<double>(UnitsPerMil)) * UnitsPerMil;
}

bool IsPlotMirrored(int Code)
{
    return Code >= FirstPlotCode && Code <= LastPlotCode && Art().FlipLayers[static_cast<std::size_t>(Code)];
}

bool IsPlotEnabled(int Code)
{
    return Code >= FirstPlotCode && Code <= LastPlotCode && Art().PlotLayers[static_cast<std::size_t>(Code)];
}

int EnabledPlotCount()
{
    int N = 0;
    for (int C = FirstPlotCode; C <= LastPlotCode; ++C)
        N += IsPlotEnabled(C) ? 1 : 0;
    return N;
}

// Moves the real board, not a copy, so a caller that wants it back must shift by the opposite
// amounts. The abort flag is cleared even when there is nothing to move.
void ShiftBoardForOutput(TCoord DX, TCoord DY)
{
    AbortRequested = false;
    if (DX == 0 && DY == 0)
        return;
    BeginBusyCursor();
    // The transform order is a shared setting; it is kept here and put back after the move.
    const bool Order = GetTransformOrder();
    SetTransformOffset(DX, DY);
    SetTransformCenter(0, 0);
    SetTransformRotation(0, false);
    SetTransformOrder(false);
    TransformBoard();
    SetTransformOrder(Order);
    // PlotX mirrors about the extents, so they must follow the moved records.
    UpdateBoardExtents();
    EndBusyCursor();
}

// Mirrors about the middle of the board's extents and then adds the offset, so the offset itself
// is not mirrored. With extents 1000 to 5000, X 1500 becomes 4500.
TCoord PlotX(TCoord X)
{
    if (PlotMirrorActive && CurrentBoard)
        X = static_cast<TCoord>(
            static_cast<std::int64_t>(CurrentBoard->ExtentX1) + CurrentBoard->ExtentX2 - static_cast<std::int64_t>(X));
    return X + PlotOffsetX;
}

TCoord PlotY(TCoord Y)
{
    return Y + PlotOffsetY;
}

// A plot code without a layer answers the multi-layer, so the caller never gets 0 for a final
// plot.
TLayer CurrentPlotLayer()
{
    if (CompositeMode)
        return CompositeLayer;
    const TLayer L = PlotCodeLayer(CurrentPlotCode);
    return L ? L : static_cast<TLayer>(MultiLayer);
}

// Three ways onto a final plot: the plot's own layer, the multi-layer on copper, and an included
// mechanical layer on every plot.
bool IsOnCurrentPlot(int Layer)
{
    const int Code = CurrentPlotCode;
    if (Layer == PlotCodeLayer(Code))
        return true;
    if (Layer == MultiLayer && IsCopperCode(Code))
        return true;
    return Layer >= FirstMechLayer && Layer <= LastMechLayer && IncludesMech(Layer - FirstMechLayer + 1);
}

void PlotArcFiltered(TArc* A)
{
    if (ArcProc && (CompositeMode ? CompositeOwnLayer(A) : IsOnCurrentPlot(A->Layer)))
        ArcProc(A);
}

void PlotFillFiltered(TFill* F)
{
    if (FillProc && (CompositeMode ? CompositeOwnLayer(F) : IsOnCurrentPlot(F->Layer)))
        FillProc(F);
}

void PlotStringFiltered(TStringPrim* S)
{
    if (StringProc && (CompositeMode ? CompositeOwnLayer(S) : IsOnCurrentPlot(S->Layer)))
        StringProc(S);
}

void PlotTrackFiltered(TTrack* T)
{
    // Zero-length tracks are never sent to the output. CollectFinalPlots makes the same test for
    // component tracks.
    if (T->X1 == T->X2 && T->Y1 == T->Y2)
        return;
    if (TrackProc && (CompositeMode ? CompositeOwnLayer(T) : IsOnCurrentPlot(T->Layer)))
        TrackProc(T);
}

void PlotPadFiltered(TPad* P)
{
    if (PadProc && (CompositeMode ? CompositePad(P) : FinalPad(P)))
        PadProc(P);
}

void PlotViaFiltered(TVia* V)
{
    // The composite test looks only at the via's pair and not at the layer enables, so
    // WalkCompositeVias must check those first.
    if (ViaProc && (CompositeMode ? IsLayerInViaPair(V, CompositeLayer) : FinalVia(V)))
        ViaProc(V);
}

void PlotPadIfConnected(TPad* P)
{
    if (ConnectedOnCurrentPlot(P))
        PlotPadFiltered(P);
}

void PlotViaIfConnected(TVia* V)
{
    if (ConnectedOnCurrentPlot(V))
        PlotViaFiltered(V);
}

// Draws one final plot through the installed callbacks: board lists, then components, then
// included mechanical layers. The lists must have been prepared, and the mode and code are set
// first because every filter reads them.
void WalkFinalPlot(TPlotCode Code)
{
    CompositeMode = false;
    CurrentPlotCode = Code;
    WalkFinalPlotLists(Code);
    WalkList(OutputComponents, PlotComponentPrimitives);
    WalkFinalPlotMech(Code);
}

namespace {

// Where the collecting callbacks append. They do not test it, so it must point to a list whenever
// they are installed and a walk runs.
std::vector<TPlotItem>* Collected = nullptr;

void CollectArc(TArc* A)
{
    Collected->push_back({ TPlotItemKind::Arc, A });
}
void CollectFill(TFill* F)
{
    Collected->push_back({ TPlotItemKind::Fill, F });
}
void CollectPad(TPad* P)
{
    Collected->push_back({ TPlotItemKind::Pad, P });
}
void CollectString(TStringPrim* S)
{
    Collected->push_back({ TPlotItemKind::String, S });
}
void CollectTrack(TTrack* T)
{
    Collected->push_back({ TPlotItemKind::Track, T });
}
void CollectVia(TVia* V)
{
    Collected->push_back({ TPlotItemKind::Via, V });
}

using TCodeSet = std::uint64_t; // bit N: plot code N

// The codes among Wanted whose final filter passes, with CurrentPlotCode set to each in turn.
template <class F>
TCodeSet PassingCodes(TCodeSet Wanted, F Passes)
{
    TCodeSet Set = 0;
    for (TCodeSet M = Wanted; M; M &= M - 1) {
        const int Code = std::countr_zero(M);
        CurrentPlotCode = static_cast<TPlotCode>(Code);
        if (Passes())
            Set |= TCodeSet { 1 } << Code;
    }
    return Set;
}

// Which final plots take a component's record: the plot filters answered once per layer, hole and via
// pair (all they look at), plus the connection bits of the copper plots that leave unconnected pads out.
struct TComponentCodeTables {
    TCodeSet Wanted = 0;
    TCodeSet Connected = 0; // copper plots that take only connected pads and vias
    std::array<TCodeSet, LastLayer + 1> OnLayer {};
    std::array<std::array<TCodeSet, 2>, LastLayer + 1> Pad {};
    std::array<TCodeSet, 256> Via {};

    explicit TComponentCodeTables(TCodeSet W)
        : Wanted(W)
    {
        for (int L = FirstLayer; L <= LastLayer; ++L) {
            const auto I = static_cast<std::size_t>(L);
            OnLayer[I] = PassingCodes(W, [L] { return IsOnCurrentPlot(L); });
            for (int Hole = 0; Hole < 2; ++Hole) {
                // A sample pad with just the fields FinalPad looks at. Hole 0 and 1 stand for all
                // pads without and with a hole, since only "greater than zero" is tested.
                TPad P;
                P.Layer = static_cast<TLayer>(L);
                P.HoleSize = Hole;
                Pad[I][static_cast<std::size_t>(Hole)] = PassingCodes(W, [&P] { return FinalPad(&P); });
            }
        }
        for (std::size_t Pair = 0; Pair < Via.size(); ++Pair) {
            TVia V;
            V.LayerPair = static_cast<TLayerPairCode>(Pair);
            Via[Pair] = PassingCodes(W, [&V] { return FinalVia(&V); });
        }
        if (ExcludingUnconnected())
            for (int Code = 1; Code <= 16; ++Code)
                Connected |= (TCodeSet { 1 } << Code) & W;
    }
    TCodeSet Own(const TPrimitive* P) const
    {
        const int L = P->Layer;
        if (L >= FirstLayer && L <= LastLayer)
            return OnLayer[static_cast<std::size_t>(L)];
        // Layers outside the table are asked directly, so the answer is still the filter's own.
        return PassingCodes(Wanted, [L] { return IsOnCurrentPlot(L); });
    }
    // Plots outside Connected always pass. For the others, shifting the mask by one turns bit n-1
    // into code n: mask 0x8001 becomes bits 1 and 16, the top and bottom copper plots.
    TCodeSet ConnectionAllows(const TPrimitive* P) const
    {
        return ~Connected | ((static_cast<TCodeSet>(P->LayerMask) << 1) & Connected);
    }
    TCodeSet OfPad(const TPad* P) const
    {
        const int L = P->Layer;
        const TCodeSet Codes = L >= FirstLayer && L <= LastLayer
            ? Pad[static_cast<std::size_t>(L)][P->HoleSize > 0 ? 1 : 0]
            : PassingCodes(Wanted, [P] { return FinalPad(P); });
        return Codes & ConnectionAllows(P);
    }
    TCodeSet OfVia(const TVia* V) const { return Via[V->LayerPair] & ConnectionAllows(V); }
};

} // namespace

// Gathers in one go what WalkFinalPlot would draw for each wanted code, in the same order. Board
// lists are walked per plot, but components are passed only once, each record being added to all
// the plots that take it. The lists hold pointers to the records, so they are good only while
// those records exist.
void CollectFinalPlots(const std::array<bool, LastPlotCode + 1>& Wanted, TPlotItemLists& Lists)
{
    // The output's callbacks are set aside, as the walks below must collect and not draw. They and
    // the plot code go back at the end.
    const TPlotArcProc A = ArcProc;
    const TPlotFillProc F = FillProc;
    const TPlotPadProc P = PadProc;
    const TPlotStringProc S = StringProc;
    const TPlotTrackProc T = TrackProc;
    const TPlotViaProc V = ViaProc;
    const TPlotCode SavedCode = CurrentPlotCode;
    InstallPlotCallbacks(CollectArc, CollectFill, CollectPad, CollectString, CollectTrack, CollectVia);
    CompositeMode = false;
    TCodeSet WantedSet = 0;
    // Mechanical records come after the components, which are gathered later, so they wait in
    // lists of their own.
    TPlotItemLists Mech;
    // Each list starts as large as the last collection made it: a plot's list is mostly as long as then,
    // and growing it step by step would copy it over and over.
    static std::array<std::size_t, LastPlotCode + 1> LastSizes {};
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code) {
        const auto I = static_cast<std::size_t>(Code);
        // Cleared for unwanted codes too, so no list keeps records from an earlier collection.
        Lists[I].clear();
        if (!Wanted[I])
            continue;
        Lists[I].reserve(LastSizes[I]);
        WantedSet |= TCodeSet { 1 } << Code;
        CurrentPlotCode = static_cast<TPlotCode>(Code);
        Collected = &Lists[I];
        WalkFinalPlotLists(Code);
        Collected = &Mech[I];
        WalkFinalPlotMech(Code);
    }
    Collected = nullptr;
    // Comes after the per-plot walks, because building it changes CurrentPlotCode.
    const TComponentCodeTables Codes(WantedSet);
    auto Add = [&Lists](TCodeSet Set, TPlotItemKind Kind, TPrimitive* R) {
        // Each set bit is a plot code and so the index of the list that gets the record: bits 1
        // and 16 add it to lists 1 and 16.
        for (; Set; Set &= Set - 1)
            Lists[static_cast<std::size_t>(std::countr_zero(Set))].push_back({ Kind, R });
    };
    // The same order as PlotComponentPrimitives.
    for (TComponent* C = OutputComponents; C && !AbortRequested; C = static_cast<TComponent*>(C->Next)) {
        for (TArc* R = C->ArcList; R; R = static_cast<TArc*>(R->Next))
            Add(Codes.Own(R), TPlotItemKind::Arc, R);
        for (TFill* R = C->FillList; R; R = static_cast<TFill*>(R->Next))
            Add(Codes.Own(R), TPlotItemKind::Fill, R);
        for (TPad* R = C->PadList; R; R = static_cast<TPad*>(R->Next))
            Add(Codes.OfPad(R), TPlotItemKind::Pad, R);
        for (TStringPrim* R = C->StringList; R; R = static_cast<TStringPrim*>(R->Next))
            Add(Codes.Own(R), TPlotItemKind::String, R);
        for (TTrack* R = C->TrackList; R; R = static_cast<TTrack*>(R->Next))
            if (R->X1 != R->X2 || R->Y1 != R->Y2)
                Add(Codes.Own(R), TPlotItemKind::Track, R);
        for (TVia* R = C->ViaList; R; R = static_cast<TVia*>(R->Next))
            Add(Codes.OfVia(R), TPlotItemKind::Via, R);
        if (C->CommentShown && C->CommentString)
            Add(Codes.Own(C->CommentString), TPlotItemKind::String, C->CommentString);
        if (C->DesignatorShown && C->DesignatorString)
            Add(Codes.Own(C->DesignatorString), TPlotItemKind::String, C->DesignatorString);
    }
    for (std::size_t I = 0; I < Lists.size(); ++I) {
        Lists[I].insert(Lists[I].end(), Mech[I].begin(), Mech[I].end());
        LastSizes[I] = Lists[I].size();
    }
    InstallPlotCallbacks(A, F, P, S, T, V);
    CurrentPlotCode = SavedCode;
}

// Draws the board's own records of one layer; components and vias have walks of their own. The
// mode stays set afterwards, until a final walk or the restore clears it.
void WalkCompositeLayer(TLayer Layer)
{
    CompositeMode = true;
    CompositeLayer = Layer;
    if (Layer < FirstLayer || Layer > LastLayer)
        return;
    const auto L = static_cast<std::size_t>(Layer);
    WalkList(OutputPads[L], PlotPadFiltered);
    WalkOutputTracks(L, PlotTrackFiltered);
    WalkList(OutputFills[L], PlotFillFiltered);
    WalkList(OutputStrings[L], PlotStringFiltered);
    WalkList(OutputArcs[L], PlotArcFiltered);
}

// Goes through all components once per enabled layer, so the output comes layer by layer and not
// component by component. The filters drop what is not on the layer in hand.
void WalkCompositeComponents()
{
    CompositeMode = true;
    for (int L = FirstLayer; L <= LastLayer && !AbortRequested; ++L) {
        if (!IsCompositeLayerEnabled(L))
            continue;
        CompositeLayer = static_cast<TLayer>(L);
        WalkList(OutputComponents, PlotComponentPrimitives);
    }
}

void WalkCompositeVias()
{
    CompositeMode = true;
    for (int K = 0; K < 8 && !AbortRequested; ++K) {
        // K from 0 to 7 gives the copper pairs 1-2, 3-4 and so on up to 15-16. One enabled layer
        // of a pair is enough to draw its vias.
        const int A = 2 * K + 1, B = 2 * K + 2;
        if (!IsCompositeLayerEnabled(A) && !IsCompositeLayerEnabled(B))
            continue;
        // One layer stands for the pair: the odd one, except for the last pair, which uses the
        // bottom layer.
        CompositeLayer = static_cast<TLayer>(K == 7 ? BottomLayer : A);
        WalkList(OutputVias, PlotViaFiltered);
    }
    // With the multi-layer on, the vias get one more walk, with that layer as the one the filter
    // compares.
    if (IsCompositeLayerEnabled(MultiLayer) && !AbortRequested) {
        CompositeLayer = MultiLayer;
        WalkList(OutputVias, PlotViaFiltered);
    }
}

// The previews copy the output position into the record for the one draw and put the record back.
void ShowPlottedTrack(TTrack* T)
{
    if (!RedrawHooks.ShowTrack)
        return;
    const TTrack Saved = *T;
    T->X1 = PlotX(T->X1), T->Y1 = PlotY(T->Y1), T->X2 = PlotX(T->X2), T->Y2 = PlotY(T->Y2);
    RedrawHooks.ShowTrack(T);
    *T = Saved;
}

void ShowPlottedFill(TFill* F)
{
    if (!RedrawHooks.ShowFill)
        return;
    const TFill Saved = *F;
    F->X1 = PlotX(F->X1), F->Y1 = PlotY(F->Y1), F->X2 = PlotX(F->X2), F->Y2 = PlotY(F->Y2);
    RedrawHooks.ShowFill(F);
    *F = Saved;
}

void ShowPlottedArc(TArc* A)
{
    if (!RedrawHooks.ShowArc)
        return;
    const TArc Saved = *A;
    // Only the centre is moved; the other fields go to the preview as the board has them.
    A->CenterX = PlotX(A->CenterX), A->CenterY = PlotY(A->CenterY);
    RedrawHooks.ShowArc(A);
    *A = Saved;
}

void ShowPlottedPad(TPad* P)
{
    if (!RedrawHooks.ShowPad)
        return;
    // Only the position changes, so saving these two values is enough and the whole record need
    // not be copied.
    const TCoord X = P->X, Y = P->Y;
    P->X = PlotX(X), P->Y = PlotY(Y);
    RedrawHooks.ShowPad(P);
    P->X = X, P->Y = Y;
}

void ShowPlottedVia(TVia* V)
{
    if (!RedrawHooks.ShowVia)
        return;
    const TCoord X = V->X, Y = V->Y;
    V->X = PlotX(X), V->Y = PlotY(Y);
    RedrawHooks.ShowVia(V);
    V->X = X, V->Y = Y;
}

void ShowPlottedString(TStringPrim* S)
{
    if (!RedrawHooks.ShowString)
        return;
    const TCoord X = S->X, Y = S->Y, X1 = S->X1, Y1 = S->Y1, X2 = S->X2, Y2 = S->Y2;
    const std::uint8_t Mirrored = S->Mirrored;
    S->X = PlotX(X), S->Y = PlotY(Y);
    S->X1 = PlotX(X1), S->Y1 = PlotY(Y1), S->X2 = PlotX(X2), S->Y2 = PlotY(Y2);
    // The positions alone would not turn the letters round, so a mirrored plot also flips the
    // string's own flag: a string already mirrored then reads normally.
    if (PlotMirrorActive)
        S->Mirrored = !Mirrored;
    RedrawHooks.ShowString(S);
    S->X = X, S->Y = Y, S->X1 = X1, S->Y1 = Y1, S->X2 = X2, S->Y2 = Y2;
    S->Mirrored = Mirrored;
}
