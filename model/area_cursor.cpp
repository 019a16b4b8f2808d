// Area cursors and first-that searches over the containers of the current board.
#include "model/area_cursor.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "services/services.h"

#include <algorithm>
#include <utility>

// Walks the linked lists of the current board one kind at a time: first the board's own lists, by
// layer or bucket, then, for kinds that components hold, the sublists of each component in turn. A
// caller sets the range with InitAreaCursor or SetAreaCursorWindow, calls a First function and
// then the matching Next function until the kind's pointer is null. The position lives in the
// TAreaCursor, whose Layer, Bucket and Component fields are shared by the kinds, so a second walk
// on the same cursor ends the first. The ForEach and Find functions wrap these pairs through the
// Walk and Find templates.
bool SkipHiddenPrimitives = false;

namespace {

constexpr std::int16_t ComponentPhase = 0;

// The pointer to member lets one test serve every kind's display mode. Without session settings no
// kind counts as hidden.
bool KindHidden(TDisplayMode TSessionSettings::*Mode)
{
    return SessionSettings && SessionSettings->*Mode == dm_Hidden;
}

// Whether the hidden-primitive rule takes a list (or a component's record) of this
// kind on this layer away.
bool Skipped(TDisplayMode TSessionSettings::*Mode, int Layer)
{
    if (!SkipHiddenPrimitives)
        return false;
    // A null Mode, as polygon walks pass, leaves only the layer visibility test.
    return (Mode && KindHidden(Mode)) || !IsLayerVisible(Layer);
}

// Layers FirstLayer..LastLayer, then 28 and 34 when the walk is below them; 0 at the end.
std::int16_t NextLayerOf(const TAreaCursor& C, std::int16_t Layer)
{
    // A range of 3..3 gives 3, 28, 34 and then 0; a range of 30..30 gives 30, 34 and 0. The 0
    // equals ComponentPhase, which ends the board part of a walk.
    if (Layer < C.LastLayer)
        return static_cast<std::int16_t>(Layer + 1);
    if (Layer < KeepOutLayer)
        return KeepOutLayer;
    if (Layer < MultiLayer)
        return MultiLayer;
    return 0;
}

// Holds a component's record to the range alone: the extra layers 28 and 34 that NextLayerOf adds
// apply to the board's lists, not to these records.
bool InLayerRange(const TAreaCursor& C, int Layer)
{
    return Layer >= C.FirstLayer && Layer <= C.LastLayer;
}

template <class T>
T* NextOf(T* R)
{
    // The cast is unchecked, so a list must hold records of one kind only.
    return static_cast<T*>(R->Next);
}

// The components' part of a walk of one kind: from the current record on, the next
// record that Accept takes, moving through the components' sublists.
template <class T, class Sublist, class Accept>
void ComponentPhaseStep(TAreaCursor& C, T*& Current, Sublist SublistOf, Accept Accepts)
{
    // The caller must already have moved Current past the record returned last, as Accepts would
    // take the same record again.
    for (;;) {
        while (Current && !Accepts(Current))
            Current = NextOf(Current);
        if (Current)
            return;
        // A null Component means that no component has been entered yet, so the walk opens the
        // first one. It is null again at the end, so calling Next once more after the end would
        // start over at the first component.
        C.Component = C.Component ? NextOf(C.Component) : GetBoardComponentList();
        if (!C.Component)
            return;
        // An empty sublist gives null here, and the next pass goes on to the following component.
        Current = SublistOf(C.Component);
    }
}

// Fetches the list the cursor's TrackList, Bucket and Layer point at. A skipped layer gives null
// for each of its lists, so NextTrackInArea passes through them without a hit.
TTrack* TrackListOf(const TAreaCursor& C)
{
    if (Skipped(&TSessionSettings::TrackDisplayMode, C.Layer))
        return nullptr;
    switch (C.TrackList) {
    case tl_Horizontal:
        return GetHorizontalTrackList(C.Bucket, C.Layer);
    case tl_Vertical:
        return GetVerticalTrackList(C.Bucket, C.Layer);
    case tl_Diagonal:
        return GetDiagonalTrackList(C.Bucket, C.Layer);
    // The overflow stage has no buckets: the layer's whole remaining list comes at once, whatever
    // the window.
    default:
        return GetBoardTrackList(C.Layer);
    }
}

bool ComponentTrackAccepted(const TAreaCursor& C, const TTrack* T)
{
    return InLayerRange(C, T->Layer) && !Skipped(&TSessionSettings::TrackDisplayMode, T->Layer);
}

// Per-layer kinds (pads, fills, arcs, polygons): the board's lists through the
// layer sequence, then, where the kind has one, the components' part.
template <class T, class ListOf, class Sublist>
void LayerWalkNext(TAreaCursor& C, T*& Current, TDisplayMode TSessionSettings::*Mode, ListOf BoardList,
    Sublist SublistOf, bool HasComponentPhase)
{
    // A null Current means the list just ended or the walk has not found a record yet; either way
    // the loop below looks for the next list that has one.
    if (Current)
        Current = NextOf(Current);
    while (!Current && C.Layer != ComponentPhase) {
        C.Layer = NextLayerOf(C, C.Layer);
        if (C.Layer != ComponentPhase && !Skipped(Mode, C.Layer))
            Current = BoardList(C.Layer);
    }
    // Once Layer is 0 it stays 0, so later calls skip the layer loop and carry on inside the
    // sublist of C.Component.
    if (C.Layer == ComponentPhase && HasComponentPhase)
        ComponentPhaseStep(
            C, Current, SublistOf, [&](T* R) { return InLayerRange(C, R->Layer) && !Skipped(Mode, R->Layer); });
}

// Starts the board part only. When Current comes back null the caller must call Next, which
// searches the later layers; with a record in hand that call would step over it.
template <class T, class ListOf>
void LayerWalkFirst(TAreaCursor& C, T*& Current, TDisplayMode TSessionSettings::*Mode, ListOf BoardList)
{
    C.Component = nullptr;
    C.Layer = C.FirstLayer;
    // The range comes from the caller and may start at a number that is no board layer, such as 0,
    // for which no list is asked.
    Current = IsBoardLayer(C.Layer) && !Skipped(Mode, C.Layer) ? BoardList(C.Layer) : nullptr;
}

template <class First, class Next, class Current>
void Walk(TPrimitiveProc Proc, TAreaCursor& C, First F, Next N, Current Cur)
{
    F(C);
    // The abort flag is read before each record, so a stopped walk leaves the cursor on the first
    // record not handed to Proc.
    while (Cur(C) && !AbortRequested) {
        Proc(Cur(C));
        N(C);
    }
}

// Stops with the cursor still on the hit, so a caller can look for further matches by going on
// with the kind's Next function.
template <class First, class Next, class Current>
void Find(TAreaCursor& C, TPrimitiveTest Test, First F, Next N, Current Cur)
{
    F(C);
    while (Cur(C) && !Test(Cur(C)))
        N(C);
}

} // namespace

// Turns a coordinate range, given in either order, into bucket numbers widened by one on each
// side. A window reaching from bucket 5 to bucket 7 gives 4..8, so records filed one bucket
// outside it are still visited.
void CoordRangeToBuckets(std::int16_t& First, std::int16_t& Last, TCoord A, TCoord B)
{
    if (A > B)
        std::swap(A, B);
    std::int32_t F = A / static_cast<std::int32_t>(TrackBucketWidth);
    if (F > 0)
        --F;
    std::int32_t L = B / static_cast<std::int32_t>(TrackBucketWidth);
    if (L < TrackBucketCount - 1)
        ++L;
    // Clamping comes before the narrowing to 16 bits, so coordinates off the board land in the
    // first or last bucket instead of wrapping; a negative A gives 0.
    First = static_cast<std::int16_t>(std::clamp<std::int32_t>(F, 0, TrackBucketCount - 1));
    Last = static_cast<std::int16_t>(std::clamp<std::int32_t>(L, 0, TrackBucketCount - 1));
}

void InitAreaCursor(TAreaCursor& Cursor, int Layer)
{
    // All buckets are opened, so a cursor set up here is limited by layer only.
    Cursor.XBucketLo = Cursor.YBucketLo = 0;
    Cursor.XBucketHi = Cursor.YBucketHi = TrackBucketCount - 1;
    // MultiLayer stands here for the whole range of layers, not for that one layer; another number
    // gives a range of a single layer.
    if (Layer == MultiLayer) {
        Cursor.FirstLayer = FirstLayer;
        Cursor.LastLayer = LastLayer;
    } else
        Cursor.FirstLayer = Cursor.LastLayer = static_cast<std::int16_t>(Layer);
}

void InitAreaCursorMultiLayer(TAreaCursor& Cursor)
{
    InitAreaCursor(Cursor, MultiLayer);
}

// The layers are taken as given: unlike InitAreaCursor, MultiLayer is not widened to all layers
// here.
void SetAreaCursorWindow(TAreaCursor& Cursor, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int First, int Last)
{
    CoordRangeToBuckets(Cursor.XBucketLo, Cursor.XBucketHi, X1, X2);
    CoordRangeToBuckets(Cursor.YBucketLo, Cursor.YBucketHi, Y1, Y2);
    Cursor.FirstLayer = static_cast<std::int16_t>(First);
    Cursor.LastLayer = static_cast<std::int16_t>(Last);
}

void FirstTrackInArea(TAreaCursor& C)
{
    C.Component = nullptr;
    C.Polygon = nullptr;
    C.Track = nullptr;
    // With no track and tl_None, NextTrackInArea opens the first list of the first layer rather
    // than stepping from a record.
    C.TrackList = tl_None;
    C.Layer = C.FirstLayer;
    NextTrackInArea(C);
}

void NextTrackInArea(TAreaCursor& C)
{
    if (C.Track)
        C.Track = NextOf(C.Track);
    // Each pass picks one list and stops when it has a track. On a signal layer with Y buckets
    // 2..3 and X buckets 4..4 the order is horizontal 2 and 3, vertical 4, diagonal 4, overflow,
    // then the next layer. Other layers have the overflow list only.
    while (!C.Track && C.Layer != ComponentPhase) {
        const bool Signal = IsSignalLayer(C.Layer);
        switch (C.TrackList) {
        case tl_None:
            if (Signal) {
                C.TrackList = tl_Horizontal;
                // Horizontal tracks are bucketed by Y, vertical and diagonal ones by X, so Bucket
                // is reloaded from the matching range when the list kind changes.
                C.Bucket = C.YBucketLo;
            } else
                C.TrackList = tl_Overflow;
            break;
        case tl_Horizontal:
            if (C.Bucket < C.YBucketHi)
                ++C.Bucket;
            else {
                C.TrackList = tl_Vertical;
                C.Bucket = C.XBucketLo;
            }
            break;
        case tl_Vertical:
            if (C.Bucket < C.XBucketHi)
                ++C.Bucket;
            else {
                C.TrackList = tl_Diagonal;
                C.Bucket = C.XBucketLo;
            }
            break;
        case tl_Diagonal:
            if (C.Bucket < C.XBucketHi)
                ++C.Bucket;
            else
                C.TrackList = tl_Overflow;
            break;
        default:
            C.Layer = NextLayerOf(C, C.Layer);
            C.TrackList = tl_None;
            // No list is chosen at this point. Without the continue, tl_None would fall to the
            // default of TrackListOf and fetch the layer's overflow list a second time. It also
            // lets the loop end when Layer has become 0.
            continue;
        }
        if (IsBoardLayer(C.Layer))
            C.Track = TrackListOf(C);
    }
    if (C.Layer == ComponentPhase)
        ComponentPhaseStep(
            C, C.Track, [](TComponent* K) { return K->TrackList; },
            [&](TTrack* T) { return ComponentTrackAccepted(C, T); });
}

// Vias are bucketed by X alone; the layer range, the Y range and the hidden rule play no part in
// this walk.
void FirstViaInArea(TAreaCursor& C)
{
    C.Component = nullptr;
    C.Bucket = C.XBucketLo;
    C.Via = GetBoardViaList(C.Bucket);
    if (!C.Via)
        NextViaInArea(C);
}

void NextViaInArea(TAreaCursor& C)
{
    if (C.Via)
        C.Via = NextOf(C.Via);
    while (!C.Via && C.Bucket < C.XBucketHi) {
        ++C.Bucket;
        C.Via = GetBoardViaList(C.Bucket);
    }
    if (C.Via)
        return;
    // Vias have no layer to mark the components' part, so Bucket is put one past the range; later
    // calls then skip the bucket loop and stay in the sublists.
    C.Bucket = static_cast<std::int16_t>(C.XBucketHi + 1);
    ComponentPhaseStep(
        C, C.Via, [](TComponent* K) { return K->ViaList; }, [](TVia*) { return true; });
}

void FirstPadInArea(TAreaCursor& C)
{
    LayerWalkFirst(C, C.Pad, &TSessionSettings::PadDisplayMode, GetBoardPadList);
    // Needed when the first layer is empty or skipped: Next then moves to the later layers and the
    // components.
    if (!C.Pad)
        NextPadInArea(C);
}

void NextPadInArea(TAreaCursor& C)
{
    LayerWalkNext(
        C, C.Pad, &TSessionSettings::PadDisplayMode, GetBoardPadList, [](TComponent* K) { return K->PadList; }, true);
}

void FirstFillInArea(TAreaCursor& C)
{
    LayerWalkFirst(C, C.Fill, &TSessionSettings::FillDisplayMode, GetBoardFillList);
    if (!C.Fill)
        NextFillInArea(C);
}

void NextFillInArea(TAreaCursor& C)
{
    LayerWalkNext(
        C, C.Fill, &TSessionSettings::FillDisplayMode, GetBoardFillList, [](TComponent* K) { return K->FillList; },
        true);
}

void FirstArcInArea(TAreaCursor& C)
{
    LayerWalkFirst(C, C.Arc, &TSessionSettings::ArcDisplayMode, GetBoardArcList);
    if (!C.Arc)
        NextArcInArea(C);
}

void NextArcInArea(TAreaCursor& C)
{
    LayerWalkNext(
        C, C.Arc, &TSessionSettings::ArcDisplayMode, GetBoardArcList, [](TComponent* K) { return K->ArcList; }, true);
}

void FirstPolygonInArea(TAreaCursor& C)
{
    // LayerWalkFirst clears Component, but a polygon walk has no components' part and never uses
    // it. Putting it back lets a component walk on the same cursor keep its place while polygons
    // are walked inside it.
    TComponent* Kept = C.Component;
    LayerWalkFirst(C, C.Polygon, nullptr, GetBoardPolygonList);
    C.Component = Kept;
    if (!C.Polygon)
        NextPolygonInArea(C);
}

void NextPolygonInArea(TAreaCursor& C)
{
    LayerWalkNext(
        C, C.Polygon, nullptr, GetBoardPolygonList, [](TComponent*) { return nullptr; }, false);
}

void FirstStringInArea(TAreaCursor& C)
{
    LayerWalkFirst(C, C.Str, &TSessionSettings::StringDisplayMode, GetBoardStringList);
    // A range starting at layer 0 has no board part: the component phase starts at the first component.
    C.ComponentStringPhase = C.Layer == ComponentPhase ? 3 : 0;
    if (!C.Str)
        NextStringInArea(C);
}

void NextStringInArea(TAreaCursor& C)
{
    // The board part runs with the components' part switched off, because a component's strings
    // come from three places and need the stages below.
    if (C.Layer != ComponentPhase) {
        LayerWalkNext(
            C, C.Str, &TSessionSettings::StringDisplayMode, GetBoardStringList, [](TComponent*) { return nullptr; },
            false);
        if (C.Str)
            return;
        C.Component = nullptr;
        // Stage 3 means that the next component is due; with Component null that is the first one.
        C.ComponentStringPhase = 3;
    } else if (C.Str) {
        // Designator and comment are followed through Next just like sublist records; a null link
        // leads on to the stage kept in the cursor.
        C.Str = NextOf(C.Str);
        if (C.Str)
            return;
    }
    // Each component in turn: its designator when shown, its comment when shown, its sublist.
    for (;;) {
        // The value names the stage to try next and is moved on before the string is read, so a
        // later call resumes behind the one returned. For a component showing only its comment,
        // stage 0 finds nothing, stage 1 returns the comment, and the next call starts at stage 2
        // with the sublist.
        switch (C.ComponentStringPhase) {
        case 0:
            C.ComponentStringPhase = 1;
            if (C.Component->DesignatorShown)
                C.Str = C.Component->DesignatorString;
            break;
        case 1:
            C.ComponentStringPhase = 2;
            if (C.Component->CommentShown)
                C.Str = C.Component->CommentString;
            break;
        case 2:
            C.ComponentStringPhase = 3;
            C.Str = C.Component->StringList;
            break;
        default:
            C.Component = C.Component ? NextOf(C.Component) : GetBoardComponentList();
            // The walk ends with Str null.
            if (!C.Component)
                return;
            C.ComponentStringPhase = 0;
            break;
        }
        if (C.Str)
            return;
    }
}

// Uses the same Component field as the components' part of the primitive walks, so starting a
// track, via, pad, fill, arc or string walk on this cursor loses the place.
void ResetAreaCursorComponents(TAreaCursor& C)
{
    C.Component = GetBoardComponentList();
}

void AdvanceAreaCursorComponent(TAreaCursor& C)
{
    if (C.Component)
        C.Component = NextOf(C.Component);
}

// Nets have a pointer of their own, which the primitive walks here leave alone.
void ResetAreaCursorNets(TAreaCursor& C)
{
    C.Net = GetBoardNetList();
}

void AdvanceAreaCursorNet(TAreaCursor& C)
{
    if (C.Net)
        C.Net = NextOf(C.Net);
}

// Builds the ForEach and Find forms from the kind's First and Next functions; Field is the cursor
// member that holds its current record. Strings and polygons get only a Find form, written out
// below.
#define KDX_CURSOR_KIND(Name, Field)                                                                                   \
    void ForEach##Name##InArea(TPrimitiveProc Proc, TAreaCursor& Cursor)                                               \
    {                                                                                                                  \
        Walk(Proc, Cursor, First##Name##InArea, Next##Name##InArea, [](TAreaCursor& C) { return C.Field; });           \
    }                                                                                                                  \
    void Find##Name##InArea(TAreaCursor& Cursor, TPrimitiveTest Test)                                                  \
    {                                                                                                                  \
        Find(Cursor, Test, First##Name##InArea, Next##Name##InArea, [](TAreaCursor& C) { return C.Field; });           \
    }

KDX_CURSOR_KIND(Track, Track)
KDX_CURSOR_KIND(Via, Via)
KDX_CURSOR_KIND(Pad, Pad)
KDX_CURSOR_KIND(Fill, Fill)
KDX_CURSOR_KIND(Arc, Arc)
#undef KDX_CURSOR_KIND

void FindStringInArea(TAreaCursor& Cursor, TPrimitiveTest Test)
{
    Find(Cursor, Test, FirstStringInArea, NextStringInArea, [](TAreaCursor& C) { return C.Str; });
}

void FindPolygonInArea(TAreaCursor& Cursor, TPrimitiveTest Test)
{
    Find(Cursor, Test, FirstPolygonInArea, NextPolygonInArea, [](TAreaCursor& C) { return C.Polygon; });
}

// Goes through the board's whole component list; the cursor's buckets and layers are not
// consulted.
void ForEachComponentInArea(TPrimitiveProc Proc, TAreaCursor& Cursor)
{
    Walk(Proc, Cursor, ResetAreaCursorComponents, AdvanceAreaCursorComponent,
        [](TAreaCursor& C) { return C.Component; });
}

void FindFirstComponentInArea(TAreaCursor& Cursor, TPrimitiveTest Test)
{
    Find(Cursor, Test, ResetAreaCursorComponents, AdvanceAreaCursorComponent,
        [](TAreaCursor& C) { return C.Component; });
}

void FindComponent(TAreaCursor& Cursor, TPrimitiveTest Test)
{
    // The search itself does not read the range; setting it leaves the cursor open to all layers
    // and buckets for a walk that follows.
    InitAreaCursorMultiLayer(Cursor);
    FindFirstComponentInArea(Cursor, Test);
}

// Both forms set the cursor's range anew, so a window set earlier is lost; the InArea form keeps
// it. OnLayer with MultiLayer does the same as OnAnyLayer.
#define KDX_CURSOR_LAYER_FORMS(Name)                                                                                   \
    void Find##Name##OnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer)                                      \
    {                                                                                                                  \
        InitAreaCursor(Cursor, Layer);                                                                                 \
        Find##Name##InArea(Cursor, Test);                                                                              \
    }                                                                                                                  \
    void Find##Name##OnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test)                                              \
    {                                                                                                                  \
        InitAreaCursorMultiLayer(Cursor);                                                                              \
        Find##Name##InArea(Cursor, Test);                                                                              \
    }

KDX_CURSOR_LAYER_FORMS(Track)
KDX_CURSOR_LAYER_FORMS(Pad)
KDX_CURSOR_LAYER_FORMS(Fill)
KDX_CURSOR_LAYER_FORMS(Arc)
KDX_CURSOR_LAYER_FORMS(String)
KDX_CURSOR_LAYER_FORMS(Polygon)
#undef KDX_CURSOR_LAYER_FORMS
