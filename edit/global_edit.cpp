// The global edit. Candidates are gathered first and changed after, so that a candidate moved to another
// list by its new layer is never visited twice.
#include "edit/global_edit.h"

#include "edit/change_commands.h"
#include "edit/change_dialog.h"
#include "edit/connection_display.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "view/redraw.h"

#include <vector>

// Carries the change made to one object over to others like it. A caller passes the old and the
// new values. ChangeFields says, by dialog box number, how each attribute of a candidate is
// compared with the old value and which new values are copied. Board primitives go through the
// same steps: gather by scope, test, hide, unlink if the layer list changes, record and write each
// ticked attribute, insert again and show. Pad types and apertures are changed directly in their
// tables. A set AbortRequested stops the loops over board objects between two candidates, and what
// was changed before stays changed.
bool IncludeArcsInGlobalEdit = false;

namespace {

// Compares one attribute of a candidate with the value the edited object had before the edit. Any
// setting other than same or different lets the candidate pass. Only operator== is asked of the
// type.
template <typename T>
bool Matches(int Box, const T& Candidate, const T& Old)
{
    switch (ChangeFields.MatchBy(Box)) {
    case mb_Same:
        return Candidate == Old;
    case mb_Different:
        return !(Candidate == Old);
    default:
        return true;
    }
}

// Unlike Matches, this does not look at the edited object: 0 asks for selected candidates, 1 for
// unselected ones, and other values accept both.
bool MatchesSelection(const TPrimitive* P)
{
    switch (ChangeFields.MatchBy(252)) {
    case 0:
        return IsPrimitiveSelected(P);
    case 1:
        return !IsPrimitiveSelected(P);
    default:
        return true;
    }
}

bool Copy(int Box)
{
    return ChangeFields.CopyAttr(Box);
}

// The candidates of the scope (Group box 253): free ones, then those of components.
template <typename T, typename TFreeWalk, typename TOwnWalk>
std::vector<T*> GatherScope(const TComponent* Owner, TFreeWalk FreeWalk, TOwnWalk OwnWalk)
{
    // Group 0 stays with the edited object's kind of owner: free items when Owner is null,
    // otherwise the items of that one component. Group 1 takes free items only, and 2 takes free
    // items and those of all components. Any other value gathers nothing.
    std::vector<T*> Found;
    std::uint8_t Group = ChangeFields.MatchBy(253);
    if ((Owner == nullptr && Group == 0) || Group == 1 || Group == 2)
        FreeWalk([&Found](T* P) { Found.push_back(P); });
    // With a null Owner and Group 0 no component is taken, since the walk hands out real
    // components and none equals null.
    ForEachComponent([&](TComponent* C) {
        if ((C == Owner && Group == 0) || Group == 2)
            OwnWalk(C, [&Found](T* P) { Found.push_back(P); });
    });
    return Found;
}

void CopySelection(TUndoObjectKind Kind, TPrimitive* P, bool NewSelected)
{
    // The old state has to be read before the change, because the journal gets both the new and
    // the old value.
    bool Was = IsPrimitiveSelected(P);
    RecordSelectionChange(Kind, P, NewSelected, Was);
    if (NewSelected)
        SelectPrimitive(P);
    else
        DeselectPrimitive(P);
}

void CopyLock(TPrimitive* P, std::uint8_t Unlocked)
{
    // Recorded first, while the primitive still holds the old flag. The flag is true for unlocked,
    // the reverse of what the function's name suggests.
    RecordLockToggle(P, Unlocked, P->Unlocked);
    P->Unlocked = Unlocked;
}

// Shared by tracks and arcs, which both have a layer, a width, a net and a route connection. The
// templates are tracks in either case; the four function pointers supply what differs between the
// types.
template <typename T>
void EditLinear(const TTrack& OldT, const TTrack& NewT, TUndoObjectKind Kind, std::vector<T*> Candidates,
    void (*Hide)(T*), void (*Show)(T*), void (*Unlink)(T*), bool (*Insert)(T*))
{
    for (T* C : Candidates) {
        if (AbortRequested)
            return;
        // All tests must pass. They run before anything is hidden or recorded, so a candidate that
        // fails is left untouched.
        if (!Matches(221, C->Layer, OldT.Layer) || !Matches(215, C->Width, OldT.Width)
            || !Matches(254, C->Net, OldT.Net) || !Matches(279, C->Unlocked, OldT.Unlocked) || !MatchesSelection(C))
            continue;
        bool Free = C->Component == nullptr;
        // Free primitives are kept in lists by layer, so one whose layer really changes must leave
        // its list and enter another. A primitive of a component only gets the new layer value, as
        // does one already on that layer.
        bool Relink = Copy(321) && Free && C->Layer != NewT.Layer;
        // Erased while it still has its old width and layer; after the changes the old picture
        // could no longer be found.
        Hide(C);
        if (Relink)
            Unlink(C);
        if (Copy(334))
            CopySelection(Kind, C, IsPrimitiveSelected(&NewT));
        if (Copy(315)) {
            RecordWidthChange(Kind, C, NewT.Width, C->Width);
            C->Width = NewT.Width;
        }
        if (Copy(379))
            CopyLock(C, NewT.Unlocked);
        if (Copy(321)) {
            RecordLayerChange(Kind, C, NewT.Layer, C->Layer);
            C->Layer = NewT.Layer;
        }
        if (Copy(372)) {
            RecordNetChange(Kind, C, NewT.Net, C->Net);
            C->Net = NewT.Net;
            // The route connection is dropped along with the net, also when the new net equals the
            // old one, so that the item does not stay tied to a connection of another net.
            C->RouteConnection = nullptr;
        }
        // Insertion comes after the layer has been written, so that the item is filed under the
        // new one. For a free track going from layer 1 to layer 3, Unlink sees 1 and Insert sees
        // 3.
        if (Relink)
            Insert(C);
        Show(C);
    }
}

// The callbacks of ForEachPrimitiveOfComponent are told apart by position only: arc, fill, pad,
// string, track, via. A null stands for a kind that is not wanted, so a callback must stay in its
// own slot.
std::vector<TTrack*> GatherTracks(const TComponent* Owner)
{
    return GatherScope<TTrack>(
        Owner, [](auto Take) { ForEachTrack([&](TTrack* T) { Take(T); }); },
        [](TComponent* C, auto Take) {
            ForEachPrimitiveOfComponent(
                C, nullptr, nullptr, nullptr, nullptr, [&](TTrack* T) { Take(T); }, nullptr);
        });
}
std::vector<TArc*> GatherArcs(const TComponent* Owner)
{
    return GatherScope<TArc>(
        Owner, [](auto Take) { ForEachArc([&](TArc* A) { Take(A); }); },
        [](TComponent* C, auto Take) {
            ForEachPrimitiveOfComponent(
                C, [&](TArc* A) { Take(A); }, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
}

// Lets EditLinear take an arc's values as a track template. Only the common base part and the
// width are carried over; if EditLinear comes to read another field of its templates, it must be
// copied here as well, or arcs would be compared with a default.
TTrack TrackTemplateOfArc(const TArc& A)
{
    TTrack T;
    static_cast<TPrimitive&>(T) = static_cast<const TPrimitive&>(A);
    T.Width = A.Width;
    return T;
}

} // namespace

void GlobalEditTracks(const TTrack& OldValues, const TTrack& New)
{
    // The template stays as it was even when the caller hands in a record that the walk changes.
    const TTrack Old = OldValues;
    EditLinear<TTrack>(Old, New, uo_Track, GatherTracks(Old.Component), HideTrack, ShowTrack, UnlinkTrack, InsertTrack);
    // Arcs are tested and changed with the same track values, but only when the flag is set. The
    // component of the old track sets the scope for both passes.
    if (IncludeArcsInGlobalEdit)
        EditLinear<TArc>(Old, New, uo_Arc, GatherArcs(Old.Component), HideArc, ShowArc, UnlinkArc, InsertArc);
    // Runs after both passes, and also after an abort, since EditLinear simply returns and leaves
    // the earlier changes in place.
    ReindexTracksAndVias();
}

void GlobalEditArcs(const TArc& OldValues, const TArc& New)
{
    // Copied for the same reason as in GlobalEditTracks: the caller's record may itself be among
    // the candidates.
    const TArc Old = OldValues;
    EditLinear<TArc>(TrackTemplateOfArc(Old), TrackTemplateOfArc(New), uo_Arc, GatherArcs(Old.Component), HideArc,
        ShowArc, UnlinkArc, InsertArc);
}

// Follows the steps of EditLinear, but has no width to copy and no route connection to drop. A
// fill's corners take no part in the edit.
void GlobalEditFills(const TFill& OldValues, const TFill& New)
{
    const TFill Old = OldValues;
    auto Candidates = GatherScope<TFill>(
        Old.Component, [](auto Take) { ForEachFill([&](TFill* F) { Take(F); }); },
        [](TComponent* C, auto Take) {
            ForEachPrimitiveOfComponent(
                C, nullptr, [&](TFill* F) { Take(F); }, nullptr, nullptr, nullptr, nullptr);
        });
    for (TFill* C : Candidates) {
        if (AbortRequested)
            return;
        if (!Matches(221, C->Layer, Old.Layer) || !Matches(254, C->Net, Old.Net)
            || !Matches(279, C->Unlocked, Old.Unlocked) || !MatchesSelection(C))
            continue;
        // True only for a free fill whose layer box is ticked and whose layer differs. Unlinking
        // happens below with the old layer still set, and insertion with the new one.
        bool Relink = Copy(321) && C->Component == nullptr && C->Layer != New.Layer;
        HideFill(C);
        if (Relink)
            UnlinkFill(C);
        if (Copy(334))
            CopySelection(uo_Fill, C, IsPrimitiveSelected(&New));
        if (Copy(379))
            CopyLock(C, New.Unlocked);
        if (Copy(321)) {
            RecordLayerChange(uo_Fill, C, New.Layer, C->Layer);
            C->Layer = New.Layer;
        }
        if (Copy(372)) {
            RecordNetChange(uo_Fill, C, New.Net, C->Net);
            C->Net = New.Net;
        }
        if (Relink)
            InsertFill(C);
        ShowFill(C);
    }
}

// Vias have a layer pair instead of a layer, and changing it needs no move between lists, so there
// is no unlinking here.
void GlobalEditVias(const TVia& OldValues, const TVia& New)
{
    const TVia Old = OldValues;
    auto Candidates = GatherScope<TVia>(
        Old.Component, [](auto Take) { ForEachVia([&](TVia* V) { Take(V); }); },
        [](TComponent* C, auto Take) {
            ForEachPrimitiveOfComponent(C, nullptr, nullptr, nullptr, nullptr, nullptr, [&](TVia* V) { Take(V); });
        });
    for (TVia* C : Candidates) {
        // Leaves the loop instead of returning, so that the reindexing at the end still covers the
        // vias already changed.
        if (AbortRequested)
            break;
        if (!Matches(226, C->LayerPair, Old.LayerPair) || !Matches(216, C->HoleSize, Old.HoleSize)
            || !Matches(214, C->Diameter, Old.Diameter) || !Matches(254, C->Net, Old.Net)
            || !Matches(273, C->SolderMaskExpansion, Old.SolderMaskExpansion)
            || !Matches(277, C->PlaneClearance, Old.PlaneClearance) || !Matches(279, C->Unlocked, Old.Unlocked)
            || !MatchesSelection(C))
            continue;
        HideVia(C);
        if (Copy(334))
            CopySelection(uo_Via, C, IsPrimitiveSelected(&New));
        if (Copy(373)) {
            RecordMaskExpansionChange(uo_Via, C, New.SolderMaskExpansion, C->SolderMaskExpansion);
            C->SolderMaskExpansion = New.SolderMaskExpansion;
        }
        if (Copy(377)) {
            RecordPlaneClearanceChange(uo_Via, C, New.PlaneClearance, C->PlaneClearance);
            C->PlaneClearance = New.PlaneClearance;
        }
        if (Copy(314)) {
            RecordSizeChange(uo_Via, C, New.Diameter, C->Diameter);
            C->Diameter = New.Diameter;
        }
        if (Copy(316)) {
            RecordHoleSizeChange(uo_Via, C, New.HoleSize, C->HoleSize);
            C->HoleSize = New.HoleSize;
        }
        if (Copy(379))
            CopyLock(C, New.Unlocked);
        if (Copy(326)) {
            RecordViaLayerPairChange(C, New.LayerPair, C->LayerPair);
            C->LayerPair = New.LayerPair;
        }
        if (Copy(372)) {
            RecordNetChange(uo_Via, C, New.Net, C->Net);
            C->Net = New.Net;
            C->RouteConnection = nullptr;
        }
        // Told once, after the last field has been written and before the via is drawn again.
        NotifyViaChanged(C);
        ShowVia(C);
    }
    ReindexTracksAndVias();
}

// Fits a pad's plane connection code to the layer it is on. Codes 1 to 12 stand for four planes
// with three kinds each: code 5 is plane 2, kind 1.
std::uint8_t AdjustPlaneCodeForLayer(std::uint8_t Code, TLayer Layer)
{
    // Zero and codes above 12 name no plane and kind in this scheme and pass through unchanged.
    if (Code == 0 || Code > 12)
        return Code;
    int Plane = (Code - 1) / 3 + 1;
    int Kind = (Code - 1) % 3; // 0 relief, 1 direct, 2 tagged
    // On MultiLayer a tagged code falls back to relief on the same plane: 6 is plane 2, kind 2,
    // and becomes 4. Codes 4 and 5 stay as they are.
    if (Layer == MultiLayer)
        return static_cast<std::uint8_t>(Kind == 2 ? 3 * (Plane - 1) + 1 : Code);
    // On any other layer only the tagged kind remains, whatever the kind was before: 4, 5 and 6
    // all become 6.
    return static_cast<std::uint8_t>(3 * Plane);
}

void GlobalEditPads(const TPad& OldValues, const TPad& New)
{
    const TPad Old = OldValues;
    auto Candidates = GatherScope<TPad>(
        Old.Component, [](auto Take) { ForEachPad([&](TPad* P) { Take(P); }); },
        [](TComponent* C, auto Take) {
            ForEachPrimitiveOfComponent(
                C, nullptr, nullptr, [&](TPad* P) { Take(P); }, nullptr, nullptr, nullptr);
        });
    for (TPad* C : Candidates) {
        if (AbortRequested)
            return;
        // Virtual pads are passed over before any comparison, so no setting of the boxes can reach
        // them.
        if (C->TopShape == ShapeVirtual)
            continue;
        if (!Matches(216, C->HoleSize, Old.HoleSize) || !Matches(260, C->Rotation, Old.Rotation)
            || !Matches(263, C->TopXSize, Old.TopXSize) || !Matches(264, C->TopYSize, Old.TopYSize)
            || !Matches(265, C->TopShape, Old.TopShape) || !Matches(266, C->MidXSize, Old.MidXSize)
            || !Matches(267, C->MidYSize, Old.MidYSize) || !Matches(268, C->MidShape, Old.MidShape)
            || !Matches(269, C->BottomXSize, Old.BottomXSize) || !Matches(270, C->BottomYSize, Old.BottomYSize)
            || !Matches(271, C->BottomShape, Old.BottomShape) || !Matches(225, C->PlaneConnection, Old.PlaneConnection)
            || !Matches(221, C->Layer, Old.Layer) || !Matches(254, C->Net, Old.Net)
            || !Matches(201, C->Designator, Old.Designator) || !Matches(279, C->Unlocked, Old.Unlocked)
            || !MatchesSelection(C) || !Matches(273, C->SolderMaskExpansion, Old.SolderMaskExpansion)
            || !Matches(274, C->PasteMaskExpansion, Old.PasteMaskExpansion)
            || !Matches(275, C->ReliefWidth, Old.ReliefWidth) || !Matches(276, C->ReliefGap, Old.ReliefGap)
            || !Matches(277, C->PlaneClearance, Old.PlaneClearance))
            continue;
        bool Relink = Copy(321) && C->Component == nullptr && C->Layer != New.Layer;
        HidePad(C);
        if (Relink)
            UnlinkPad(C);
        if (Copy(334))
            CopySelection(uo_Pad, C, IsPrimitiveSelected(&New));
        // The rotation is recorded and written only when it differs, while most boxes below write
        // their value even when it is equal.
        if (Copy(360) && C->Rotation != New.Rotation) {
            RecordRotation(uo_Pad, C, New.Rotation, C->Rotation, false, false);
            C->Rotation = New.Rotation;
        }
        if (Copy(378)) {
            RecordReliefEntriesChange(uo_Pad, C, New.ReliefEntries, C->ReliefEntries);
            C->ReliefEntries = New.ReliefEntries;
        }
        if (Copy(379))
            CopyLock(C, New.Unlocked);
        // One row for each size: the box number, the field, and the journal function belonging to
        // that field. A row with mismatched parts would undo into the wrong size.
        struct TSize {
            int Box;
            TCoord TPad::*Field;
            bool (*Record)(TUndoObjectKind, TRecordLinks*, std::int32_t, std::int32_t);
        };
        const TSize Sizes[] = { { 363, &TPad::TopXSize, RecordTopXSizeChange },
            { 364, &TPad::TopYSize, RecordTopYSizeChange }, { 366, &TPad::MidXSize, RecordMidXSizeChange },
            { 367, &TPad::MidYSize, RecordMidYSizeChange }, { 369, &TPad::BottomXSize, RecordBottomXSizeChange },
            { 370, &TPad::BottomYSize, RecordBottomYSizeChange } };
        for (const TSize& S : Sizes)
            if (Copy(S.Box)) {
                // The member access binds first, so New.*S.Field reads the field of New that the
                // row points to. The call stands before the assignment because it needs the old
                // size.
                S.Record(uo_Pad, C, New.*S.Field, C->*S.Field);
                C->*S.Field = New.*S.Field;
            }
        if (Copy(365)) {
            RecordTopShapeChange(uo_Pad, C, New.TopShape, C->TopShape);
            C->TopShape = New.TopShape;
        }
        if (Copy(368)) {
            RecordMidShapeChange(uo_Pad, C, New.MidShape, C->MidShape);
            C->MidShape = New.MidShape;
        }
        if (Copy(371)) {
            RecordBottomShapeChange(uo_Pad, C, New.BottomShape, C->BottomShape);
            C->BottomShape = New.BottomShape;
        }
        if (Copy(321)) {
            RecordLayerChange(uo_Pad, C, New.Layer, C->Layer);
            C->Layer = New.Layer;
        }
        if (Copy(325)) {
            RecordPlaneConnectionChange(uo_Pad, C, New.PlaneConnection, C->PlaneConnection);
            C->PlaneConnection = New.PlaneConnection;
        }
        // The journal gets only the old text here, and an equal designator leaves no record.
        if (Copy(301) && C->Designator != New.Designator) {
            RecordTextChange(uo_Pad, C, C->Designator);
            C->Designator = New.Designator;
        }
        if (Copy(316)) {
            RecordHoleSizeChange(uo_Pad, C, New.HoleSize, C->HoleSize);
            C->HoleSize = New.HoleSize;
        }
        if (Copy(373)) {
            RecordMaskExpansionChange(uo_Pad, C, New.SolderMaskExpansion, C->SolderMaskExpansion);
            C->SolderMaskExpansion = New.SolderMaskExpansion;
        }
        if (Copy(374)) {
            RecordPasteExpansionChange(uo_Pad, C, New.PasteMaskExpansion, C->PasteMaskExpansion);
            C->PasteMaskExpansion = New.PasteMaskExpansion;
        }
        if (Copy(375)) {
            RecordReliefWidthChange(uo_Pad, C, New.ReliefWidth, C->ReliefWidth);
            C->ReliefWidth = New.ReliefWidth;
        }
        if (Copy(376)) {
            RecordReliefGapChange(uo_Pad, C, New.ReliefGap, C->ReliefGap);
            C->ReliefGap = New.ReliefGap;
        }
        if (Copy(377)) {
            RecordPlaneClearanceChange(uo_Pad, C, New.PlaneClearance, C->PlaneClearance);
            C->PlaneClearance = New.PlaneClearance;
        }
        // Must come after both the layer and the plane connection have been written, since it fits
        // one to the other. It runs even when neither box is ticked. A pad with code 4 that leaves
        // MultiLayer for a single layer ends up with 6.
        std::uint8_t Fitted = AdjustPlaneCodeForLayer(C->PlaneConnection, C->Layer);
        if (Fitted != C->PlaneConnection) {
            // A second record, separate from that of the box above, because the value written
            // there is the old value of this step.
            RecordPlaneConnectionChange(uo_Pad, C, Fitted, C->PlaneConnection);
            C->PlaneConnection = Fitted;
        }
        NotifyPadChanged(C);
        // The pad goes back into a list only when it has its final layer and its other values;
        // showing it comes last.
        if (Relink)
            InsertPad(C);
        ShowPad(C);
    }
}

void GlobalEditStrings(const TStringPrim& OldValues, const TStringPrim& New)
{
    const TStringPrim Old = OldValues;
    auto Candidates = GatherScope<TStringPrim>(
        Old.Component, [](auto Take) { ForEachString([&](TStringPrim* S) { Take(S); }); },
        [](TComponent* C, auto Take) {
            // The designator and the comment hang on the component by pointers of their own and
            // are taken from there, each only if present; the walk after them supplies the
            // component's other strings.
            if (C->DesignatorString)
                Take(C->DesignatorString);
            if (C->CommentString)
                Take(C->CommentString);
            ForEachPrimitiveOfComponent(
                C, nullptr, nullptr, nullptr, [&](TStringPrim* S) { Take(S); }, nullptr, nullptr);
        });
    for (TStringPrim* C : Candidates) {
        if (AbortRequested)
            return;
        if (!Matches(201, C->Text, Old.Text) || !Matches(221, C->Layer, Old.Layer)
            || !Matches(211, C->Height, Old.Height) || !Matches(224, C->Font, Old.Font)
            || !Matches(215, C->LineWidth, Old.LineWidth) || !Matches(279, C->Unlocked, Old.Unlocked)
            || !MatchesSelection(C))
            continue;
        // A component's texts have an owner and so only get the new layer value; free strings
        // change their list.
        bool Relink = Copy(321) && C->Component == nullptr && C->Layer != New.Layer;
        HideString(C);
        if (Relink)
            UnlinkString(C);
        if (Copy(334))
            CopySelection(uo_String, C, IsPrimitiveSelected(&New));
        // Text is recorded only if it differs, as with a pad's designator. The record takes the
        // text before the edit.
        if (Copy(301) && C->Text != New.Text) {
            RecordTextChange(uo_String, C, C->Text);
            C->Text = New.Text;
        }
        if (Copy(311)) {
            RecordSizeChange(uo_String, C, New.Height, C->Height);
            C->Height = New.Height;
        }
        if (Copy(324)) {
            RecordFontChange(uo_String, C, New.Font, C->Font);
            C->Font = New.Font;
        }
        if (Copy(315)) {
            RecordWidthChange(uo_String, C, New.LineWidth, C->LineWidth);
            C->LineWidth = New.LineWidth;
        }
        if (Copy(379))
            CopyLock(C, New.Unlocked);
        if (Copy(321)) {
            RecordLayerChange(uo_String, C, New.Layer, C->Layer);
            C->Layer = New.Layer;
        }
        if (Copy(372)) {
            RecordNetChange(uo_String, C, New.Net, C->Net);
            C->Net = New.Net;
        }
        // Text, height, font and line width can all alter the size, so the extents are worked out
        // once after them and before the string is inserted or drawn.
        UpdateStringExtents(C);
        if (Relink)
            InsertString(C);
        ShowString(C);
    }
}

// Pad types live in a fixed table, so there is no scope to gather and nothing to hide, relink or
// draw.
void GlobalEditPadTypes(const TPadType& OldValues, const TPadType& New)
{
    const TPadType Old = OldValues;
    for (int I = 0; I < PadTypeCount; ++I) {
        TPadType& C = PadTypes[I];
        bool Match = Matches(216, C.HoleSize, Old.HoleSize) && Matches(230, C.LayerType, Old.LayerType);
        // The box numbers go up by three with each group: G 0 uses 263 to 265, G 1 uses 266 to 268
        // and G 2 uses 269 to 271, the same boxes as the top, middle and bottom of a pad. The
        // Match in the condition ends the loop at the first mismatch.
        for (int G = 0; G < 3 && Match; ++G)
            Match = Matches(263 + 3 * G, C.XSize[G], Old.XSize[G]) && Matches(264 + 3 * G, C.YSize[G], Old.YSize[G])
                && Matches(265 + 3 * G, C.Shape[G], Old.Shape[G]);
        if (!Match)
            continue;
        // The copy boxes follow the same step of three, starting at 363, 364 and 365, so group 2
        // ends at 371.
        for (int G = 0; G < 3; ++G) {
            if (Copy(363 + 3 * G))
                C.XSize[G] = New.XSize[G];
            if (Copy(364 + 3 * G))
                C.YSize[G] = New.YSize[G];
            if (Copy(365 + 3 * G))
                C.Shape[G] = New.Shape[G];
        }
        if (Copy(330))
            C.LayerType = New.LayerType;
        if (Copy(316))
            C.HoleSize = New.HoleSize;
    }
}

void GlobalEditComponents(
    const TComponent& OldValues, const TComponent& New, const std::string& OldCommentText, const TComponent* Edited)
{
    const TComponent Old = OldValues;
    // These values are fixed before the loop, because the references may belong to a component
    // that the loop is about to change.
    const std::string OldComment = OldCommentText;
    const std::string NewPattern = New.Pattern;
    const bool NewSelected = IsPrimitiveSelected(&New);
    std::vector<TComponent*> Candidates;
    // The edited component is left out; the scope box is not consulted, and all others are
    // candidates.
    ForEachComponent([&](TComponent* C) {
        if (C != Edited)
            Candidates.push_back(C);
    });
    for (TComponent* C : Candidates) {
        if (AbortRequested)
            return;
        // A component without one of these strings is compared as if its text were empty.
        std::string Designator = C->DesignatorString ? C->DesignatorString->Text : std::string();
        std::string Comment = C->CommentString ? C->CommentString->Text : std::string();
        // The designator is tested against the wildcard rather than against the old designator.
        // The other attributes are compared with the values before the edit.
        if (!WildcardMatches(Designator) || !Matches(203, Comment, OldComment) || !Matches(202, C->Pattern, Old.Pattern)
            || !Matches(233, C->Layer, Old.Layer) || !Matches(279, C->Unlocked, Old.Unlocked)
            || !Matches(285, C->PrimitivesLocked, Old.PrimitivesLocked) || !Matches(260, C->Rotation, Old.Rotation)
            || !MatchesSelection(C))
            continue;
        HideComponent(C);
        // Box 302 replaces the pattern with the new one, and box 335 alone loads the component's
        // own pattern again. Once PatternReplaceFailed is set, no further replacement is tried in
        // this run, but the other attributes are still copied.
        if ((Copy(335) || Copy(302)) && !PatternReplaceFailed) {
            // The connections are erased before the pattern is replaced, while the old pads still
            // give their ends, and drawn again from the new ones.
            EraseComponentConnections(C);
            ReplaceComponentPattern(C, Copy(302) ? NewPattern : C->Pattern, false);
            DrawComponentConnections(C);
        }
        if (Copy(334)) {
            // The selection state is recorded for the component before MarkComponentSelection
            // changes it.
            RecordSelectionChange(uo_Component, C, NewSelected, IsPrimitiveSelected(C));
            MarkComponentSelection(C, NewSelected);
        }
        if (Copy(379))
            CopyLock(C, New.Unlocked);
        if (Copy(385))
            C->PrimitivesLocked = New.PrimitivesLocked;
        // A component changes sides by being flipped as a whole, so its layer is not simply
        // assigned. The test for a difference is essential: flipping one already on the wanted
        // side would take it away from there.
        if (Copy(333) && C->Layer != New.Layer) {
            RecordLayerChange(uo_Component, C, New.Layer, C->Layer);
            FlipComponent(C);
        }
        if (Copy(360))
            RotateComponentTo(C, New.Rotation, ChangeFields.ResetRotation);
        // Pattern, side and rotation may all have moved the outline, so the extents are renewed
        // once after them and before drawing.
        UpdateComponentExtents(C);
        ShowComponent(C);
    }
}

namespace {

// Does the work for designators and comments alike; the flag picks which string and which shown
// field of the component are used. The component templates supply only the pattern and the shown
// states, the string templates the rest.
void EditComponentTexts(bool Designators, const TStringPrim& OldStr, const TStringPrim& NewStr,
    const TComponent& OldComp, const TComponent& NewComp, const TComponent* Edited)
{
    const TStringPrim Old = OldStr, New = NewStr;
    const std::string OldPattern = OldComp.Pattern;
    // The shown fields are bytes, so they are brought to true or false here and below before being
    // compared.
    const bool OldShown = (Designators ? OldComp.DesignatorShown : OldComp.CommentShown) != 0;
    const bool NewShown = (Designators ? NewComp.DesignatorShown : NewComp.CommentShown) != 0;
    std::vector<TComponent*> Candidates;
    ForEachComponent([&](TComponent* C) {
        // Components without the text in question are dropped here, so the string pointer needs no
        // test in the loop.
        if (C != Edited && (Designators ? C->DesignatorString : C->CommentString))
            Candidates.push_back(C);
    });
    for (TComponent* C : Candidates) {
        if (AbortRequested)
            return;
        TStringPrim* S = Designators ? C->DesignatorString : C->CommentString;
        // A reference, so that the assignment further down writes to the component's own field.
        std::uint8_t& Shown = Designators ? C->DesignatorShown : C->CommentShown;
        // The designator dialog's text box matches as the comment's does.
        if (!Matches(202, C->Pattern, OldPattern) || !Matches(Designators ? 201 : 203, S->Text, Old.Text)
            || !Matches(221, S->Layer, Old.Layer) || !Matches(211, S->Height, Old.Height)
            || !Matches(224, S->Font, Old.Font) || !Matches(215, S->LineWidth, Old.LineWidth)
            || !Matches(232, Shown != 0, OldShown) || !Matches(279, S->Unlocked, Old.Unlocked) || !MatchesSelection(S))
            continue;
        // A hidden text is not on the screen and needs no erasing, but its attributes are still
        // changed.
        if (Shown)
            HideString(S);
        if (Copy(311)) {
            RecordSizeChange(uo_String, S, New.Height, S->Height);
            S->Height = New.Height;
        }
        // Only comments take over the new text. For designators the text serves as a test and each
        // keeps its own.
        if (!Designators && Copy(303) && S->Text != New.Text) {
            RecordTextChange(uo_String, S, S->Text);
            S->Text = New.Text;
        }
        if (Copy(324)) {
            RecordFontChange(uo_String, S, New.Font, S->Font);
            S->Font = New.Font;
        }
        if (Copy(315)) {
            RecordWidthChange(uo_String, S, New.LineWidth, S->LineWidth);
            S->LineWidth = New.LineWidth;
        }
        if (Copy(379))
            CopyLock(S, New.Unlocked);
        if (Copy(321)) {
            RecordLayerChange(uo_String, S, New.Layer, S->Layer);
            S->Layer = New.Layer;
        }
        // The toggle is recorded with the new and the old state, and only when they differ. Each
        // kind of text has its own journal function.
        if (Copy(332) && (Shown != 0) != NewShown) {
            if (Designators)
                RecordDesignatorShownToggle(C, NewShown, Shown != 0);
            else
                RecordCommentShownToggle(C, NewShown, Shown != 0);
            Shown = NewShown ? 1 : 0;
        }
        UpdateStringExtents(S);
        // Uses the state after the copy: a text just switched on is drawn for the first time, and
        // one just switched off stays erased.
        if (Shown)
            ShowString(S);
    }
}

} // namespace

void GlobalEditDesignators(const TStringPrim& OldStr, const TStringPrim& NewStr, const TComponent& OldComp,
    const TComponent& NewComp, const TComponent* Edited)
{
    EditComponentTexts(true, OldStr, NewStr, OldComp, NewComp, Edited);
}

void GlobalEditComments(const TStringPrim& OldStr, const TStringPrim& NewStr, const TComponent& OldComp,
    const TComponent& NewComp, const TComponent* Edited)
{
    EditComponentTexts(false, OldStr, NewStr, OldComp, NewComp, Edited);
}

void GlobalEditNets(const TNet& OldValues, const TNet& NewValues)
{
    // Both sets of values are copied, because the edited net is itself among the candidates and
    // the loop may write to it.
    const TNet Old = OldValues, New = NewValues;
    std::vector<TNet*> Candidates;
    ForEachNet([&](TNet* N) { Candidates.push_back(N); });
    for (TNet* C : Candidates) {
        if (AbortRequested)
            return;
        // Nets have no selection and no scope test; the wildcard is applied to the net's name.
        if (!Matches(215, C->TrackWidth, Old.TrackWidth) || !Matches(214, C->ViaDiameter, Old.ViaDiameter)
            || !Matches(282, C->Layer, Old.Layer) || !Matches(242, C->Class, Old.Class)
            || !Matches(281, C->Color, Old.Color) || !Matches(283, C->PlaneConnection, Old.PlaneConnection)
            || !Matches(227, C->Priority, Old.Priority) || !Matches(228, C->Topology, Old.Topology)
            || !WildcardMatches(C->Name))
            continue;
        // The connections are erased before the colour and the topology change, and drawn with the
        // new values at the end.
        EraseNetConnections(C);
        if (Copy(342)) {
            RecordNetClassChange(uo_Net, C, New.Class, C->Class);
            C->Class = New.Class;
        }
        if (Copy(381)) {
            RecordNetColorChange(uo_Net, C, static_cast<std::int32_t>(New.Color), static_cast<std::int32_t>(C->Color));
            C->Color = New.Color;
        }
        // Each of these two calls changes one value and hands over the net's present value for the
        // other. The second reads PlaneConnection after the first has run, so it passes on the
        // result of that step.
        if (Copy(383) && C->PlaneConnection != New.PlaneConnection)
            MoveNetToPlane(C, C->Layer, New.PlaneConnection);
        if (Copy(382) && C->Layer != New.Layer)
            MoveNetToPlane(C, New.Layer, C->PlaneConnection);
        if (Copy(327)) {
            RecordNetPriorityChange(uo_Net, C, New.Priority, C->Priority);
            C->Priority = New.Priority;
        }
        if (Copy(328)) {
            RecordNetTopologyChange(uo_Net, C, New.Topology, C->Topology);
            C->Topology = New.Topology;
        }
        if (Copy(315)) {
            // Net widths and via sizes use the same boxes and journal functions as tracks and
            // vias; the object kind in the record tells them apart.
            RecordWidthChange(uo_Net, C, New.TrackWidth, C->TrackWidth);
            C->TrackWidth = New.TrackWidth;
        }
        if (Copy(314)) {
            RecordSizeChange(uo_Net, C, New.ViaDiameter, C->ViaDiameter);
            C->ViaDiameter = New.ViaDiameter;
        }
        DrawNetConnections(C);
    }
}

// Walks the whole table by reference and changes the matching entries directly. There is no abort
// test, and no drawing is needed here.
void GlobalEditApertures(const TAperture& OldValues, const TAperture& New)
{
    const TAperture Old = OldValues;
    for (TAperture& C : ApertureTable) {
        if (!Matches(216, C.HoleSize, Old.HoleSize) || !Matches(212, C.XSize, Old.XSize)
            || !Matches(213, C.YSize, Old.YSize) || !Matches(286, C.ReliefWidth, Old.ReliefWidth)
            || !Matches(287, C.ReliefGap, Old.ReliefGap) || !Matches(288, C.ReliefEntries, Old.ReliefEntries)
            || !Matches(223, C.Shape, Old.Shape) || !Matches(229, C.Use, Old.Use))
            continue;
        if (Copy(312))
            C.XSize = New.XSize;
        if (Copy(313))
            C.YSize = New.YSize;
        if (Copy(323))
            C.Shape = New.Shape;
        if (Copy(329))
            C.Use = New.Use;
        if (Copy(316))
            C.HoleSize = New.HoleSize;
        // The relief boxes act as well, so a thermal's rings can be changed together.
        if (Copy(386))
            C.ReliefWidth = New.ReliefWidth;
        if (Copy(387))
            C.ReliefGap = New.ReliefGap;
        if (Copy(388))
            C.ReliefEntries = New.ReliefEntries;
    }
}

// Brings the wildcard into the form WildcardMatches expects, so it has to run first. Blanks at the
// ends go and the rest is cut to 20 characters, before the star is looked for.
void NormalizeWildcard()
{
    std::string W = TrimBlanks(ChangeFields.Wildcard).substr(0, 20);
    // Only a star at the very end is special: "U*" becomes U followed by 19 question marks, and
    // "*" alone becomes 20 of them. After pop_back at most 19 characters are left, so the count
    // cannot go below 1.
    if (!W.empty() && W.back() == '*') {
        W.pop_back();
        W.append(20 - W.size(), '?');
    }
    ChangeFields.Wildcard = W;
}

// Compares character by character and with regard to case. A question mark stands for any one
// character, while a star still in the pattern stands only for itself.
bool WildcardMatches(const std::string& Name)
{
    const std::string& W = ChangeFields.Wildcard;
    if (W.empty())
        return true;
    // A name longer than the pattern fails, so with a normalised wildcard that is not empty a name
    // of more than 20 characters is not matched.
    if (W.size() < Name.size())
        return false;
    // The loop ends with the name; what is left of the pattern is not compared. This lets the 20
    // characters made from "U*" accept a name as short as U1.
    for (std::size_t I = 0; I < Name.size(); ++I)
        if (W[I] != '?' && W[I] != Name[I])
            return false;
    return true;
}
