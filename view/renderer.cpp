// The repaint of a board and its layer passes.
#include "view/renderer.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/fetch_ahead.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/track_window_index.h"
#include "services/services.h"
#include "view/component_painter.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/pad_via_painters.h"
#include "view/paint_rules.h"
#include "view/primitive_painters.h"

#include <array>
#include <vector>

void (*RepaintPassTrace)(const char* Pass, TLayer Layer) = nullptr;

namespace {

void Trace(const char* Pass, TLayer Layer = 0)
{
    if (RepaintPassTrace)
        RepaintPassTrace(Pass, Layer);
}

bool Shown(TDisplayMode TSessionSettings::*Field)
{
    return SessionDisplayMode(Field) != dm_Hidden;
}

// The thin lines of a track pass go to the window system together.
struct TLineBatchScope {
    TLineBatchScope() { BeginLineBatch(); }
    ~TLineBatchScope() { EndLineBatch(); }
    TLineBatchScope(const TLineBatchScope&) = delete;
    TLineBatchScope& operator=(const TLineBatchScope&) = delete;
};

void PaintLayerTracks(TLayer Layer)
{
    Trace("tracks", Layer);
    SetDrawMode(dm_Normal);
    SelectLayerColor(Layer);
    const TCoord X1 = GetBoardPaintX1(), Y1 = GetBoardPaintY1(), X2 = GetBoardPaintX2(), Y2 = GetBoardPaintY2();
    const TTrackPass Pass = BeginTrackPass(Layer);
    // Long and slanted tracks come from the window index, only those whose line passes near the window.
    const TCoord Margin = Pass.WalkMargin;
    TLineBatchScope Batch;
    if (GetBoardZoom() > FastTrackZoom) {
        ForEachTrackNearWindow([&Pass](TTrack* T) { PaintPassTrack(Pass, T); }, X1, Y1, X2, Y2, Layer, Margin);
        return;
    }
    // Colour and mode once for the layer; the highlighted tracks need the full painter afterwards, on
    // top and in walk order. They are kept from the one walk rather than found by walking again. A
    // track whose pixels cannot reach the paint rectangle (the strip a scroll uncovered) costs no pixel
    // conversion.
    const bool Draft = SessionDisplayMode(&TSessionSettings::TrackDisplayMode) == dm_Draft;
    std::vector<TTrack*> Highlighted;
    ForEachTrackNearWindow(
        [&](TTrack* T) {
            if (T && (IsTrackDrcMarkVisible(T) || IsPrimitiveSelected(T)))
                Highlighted.push_back(T);
            else if (T && TrackReachesPaint(Pass, T))
                Draft ? PaintTrackOutlineFast(T) : PaintPassTrackFast(Pass, T);
        },
        X1, Y1, X2, Y2, Layer, Margin);
    for (TTrack* T : Highlighted) {
        if (AbortRequested)
            break;
        PaintTrack(T, dm_Normal);
    }
}

void PadWalk(const char* Pass, TLayer Layer, void (*Painter)(TPad*))
{
    if (AbortRequested)
        return;
    Trace(Pass, Layer);
    ForEachPadOnLayer(Painter, Layer);
}

void PaintLayerPads(TLayer Layer)
{
    // The pads' small shapes go to the window system together.
    const TLineBatchScope Batch;
    const TLayer Current = GetCurrentLayer();
    if (Current != BottomLayer && IsLayerVisible(BottomLayer))
        PadWalk("bottom-side pads", Layer, PaintBottomSidePads);
    if (Current != TopLayer && IsLayerVisible(TopLayer))
        PadWalk("top-side pads", Layer, PaintTopSidePads);
    PadWalk("other pads", Layer, PaintOtherPads);
    if (Current == BottomLayer)
        PadWalk("bottom-side pads", Layer, PaintBottomSidePads);
    if (Current == TopLayer)
        PadWalk("top-side pads", Layer, PaintTopSidePads);
    PadWalk("pad holes", Layer, [](TPad* P) { PaintPadHole(P, dm_Normal); });
    if (Current >= TopPasteLayer && Current <= BottomSolderLayer)
        PadWalk("pad masks", Layer, PaintPadOnCurrentMask);
    if (IsAnyPlaneVisible() && Current >= FirstPlaneLayer && Current <= LastPlaneLayer && Layer == MultiLayer)
        PadWalk("pad planes", Layer, [](TPad* P) { PaintPadOnCurrentPlane(P, dm_Normal); });
    PadWalk("plane connections", Layer, PaintPadPlaneConnection);
    if (SessionSettings && (SessionSettings->ShowPadNames || SessionSettings->ShowPadNets))
        PadWalk("pad labels", Layer, [](TPad* P) { PaintPadLabels(P, dm_Normal); });
}

// Step 9 of the repaint: the pads' images on the current mask, paste or plane layer above every layer.
void PaintCurrentLayerPadImages()
{
    const TLayer Current = GetCurrentLayer();
    if (Current < TopPasteLayer || Current > LastPlaneLayer || AbortRequested)
        return;
    const TLineBatchScope Batch;
    Trace("multi-layer pad images", Current);
    ForEachPadOnLayer([](TPad* P) { PaintPad(P, dm_Normal); }, MultiLayer);
    TLayer Side = 0;
    if (Current == TopSolderLayer || Current == TopPasteLayer)
        Side = TopLayer;
    else if (Current == BottomSolderLayer || Current == BottomPasteLayer)
        Side = BottomLayer;
    if (Side == 0 || AbortRequested)
        return;
    Trace("side pad images", Current);
    ForEachPadOnLayer(
        [Current](TPad* P) {
            SetDrawMode(dm_Normal);
            PaintPadOnLayer(P, Current);
        },
        Side);
}

// The fills, arcs and strings of each layer, fetched ahead from the last repaint's walk of the layer.
struct TLayerAhead {
    TFetchAhead Fills, Arcs, Strings;
};
std::array<TLayerAhead, LastLayer + 1> LayerAhead;

// One layer's walk of a kind: each record, and the fields its painter reads first, noted for the next
// repaint's walk of the layer to fetch ahead.
template <class TRecord, class TWalk, class TFields>
void PaintLayerNotingAhead(
    const char* Pass, TLayer Layer, TFetchAhead& A, TWalk Walk, TFields Fields, void (*Paint)(TRecord*, TDrawMode))
{
    Trace(Pass, Layer);
    A.Begin();
    Walk(
        [&](TRecord* R) {
            A.Note(R);
            Fields(A, R);
            Paint(R, dm_Normal);
        },
        Layer);
    A.End(!AbortRequested);
}

// Every connection of every net, as ForEachConnection visits them. The records a repaint reads here
// (nets, connections, and the nodes and pads of the connections that may be drawn) are scattered;
// they are fetched ahead from the last repaint's notes. Their lines and end boxes, each in its net's
// colour, go to the window system together.
void PaintConnections()
{
    const TLineBatchScope Batch;
    static TFetchAhead Ahead;
    Ahead.Begin();
    ForEachNet([](TNet* Net) {
        Ahead.Note(Net);
        Ahead.Note(&Net->ConnectionList);
        ForEachConnectionInList(
            [](TConnection* C) {
                Ahead.Note(C);
                Ahead.Note(&C->Flags);
                if (IsConnectionShown(C) && !IsConnectionRouted(C))
                    for (const TNode* Node : { C->Node1, C->Node2 })
                        if (Node) {
                            Ahead.Note(&Node->Pad);
                            if (Node->Pad)
                                Ahead.Note(&Node->Pad->X);
                        }
                PaintConnection(C, dm_Normal);
            },
            Net->ConnectionList);
    });
    Ahead.End(!AbortRequested);
}

} // namespace

void InitRenderer()
{
    ResetRepaintInterrupt();
    ClearOverlayPainters();
    RepaintPollHook = PollRepaintInterrupt;
}

void PaintLayer(TLayer Layer)
{
    if (AbortRequested)
        return;
    if (Shown(&TSessionSettings::TrackDisplayMode) && !AbortRequested)
        PaintLayerTracks(Layer);
    TLayerAhead& Ahead = LayerAhead[Layer >= 1 && Layer <= LastLayer ? Layer : 0];
    if (Shown(&TSessionSettings::FillDisplayMode) && !AbortRequested)
        PaintLayerNotingAhead(
            "fills", Layer, Ahead.Fills, ForEachFillOnLayer, [](TFetchAhead& A, TFill* F) { A.Note(&F->Polygon); },
            PaintFill);
    if (Shown(&TSessionSettings::ArcDisplayMode) && !AbortRequested)
        PaintLayerNotingAhead(
            "arcs", Layer, Ahead.Arcs, ForEachArcOnLayer,
            [](TFetchAhead& A, TArc* Arc) {
                A.Note(&Arc->StartAngle);
                A.Note(&Arc->Polygon);
            },
            PaintArc);
    if (Shown(&TSessionSettings::StringDisplayMode) && !AbortRequested)
        PaintLayerNotingAhead(
            "strings", Layer, Ahead.Strings, ForEachStringOnLayer,
            [](TFetchAhead& A, TStringPrim* S) {
                A.Note(&S->X);
                A.Note(&S->Text);
            },
            PaintString);
    if (Shown(&TSessionSettings::PadDisplayMode) && !AbortRequested)
        PaintLayerPads(Layer);
}

void RepaintBoard()
{
    if (RepaintActive || !CurrentBoard)
        return;
    InvalidateDrawCache();
    const bool Took = AcquireBoardDC();
    const bool SavedAbort = AbortRequested;
    AbortRequested = false;
    RepaintActive = true;
    StartRepaintPolls();

    Trace("grids");
    DrawVisibleGrids();
    const TLayer Current = GetCurrentLayer();
    for (TLayer L = 1; L < Current && L <= DrillDrawingLayer; ++L)
        if (IsLayerVisible(L))
            PaintLayer(L);
    for (TLayer L = Current + 1; L <= DrillDrawingLayer; ++L)
        if (IsLayerVisible(L))
            PaintLayer(L);
    if (Current != MultiLayer)
        PaintLayer(Current);
    if (IsLayerVisible(MultiLayer))
        PaintLayer(MultiLayer);
    PaintCurrentLayerPadImages();
    if (!AbortRequested) {
        Trace("vias");
        PaintVias();
    }
    if (!AbortRequested) {
        Trace("connections");
        PaintConnections();
    }
    if (!AbortRequested) {
        Trace("components");
        PaintComponentPasses();
    }

    if (Took)
        ReleaseBoardDC();
    AbortRequested = SavedAbort;
    RepaintActive = false;
    RepostDeferredKeys();
}
