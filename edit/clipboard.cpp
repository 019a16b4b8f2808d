// The clipboard: copy of the selection into lists of its own, and the paste engine that inserts a
// copy of them and copies what it inserts back, so the content can be pasted again.
#include "edit/clipboard.h"

#include "edit/point_input.h"
#include "edit/selection_commands.h"
#include "edit/selection_transform.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/record_fields.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/eco_log.h"
#include "netlist/netlist_load.h"
#include "pour/polygon_planes.h"
#include "resources/command_ids.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "uikit/command_dispatch.h"
#include "view/component_painter.h"
#include "view/redraw.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

// Copying walks the board and duplicates each selected record into the lists of Clipboard. Pasting
// detaches those lists, runs the same copy routines over them to refill the clipboard, then
// transforms, draws and inserts the detached records, so the board receives the old records and
// the clipboard keeps the new ones. The copy routines skip what is not selected, hence the
// detached records are marked first. The editing transform, PasteLayer, PasteItemNumber and the
// undo group must be set before InsertClipboardCopy runs. Polygons are copied after the
// primitives, because the links from poured copper are redirected in lists that are already
// filled.
TClipboard Clipboard;
std::int16_t PasteLayer = -1;
std::int16_t PasteItemNumber = 0;
bool IncrementPadDesignators = false;
// Set while CopyComponent runs, so that CopyPad leaves the designators of a component's pads alone
// even during Paste Array.
bool CopyingComponent = false;

namespace {

TCoord ArrayStartX = 0, ArrayStartY = 0;

// Next is read before Visit is called, so Visit may delete the record or rewrite its links.
// FreeChain, ReverseChain and InsertEach all depend on this.
template <class T, class F>
void EachInChain(T* Head, F&& Visit)
{
    for (T* P = Head; P;) {
        T* Next = static_cast<T*>(P->Next);
        Visit(P);
        P = Next;
    }
}

template <class T>
void FreeChain(T*& Head)
{
    EachInChain(Head, [](T* P) { delete P; });
    Head = nullptr;
}

// CopyComponent keeps the designator and comment strings out of StringList, so they are freed on
// their own here. Both pointers may name one string, which must be deleted only once.
void FreeComponentCopy(TComponent* C)
{
    FreeChain(C->TrackList);
    FreeChain(C->PadList);
    FreeChain(C->ViaList);
    FreeChain(C->ArcList);
    FreeChain(C->FillList);
    FreeChain(C->StringList);
    delete C->DesignatorString;
    if (C->CommentString != C->DesignatorString)
        delete C->CommentString;
    delete C;
}

// The copy's vertex arcs are arcs (DuplicatePolygon makes them with NewArc): freed through the base type
// they would be freed as a record of another size.
void FreePolygonCopy(TPolygon* P)
{
    for (int I = 0; I < PolygonMaxVertices; ++I)
        delete static_cast<TArc*>(P->VertexArcs[std::size_t(I)]);
    delete P;
}

// Plain list heads with no destructor: whoever holds a detached set must pass its records to the
// board or call FreeLists.
struct TCopyLists {
    TComponent* Components = nullptr;
    TTrack* Tracks = nullptr;
    TPad* Pads = nullptr;
    TVia* Vias = nullptr;
    TFill* Fills = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
    TPolygon* Polygons = nullptr;
};

// Hands ownership of all the records to the caller and leaves the clipboard's lists empty, ready
// to be refilled. The reference point, the extent, HasContent and PolygonNets stay as they were.
TCopyLists TakeClipboardLists()
{
    TCopyLists L { Clipboard.Components, Clipboard.Tracks, Clipboard.Pads, Clipboard.Vias, Clipboard.Fills,
        Clipboard.Arcs, Clipboard.Strings, Clipboard.Polygons };
    Clipboard.Components = nullptr, Clipboard.Tracks = nullptr, Clipboard.Pads = nullptr;
    Clipboard.Vias = nullptr, Clipboard.Fills = nullptr, Clipboard.Arcs = nullptr;
    Clipboard.Strings = nullptr, Clipboard.Polygons = nullptr;
    return L;
}

void FreeLists(TCopyLists& L)
{
    EachInChain(L.Components, FreeComponentCopy);
    L.Components = nullptr;
    FreeChain(L.Tracks);
    FreeChain(L.Pads);
    FreeChain(L.Vias);
    FreeChain(L.Fills);
    FreeChain(L.Arcs);
    FreeChain(L.Strings);
    EachInChain(L.Polygons, FreePolygonCopy);
    L.Polygons = nullptr;
}

// A poured copy keeps its polygon only when the polygon is copied too.
TPolygon* CopiedOwner(TPolygon* Poly)
{
    return Poly && IsPrimitiveSelected(Poly) ? Poly : nullptr;
}

void CopyTrack(TTrack* T)
{
    if (!IsPrimitiveSelected(T))
        return;
    // The copy's link still names the source polygon at this point. CopyPolygon redirects it to
    // the copied polygon later, and DropForeignPolygonLinks clears it if that did not happen.
    if (TTrack* C = AddTrackToList(*T, Clipboard.Tracks))
        C->Polygon = CopiedOwner(T->Polygon);
}
void CopyVia(TVia* V)
{
    if (IsPrimitiveSelected(V))
        AddViaToList(*V, Clipboard.Vias);
}
void CopyArc(TArc* A)
{
    if (!IsPrimitiveSelected(A))
        return;
    if (TArc* C = AddArcToList(*A, Clipboard.Arcs))
        C->Polygon = CopiedOwner(A->Polygon);
}
void CopyFill(TFill* F)
{
    if (!IsPrimitiveSelected(F))
        return;
    if (TFill* C = AddFillToList(*F, Clipboard.Fills))
        C->Polygon = CopiedOwner(F->Polygon);
}
void CopyString(TStringPrim* S)
{
    if (!IsPrimitiveSelected(S))
        return;
    if (TStringPrim* C = AddStringToList(*S, Clipboard.Strings))
        UpdateStringExtents(C);
}
void CopyPad(TPad* P)
{
    // A virtual pad is a connection's end, not an object of its own: a copy would stand for nothing.
    if (!IsPrimitiveSelected(P) || IsPadVirtual(P))
        return;
    TPad* C = AddPadToList(*P, Clipboard.Pads);
    // Only free pads step on, and only during Paste Array; an ordinary copy or paste keeps the
    // designator as it is.
    if (!C || !IncrementPadDesignators || CopyingComponent || !SessionSettings)
        return;
    const std::string& Increment = SessionSettings->ArrayTextIncrement;
    if (Increment == "0")
        return;
    // The pad being copied takes the new designator too, so the next item steps on from it.
    std::string D = P->Designator;
    IncrementDesignator(D, Increment);
    // During an array P is the record about to go to the board and C stays in the clipboard. If
    // the increment turns 1 into 2, the first item lands as 2, and the next item starts from the 2
    // in the clipboard and lands as 3. At most four characters are kept.
    P->Designator = C->Designator = D.substr(0, 4);
}

TStringPrim* CopyText(const TStringPrim* S)
{
    if (!S)
        return nullptr;
    TStringPrim* C = NewString(*S);
    if (C) {
        SelectPrimitive(C);
        UpdateStringExtents(C);
    }
    return C;
}

// Duplicates a component with all its primitives by running the free-primitive copy routines with
// the clipboard's lists emptied, then hanging the filled lists on the component copy. The free
// primitives copied earlier are set aside in Kept and put back at the end on both paths.
void CopyComponent(TComponent* Comp)
{
    if (!IsPrimitiveSelected(Comp))
        return;
    CopyingComponent = true;
    // The component's primitives land in the clipboard's lists, then become the copy's sublists.
    const TCopyLists Kept { nullptr, Clipboard.Tracks, Clipboard.Pads, Clipboard.Vias, Clipboard.Fills, Clipboard.Arcs,
        Clipboard.Strings, nullptr };
    Clipboard.Tracks = nullptr, Clipboard.Pads = nullptr, Clipboard.Vias = nullptr;
    Clipboard.Fills = nullptr, Clipboard.Arcs = nullptr, Clipboard.Strings = nullptr;
    const auto Mark = [](TPrimitive* P) { SelectPrimitive(P); };
    // Children are selected first because the copy routines skip unselected records; a child left
    // unmarked would be missing from the copy.
    EachInChain(Comp->TrackList, Mark);
    EachInChain(Comp->PadList, Mark);
    EachInChain(Comp->ViaList, Mark);
    EachInChain(Comp->ArcList, Mark);
    EachInChain(Comp->FillList, Mark);
    EachInChain(Comp->StringList, Mark);
    EachInChain(Comp->TrackList, CopyTrack);
    EachInChain(Comp->PadList, CopyPad);
    EachInChain(Comp->ViaList, CopyVia);
    EachInChain(Comp->ArcList, CopyArc);
    EachInChain(Comp->FillList, CopyFill);
    EachInChain(Comp->StringList, [&](TStringPrim* S) {
        // These two strings are copied separately below and owned through their own pointers.
        // Copying them here as well would give the component each of them twice.
        if (S != Comp->DesignatorString && S != Comp->CommentString)
            CopyString(S);
    });
    if (TComponent* C = AddComponentToList(*Comp, Clipboard.Components)) {
        C->DesignatorString = CopyText(Comp->DesignatorString);
        // When one string serves as both designator and comment, the copy shares one string in the
        // same way, which FreeComponentCopy relies on.
        C->CommentString
            = Comp->CommentString == Comp->DesignatorString ? C->DesignatorString : CopyText(Comp->CommentString);
        C->Rotation = Comp->Rotation;
        C->TrackList = Clipboard.Tracks, C->PadList = Clipboard.Pads, C->ViaList = Clipboard.Vias;
        C->ArcList = Clipboard.Arcs, C->FillList = Clipboard.Fills, C->StringList = Clipboard.Strings;
        // Ownership is set once the sublists and both strings are in place, so that it can reach
        // the whole copy.
        SetComponentOwnership(C);
        SelectPrimitive(C);
    } else {
        // Without a component copy nothing would own the primitives just made, and the restore
        // below would overwrite the only pointers to them.
        FreeChain(Clipboard.Tracks);
        FreeChain(Clipboard.Pads);
        FreeChain(Clipboard.Vias);
        FreeChain(Clipboard.Arcs);
        FreeChain(Clipboard.Fills);
        FreeChain(Clipboard.Strings);
    }
    Clipboard.Tracks = Kept.Tracks, Clipboard.Pads = Kept.Pads, Clipboard.Vias = Kept.Vias;
    Clipboard.Fills = Kept.Fills, Clipboard.Arcs = Kept.Arcs, Clipboard.Strings = Kept.Strings;
    CopyingComponent = false;
}

void RelinkPolygonOwners(TPolygon* From, TPolygon* To)
{
    EachInChain(Clipboard.Tracks, [&](TTrack* T) {
        if (T->Polygon == From)
            T->Polygon = To;
    });
    EachInChain(Clipboard.Arcs, [&](TArc* A) {
        if (A->Polygon == From)
            A->Polygon = To;
    });
    EachInChain(Clipboard.Fills, [&](TFill* F) {
        if (F->Polygon == From)
            F->Polygon = To;
    });
}

// Copies a selected polygon to the head of the clipboard's list and points the copper already
// copied from it at the new polygon.
void CopyPolygon(TPolygon* Poly)
{
    if (!IsPrimitiveSelected(Poly))
        return;
    const TPolygon* Head = Clipboard.Polygons;
    DuplicatePolygon(Poly, Clipboard.Polygons);
    if (Clipboard.Polygons && Clipboard.Polygons != Poly)
        RelinkPolygonOwners(Poly, Clipboard.Polygons);
    if (TPolygon* Copy = Clipboard.Polygons; Copy && Copy != Head) {
        // The net is remembered by name against the copy's address and the pointer is dropped,
        // since the net belongs to a board that may be gone by the time of the paste.
        Clipboard.PolygonNets.emplace_back(Copy, Copy->Net ? Copy->Net->Name : std::string());
        Copy->Net = nullptr;
    }
}

// A pasted plane keeps its net: the net of that name on the board it lands on, when there is one.
void GivePastedPolygonsTheirNets(TPolygon* Polygons)
{
    // The list is emptied as it is taken, because CopyPolygon adds new entries for the fresh
    // clipboard copies right after this. The old entries are keyed by the records that are about
    // to go to the board.
    const auto Nets = std::exchange(Clipboard.PolygonNets, {});
    EachInChain(Polygons, [&](TPolygon* P) {
        P->Net = nullptr;
        for (const auto& [Copy, Name] : Nets)
            if (Copy == P && !Name.empty())
                P->Net = FindNetByName(Name);
    });
}

// A poured copy whose polygon did not come along (a component's own, or a walk cut short) must not
// point into the board.
void DropForeignPolygonLinks()
{
    // Looks the polygon up by address in the clipboard's own list, so the check is meaningful only
    // after every polygon has been copied and relinked. Run earlier, it would cut links that
    // CopyPolygon was still to redirect.
    const auto Copied = [](const TPolygon* P) {
        for (TPolygon* Q = Clipboard.Polygons; Q; Q = static_cast<TPolygon*>(Q->Next))
            if (Q == P)
                return true;
        return false;
    };
    const auto Check = [&](auto* R) {
        if (R->Polygon && !Copied(R->Polygon))
            R->Polygon = nullptr;
    };
    const auto CheckLists = [&](TTrack* Tracks, TArc* Arcs, TFill* Fills) {
        EachInChain(Tracks, Check);
        EachInChain(Arcs, Check);
        EachInChain(Fills, Check);
    };
    CheckLists(Clipboard.Tracks, Clipboard.Arcs, Clipboard.Fills);
    EachInChain(Clipboard.Components, [&](TComponent* C) { CheckLists(C->TrackList, C->ArcList, C->FillList); });
}

// The copy routines over a set of lists, components first: their copies borrow the primitive lists.
void CopyLists(const TCopyLists& L)
{
    EachInChain(L.Components, CopyComponent);
    EachInChain(L.Vias, CopyVia);
    EachInChain(L.Pads, CopyPad);
    EachInChain(L.Strings, CopyString);
    EachInChain(L.Arcs, CopyArc);
    EachInChain(L.Fills, CopyFill);
    EachInChain(L.Tracks, CopyTrack);
    // Polygons come last: RelinkPolygonOwners searches the clipboard's tracks, arcs and fills, and
    // would miss copper copied after its polygon.
    EachInChain(L.Polygons, CopyPolygon);
    DropForeignPolygonLinks();
}

// Marks every detached record, component children included, so that the copy routines take all of
// them. Anything left unmarked would be pasted once and then be missing from the clipboard.
void SelectAllOf(const TCopyLists& L)
{
    const auto Mark = [](TPrimitive* P) { SelectPrimitive(P); };
    EachInChain(L.Components, [&](TComponent* C) {
        Mark(C);
        if (C->DesignatorString)
            Mark(C->DesignatorString);
        if (C->CommentString)
            Mark(C->CommentString);
        EachInChain(C->TrackList, Mark);
        EachInChain(C->PadList, Mark);
        EachInChain(C->ViaList, Mark);
        EachInChain(C->ArcList, Mark);
        EachInChain(C->FillList, Mark);
        EachInChain(C->StringList, Mark);
    });
    EachInChain(L.Vias, Mark);
    EachInChain(L.Pads, Mark);
    EachInChain(L.Strings, Mark);
    EachInChain(L.Arcs, Mark);
    EachInChain(L.Fills, Mark);
    EachInChain(L.Tracks, Mark);
    EachInChain(L.Polygons, Mark);
}

// Turns the chain around in place by pushing each record onto the front of a new one: A, B, C
// becomes C, B, A, with Prev links to match and a null Prev at the new head.
template <class T>
void ReverseChain(T*& Head)
{
    T* Reversed = nullptr;
    EachInChain(Head, [&](T* P) {
        P->Prev = nullptr;
        P->Next = Reversed;
        if (Reversed)
            Reversed->Prev = P;
        Reversed = P;
    });
    Head = Reversed;
}

// Moves a detached set to one layer before it is transformed and drawn. Free records go through
// their layer routines, while a component's children other than vias have Layer written directly
// after SetComponentLayer. Vias take a layer pair derived from the layer instead of a single one.
void SetLayerOfEverything(TCopyLists& L, TLayer Layer)
{
    EachInChain(L.Components, [&](TComponent* C) {
        SetComponentLayer(C, Layer);
        const auto Set = [Layer](TPrimitive* P) { P->Layer = Layer; };
        if (C->DesignatorString)
            Set(C->DesignatorString);
        if (C->CommentString)
            Set(C->CommentString);
        EachInChain(C->TrackList, Set);
        EachInChain(C->PadList, Set);
        EachInChain(C->ViaList, [Layer](TVia* V) { SetViaLayerPairFromLayer(V, Layer); });
        EachInChain(C->ArcList, Set);
        EachInChain(C->FillList, Set);
        EachInChain(C->StringList, Set);
    });
    EachInChain(L.Vias, [Layer](TVia* V) { SetViaLayerPairFromLayer(V, Layer); });
    EachInChain(L.Pads, [Layer](TPad* P) { SetPadLayer(P, Layer); });
    EachInChain(L.Strings, [Layer](TStringPrim* S) { SetStringLayer(S, Layer); });
    EachInChain(L.Arcs, [Layer](TArc* A) { SetArcLayer(A, Layer); });
    EachInChain(L.Fills, [Layer](TFill* F) { SetFillLayer(F, Layer); });
    EachInChain(L.Tracks, [Layer](TTrack* T) { SetTrackLayer(T, Layer); });
    EachInChain(L.Polygons, [Layer](TPolygon* P) {
        SetPolygonLayer(P, Layer);
        // Edge arcs hang on the polygon and are in none of the arc lists, so they have to be moved
        // here.
        for (TPrimitive* A : P->VertexArcs)
            if (A)
                A->Layer = Layer;
    });
}

void InsertPastedComponent(TComponent* Comp)
{
    // The designator is settled before the component is drawn, inserted and logged, so that all
    // three use the final one. Missing settings count as duplicates not being allowed.
    if (!SessionSettings || !SessionSettings->DuplicateDesignatorsAllowed)
        RenumberPastedComponent(Comp);
    DrawComponent(Comp);
    InsertComponentWithUndo(Comp);
    LogEcoAddPart(GetComponentDesignator(Comp), GetComponentPattern(Comp));
}

// Every record of one list inserted with its undo record; the chain links are the board's after.
template <class T>
void InsertEach(T* Head, bool (*Insert)(T*))
{
    EachInChain(Head, [&](T* P) {
        // The record leaves its chain here, and stale links must not go along with it to the
        // board.
        P->Next = P->Prev = nullptr;
        // A record that could not be inserted still belongs to the paste and is freed.
        if (!Insert(P))
            delete P;
    });
}

// Accepts text that strtol reads to its very end: "10" and "-1" pass, while "1A" and empty text
// fail. Value means something only when the result is true.
bool IsWholeNumber(const std::string& Text, long& Value)
{
    if (Text.empty())
        return false;
    char* End = nullptr;
    Value = std::strtol(Text.c_str(), &End, 10);
    return End && *End == '\0';
}

bool InputArrayCenter()
{
    return InputPoint(nullptr, GetStringText(318));
}
bool InputArrayStartPoint()
{
    return InputPoint(nullptr, GetStringText(319));
}

void Paste(std::int16_t Layer, const char* Group)
{
    PasteLayer = Layer;
    if (!ClipboardHasContent())
        return;
    // Cancelling the drag returns before an undo group is opened or the selection is touched, so
    // the board stays unchanged.
    if (!DragSelectionOutline(Clipboard.RefX, Clipboard.RefY, Clipboard.X1, Clipboard.Y1, Clipboard.X2, Clipboard.Y2))
        return;
    BeginUndoGroup(Group);
    ClearSelectionFirst();
    // With item number 0 the array increment adds nothing, so RenumberPastedComponent first tries
    // the component's own number.
    PasteItemNumber = 0;
    InsertClipboardCopy();
}

} // namespace

bool ClipboardHasContent()
{
    return Clipboard.HasContent;
}

void ClearClipboard()
{
    TCopyLists L = TakeClipboardLists();
    FreeLists(L);
    // The entries are keyed by the addresses of the polygons just freed, so they have to go with
    // them.
    Clipboard.PolygonNets.clear();
    Clipboard.HasContent = false;
}

bool CopySelectionToClipboard()
{
    // The reference point is asked for before anything is cleared, so cancelling keeps the
    // previous clipboard content.
    if (!CurrentBoard || !InputReferencePoint())
        return false;
    BeginBusyCursor();
    ClearClipboard();
    Clipboard.RefX = GetBoardViewCenterX();
    Clipboard.RefY = GetBoardViewCenterY();
    ForEachComponent(CopyComponent);
    ForEachTrack(CopyTrack);
    ForEachViaAnyLayer(CopyVia);
    ForEachArc(CopyArc);
    ForEachString(CopyString);
    ForEachFill(CopyFill);
    ForEachPad(CopyPad);
    ForEachPolygon(CopyPolygon);
    DropForeignPolygonLinks();
    // HasContent tells whether the selection had an extent. The function itself returns true once
    // the point has been given, even when nothing was selected.
    Clipboard.HasContent = GetSelectionExtent(Clipboard.X1, Clipboard.Y1, Clipboard.X2, Clipboard.Y2);
    EndBusyCursor();
    return true;
}

void DuplicatePolygon(TPolygon* Poly, TPolygon*& List)
{
    if (!Poly)
        return;
    // The member-wise copy still shares the source's edge arcs; the loop below replaces them one
    // at a time with arcs of its own.
    auto* Copy = new (std::nothrow) TPolygon(*Poly);
    if (!Copy) {
        HandleOutOfMemory();
        return;
    }
    Copy->Next = Copy->Prev = nullptr;
    Copy->Component = nullptr;
    Copy->LayerMask = 0;
    Copy->Unlocked = 1;
    for (TPrimitive*& Edge : Copy->VertexArcs) {
        if (!Edge)
            continue;
        TArc* Arc = NewArc(*static_cast<TArc*>(Edge));
        if (!Arc) {
            HandleOutOfMemory();
            // From the failed edge onward the pointers are still the source's arcs, and
            // FreePolygonCopy would delete them with the copy. If edge 3 fails, edges 0 to 2 keep
            // their new arcs and the rest become null; the shortened copy still joins the list.
            for (TPrimitive*& Rest : Copy->VertexArcs)
                if (&Rest >= &Edge)
                    Rest = nullptr;
            break;
        }
        Arc->Polygon = Copy;
        Edge = Arc;
    }
    Copy->Next = List;
    if (List)
        List->Prev = Copy;
    List = Copy;
}

// Puts the clipboard's records on the board and leaves fresh copies of them behind. The caller
// opens the undo group, so an array can make all its items undoable together.
void InsertClipboardCopy()
{
    if (!CurrentBoard)
        return;
    TCopyLists L = TakeClipboardLists();
    // Nets are given before the copy back, because CopyPolygon takes the name it stores from the
    // polygon's Net.
    GivePastedPolygonsTheirNets(L.Polygons);
    SelectAllOf(L);
    // Components are copied back and inserted from the other end of the chain. The order matters
    // for designators, as each component is renumbered and inserted before the next one looks for
    // a free number.
    ReverseChain(L.Components);
    CopyLists(L);
    // Nothing has reached the board yet, so the detached set can simply be freed; the clipboard
    // holds what was copied back. The flag stays set, which also ends the loop of Paste Array.
    if (AbortRequested) {
        FreeLists(L);
        return;
    }
    if (PasteLayer > 0)
        SetLayerOfEverything(L, static_cast<TLayer>(PasteLayer));
    EachInChain(L.Components, [](TComponent* C) {
        SetComponentOwnership(C);
        TransformComponent(C);
    });
    EachInChain(L.Vias, TransformVia);
    EachInChain(L.Pads, TransformPad);
    EachInChain(L.Strings, TransformString);
    EachInChain(L.Arcs, TransformArc);
    EachInChain(L.Fills, TransformFill);
    EachInChain(L.Tracks, TransformTrack);
    EachInChain(L.Polygons, [](TPolygon* P) {
        TransformPolygon(P);
        // The edge arcs are in no other list, so they are transformed along with their polygon.
        for (TPrimitive* A : P->VertexArcs)
            if (A)
                TransformArc(static_cast<TArc*>(A));
    });
    EachInChain(L.Vias, DrawVia);
    EachInChain(L.Pads, DrawPad);
    EachInChain(L.Strings, DrawString);
    EachInChain(L.Arcs, DrawArc);
    EachInChain(L.Fills, DrawFill);
    EachInChain(L.Tracks, DrawTrack);
    EachInChain(L.Components, [](TComponent* C) {
        C->Next = C->Prev = nullptr;
        InsertPastedComponent(C);
    });
    InsertEach(L.Vias, InsertViaWithUndo);
    InsertEach(L.Pads, InsertPadWithUndo);
    InsertEach(L.Strings, InsertStringWithUndo);
    InsertEach(L.Arcs, InsertArcWithUndo);
    InsertEach(L.Fills, InsertFillWithUndo);
    InsertEach(L.Tracks, InsertTrackWithUndo);
    // A stop raised since the check above is dropped here and does not carry over to the polygons.
    AbortRequested = false;
    std::vector<TPolygon*> Pasted;
    EachInChain(L.Polygons, [&](TPolygon* P) {
        DeselectPrimitive(P);
        P->Next = P->Prev = nullptr;
        // Only polygons that were inserted are poured below. A rejected one is freed together with
        // its edge arcs, which a plain delete would leave behind.
        if (InsertPolygonWithUndo(P))
            Pasted.push_back(P);
        else
            FreePolygonCopy(P);
    });
    // A pasted plane's copper is poured afresh where it now lies, in the paste's group.
    for (TPolygon* P : Pasted)
        RepourPastedPolygon(P);
    MarkBoardModified();
}

// Splits the designator into a prefix and a trailing number and tries the number moved on by item
// number times increment. The clipboard copy is made before this runs and keeps the original, so
// items count from the same base: with increment 1, R5 gives R6, R7 and R8 for items 1 to 3.
void RenumberPastedComponent(TComponent* Comp)
{
    if (!Comp || !Comp->DesignatorString)
        return;
    const std::string Original = GetComponentDesignator(Comp);
    std::string D = Original;
    // Array items are renumbered even when their designator is free; a single paste is renumbered
    // only when it is taken.
    if (IncrementPadDesignators || IsDesignatorUsed(D)) {
        std::string Prefix = D;
        long N = 0, Scale = 1;
        // Digits are taken from the right, so U12 gives U and 12. One character stays as prefix,
        // so 12 gives 1 and 2. The limit on Scale stops after nine digits, which keeps N and Scale
        // within a 32-bit long.
        while (Prefix.size() > 1 && Prefix.back() >= '0' && Prefix.back() <= '9' && Scale <= 100'000'000) {
            N += (Prefix.back() - '0') * Scale;
            Scale *= 10;
            Prefix.pop_back();
        }
        long Increment = 0;
        const std::string Text = SessionSettings ? SessionSettings->ArrayTextIncrement : std::string("1");
        if (IsWholeNumber(Text, Increment)) {
            const std::string Candidate = Prefix + std::to_string(long(PasteItemNumber) * Increment + N);
            // On a single paste of R5 beside an existing R5 the candidate is R5 again, so the next
            // free designator with prefix R is used.
            D = IsDesignatorUsed(Candidate) ? NextFreeDesignator(Prefix) : Candidate;
        } else
            D.clear();
        if (D.empty()) {
            // The letters after the designator: the first of A..Z that is free.
            D = Original + char(64);
            // The last character starts just before A, so the first pass tries A: for R5 that is
            // R5A, then R5B if R5A is used, and Z at the latest.
            do
                ++D.back();
            while (IsDesignatorUsed(D) && D.back() != 'Z');
        }
    }
    WriteStringText(Comp->DesignatorString, D.substr(0, 254));
    UpdateStringExtents(Comp->DesignatorString);
}

void CopyCommand()
{
    CopySelectionToClipboard();
}

void CutCommand()
{
    // A cancelled copy leaves the selection on the board.
    if (CopySelectionToClipboard())
        ClearSelectionCommand();
}

void PasteCommand()
{
    Paste(-1, "Paste");
}

void PasteOnCurrentLayerCommand()
{
    Paste(GetCurrentLayer(), "Paste on Current");
}

void PasteArrayCommand()
{
    PasteLayer = -1;
    if (!ClipboardHasContent() || !SessionSettings || !CurrentBoard)
        return;
    TSessionSettings& S = *SessionSettings;
    const bool Circular = S.ArrayCircular != 0;
    TCoord CX = 0, CY = 0;
    if (Circular) {
        if (!InputArrayCenter())
            return;
        // The picked point is read back as the centre of the board view, as it is for the start
        // point and the copy's reference point.
        CX = GetBoardViewCenterX(), CY = GetBoardViewCenterY();
    }
    if (!InputArrayStartPoint())
        return;
    ArrayStartX = GetBoardViewCenterX(), ArrayStartY = GetBoardViewCenterY();
    const TCoord DX = ArrayStartX - Clipboard.RefX, DY = ArrayStartY - Clipboard.RefY;
    double XSpacing = S.ArrayXSpacing, YSpacing = S.ArrayYSpacing, AngleStep = S.ArrayAngle;
    SetTransformOrder(false);
    if (Circular) {
        XSpacing = YSpacing = 0.0;
        // The centre is moved back by the paste offset, which the transform adds again. With the
        // reference at 0, the start at 300 and the centre at 100, it is set to -200, and the
        // offset of 300 brings it to 100.
        SetTransformCenter(Clipboard.RefX - (ArrayStartX - CX), Clipboard.RefY - (ArrayStartY - CY));
    } else {
        AngleStep = 0.0;
        SetTransformCenter(ArrayStartX, ArrayStartY);
    }
    BeginUndoGroup("Paste Array");
    ClearSelectionFirst();
    IncrementPadDesignators = true;
    for (int I = 0; I < S.ArrayCount && !AbortRequested; ++I) {
        // Item numbers start at 1 while offsets and angles start at 0, so the first item lies on
        // the start point without rotation but already takes a stepped designator.
        PasteItemNumber = static_cast<std::int16_t>(I + 1);
        SetTransformOffset(
            DX + static_cast<TCoord>(std::lround(I * XSpacing)), DY + static_cast<TCoord>(std::lround(I * YSpacing)));
        SetTransformRotation(I * AngleStep, false);
        InsertClipboardCopy();
    }
    // Left on, this flag would make later single pastes step pad designators and renumber
    // components whose designators are free.
    IncrementPadDesignators = false;
    PasteItemNumber = 0;
    RefreshBoardWindow();
}

void RegisterClipboardCommands()
{
    SetCommandHandler(Cmd::EditCopy, [](TMainFrame*) { CopyCommand(); });
    SetCommandHandler(Cmd::EditCut, [](TMainFrame*) { CutCommand(); });
    SetCommandHandler(Cmd::EditPaste, [](TMainFrame*) { PasteCommand(); });
    SetCommandHandler(Cmd::EditPasteOnCurrentLayer, [](TMainFrame*) { PasteOnCurrentLayerCommand(); });
    SetCommandHandler(Cmd::PasteAnArrayOfTheClipboard, [](TMainFrame*) { PasteArrayCommand(); });
}
