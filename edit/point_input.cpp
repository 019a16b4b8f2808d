// Point input and picking.
#include "edit/point_input.h"

#include "model/board.h"
#include "model/connection_ends.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/geometry.h"
#include "model/point_in_polygon.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/shape_tests.h"
#include "netlist/clearance_shapes.h"
#include "services/name_lists.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Turns a click into a board point and then into the primitive, component, connection or net under
// it. InputPoint leaves the point in LastPickX and LastPickY; the AtPick searches copy it to the
// shared search point, walk the board with hit tests that read that point and PickLayer, and leave
// their result in PickCursor. The Pick functions join prompt and search, and their return value
// tells only whether the prompt was accepted, so callers must also look at the result. Since
// point, layer filter and cursor are shared, a later search can overwrite an earlier result.
TLayer PickLayer = TopLayer;
TAreaCursor PickCursor;
// Holds the components whose box contained the click, in board list order, before the narrowing by
// side or distance. Only the first PickCandidateCount entries belong to the latest pick; the rest
// may be left over from earlier ones.
TComponent* PickCandidates[PickCandidatesMax] = {};
std::int16_t PickCandidateCount = 0;
bool AlignmentKeysOn = false;
TAlignmentKind AlignmentKind = 0;

namespace {

// The point the hit tests compare against. It lives here because the area walks hand a test
// nothing but the record, so SetPickPoint must run before any walk.
TCoord SearchX = 0;
TCoord SearchY = 0;

// MultiLayer as PickLayer accepts a primitive of whatever layer. With a single layer set, a
// multi-layer primitive does not match, which is why the searches make a separate pass for
// MultiLayer.
bool OnPickLayer(int Layer)
{
    return PickLayer == MultiLayer || Layer == PickLayer;
}

// Picks hit the copper itself, whatever clearances the rule checks have loaded.
struct TBareCopper {
    // The member initializer copies the table before the constructor body clears it, and the
    // destructor writes the copy back, so early returns from a hit test also restore the
    // clearances.
    TClearanceTable Saved = ClearanceTable;
    TBareCopper() { ClearanceTable = TClearanceTable {}; }
    ~TBareCopper() { ClearanceTable = Saved; }
};

bool PointOnShape(const TClearanceShape& Shape)
{
    return IsPointOnShape(Shape, static_cast<double>(SearchX), static_cast<double>(SearchY));
}

std::string AlignmentSuffix()
{
    switch (AlignmentKind) {
    case al_Top:
        return " TOP";
    case al_Bottom:
        return " BOTTOM";
    case al_Left:
        return " LEFT";
    case al_Right:
        return " RIGHT";
    case al_Vertical:
        return " VERTICAL";
    case al_Horizontal:
        return " HORIZONTAL";
    default:
        return "";
    }
}

// Makes the layer of a picked primitive current, so that later work continues there. A hit on
// MultiLayer leaves the current layer as it is, as does a layer number outside the valid range.
void SwitchToPickedLayer(int Layer)
{
    if (Layer < FirstLayer || Layer > LastLayer || Layer == MultiLayer || Layer == GetCurrentLayer())
        return;
    SetCurrentLayer(static_cast<TLayer>(Layer));
    UpdateStatusLine();
}

// Without session settings the kind counts as drawn in final mode, so FindPrimitiveAtPick still
// searches it instead of treating it as hidden.
TDisplayMode ModeOf(TDisplayMode TSessionSettings::*Field)
{
    return SessionSettings ? SessionSettings->*Field : dm_Final;
}

// One layer, then the keep-out and multi-layer (the area walks reach the components' primitives).
template <class Finder, class Test>
void SearchLayerThenCommon(Finder Find, Test&& Hit, int Layer)
{
    // PickLayer has to follow L, because the hit tests filter on it as well as the walk. The
    // search stops at the first layer with a hit, so the given layer beats the keep-out layer, and
    // that beats MultiLayer. PickLayer is left at the last layer tried; callers set it back.
    for (int L : { Layer, static_cast<int>(KeepOutLayer), static_cast<int>(MultiLayer) }) {
        PickLayer = static_cast<TLayer>(L);
        Find(PickCursor, Hit, L);
        if (Find.Found(PickCursor))
            return;
    }
}

// The finder structs pair the area walk of one kind with the PickCursor field that walk fills,
// which lets one search template serve tracks, pads, fills, arcs, strings and polygons.
struct TTrackFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindTrackOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Track; }
};
struct TPadFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindPadOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Pad; }
};
struct TFillFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindFillOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Fill; }
};
struct TArcFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindArcOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Arc; }
};
struct TStringFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindStringOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Str; }
};
struct TPolygonFinder {
    void operator()(TAreaCursor& C, TPrimitiveTest T, int L) const { FindPolygonOnLayer(C, T, L); }
    bool Found(const TAreaCursor& C) const { return C.Polygon; }
};

bool TrackExact(TRecordLinks* R)
{
    auto* T = static_cast<TTrack*>(R);
    return OnPickLayer(T->Layer) && IsPointOnTrackExactly(T);
}
bool TrackNear(TRecordLinks* R)
{
    auto* T = static_cast<TTrack*>(R);
    return OnPickLayer(T->Layer) && IsPointNearTrack(T);
}

// Exact then near on the current layer; with AllLayers, exact then near on every layer.
void TrackSearch(bool Exact, bool Near, bool AllLayers)
{
    // Clearing the result first matters: the later stages run only while Track is null, so a track
    // left from an earlier search would suppress them.
    PickCursor.Track = nullptr;
    const int Layer = GetCurrentLayer();
    if (Exact)
        SearchLayerThenCommon(TTrackFinder {}, TrackExact, Layer);
    if (!PickCursor.Track && Near)
        SearchLayerThenCommon(TTrackFinder {}, TrackNear, Layer);
    // The exact test covers the layers before the near test gets its turn, so a track running
    // precisely through the point wins over one that is only close to it, even when they lie on
    // different layers.
    if (!PickCursor.Track && AllLayers) {
        PickLayer = MultiLayer;
        FindTrackOnAnyLayer(PickCursor, TrackExact);
        if (!PickCursor.Track)
            FindTrackOnAnyLayer(PickCursor, TrackNear);
    }
    // PickLayer goes back to the current layer, not to the value it had on entry.
    PickLayer = static_cast<TLayer>(Layer);
}

bool PadHit(TRecordLinks* R)
{
    auto* P = static_cast<TPad*>(R);
    return OnPickLayer(P->Layer) && IsPointOnPad(P);
}

// Distance rounded to a whole board unit, so nearly equal distances can compare as equal. From
// (0,0) to (3,3) it is 4.24, which becomes 4.
TCoord Dist(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return static_cast<TCoord>(std::lround(PointDistance(X1, Y1, X2, Y2)));
}

// A connection line close to the click names the net first; only without one does the primitive
// under the click decide. An empty result means that neither gave a net.
std::string IdentifyText()
{
    TNet* Net = nullptr;
    TConnection* Conn = nullptr;
    FindNearestConnection(Net, Conn);
    if (!Net)
        Net = GetNetAtPick(false);
    return Net ? Net->Name : std::string();
}

} // namespace

// Runs the pick loop until the point is accepted or cancelled and returns true for accept.
// OptionsProc may be null, in which case Tab changes nothing. The prompt is cut to 80 characters
// before any alignment suffix is added, so a long prompt cannot push the suffix out.
bool InputPoint(TOptionsProc OptionsProc, const std::string& Prompt)
{
    const std::string Base = Prompt.substr(0, 80);
    auto Show = [&] { SetStatusMessage(AlignmentKeysOn ? Base + AlignmentSuffix() : Base); };
    Show();
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        // The painters run before the key is handled and again after it, so an option procedure or
        // a prompt change falls between the two calls.
        RunOverlayPainters();
        if (Key == 9) {
            // The cursor is hidden around the options call and shown again only if it was visible
            // before, so an option procedure that opens a popup does not have to care about it.
            const bool Shown = IsBoardCursorShown();
            HideBoardCursor();
            if (OptionsProc)
                OptionsProc();
            if (Shown)
                ShowBoardCursor();
        }
        if (AlignmentKeysOn) {
            // The prompt is rewritten only when the kind really changes. The letters are matched
            // in upper case only, and other keys leave the kind as it was.
            const TAlignmentKind Before = AlignmentKind;
            switch (Key) {
            case 'T':
                AlignmentKind = al_Top;
                break;
            case 'B':
                AlignmentKind = al_Bottom;
                break;
            case 'L':
                AlignmentKind = al_Left;
                break;
            case 'R':
                AlignmentKind = al_Right;
                break;
            case 'V':
                AlignmentKind = al_Vertical;
                break;
            case 'H':
                AlignmentKind = al_Horizontal;
                break;
            default:
                break;
            }
            if (AlignmentKind != Before)
                Show();
        }
        RunOverlayPainters();
    } while (Key != pk_Accept && Key != pk_Cancel);
    // The pick position is stored on cancel too, so after a false return LastPickX and LastPickY
    // no longer hold the previously accepted point. It is read from the view centre, which is
    // where the pick loop leaves the chosen position.
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    ClearStatusMessage();
    return Key == pk_Accept;
}

void SetPickPoint(TCoord X, TCoord Y)
{
    SearchX = X;
    SearchY = Y;
}

// Tests the centre line without any tolerance. Points between the ends can match on vertical,
// horizontal and 45 degree tracks; a track of another slope matches at its two end points only. A
// track of zero length never matches.
bool IsPointOnTrackExactly(const TTrack* T)
{
    if (!T || (T->X1 == T->X2 && T->Y1 == T->Y2))
        return false;
    const TCoord X = SearchX, Y = SearchY;
    if ((X == T->X1 && Y == T->Y1) || (X == T->X2 && Y == T->Y2))
        return true;
    auto Between = [](TCoord V, TCoord A, TCoord B) { return V >= std::min(A, B) && V <= std::max(A, B); };
    if (T->X1 == T->X2)
        return X == T->X1 && Between(Y, T->Y1, T->Y2);
    if (T->Y1 == T->Y2)
        return Y == T->Y1 && Between(X, T->X1, T->X2);
    // The differences are taken in 64 bits, so that coordinates far apart cannot overflow before
    // they are compared.
    const std::int64_t DX = std::int64_t { T->X2 } - T->X1;
    const std::int64_t DY = std::int64_t { T->Y2 } - T->Y1;
    if (std::llabs(DX) != std::llabs(DY) || !Between(X, T->X1, T->X2))
        return false;
    const std::int64_t PX = std::int64_t { X } - T->X1;
    const std::int64_t PY = std::int64_t { Y } - T->Y1;
    // On a diagonal both offsets from the first end must be equal in size, with the sign given by
    // the slope. For a track from (0,0) to (100,-100), DX is 100 and DY is -100, so the point
    // (30,-30) gives PX 30 and -PY 30 and matches, while (30,-29) does not. The range check on X
    // alone is enough, because Y then follows from it.
    return (DX == DY) ? PX == PY : PX == -PY;
}

bool IsPointNearTrack(const TTrack* T)
{
    if (!T || (T->X1 == T->X2 && T->Y1 == T->Y2))
        return false;
    // The reach is half the track width plus two screen units converted to board length, so thin
    // tracks stay pickable. With a width of 10 a click matches up to 5 units from the centre line
    // plus that slack.
    const double D = T->Width / 2.0 + ScreenToBoardLength(2);
    return PointNearSegment(SearchX, SearchY, T->X1, T->Y1, T->X2, T->Y2, D);
}

// Tests the copper shape alone and leaves the layer to the caller: PadHit adds the layer filter,
// while FindComponentPadAtPoint does without it. Virtual pads are never hit.
bool IsPointOnPad(const TPad* P)
{
    if (!P || IsPadVirtual(P))
        return false;
    TCoord X1, Y1, X2, Y2;
    GetPadRectangle(P, X1, Y1, X2, Y2);
    // E is the largest distance from the pad centre to a side of its rectangle, used as a cheap
    // square test before a shape is built. A pad at (100,100) with a rectangle from (80,90) to
    // (120,110) gives 20, so the point (100,115) passes here and is left for the shape test to
    // decide.
    const TCoord E = std::max({ P->X - X1, X2 - P->X, P->Y - Y1, Y2 - P->Y });
    if (std::llabs(std::int64_t { SearchX } - P->X) > E || std::llabs(std::int64_t { SearchY } - P->Y) > E)
        return false;
    TBareCopper Bare;
    TClearanceShape Shape;
    if (P->Layer != MultiLayer) {
        BuildPadShape(P, Shape, P->Layer);
        return PointOnShape(Shape);
    }
    if (IsPadStackUniform(P)) {
        BuildPadShape(P, Shape, MultiLayer);
        return PointOnShape(Shape);
    }
    // A multi-layer pad whose stack differs between layers has no single shape, so it is hit as
    // soon as its shape on one of the layers from top to bottom contains the point.
    for (int L = TopLayer; L <= BottomLayer; ++L) {
        BuildPadShape(P, Shape, L);
        if (PointOnShape(Shape))
            return true;
    }
    return false;
}

// Only the via's copper is tested, not its layer span; FindViaAtPointOnLayer adds that condition
// itself.
bool IsPointOnVia(const TVia* V)
{
    if (!V)
        return false;
    const TCoord H = V->Diameter / 2;
    if (std::llabs(std::int64_t { SearchX } - V->X) > H || std::llabs(std::int64_t { SearchY } - V->Y) > H)
        return false;
    TBareCopper Bare;
    TClearanceShape Shape;
    BuildViaShape(V, Shape);
    return PointOnShape(Shape);
}

// The corners of a fill may be stored in either order, so they are sorted before the box test.
// Component boxes and strings are treated the same way.
bool IsPointInFill(const TFill* F)
{
    return F && OnPickLayer(F->Layer)
        && IsPointInBox(SearchX, SearchY, std::min(F->X1, F->X2), std::min(F->Y1, F->Y2), std::max(F->X1, F->X2),
            std::max(F->Y1, F->Y2));
}

bool IsPointOnArc(const TArc* A)
{
    if (!A || !OnPickLayer(A->Layer))
        return false;
    // Two cheap tests come before the shape is built: a box around the full circle, then a ring
    // with 5 units of slack for rounding. With radius 100 and width 10 the box reaches 105 from
    // the centre and the ring runs from 90 to 110. Whether the point lies within the arc's sweep
    // is left to the shape.
    const std::int64_t H = std::int64_t { A->Radius } + A->Width / 2;
    if (std::llabs(std::int64_t { SearchX } - A->CenterX) > H || std::llabs(std::int64_t { SearchY } - A->CenterY) > H)
        return false;
    const TCoord D = Dist(SearchX, SearchY, A->CenterX, A->CenterY);
    if (D < A->Radius - A->Width / 2 - 5 || D > A->Radius + A->Width / 2 + 5)
        return false;
    TBareCopper Bare;
    TClearanceShape Shape;
    BuildArcShape(A, Shape);
    return PointOnShape(Shape);
}

bool IsPointInString(const TStringPrim* S)
{
    if (!S || !IsLayerVisible(S->Layer) || !OnPickLayer(S->Layer))
        return false;
    if (!IsPointInBox(SearchX, SearchY, std::min(S->X1, S->X2), std::min(S->Y1, S->Y2), std::max(S->X1, S->X2),
            std::max(S->Y1, S->Y2)))
        return false;
    // A free string has no component and is hit as soon as the point is in its box. A designator
    // or comment also has to be shown on its component, so hidden text cannot be picked.
    const TComponent* C = ComponentOfText(S);
    return !C || (S == C->DesignatorString ? C->DesignatorShown : C->CommentShown);
}

TComponent* ComponentOfText(const TStringPrim* S)
{
    if (!S)
        return nullptr;
    // A designator or comment keeps no owner of its own; the string walk knows it, else the list does.
    if (TComponent* C = PickCursor.Component; C && (S == C->DesignatorString || S == C->CommentString))
        return C;
    for (auto* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (S == C->DesignatorString || S == C->CommentString)
            return C;
    return nullptr;
}

bool IsPickPointInComponent(const TComponent* C)
{
    return C
        && IsPointInBox(SearchX, SearchY, std::min(C->X1, C->X2), std::min(C->Y1, C->Y2), std::max(C->X1, C->X2),
            std::max(C->Y1, C->Y2));
}

// Looks on the current layer first and then on the others, and makes the layer of the found track
// current. Callers that must not disturb the current layer use the OnLayer, Near or On variants
// instead.
void FindTrackAtPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    TrackSearch(true, true, true);
    if (PickCursor.Track)
        SwitchToPickedLayer(PickCursor.Track->Layer);
}

void FindTrackAtPointOnLayer(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    TrackSearch(true, true, false);
}

void FindTrackNearPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    TrackSearch(false, true, false);
}

void FindTrackOnPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    TrackSearch(true, false, false);
}

void FindTrackAtPointThroughVia(TCoord X, TCoord Y, bool ThroughVia)
{
    FindTrackAtPoint(X, Y);
    if (PickCursor.Track || !ThroughVia)
        return;
    FindViaAtPoint(X, Y);
    TVia* Via = PickCursor.Via;
    if (!Via)
        return;
    const int First = GetViaStartLayer(Via), Last = GetViaEndLayer(Via);
    // TrackSearch takes its layer from the current layer, so each layer is made current just for
    // its try and the saved one is put back straight after. Only a track that is found changes the
    // layer for good.
    const TLayer Saved = GetCurrentLayer();
    for (int L = First; L <= Last && !PickCursor.Track; ++L) {
        if (!IsLayerVisible(L))
            continue;
        SetCurrentLayer(static_cast<TLayer>(L));
        SetPickPoint(X, Y);
        TrackSearch(true, true, false);
        SetCurrentLayer(Saved);
    }
    if (PickCursor.Track)
        SwitchToPickedLayer(PickCursor.Track->Layer);
}

// Tries the current layer, then MultiLayer, and only then the remaining layers, so a pad on the
// layer being worked on wins where several overlap. PickLayer is put back before the layer switch.
void FindPadAtPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Pad = nullptr;
    const TLayer Layer = GetCurrentLayer();
    for (int L : { static_cast<int>(Layer), static_cast<int>(MultiLayer) }) {
        PickLayer = static_cast<TLayer>(L);
        FindPadOnLayer(PickCursor, PadHit, L);
        if (PickCursor.Pad)
            break;
    }
    if (!PickCursor.Pad) {
        PickLayer = MultiLayer;
        FindPadOnAnyLayer(PickCursor, PadHit);
    }
    PickLayer = Layer;
    if (PickCursor.Pad)
        SwitchToPickedLayer(PickCursor.Pad->Layer);
}

void FindPadAtPointOnLayer(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Pad = nullptr;
    const TLayer Layer = GetCurrentLayer();
    for (int L : { static_cast<int>(Layer), static_cast<int>(MultiLayer) }) {
        PickLayer = static_cast<TLayer>(L);
        FindPadOnLayer(PickCursor, PadHit, L);
        if (PickCursor.Pad)
            break;
    }
    PickLayer = Layer;
    if (!PickCursor.Pad)
        FindComponentPadAtPoint(X, Y);
}

// Walks the components' own pad lists instead of the area index. A pad is tested only when the
// point is also inside its component's box, and the first hit in list order ends both loops.
void FindComponentPadAtPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Pad = nullptr;
    const TLayer Saved = PickLayer;
    PickLayer = MultiLayer;
    for (auto* C = GetBoardComponentList(); C && !PickCursor.Pad; C = static_cast<TComponent*>(C->Next)) {
        if (!IsPickPointInComponent(C))
            continue;
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (IsPointOnPad(P)) {
                PickCursor.Pad = P;
                break;
            }
    }
    PickLayer = Saved;
}

void FindAnyPadAtPoint(TCoord X, TCoord Y)
{
    PickCursor.Component = nullptr;
    FindPadAtPoint(X, Y);
    if (!PickCursor.Pad)
        FindComponentPadAtPoint(X, Y);
}

void FindViaAtPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Via = nullptr;
    InitAreaCursor(PickCursor, MultiLayer);
    FindViaInArea(PickCursor, [](TRecordLinks* R) { return IsPointOnVia(static_cast<TVia*>(R)); });
}

void FindViaAtPointOnLayer(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Via = nullptr;
    const int Layer = GetCurrentLayer();
    InitAreaCursor(PickCursor, MultiLayer);
    // The current layer is captured before the walk, and a via counts only if its span includes
    // it. A via from layer 1 to layer 4 is found while layer 3 is current, but not while layer 6
    // is.
    FindViaInArea(PickCursor, [Layer](TRecordLinks* R) {
        auto* V = static_cast<TVia*>(R);
        const int First = GetViaStartLayer(V), Last = GetViaEndLayer(V);
        return Layer >= First && Layer <= Last && IsPointOnVia(V);
    });
}

namespace {

// Shared search for fills, arcs, strings and polygons. Result must read the same PickCursor field
// that Finder fills, as it decides whether something was found and which layer to switch to. With
// AllLayers false the current layer is never changed, which the net lookup at a point relies on.
template <class Finder>
void KindSearch(TCoord X, TCoord Y, TPrimitiveTest Hit, bool AllLayers, TPrimitive* (*Result)())
{
    SetPickPoint(X, Y);
    const TLayer Layer = GetCurrentLayer();
    SearchLayerThenCommon(Finder {}, Hit, Layer);
    if (!Result() && AllLayers) {
        PickLayer = MultiLayer;
        Finder {}(PickCursor, Hit, MultiLayer);
    }
    PickLayer = Layer;
    if (AllLayers && Result())
        SwitchToPickedLayer(Result()->Layer);
}

bool FillHit(TRecordLinks* R)
{
    return IsPointInFill(static_cast<TFill*>(R));
}
bool ArcHit(TRecordLinks* R)
{
    return IsPointOnArc(static_cast<TArc*>(R));
}
// Component designators and comments are left to the text search.
bool PlainStringHit(TRecordLinks* R)
{
    auto* S = static_cast<TStringPrim*>(R);
    return IsPointInString(S) && !ComponentOfText(S);
}
bool AnyStringHit(TRecordLinks* R)
{
    return IsPointInString(static_cast<TStringPrim*>(R));
}
// Polygons are tested by the area inside their outline, so a click between a polygon's tracks hits
// it too.
bool PolygonHit(TRecordLinks* R)
{
    auto* P = static_cast<TPolygon*>(R);
    return OnPickLayer(P->Layer) && IsPointInPolygon(SearchX, SearchY, P);
}

TPrimitive* FoundFill()
{
    return PickCursor.Fill;
}
TPrimitive* FoundArc()
{
    return PickCursor.Arc;
}
TPrimitive* FoundString()
{
    return PickCursor.Str;
}
TPrimitive* FoundPolygon()
{
    return PickCursor.Polygon;
}

} // namespace

void FindFillAtPoint(TCoord X, TCoord Y)
{
    KindSearch<TFillFinder>(X, Y, FillHit, true, FoundFill);
}
void FindFillAtPointOnLayer(TCoord X, TCoord Y)
{
    KindSearch<TFillFinder>(X, Y, FillHit, false, FoundFill);
}
void FindArcAtPoint(TCoord X, TCoord Y)
{
    KindSearch<TArcFinder>(X, Y, ArcHit, true, FoundArc);
}
void FindArcAtPointOnLayer(TCoord X, TCoord Y)
{
    KindSearch<TArcFinder>(X, Y, ArcHit, false, FoundArc);
}
void FindStringAtPoint(TCoord X, TCoord Y)
{
    KindSearch<TStringFinder>(X, Y, PlainStringHit, true, FoundString);
}
void FindTextAtPoint(TCoord X, TCoord Y)
{
    KindSearch<TStringFinder>(X, Y, AnyStringHit, true, FoundString);
}
void FindPolygonAtPoint(TCoord X, TCoord Y)
{
    KindSearch<TPolygonFinder>(X, Y, PolygonHit, true, FoundPolygon);
}

// Returns the first component in list order whose box contains the point. Where boxes overlap
// there is no further choice; PickComponentWithPrompt is the one that weighs side and distance.
void FindComponentAtPoint(TCoord X, TCoord Y)
{
    SetPickPoint(X, Y);
    PickCursor.Component = nullptr;
    for (auto* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (IsPickPointInComponent(C)) {
            PickCursor.Component = C;
            return;
        }
}

void FindTrackAtPick()
{
    FindTrackAtPoint(LastPickX, LastPickY);
}
void FindTrackAtPickThroughVia(bool ThroughVia)
{
    FindTrackAtPointThroughVia(LastPickX, LastPickY, ThroughVia);
}
void FindPadAtPick()
{
    FindPadAtPoint(LastPickX, LastPickY);
}
void FindAnyPadAtPick()
{
    FindAnyPadAtPoint(LastPickX, LastPickY);
}
void FindViaAtPick()
{
    FindViaAtPoint(LastPickX, LastPickY);
}
void FindArcAtPick()
{
    FindArcAtPoint(LastPickX, LastPickY);
}
void FindFillAtPick()
{
    FindFillAtPoint(LastPickX, LastPickY);
}
void FindStringAtPick()
{
    FindStringAtPoint(LastPickX, LastPickY);
}
void FindTextAtPick()
{
    FindTextAtPoint(LastPickX, LastPickY);
}
void FindComponentAtPick()
{
    FindComponentAtPoint(LastPickX, LastPickY);
}

namespace {

// Clears the result before prompting, so a field left over from an earlier pick cannot pass for a
// hit. False means cancelled; a miss beeps but still returns true, so callers have to check the
// PickCursor field as well.
template <class Field>
bool PickWithBeep(int PromptId, Field TAreaCursor::*Result, void (*Search)())
{
    PickCursor.*Result = nullptr;
    if (!InputPoint(nullptr, GetStringText(PromptId)))
        return false;
    Search();
    if (!(PickCursor.*Result))
        Beep();
    return true;
}

} // namespace

bool PickTrack()
{
    return PickWithBeep(391, &TAreaCursor::Track, FindTrackAtPick);
}
bool PickTrackNoViaSearch()
{
    return PickWithBeep(391, &TAreaCursor::Track, [] { FindTrackAtPickThroughVia(false); });
}
bool PickVia()
{
    return PickWithBeep(392, &TAreaCursor::Via, FindViaAtPick);
}
bool PickPadWithBeep()
{
    return PickWithBeep(385, &TAreaCursor::Pad, FindPadAtPick);
}
bool PickFill()
{
    return PickWithBeep(381, &TAreaCursor::Fill, FindFillAtPick);
}
bool PickArc()
{
    return PickWithBeep(373, &TAreaCursor::Arc, FindArcAtPick);
}
bool PickString()
{
    return PickWithBeep(390, &TAreaCursor::Str, FindStringAtPick);
}
bool PickText()
{
    return PickWithBeep(390, &TAreaCursor::Str, FindTextAtPick);
}
bool PickPolygon()
{
    return PickWithBeep(386, &TAreaCursor::Polygon, [] { FindPolygonAtPoint(LastPickX, LastPickY); });
}

// Unlike PickPadWithBeep this also accepts pads reached through their component, stays silent on a
// miss, and falls back to the standard prompt when Prompt is empty.
bool PickPad(const std::string& Prompt)
{
    PickCursor.Component = nullptr;
    PickCursor.Pad = nullptr;
    if (!InputPoint(nullptr, Prompt.empty() ? GetStringText(385) : Prompt))
        return false;
    FindAnyPadAtPick();
    return true;
}

// Distance from the last pick to the nearest side of the component's box, also when the pick is
// inside it. For a box from (0,0) to (100,40) and a pick at (50,10) the sides are 10, 50, 30 and
// 50 away, so the result is 10.
TCoord DistanceToComponentOutline(const TComponent* C)
{
    const TCoord X1 = std::min(C->X1, C->X2), X2 = std::max(C->X1, C->X2);
    const TCoord Y1 = std::min(C->Y1, C->Y2), Y2 = std::max(C->Y1, C->Y2);
    const double D = std::min({ PointSegmentDistance(LastPickX, LastPickY, X1, Y1, X2, Y1),
        PointSegmentDistance(LastPickX, LastPickY, X2, Y1, X2, Y2),
        PointSegmentDistance(LastPickX, LastPickY, X2, Y2, X1, Y2),
        PointSegmentDistance(LastPickX, LastPickY, X1, Y2, X1, Y1) });
    return static_cast<TCoord>(std::lround(D));
}

// Narrows the components under the click step by step: by board side, then by nearest outline if
// that setting is on, else by a list the user chooses from. False means only that the prompt was
// cancelled; PickCursor.Component may still be null after true.
bool PickComponentWithPrompt(const std::string& Prompt)
{
    PickCandidateCount = 0;
    PickCursor.Component = nullptr;
    if (!InputPoint(nullptr, Prompt))
        return false;
    SetPickPoint(LastPickX, LastPickY);
    for (auto* C = GetBoardComponentList(); C && PickCandidateCount < PickCandidatesMax;
         C = static_cast<TComponent*>(C->Next))
        if (IsPickPointInComponent(C))
            PickCandidates[PickCandidateCount++] = C;
    // The narrowing works on a copy, so PickCandidates keeps the full set found under the click.
    std::vector<TComponent*> Candidates(PickCandidates, PickCandidates + PickCandidateCount);
    if (Candidates.empty()) {
        // A click on empty board asks for a designator instead. When a component is given, the
        // cursor moves to its reference point, since the click was somewhere else.
        TComponent* Given = nullptr;
        AskComponentByDesignator(Given);
        if (Given) {
            PickCursor.Component = Given;
            MoveCursorTo(Given->RefX, Given->RefY);
        }
        return true;
    }
    if (Candidates.size() > 1) {
        // A component lies on the side of its layer; the current side wins.
        const bool CurrentBottom = GetCurrentLayer() == BottomLayer;
        auto OnSide = [&](const TComponent* C) { return (C->Layer == BottomLayer) == CurrentBottom; };
        // The side filter applies only if at least one candidate is on the current side. Otherwise
        // all of them stay, so components of the other side can still be picked.
        if (std::any_of(Candidates.begin(), Candidates.end(), OnSide))
            std::erase_if(Candidates, [&](const TComponent* C) { return !OnSide(C); });
    }
    if (Candidates.size() == 1) {
        PickCursor.Component = Candidates.front();
        return true;
    }
    if (SessionSettings && SessionSettings->NearestComponent) {
        TComponent* Best = nullptr;
        TCoord BestD = 0;
        for (TComponent* C : Candidates) {
            const TCoord D = DistanceToComponentOutline(C);
            // The strict comparison keeps the earlier component in list order when two outlines
            // are equally far away.
            if (!Best || D < BestD) {
                Best = C;
                BestD = D;
            }
        }
        PickCursor.Component = Best;
        return true;
    }
    // The list row maps straight to its component, so long or alike designators cannot be confused.
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const TComponent* A, const TComponent* B) {
        return CompareNames(GetComponentDesignator(A), GetComponentDesignator(B), 3);
    });
    ClearNameLists();
    for (TComponent* C : Candidates)
        AddNameListItem(GetComponentDesignator(C));
    SetNameListTitle(GetStringText(378));
    const int Row = RunNameList();
    // List rows count from 1, so row 2 is Candidates[1]. A row outside the range leaves the
    // component null.
    if (Row >= 1 && Row <= static_cast<int>(Candidates.size()))
        PickCursor.Component = Candidates[Row - 1];
    return true;
}

bool PickComponent()
{
    return PickComponentWithPrompt(GetStringText(378));
}
bool PickMasterComponent()
{
    return PickComponentWithPrompt("Select the Master Component");
}
bool PickComponentToAlign()
{
    // The alignment keys are live only during this one prompt, because InputPoint would otherwise
    // take the same letters in other commands. AlignmentKind is kept, so the next prompt starts
    // with the kind chosen last.
    AlignmentKeysOn = true;
    const bool Accepted = PickComponentWithPrompt("Select a Component to be aligned");
    AlignmentKeysOn = false;
    return Accepted;
}

// Finds the shown, not yet routed connection whose line passes closest to the last pick. Net and
// Conn are set together, or both stay null when nothing lies within 20 screen units.
void FindNearestConnection(TNet*& Net, TConnection*& Conn)
{
    Net = nullptr;
    Conn = nullptr;
    TCoord Best = 1'999'980'000, BestEnd = 1'999'980'000;
    const TCoord Reach = ScreenToBoardLength(20);
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        for (auto* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            if (!(C->Flags & cf_Shown) || (C->Flags & cf_Routed) || !LoadConnectionEnds(C))
                continue;
            const auto& E = ConnectionEnds;
            const TCoord D
                = static_cast<TCoord>(std::lround(PointSegmentDistance(LastPickX, LastPickY, E.X1, E.Y1, E.X2, E.Y2)));
            if (D > Reach)
                continue;
            // The distance to the nearer end breaks ties between lines equally close to the pick.
            // If two connections cross right under it, both have distance 0, and the one with an
            // end 15 units away wins over one whose nearest end is 40 away.
            const TCoord EndD
                = std::min(Dist(LastPickX, LastPickY, E.X1, E.Y1), Dist(LastPickX, LastPickY, E.X2, E.Y2));
            if (D < Best || (D == Best && EndD < BestEnd)) {
                Best = D;
                BestEnd = EndD;
                Net = N;
                Conn = C;
            }
        }
}

bool PickConnection(TNet*& Net, TConnection*& Conn)
{
    Net = nullptr;
    Conn = nullptr;
    if (!InputPoint(nullptr, GetStringText(379)))
        return false;
    FindNearestConnection(Net, Conn);
    // The search loads the ends of each connection it measures into the shared ConnectionEnds, so
    // afterwards they may belong to another connection. The chosen one is loaded again for the
    // caller.
    if (Conn)
        LoadConnectionEndsUnordered(Conn);
    return true;
}

// Prefers a connection line near the click and otherwise takes the net of the primitive there.
// True with a null Net is possible: the click may have hit nothing, a component, or copper without
// a net.
bool PickNet(TNet*& Net)
{
    TConnection* Conn = nullptr;
    if (!PickConnection(Net, Conn))
        return false;
    if (!Conn) {
        TPickKind Kind = pk_Nothing;
        FindPrimitiveAtPick(Kind, 0);
        Net = nullptr;
        switch (Kind) {
        case pk_Track:
        case pk_TrackMiddle:
            Net = PickCursor.Track->Net;
            break;
        case pk_Fill:
            Net = PickCursor.Fill->Net;
            break;
        case pk_Pad:
            Net = PickCursor.Pad->Net;
            break;
        case pk_Via:
            Net = PickCursor.Via->Net;
            break;
        case pk_String:
            Net = PickCursor.Str->Net;
            break;
        case pk_Arc:
            Net = PickCursor.Arc->Net;
            break;
        default:
            break;
        }
    }
    return true;
}

// Tries the kinds in a fixed order and stops at the first hit: track, pad, via, arc, fill, string,
// component. Kinds hidden by their display mode are skipped. Mode 0 also reaches pads through
// their components; mode 2 leaves out the track search through vias and lets designators and
// comments count as strings. On return Kind tells which PickCursor field to read.
void FindPrimitiveAtPick(TPickKind& Kind, int Mode)
{
    BeginBusyCursor();
    Kind = pk_Nothing;
    auto Shown = [](TDisplayMode TSessionSettings::*Field) { return ModeOf(Field) != dm_Hidden; };
    if (Shown(&TSessionSettings::TrackDisplayMode)) {
        FindTrackAtPickThroughVia(Mode != 2);
        if (TTrack* T = PickCursor.Track) {
            // The sum is formed in double, so two large coordinates cannot overflow. The midpoint
            // is also stored as the track corner in the session settings, whichever of the two
            // track kinds results.
            const TCoord MX = static_cast<TCoord>(std::lround((double(T->X1) + T->X2) / 2));
            const TCoord MY = static_cast<TCoord>(std::lround((double(T->Y1) + T->Y2) / 2));
            if (SessionSettings) {
                SessionSettings->TrackCorner.CornerX = MX;
                SessionSettings->TrackCorner.CornerY = MY;
            }
            const TCoord DM = Dist(LastPickX, LastPickY, MX, MY);
            // A pick nearer to the midpoint than to both ends, or equally near, is a middle pick.
            // On a track from (0,0) to (100,0) a click at (30,0) is 20 from the middle and 30 from
            // the end, giving pk_TrackMiddle; at (20,0) it is 30 against 20, giving pk_Track.
            Kind = (DM <= Dist(LastPickX, LastPickY, T->X1, T->Y1) && DM <= Dist(LastPickX, LastPickY, T->X2, T->Y2))
                ? pk_TrackMiddle
                : pk_Track;
        }
    }
    if (!Kind && Shown(&TSessionSettings::PadDisplayMode)) {
        if (Mode == 0)
            FindAnyPadAtPick();
        else
            FindPadAtPick();
        if (PickCursor.Pad)
            Kind = pk_Pad;
    }
    if (!Kind && Shown(&TSessionSettings::ViaDisplayMode)) {
        FindViaAtPick();
        if (PickCursor.Via)
            Kind = pk_Via;
    }
    if (!Kind && Shown(&TSessionSettings::ArcDisplayMode)) {
        FindArcAtPick();
        if (PickCursor.Arc)
            Kind = pk_Arc;
    }
    if (!Kind && Shown(&TSessionSettings::FillDisplayMode)) {
        FindFillAtPick();
        if (PickCursor.Fill)
            Kind = pk_Fill;
    }
    if (!Kind && Shown(&TSessionSettings::StringDisplayMode)) {
        if (Mode == 2)
            FindTextAtPick();
        else
            FindStringAtPick();
        if (PickCursor.Str)
            Kind = pk_String;
    }
    if (!Kind) {
        FindComponentAtPick();
        if (PickCursor.Component)
            Kind = pk_Component;
    }
    EndBusyCursor();
}

// With AtPickPoint true, only searches that leave the current layer alone are used. With false,
// the general primitive search runs and may switch to the layer of what it finds. Null means no
// primitive was hit or the one hit has no net.
TNet* GetNetAtPick(bool AtPickPoint)
{
    if (AtPickPoint) {
        const TCoord X = LastPickX, Y = LastPickY;
        FindTrackOnPoint(X, Y);
        if (PickCursor.Track)
            return PickCursor.Track->Net;
        FindPadAtPointOnLayer(X, Y);
        if (PickCursor.Pad)
            return PickCursor.Pad->Net;
        FindViaAtPointOnLayer(X, Y);
        if (PickCursor.Via)
            return PickCursor.Via->Net;
        FindArcAtPointOnLayer(X, Y);
        if (PickCursor.Arc)
            return PickCursor.Arc->Net;
        FindFillAtPointOnLayer(X, Y);
        if (PickCursor.Fill)
            return PickCursor.Fill->Net;
        // The tolerant track test comes last, so a track that merely passes close by cannot take
        // precedence over a pad, via, arc or fill lying under the point itself.
        FindTrackNearPoint(X, Y);
        return PickCursor.Track ? PickCursor.Track->Net : nullptr;
    }
    TPickKind Kind = pk_Nothing;
    FindPrimitiveAtPick(Kind, 2);
    switch (Kind) {
    case pk_Track:
    case pk_TrackMiddle:
        return PickCursor.Track->Net;
    case pk_Fill:
        return PickCursor.Fill->Net;
    case pk_Pad:
        return PickCursor.Pad->Net;
    case pk_Via:
        return PickCursor.Via->Net;
    case pk_String:
        return PickCursor.Str->Net;
    case pk_Arc:
        return PickCursor.Arc->Net;
    default:
        return nullptr;
    }
}

void IdentifyCommand()
{
    std::string Prompt = "Click to Identify";
    // Each accepted click shows its net name as the prompt for the next one. A click without a net
    // brings back the initial text, and cancelling ends the command.
    while (InputPoint(nullptr, Prompt)) {
        Prompt = IdentifyText();
        if (Prompt.empty())
            Prompt = "Click to Identify";
    }
}

void RegisterPointInputCommands()
{
    SetCommandHandler(205, [](TMainFrame*) { IdentifyCommand(); });
}
