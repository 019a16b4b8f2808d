// The status word of every primitive: transient marks (selection, visited, drag, rule-check and router marks).
#pragma once

#include "model/primitives.h"

#include <cstdint>

// Stores each primitive's marks as bits of one integer, Status, and reaches them through helpers
// that tolerate a null pointer. The whole-word and bit helpers at the top do the work; the general
// primitive helpers build on them, and the track, pad, via, arc, fill, string and component
// wrappers pass their pointer up as a base pointer. Since all marks share one word, a whole-word
// write replaces every mark at once, while a bit write leaves the others as they were. No order of
// calls is enforced, and a mark stays until a call clears it or overwrites the word.
constexpr TPrimitiveStatus ps_LowBits = 0x000F;
// Lies just above the ps_LowBits mask, so selecting can wipe the low four bits and still set this
// one in the same expression.
constexpr TPrimitiveStatus ps_Selected = 0x0010;
constexpr TPrimitiveStatus ps_Visited = 0x0020;
// End 2 has the lower bit and end 1 the higher, so a mask computed by shifting with the end number
// would pick the wrong end. Use the names.
constexpr TPrimitiveStatus ps_End2Attached = 0x0040;
constexpr TPrimitiveStatus ps_End1Attached = 0x0080;
constexpr TPrimitiveStatus ps_DrcPadMark = 0x0100;
// The three direction marks are separate bits, not values of one field, so several can be set
// together. They are not contiguous either: 0x0800 belongs to the route mark, and a mask for all
// three is 0x1600.
constexpr TPrimitiveStatus ps_WasHorizontal = 0x0200;
constexpr TPrimitiveStatus ps_WasVertical = 0x0400;
constexpr TPrimitiveStatus ps_RouteMark = 0x0800;
// On tracks this bit is also the keep mark, so a set bit alone does not tell which of the two uses
// put it there.
constexpr TPrimitiveStatus ps_WasDiagonal = 0x1000;
// The bit between this one and ps_WasDiagonal, 0x2000, has no name here. Setting or clearing a
// named mark preserves it, while writing the whole word replaces it.
constexpr TPrimitiveStatus ps_ClearanceChecked = 0x4000;
// The highest named bit, so the status type must have room for 16 bits. Compare a masked result
// with != 0, as TestStatusBits does, because > 0 would rely on the type being unsigned.
constexpr TPrimitiveStatus ps_DrcError = 0x8000;

// A null pointer reads as 0, the same answer as a primitive without marks. A caller that must tell
// the two apart has to check the pointer itself.
inline TPrimitiveStatus GetPrimitiveStatusWord(const TPrimitive* P)
{
    return P ? P->Status : 0;
}
// Replaces all bits, including those without a name. To change a single mark use SetStatusBits or
// ClearStatusBits, or read the word first and write back the modified value.
inline void SetPrimitiveStatusWord(TPrimitive* P, TPrimitiveStatus Word)
{
    if (P)
        P->Status = Word;
}
// Answers whether at least one of the given bits is set, not whether all are. With Bits = 0x0030 a
// status of 0x0010 gives true, and with Bits = 0 the answer is false for every primitive.
inline bool TestStatusBits(const TPrimitive* P, TPrimitiveStatus Bits)
{
    // The pointer test must stay on the left: && stops there for null, before Status is read.
    return P && (P->Status & Bits) != 0;
}
// Adds bits and keeps the rest: 0x0010 with Bits = 0x0020 becomes 0x0030. Setting a bit that is
// already set changes nothing, so repeated calls are harmless.
inline void SetStatusBits(TPrimitive* P, TPrimitiveStatus Bits)
{
    // The | may be computed in int when the status type is narrower, so the cast turns the result
    // back into the stored type explicitly.
    if (P)
        P->Status = static_cast<TPrimitiveStatus>(P->Status | Bits);
}
// Removes just the given bits: 0x0130 with Bits = 0x0020 becomes 0x0110. Bits that are already
// clear stay clear.
inline void ClearStatusBits(TPrimitive* P, TPrimitiveStatus Bits)
{
    // ~Bits may be a wider int with its upper bits set. The & with Status comes first, and the
    // cast then brings the result back to the status type.
    if (P)
        P->Status = static_cast<TPrimitiveStatus>(P->Status & ~Bits);
}
// Selecting clears the low four bits.
inline void SelectPrimitive(TPrimitive* P)
{
    // The mask is applied before the selection bit is added: 0x002B becomes 0x0020 and then
    // 0x0030. The visited mark survives, but the low four bits are lost, even when the primitive
    // was selected already.
    if (P)
        P->Status = static_cast<TPrimitiveStatus>((P->Status & ~ps_LowBits) | ps_Selected);
}
// Not an exact reverse of SelectPrimitive, since the low four bits cleared there do not come back:
// 0x002B selected and then deselected ends as 0x0020.
inline void DeselectPrimitive(TPrimitive* P)
{
    ClearStatusBits(P, ps_Selected);
}
inline bool IsPrimitiveSelected(const TPrimitive* P)
{
    return TestStatusBits(P, ps_Selected);
}
// Nothing here resets this mark on its own, so a pass that relies on it needs the marks cleared
// beforehand, or it will take leftovers of an earlier pass for its own.
inline bool IsPrimitiveVisited(const TPrimitive* P)
{
    return TestStatusBits(P, ps_Visited);
}
// Does not report whether the mark was already there. A walk that must handle each primitive once
// has to ask IsPrimitiveVisited before calling this.
inline void MarkPrimitiveVisited(TPrimitive* P)
{
    SetStatusBits(P, ps_Visited);
}
inline void ClearPrimitiveVisited(TPrimitive* P)
{
    ClearStatusBits(P, ps_Visited);
}
// One bit holds neither a count nor a kind of error. Two errors on the same primitive leave one
// mark, and a single ClearPrimitiveDrcError removes it for both.
inline void SetPrimitiveDrcError(TPrimitive* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearPrimitiveDrcError(TPrimitive* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline bool HasPrimitiveDrcError(const TPrimitive* P)
{
    return TestStatusBits(P, ps_DrcError);
}

// TTrack
inline TPrimitiveStatus GetTrackStatusWord(const TTrack* P)
{
    // The track pointer converts implicitly to its base, which requires the full class definition
    // and not just a forward declaration. A null track pointer converts to a null base pointer, so
    // the check in the helper still works.
    return GetPrimitiveStatusWord(P);
}
inline void SetTrackStatusWord(TTrack* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
// Drops every mark, not just the transient mark of the current pass: a selected track loses its
// selection and its end marks as well.
inline void ClearTrackStatus(TTrack* P)
{
    SetPrimitiveStatusWord(P, 0);
}
inline void SelectTrack(TTrack* P)
{
    SelectPrimitive(P);
}
// Visited, route and end marks remain. Code that wants a track without any marks needs
// ClearTrackStatus instead.
inline void DeselectTrack(TTrack* P)
{
    DeselectPrimitive(P);
}
inline bool IsTrackSelected(const TTrack* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkTrackVisited(TTrack* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearTrackVisited(TTrack* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsTrackVisited(const TTrack* P)
{
    return IsPrimitiveVisited(P);
}
// True for exactly one of the four combinations of the two bits: selected and not visited.
inline bool IsTrackSelectedUnvisited(const TTrack* P)
{
    // Masks both bits and compares once: 0x0090 gives 0x0010 and is true, 0x0030 stays 0x0030 and
    // is false. TestStatusBits would not do, because it accepts either bit.
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetTrackRouteMark(TTrack* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearTrackRouteMark(TTrack* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsTrackRouteMarked(const TTrack* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasTrackDrcError(const TTrack* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetTrackDrcError(TTrack* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearTrackDrcError(TTrack* P)
{
    ClearStatusBits(P, ps_DrcError);
}
// Independent of the end 1 mark. With both ends attached the two bits together read 0x00C0.
inline void SetTrackEnd2Attached(TTrack* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearTrackEnd2Attached(TTrack* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsTrackEnd2Attached(const TTrack* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetTrackEnd1Attached(TTrack* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearTrackEnd1Attached(TTrack* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsTrackEnd1Attached(const TTrack* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
// Uses 0x0100, apart from the error bit 0x8000, so setting or clearing this mark does not change
// what HasTrackDrcError answers.
inline void SetTrackDrcPadMark(TTrack* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearTrackDrcPadMark(TTrack* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsTrackDrcPadMark(const TTrack* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
// Does not clear the vertical or diagonal mark. A caller that wants just one direction recorded
// has to clear the other two itself.
inline void SetTrackWasHorizontal(TTrack* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearTrackWasHorizontal(TTrack* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsTrackWasHorizontal(const TTrack* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetTrackWasVertical(TTrack* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearTrackWasVertical(TTrack* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsTrackWasVertical(const TTrack* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetTrackWasDiagonal(TTrack* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
// Also removes the keep mark, since ClearTrackKeepMark works on the same bit of the same track.
inline void ClearTrackWasDiagonal(TTrack* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsTrackWasDiagonal(const TTrack* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
// Records only that the mark was set. It says nothing about the outcome, which has its own bit in
// ps_DrcError.
inline void SetTrackClearanceChecked(TTrack* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearTrackClearanceChecked(TTrack* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsTrackClearanceChecked(const TTrack* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TPad
inline TPrimitiveStatus GetPadStatusWord(const TPad* P)
{
    return GetPrimitiveStatusWord(P);
}
inline void SetPadStatusWord(TPad* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
// A status of 0x8130 becomes 0, so an error mark goes together with the selection and visited
// marks. ClearPadVisited is the one to use between passes when the rest must stay.
inline void ClearPadStatus(TPad* P)
{
    SetPrimitiveStatusWord(P, 0);
}
// Marks above the low four bits survive: 0x010F becomes 0x0110, which still holds the pad mark of
// the rule check.
inline void SelectPad(TPad* P)
{
    SelectPrimitive(P);
}
inline void DeselectPad(TPad* P)
{
    DeselectPrimitive(P);
}
inline bool IsPadSelected(const TPad* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkPadVisited(TPad* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearPadVisited(TPad* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsPadVisited(const TPad* P)
{
    return IsPrimitiveVisited(P);
}
// Null gives false, so a false answer can mean not selected, already visited or no pad at all.
inline bool IsPadSelectedUnvisited(const TPad* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetPadRouteMark(TPad* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearPadRouteMark(TPad* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsPadRouteMarked(const TPad* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasPadDrcError(const TPad* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetPadDrcError(TPad* P)
{
    SetStatusBits(P, ps_DrcError);
}
// Leaves ps_DrcPadMark and ps_ClearanceChecked set. Resetting all rule-check marks of a pad takes
// a separate call for each of them.
inline void ClearPadDrcError(TPad* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetPadEnd2Attached(TPad* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearPadEnd2Attached(TPad* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsPadEnd2Attached(const TPad* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetPadEnd1Attached(TPad* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearPadEnd1Attached(TPad* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsPadEnd1Attached(const TPad* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetPadDrcPadMark(TPad* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearPadDrcPadMark(TPad* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsPadDrcPadMark(const TPad* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
// After a call to this and one to SetPadWasVertical the two bits read 0x0600 and both queries
// answer true.
inline void SetPadWasHorizontal(TPad* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearPadWasHorizontal(TPad* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsPadWasHorizontal(const TPad* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetPadWasVertical(TPad* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearPadWasVertical(TPad* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsPadWasVertical(const TPad* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
// The keep-mark helpers take a track pointer, so for pads this header has no second use of the
// 0x1000 bit.
inline void SetPadWasDiagonal(TPad* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
inline void ClearPadWasDiagonal(TPad* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsPadWasDiagonal(const TPad* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
inline void SetPadClearanceChecked(TPad* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearPadClearanceChecked(TPad* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsPadClearanceChecked(const TPad* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TVia
inline TPrimitiveStatus GetViaStatusWord(const TVia* P)
{
    return GetPrimitiveStatusWord(P);
}
// Stores the word as given. Putting ps_Selected into it does not clear the low four bits, as
// SelectVia would; the caller decides about them.
inline void SetViaStatusWord(TVia* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
inline void ClearViaStatus(TVia* P)
{
    SetPrimitiveStatusWord(P, 0);
}
inline void SelectVia(TVia* P)
{
    SelectPrimitive(P);
}
// A via with 0x0030 becomes 0x0020 and remains visited. If it is selected again later, it will not
// count as selected and unvisited until ClearViaVisited runs.
inline void DeselectVia(TVia* P)
{
    DeselectPrimitive(P);
}
inline bool IsViaSelected(const TVia* P)
{
    return IsPrimitiveSelected(P);
}
// Takes a selected via out of the set that IsViaSelectedUnvisited accepts without deselecting it,
// so a loop can use up the selection and leave it intact.
inline void MarkViaVisited(TVia* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearViaVisited(TVia* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsViaVisited(const TVia* P)
{
    return IsPrimitiveVisited(P);
}
inline bool IsViaSelectedUnvisited(const TVia* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetViaRouteMark(TVia* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearViaRouteMark(TVia* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsViaRouteMarked(const TVia* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasViaDrcError(const TVia* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetViaDrcError(TVia* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearViaDrcError(TVia* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetViaEnd2Attached(TVia* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearViaEnd2Attached(TVia* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsViaEnd2Attached(const TVia* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
// To ask whether either end is attached, one TestStatusBits call with both end bits is enough. To
// ask whether both are, call both queries, since that helper accepts any one bit.
inline void SetViaEnd1Attached(TVia* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearViaEnd1Attached(TVia* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsViaEnd1Attached(const TVia* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetViaDrcPadMark(TVia* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearViaDrcPadMark(TVia* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsViaDrcPadMark(const TVia* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
inline void SetViaWasHorizontal(TVia* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearViaWasHorizontal(TVia* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsViaWasHorizontal(const TVia* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
// Touches 0x0400 alone, so the route mark beside it at 0x0800 is unaffected.
inline void SetViaWasVertical(TVia* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearViaWasVertical(TVia* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsViaWasVertical(const TVia* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetViaWasDiagonal(TVia* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
inline void ClearViaWasDiagonal(TVia* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsViaWasDiagonal(const TVia* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
inline void SetViaClearanceChecked(TVia* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
// Removes just the checked mark; an error mark found on the via stays until ClearViaDrcError or a
// whole-word write.
inline void ClearViaClearanceChecked(TVia* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsViaClearanceChecked(const TVia* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TArc
inline TPrimitiveStatus GetArcStatusWord(const TArc* P)
{
    return GetPrimitiveStatusWord(P);
}
inline void SetArcStatusWord(TArc* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
inline void ClearArcStatus(TArc* P)
{
    SetPrimitiveStatusWord(P, 0);
}
inline void SelectArc(TArc* P)
{
    SelectPrimitive(P);
}
inline void DeselectArc(TArc* P)
{
    DeselectPrimitive(P);
}
inline bool IsArcSelected(const TArc* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkArcVisited(TArc* P)
{
    MarkPrimitiveVisited(P);
}
// Makes a still selected arc count as selected and unvisited again: 0x0030 becomes 0x0010.
inline void ClearArcVisited(TArc* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsArcVisited(const TArc* P)
{
    return IsPrimitiveVisited(P);
}
inline bool IsArcSelectedUnvisited(const TArc* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
// The route mark is separate from selection, so marking an arc neither selects it nor clears its
// low four bits.
inline void SetArcRouteMark(TArc* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearArcRouteMark(TArc* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsArcRouteMarked(const TArc* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasArcDrcError(const TArc* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetArcDrcError(TArc* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearArcDrcError(TArc* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetArcEnd2Attached(TArc* P)
{
    SetStatusBits(P, ps_End2Attached);
}
// Clears 0x0040 and leaves end 1 at 0x0080, so an arc with 0x00C0 keeps 0x0080.
inline void ClearArcEnd2Attached(TArc* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsArcEnd2Attached(const TArc* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetArcEnd1Attached(TArc* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearArcEnd1Attached(TArc* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsArcEnd1Attached(const TArc* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetArcDrcPadMark(TArc* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearArcDrcPadMark(TArc* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsArcDrcPadMark(const TArc* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
inline void SetArcWasHorizontal(TArc* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearArcWasHorizontal(TArc* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
// False means only that the bit is clear or the pointer is null. It does not imply that the
// vertical or diagonal mark is set.
inline bool IsArcWasHorizontal(const TArc* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetArcWasVertical(TArc* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearArcWasVertical(TArc* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsArcWasVertical(const TArc* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetArcWasDiagonal(TArc* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
inline void ClearArcWasDiagonal(TArc* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsArcWasDiagonal(const TArc* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
inline void SetArcClearanceChecked(TArc* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearArcClearanceChecked(TArc* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsArcClearanceChecked(const TArc* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TFill
inline TPrimitiveStatus GetFillStatusWord(const TFill* P)
{
    return GetPrimitiveStatusWord(P);
}
inline void SetFillStatusWord(TFill* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
inline void ClearFillStatus(TFill* P)
{
    SetPrimitiveStatusWord(P, 0);
}
// Selecting twice gives the same word as selecting once, unless something wrote the low four bits
// in between; the second call clears those again.
inline void SelectFill(TFill* P)
{
    SelectPrimitive(P);
}
inline void DeselectFill(TFill* P)
{
    DeselectPrimitive(P);
}
inline bool IsFillSelected(const TFill* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkFillVisited(TFill* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearFillVisited(TFill* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsFillVisited(const TFill* P)
{
    return IsPrimitiveVisited(P);
}
// Reads the word once and needs no other call first, but stale visited marks would hide selected
// fills from it.
inline bool IsFillSelectedUnvisited(const TFill* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetFillRouteMark(TFill* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearFillRouteMark(TFill* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsFillRouteMarked(const TFill* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasFillDrcError(const TFill* P)
{
    return TestStatusBits(P, ps_DrcError);
}
// Does not set the checked mark. Callers that need both must call SetFillClearanceChecked too, in
// either order.
inline void SetFillDrcError(TFill* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearFillDrcError(TFill* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetFillEnd2Attached(TFill* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearFillEnd2Attached(TFill* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsFillEnd2Attached(const TFill* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetFillEnd1Attached(TFill* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearFillEnd1Attached(TFill* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsFillEnd1Attached(const TFill* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetFillDrcPadMark(TFill* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearFillDrcPadMark(TFill* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsFillDrcPadMark(const TFill* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
inline void SetFillWasHorizontal(TFill* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearFillWasHorizontal(TFill* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsFillWasHorizontal(const TFill* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetFillWasVertical(TFill* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearFillWasVertical(TFill* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsFillWasVertical(const TFill* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetFillWasDiagonal(TFill* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
inline void ClearFillWasDiagonal(TFill* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsFillWasDiagonal(const TFill* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
// Repeating the call has no further effect, and nothing here removes the mark when the fill
// changes. Whoever needs a fresh check must clear it first.
inline void SetFillClearanceChecked(TFill* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearFillClearanceChecked(TFill* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsFillClearanceChecked(const TFill* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TStringPrim
inline TPrimitiveStatus GetStringStatusWord(const TStringPrim* P)
{
    return GetPrimitiveStatusWord(P);
}
inline void SetStringStatusWord(TStringPrim* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
// Writes 0 even over bits that have no name here, so a string read back afterwards answers false
// to every mark query.
inline void ClearStringStatus(TStringPrim* P)
{
    SetPrimitiveStatusWord(P, 0);
}
inline void SelectString(TStringPrim* P)
{
    SelectPrimitive(P);
}
inline void DeselectString(TStringPrim* P)
{
    DeselectPrimitive(P);
}
inline bool IsStringSelected(const TStringPrim* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkStringVisited(TStringPrim* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearStringVisited(TStringPrim* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsStringVisited(const TStringPrim* P)
{
    return IsPrimitiveVisited(P);
}
// Any other marks are masked out: 0x8010 gives 0x0010 and counts, while 0x8020 gives 0x0020 and
// does not.
inline bool IsStringSelectedUnvisited(const TStringPrim* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetStringRouteMark(TStringPrim* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearStringRouteMark(TStringPrim* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsStringRouteMarked(const TStringPrim* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasStringDrcError(const TStringPrim* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetStringDrcError(TStringPrim* P)
{
    SetStatusBits(P, ps_DrcError);
}
inline void ClearStringDrcError(TStringPrim* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetStringEnd2Attached(TStringPrim* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearStringEnd2Attached(TStringPrim* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsStringEnd2Attached(const TStringPrim* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetStringEnd1Attached(TStringPrim* P)
{
    SetStatusBits(P, ps_End1Attached);
}
// A string with no status bits set is left at 0, so no test is needed before clearing.
inline void ClearStringEnd1Attached(TStringPrim* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsStringEnd1Attached(const TStringPrim* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetStringDrcPadMark(TStringPrim* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearStringDrcPadMark(TStringPrim* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsStringDrcPadMark(const TStringPrim* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
inline void SetStringWasHorizontal(TStringPrim* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearStringWasHorizontal(TStringPrim* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsStringWasHorizontal(const TStringPrim* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetStringWasVertical(TStringPrim* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearStringWasVertical(TStringPrim* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsStringWasVertical(const TStringPrim* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetStringWasDiagonal(TStringPrim* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
// Takes away 0x1000 only; horizontal and vertical marks need their own calls.
inline void ClearStringWasDiagonal(TStringPrim* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsStringWasDiagonal(const TStringPrim* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
inline void SetStringClearanceChecked(TStringPrim* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearStringClearanceChecked(TStringPrim* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsStringClearanceChecked(const TStringPrim* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// TComponent
inline TPrimitiveStatus GetComponentStatusWord(const TComponent* P)
{
    return GetPrimitiveStatusWord(P);
}
inline void SetComponentStatusWord(TComponent* P, TPrimitiveStatus Word)
{
    SetPrimitiveStatusWord(P, Word);
}
inline void ClearComponentStatus(TComponent* P)
{
    SetPrimitiveStatusWord(P, 0);
}
// Changes the component's own word and nothing else. Selecting other primitives along with it is
// up to the caller.
inline void SelectComponent(TComponent* P)
{
    SelectPrimitive(P);
}
inline void DeselectComponent(TComponent* P)
{
    DeselectPrimitive(P);
}
inline bool IsComponentSelected(const TComponent* P)
{
    return IsPrimitiveSelected(P);
}
inline void MarkComponentVisited(TComponent* P)
{
    MarkPrimitiveVisited(P);
}
inline void ClearComponentVisited(TComponent* P)
{
    ClearPrimitiveVisited(P);
}
inline bool IsComponentVisited(const TComponent* P)
{
    return IsPrimitiveVisited(P);
}
// The decision rests on the component's own two bits, without looking at the marks of any other
// primitive.
inline bool IsComponentSelectedUnvisited(const TComponent* P)
{
    return P && (P->Status & (ps_Selected | ps_Visited)) == ps_Selected;
}
inline void SetComponentRouteMark(TComponent* P)
{
    SetStatusBits(P, ps_RouteMark);
}
inline void ClearComponentRouteMark(TComponent* P)
{
    ClearStatusBits(P, ps_RouteMark);
}
inline bool IsComponentRouteMarked(const TComponent* P)
{
    return TestStatusBits(P, ps_RouteMark);
}
inline bool HasComponentDrcError(const TComponent* P)
{
    return TestStatusBits(P, ps_DrcError);
}
inline void SetComponentDrcError(TComponent* P)
{
    SetStatusBits(P, ps_DrcError);
}
// A component error mark is cleared for this object alone; marks set on other primitives stay as
// they are.
inline void ClearComponentDrcError(TComponent* P)
{
    ClearStatusBits(P, ps_DrcError);
}
inline void SetComponentEnd2Attached(TComponent* P)
{
    SetStatusBits(P, ps_End2Attached);
}
inline void ClearComponentEnd2Attached(TComponent* P)
{
    ClearStatusBits(P, ps_End2Attached);
}
inline bool IsComponentEnd2Attached(const TComponent* P)
{
    return TestStatusBits(P, ps_End2Attached);
}
inline void SetComponentEnd1Attached(TComponent* P)
{
    SetStatusBits(P, ps_End1Attached);
}
inline void ClearComponentEnd1Attached(TComponent* P)
{
    ClearStatusBits(P, ps_End1Attached);
}
inline bool IsComponentEnd1Attached(const TComponent* P)
{
    return TestStatusBits(P, ps_End1Attached);
}
inline void SetComponentDrcPadMark(TComponent* P)
{
    SetStatusBits(P, ps_DrcPadMark);
}
inline void ClearComponentDrcPadMark(TComponent* P)
{
    ClearStatusBits(P, ps_DrcPadMark);
}
inline bool IsComponentDrcPadMark(const TComponent* P)
{
    return TestStatusBits(P, ps_DrcPadMark);
}
inline void SetComponentWasHorizontal(TComponent* P)
{
    SetStatusBits(P, ps_WasHorizontal);
}
inline void ClearComponentWasHorizontal(TComponent* P)
{
    ClearStatusBits(P, ps_WasHorizontal);
}
inline bool IsComponentWasHorizontal(const TComponent* P)
{
    return TestStatusBits(P, ps_WasHorizontal);
}
inline void SetComponentWasVertical(TComponent* P)
{
    SetStatusBits(P, ps_WasVertical);
}
inline void ClearComponentWasVertical(TComponent* P)
{
    ClearStatusBits(P, ps_WasVertical);
}
inline bool IsComponentWasVertical(const TComponent* P)
{
    return TestStatusBits(P, ps_WasVertical);
}
inline void SetComponentWasDiagonal(TComponent* P)
{
    SetStatusBits(P, ps_WasDiagonal);
}
inline void ClearComponentWasDiagonal(TComponent* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
inline bool IsComponentWasDiagonal(const TComponent* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
// Like the other single-bit setters, silently does nothing for null, so success cannot be judged
// from the call.
inline void SetComponentClearanceChecked(TComponent* P)
{
    SetStatusBits(P, ps_ClearanceChecked);
}
inline void ClearComponentClearanceChecked(TComponent* P)
{
    ClearStatusBits(P, ps_ClearanceChecked);
}
inline bool IsComponentClearanceChecked(const TComponent* P)
{
    return TestStatusBits(P, ps_ClearanceChecked);
}

// The autorouter's keep mark shares its bit with the drag's diagonal mark.
inline void SetTrackKeepMark(TTrack* P)
{
    // Sets 0x1000, after which IsTrackWasDiagonal also answers true. The keep mark and the drag's
    // direction mark therefore must not be needed on one track at the same time.
    SetStatusBits(P, ps_WasDiagonal);
}
// Clears the drag's diagonal mark too, so calling it during a drag would lose that record.
inline void ClearTrackKeepMark(TTrack* P)
{
    ClearStatusBits(P, ps_WasDiagonal);
}
// A track marked by SetTrackWasDiagonal answers true here as well. The result means keep only if
// leftover drag marks were cleared before the router set its own.
inline bool IsTrackKeepMarked(const TTrack* P)
{
    return TestStatusBits(P, ps_WasDiagonal);
}
