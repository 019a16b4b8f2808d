// The redraw operations of every kind.
#include "view/redraw.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "platform/window.h"
#include "services/services.h"
#include "view/component_painter.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/pad_via_painters.h"
#include "view/paint_rules.h"
#include "view/primitive_painters.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cstdint>

namespace {

// Redraws single records, the selection and the connections of a net outside a regular paint. The
// Draw, Erase and Xor functions run a painter at once through PaintOnBoard, while the Invalidate
// functions turn a record's box and clearance into a client rectangle that the window repaints
// later. Show and Hide choose between these two ways by the CleanRedraw setting read here, and
// without session settings they draw directly. InstallRedrawHooks puts them into RedrawHooks,
// through which other code reaches them.
bool CleanRedrawOn()
{
    return SessionSettings && SessionSettings->CleanRedraw;
}

const TDesignRules* Rules()
{
    return CurrentBoard ? CurrentBoard->DesignRules : nullptr;
}

TCoord Clearance(TCoord TDesignRules::*Field)
{
    // The caller names the rule by member pointer, so one helper serves each kind of record.
    // Without a board or rules the clearance is 0.
    return Rules() ? Rules()->*Field : 0;
}

TCoord CeilDivide(std::int64_t A, std::int64_t B)
{
    // Rounds up so that half of an odd width is not short by one: 7 / 2 gives (7 + 1) / 2 = 4.
    // Meant for A of zero or more and B above zero.
    return ClampCoord((A + B - 1) / B);
}

// Outside a paint the painter draws on the board window's own context, taken for this one call.
template <class T>
void PaintOnBoard(void (*Painter)(T*, TDrawMode), T* Record, TDrawMode Mode)
{
    if (!Record || !CurrentBoard)
        return;
    // A context already held is used as it is and stays with its holder; only one taken here is
    // released.
    const bool Took = AcquireBoardDC();
    Painter(Record, Mode);
    if (Took)
        ReleaseBoardDC();
}

void InvalidateBox(std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, std::int64_t Margin)
{
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    if (!CurrentBoard || !Window)
        return;
    const Rect R
        = BoardBoxToClientRect(ClampCoord(X1), ClampCoord(Y1), ClampCoord(X2), ClampCoord(Y2), ClampCoord(Margin));
    // The last argument asks for the background to be erased, without which the pixels of a
    // removed record would remain. The painting itself comes later, with the window's next paint.
    InvalidateRect(Window, &R, true);
}

// The mode reaches only PaintVia. The clearance and mask images take none, which is why this
// serves DrawVia but not the erasing and exclusive-or forms.
void ViaWithImages(TVia* Via, TDrawMode Mode)
{
    PaintVia(Via, Mode);
    PaintViaPlaneClearance(Via);
    PaintViaTopMask(Via);
    PaintViaBottomMask(Via);
}

// With clean redraw, showing and hiding are the same step: the area is marked and the next paint
// decides from the board's state what appears there. A hidden record vanishes only if that paint
// no longer draws it.
template <class T>
void ShowOrInvalidate(T* Record, void (*Draw)(T*), void (*Invalidate)(T*))
{
    if (CleanRedrawOn())
        Invalidate(Record);
    else
        Draw(Record);
}

// The selected records of every kind through one operation per kind.
struct TSelectionOps {
    // The callers fill these by position. Each pointer has its own record type, so swapped entries
    // do not compile, but an entry left out would be null and is called without a test.
    void (*Track)(TTrack*);
    void (*Pad)(TPad*);
    void (*Fill)(TFill*);
    void (*Arc)(TArc*);
    void (*Via)(TVia*);
    void (*String)(TStringPrim*);
    void (*Component)(TComponent*);
};

// Kinds run one after another, so with direct drawing the later ones land on top: tracks at the
// bottom, components last. Connections are not part of the walk.
void ForEachSelected(const TSelectionOps& Ops)
{
    if (!CurrentBoard)
        return;
    ForEachTrack([&](TTrack* T) {
        if (IsPrimitiveSelected(T))
            Ops.Track(T);
    });
    ForEachPad([&](TPad* P) {
        if (IsPrimitiveSelected(P))
            Ops.Pad(P);
    });
    ForEachFill([&](TFill* F) {
        if (IsPrimitiveSelected(F))
            Ops.Fill(F);
    });
    ForEachArc([&](TArc* A) {
        if (IsPrimitiveSelected(A))
            Ops.Arc(A);
    });
    ForEachVia([&](TVia* V) {
        if (IsPrimitiveSelected(V))
            Ops.Via(V);
    });
    ForEachString([&](TStringPrim* S) {
        if (IsPrimitiveSelected(S))
            Ops.String(S);
    });
    ForEachComponent([&](TComponent* C) {
        if (IsPrimitiveSelected(C))
            Ops.Component(C);
    });
}

} // namespace

// The box is clamped to the view before scaling, so far-off records cannot give huge pixel
// numbers. One wholly outside shrinks to a strip at the view's edge.
Rect BoardBoxToClientRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Margin)
{
    const std::int64_t VX1 = GetBoardViewX1(), VY1 = GetBoardViewY1(), VX2 = GetBoardViewX2(), VY2 = GetBoardViewY2();
    // std::clamp needs its lower bound not above the upper one; the inner std::max keeps that true
    // even for an inverted view.
    auto ClampX = [&](std::int64_t V) { return std::clamp(V, VX1, std::max(VX1, VX2)); };
    auto ClampY = [&](std::int64_t V) { return std::clamp(V, VY1, std::max(VY1, VY2)); };
    auto L = [](std::int64_t V) { return BoardToScreenLength(ClampCoord(V)); };
    const std::int64_t M = Margin;
    Rect R;
    // One pixel more on each side covers rounding. At one pixel per unit, with the view from X
    // 1000, a box from 1100 to 1200 with margin 10 gives left 89 and right 211.
    R.left = L(ClampX(std::int64_t { std::min(X1, X2) } - M) - VX1) - 1;
    R.right = L(ClampX(std::int64_t { std::max(X1, X2) } + M) - VX1) + 1;
    // Board Y grows upwards and client Y downwards, so the top comes from the larger Y. With the
    // view's upper edge at 1000, a box from 300 to 400 with margin 10 gives top 589 and bottom
    // 711.
    R.top = L(VY2 - ClampY(std::int64_t { std::max(Y1, Y2) } + M)) - 1;
    R.bottom = L(VY2 - ClampY(std::int64_t { std::min(Y1, Y2) } - M)) + 1;
    return R;
}

void DrawConnection(TConnection* Connection)
{
    PaintOnBoard(PaintConnection, Connection, dm_Normal);
}
void EraseConnection(TConnection* Connection)
{
    PaintOnBoard(PaintConnection, Connection, dm_Erase);
}
// In exclusive-or mode a second call takes the pixels of the first back out, provided geometry and
// view have not changed in between.
void DrawConnectionXor(TConnection* Connection)
{
    PaintOnBoard(PaintConnection, Connection, dm_Xor);
}
void DrawTrack(TTrack* Track)
{
    PaintOnBoard(PaintTrack, Track, dm_Normal);
}
void EraseTrack(TTrack* Track)
{
    PaintOnBoard(PaintTrack, Track, dm_Erase);
}
void DrawTrackXor(TTrack* Track)
{
    PaintOnBoard(PaintTrack, Track, dm_Xor);
}
void DrawPad(TPad* Pad)
{
    PaintOnBoard(PaintPad, Pad, dm_Normal);
}
void ErasePad(TPad* Pad)
{
    PaintOnBoard(PaintPad, Pad, dm_Erase);
}
void DrawPadXor(TPad* Pad)
{
    PaintOnBoard(PaintPad, Pad, dm_Xor);
}
void DrawVia(TVia* Via)
{
    PaintOnBoard(ViaWithImages, Via, dm_Normal);
}
void EraseVia(TVia* Via)
{
    PaintOnBoard(PaintVia, Via, dm_Erase);
}
void DrawViaXor(TVia* Via)
{
    PaintOnBoard(PaintVia, Via, dm_Xor);
}
void DrawFill(TFill* Fill)
{
    PaintOnBoard(PaintFill, Fill, dm_Normal);
}
void EraseFill(TFill* Fill)
{
    PaintOnBoard(PaintFill, Fill, dm_Erase);
}
void DrawFillXor(TFill* Fill)
{
    PaintOnBoard(PaintFill, Fill, dm_Xor);
}
void DrawArc(TArc* Arc)
{
    PaintOnBoard(PaintArc, Arc, dm_Normal);
}
void EraseArc(TArc* Arc)
{
    PaintOnBoard(PaintArc, Arc, dm_Erase);
}
void DrawArcXor(TArc* Arc)
{
    PaintOnBoard(PaintArc, Arc, dm_Xor);
}
void DrawString(TStringPrim* String)
{
    PaintOnBoard(PaintString, String, dm_Normal);
}
void EraseString(TStringPrim* String)
{
    PaintOnBoard(PaintString, String, dm_Erase);
}
void DrawStringXor(TStringPrim* String)
{
    PaintOnBoard(PaintString, String, dm_Xor);
}

void InvalidateConnection(TConnection* Connection)
{
    if (!IsConnectionShown(Connection))
        return;
    const TPad* Pad1 = GetConnectionPad1(Connection);
    const TPad* Pad2 = GetConnectionPad2(Connection);
    // The pads may lie in any order, as the conversion sorts the corners. With a pad missing
    // nothing is invalidated, just as the painter draws nothing then.
    if (Pad1 && Pad2)
        InvalidateBox(Pad1->X, Pad1->Y, Pad2->X, Pad2->Y, 1);
}

void InvalidateTrack(TTrack* Track)
{
    // The clearance is always included, whether or not an error outline shows. Clearance 10 and
    // width 7 give a margin of 10 + 4 = 14.
    if (Track)
        InvalidateBox(Track->X1, Track->Y1, Track->X2, Track->Y2,
            std::int64_t { Clearance(&TDesignRules::TrackClearance) } + CeilDivide(Track->Width, 2));
}

void InvalidatePad(TPad* Pad)
{
    if (!Pad)
        return;
    // The larger extent is used in both directions, so a long narrow pad gets a square box:
    // extents of 60 and 20 give 60 to each side.
    const std::int64_t H = std::max(GetPadXExtent(Pad), GetPadYExtent(Pad));
    InvalidateBox(Pad->X - H, Pad->Y - H, Pad->X + H, Pad->Y + H, Clearance(&TDesignRules::PadClearance));
}

void InvalidateVia(TVia* Via)
{
    // The box is the centre point alone, and the margin supplies the whole size.
    if (Via)
        InvalidateBox(Via->X, Via->Y, Via->X, Via->Y,
            std::int64_t { Clearance(&TDesignRules::ViaClearance) } + CeilDivide(Via->Diameter, 2));
}

void InvalidateFill(TFill* Fill)
{
    if (Fill)
        InvalidateBox(Fill->X1, Fill->Y1, Fill->X2, Fill->Y2, Clearance(&TDesignRules::FillClearance));
}

void InvalidateArc(TArc* Arc)
{
    // Covers the full circle whatever the angles: radius 100, clearance 10 and width 15 give 100 +
    // 10 + 8 = 118 to each side of the centre.
    if (Arc)
        InvalidateBox(Arc->CenterX, Arc->CenterY, Arc->CenterX, Arc->CenterY,
            std::int64_t { Arc->Radius } + Clearance(&TDesignRules::ArcClearance) + CeilDivide(Arc->Width, 2));
}

void InvalidateString(TStringPrim* String)
{
    if (String)
        InvalidateBox(String->X1, String->Y1, String->X2, String->Y2, Clearance(&TDesignRules::TextClearance));
}

void InvalidateComponent(TComponent* Component)
{
    if (!Component)
        return;
    // The two strings and the connections can lie outside the component's own box, so each gets a
    // rectangle of its own. Strings that are null are passed over by InvalidateString.
    InvalidateBox(Component->X1, Component->Y1, Component->X2, Component->Y2, 0);
    InvalidateString(Component->CommentString);
    InvalidateString(Component->DesignatorString);
    if (HasBoardNets())
        ForEachConnectionOfComponent(Component, [](TConnection* C) { InvalidateConnection(C); });
}

void ShowConnection(TConnection* Connection)
{
    ShowOrInvalidate(Connection, DrawConnection, InvalidateConnection);
}
void HideConnection(TConnection* Connection)
{
    ShowOrInvalidate(Connection, EraseConnection, InvalidateConnection);
}
void ShowTrack(TTrack* Track)
{
    ShowOrInvalidate(Track, DrawTrack, InvalidateTrack);
}
// Call this before the record is moved or resized, and ShowTrack afterwards: both ways take the
// place on the screen from the record's present fields. The same holds for the other kinds.
void HideTrack(TTrack* Track)
{
    ShowOrInvalidate(Track, EraseTrack, InvalidateTrack);
}
void ShowPad(TPad* Pad)
{
    ShowOrInvalidate(Pad, DrawPad, InvalidatePad);
}
void HidePad(TPad* Pad)
{
    ShowOrInvalidate(Pad, ErasePad, InvalidatePad);
}
void ShowVia(TVia* Via)
{
    ShowOrInvalidate(Via, DrawVia, InvalidateVia);
}
void HideVia(TVia* Via)
{
    ShowOrInvalidate(Via, EraseVia, InvalidateVia);
}
void ShowFill(TFill* Fill)
{
    ShowOrInvalidate(Fill, DrawFill, InvalidateFill);
}
void HideFill(TFill* Fill)
{
    ShowOrInvalidate(Fill, EraseFill, InvalidateFill);
}
void ShowArc(TArc* Arc)
{
    ShowOrInvalidate(Arc, DrawArc, InvalidateArc);
}
void HideArc(TArc* Arc)
{
    ShowOrInvalidate(Arc, EraseArc, InvalidateArc);
}
void ShowString(TStringPrim* String)
{
    ShowOrInvalidate(String, DrawString, InvalidateString);
}
void HideString(TStringPrim* String)
{
    ShowOrInvalidate(String, EraseString, InvalidateString);
}
void ShowComponent(TComponent* Component)
{
    ShowOrInvalidate(Component, DrawComponent, InvalidateComponent);
}
void HideComponent(TComponent* Component)
{
    ShowOrInvalidate(Component, EraseComponent, InvalidateComponent);
}

// Draws directly whatever the CleanRedraw setting says. Hidden and routed connections drop out in
// PaintConnection.
void DrawNetConnections(TNet* Net)
{
    if (Net)
        ForEachConnectionInList([](TConnection* C) { DrawConnection(C); }, Net->ConnectionList);
}

// The painter skips hidden and routed connections when erasing too, so this has to run before a
// connection changes to either state, or its line stays on the screen.
void EraseNetConnections(TNet* Net)
{
    if (Net)
        ForEachConnectionInList([](TConnection* C) { EraseConnection(C); }, Net->ConnectionList);
}

void DrawSelection()
{
    ForEachSelected({ DrawTrack, DrawPad, DrawFill, DrawArc, DrawVia, DrawString, DrawComponent });
}

// Finds its records by their selection state, so it must run before the selection is cleared.
void EraseSelection()
{
    ForEachSelected({ EraseTrack, ErasePad, EraseFill, EraseArc, EraseVia, EraseString, EraseComponent });
}

void InvalidateSelection()
{
    ForEachSelected({ InvalidateTrack, InvalidatePad, InvalidateFill, InvalidateArc, InvalidateVia, InvalidateString,
        InvalidateComponent });
}

void ShowSelection()
{
    // The setting is read once for the whole selection, so all its records are handled the same
    // way.
    if (CleanRedrawOn())
        InvalidateSelection();
    else
        DrawSelection();
}

void HideSelection()
{
    if (CleanRedrawOn())
        InvalidateSelection();
    else
        EraseSelection();
}

void RefreshBoardWindow()
{
    if (!CurrentBoard)
        return;
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    InvalidateDrawCache();
    // The window system erases in the background colour of the moment.
    SetBoardWindowBackground(GetLayerColor(BackgroundSlot));
    // The class background must be in place before the window is invalidated, because the erase
    // that follows uses it.
    if (Window)
        SetClassBackground(Window, GetBoardWindowBackground());
    RefreshBoardClientRect();
    if (Window) {
        InvalidateRect(Window, nullptr, true);
        // Paints before it returns, so the new background and client rectangle have to be set by
        // now.
        UpdateWindow(Window);
    }
    // The paint has just run and used the draw cache again, so what it left there is dropped as
    // well.
    InvalidateDrawCache();
    UpdateStatusLine();
}

// Must run before other code calls through RedrawHooks. Components also get their direct Draw and
// Erase forms, which pass by the CleanRedraw choice.
void InstallRedrawHooks()
{
    RedrawHooks.ShowTrack = ShowTrack;
    RedrawHooks.HideTrack = HideTrack;
    RedrawHooks.ShowPad = ShowPad;
    RedrawHooks.HidePad = HidePad;
    RedrawHooks.ShowVia = ShowVia;
    RedrawHooks.HideVia = HideVia;
    RedrawHooks.ShowFill = ShowFill;
    RedrawHooks.HideFill = HideFill;
    RedrawHooks.ShowArc = ShowArc;
    RedrawHooks.HideArc = HideArc;
    RedrawHooks.ShowString = ShowString;
    RedrawHooks.HideString = HideString;
    RedrawHooks.ShowComponent = ShowComponent;
    RedrawHooks.HideComponent = HideComponent;
    RedrawHooks.DrawComponent = DrawComponent;
    RedrawHooks.EraseComponent = EraseComponent;
    RedrawHooks.ShowConnection = ShowConnection;
    RedrawHooks.HideConnection = HideConnection;
    RedrawHooks.RefreshBoardWindow = RefreshBoardWindow;
}
