// Load validation: the rule table, the record checks, the board pass and its report.
#include "files/load_validation.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

// RunReportViewer may be left unset; ValidateBoard tests it before the call.
TLoadValidationHooks LoadValidationHooks;

// The largest coordinate on the board, on both axes; the smallest is 0.
constexpr std::int64_t BoardMax = 999'990'000;

// Each row holds the name, the lowest and highest value allowed, and the replacements for a value
// below and above them. ApplyValueRule indexes the table by TValueRule, so the rows must keep the
// order of that enumeration. Most sizes are clamped to the nearer limit, whereas codes fall back
// to one fixed value: layer 40 becomes 32 and not 34.
const TValueRange ValueRules[vr_RuleCount] = {
    { "CoordRange", 0, BoardMax, 0, BoardMax },
    { "LayerRange", 1, 34, 32, 32 },
    { "WidthRange", 10, 99'990'000, 10, 99'990'000 },
    { "ViaSizeRange", 20, 99'990'000, 20, 99'990'000 },
    { "HeightRange", 100, 99'990'000, 100, 99'990'000 },
    { "RadiusRange", 10, 160'000'000, 10, 160'000'000 },
    { "PadSizeRange", 0, 99'990'000, 0, 99'990'000 },
    { "HoleRange", 0, 10'000'000, 0, 10'000'000 },
    // A negative expansion past the limit is taken as damage, not as a large shrink: it becomes 0.
    { "ExpansionRange", -9'990'000, 9'990'000, 0, 9'990'000 },
    { "ReliefRange", 0, 9'990'000, 0, 9'990'000 },
    { "NetSizeRange", 0, 2'550'000, 0, 2'550'000 },
    { "ZeroOnly", 0, 0, 0, 0 },
    { "ShapeRange", 1, 6, 1, 1 },
    { "FontRange", 1, 3, 1, 1 },
    { "PlaneConnectionRange", 0, 12, 0, 0 },
    { "LayerPairRange", 0, 8, 0, 0 },
    { "PriorityRange", 0, 4, 2, 2 },
    // All eight topologies, star point and manual included.
    { "TopologyRange", 0, 7, 2, 2 },
};

// Returns true only when Value was replaced, which is what makes the record checks write an entry.
bool ApplyValueRule(TValueRule Rule, std::int64_t& Value)
{
    const TValueRange& R = ValueRules[Rule];
    if (Rule == vr_Shape) {
        // A shape is judged by its low byte, but the painters, outputs and clearance shapes read the whole
        // value: a high byte is repaired away too, so that the shape the check lets pass is the one drawn.
        const std::int64_t Low = Value & 0xFF;
        // The known shapes have gaps, so a plain range test would let 4 and 5 through. For
        // example, 0x0102 becomes 2, 4 becomes 1, and 6 stays as it is.
        const bool Known = Low == 1 || Low == 2 || Low == 3 || Low == 6;
        const std::int64_t Repaired = Known ? Low : R.RepairBelow;
        if (Value == Repaired)
            return false;
        Value = Repaired;
        return true;
    }
    if (Value < R.Low) {
        Value = R.RepairBelow;
        return true;
    }
    if (Value > R.High) {
        Value = R.RepairAbove;
        return true;
    }
    return false;
}

bool ApplyAngleRule(double& Angle)
{
    // Both 0 and 360 are accepted as they stand. NaN fails the comparison and so goes on to the
    // repair.
    if (Angle >= 0.0 && Angle <= 360.0)
        return false;
    NormalizeAngle(Angle);
    // The negated test also catches NaN, for which both comparisons are false; whatever
    // normalizing could not bring into range becomes 0.
    if (!(Angle >= 0.0 && Angle <= 360.0))
        Angle = 0.0;
    return true;
}

namespace {

// Lets one rule serve fields of different integer types: the value is judged in 64 bits and
// written back only when it was repaired, so a good field is never touched.
template <class T>
bool Rule(TValueRule R, T& Field)
{
    std::int64_t V = Field;
    if (!ApplyValueRule(R, V))
        return false;
    Field = static_cast<T>(V);
    return true;
}

bool OffBoard(std::int64_t V)
{
    return V < 0 || V > BoardMax;
}

TCoord ClampToBoard(std::int64_t V)
{
    return static_cast<TCoord>(std::clamp<std::int64_t>(V, 0, BoardMax));
}

// One validation's report, created at its first entry.
struct TReport {
    // Null until an entry is due, so a board without findings produces no report; ValidateBoard
    // also takes a non-null File as the sign that something was reported.
    std::unique_ptr<TSafeFile> File;
    // Decides in Emit whether lines go to the file or wait in PendingLines.
    bool Running = false; // inside ValidateBoard
};
TReport Report;
// Entries of records repaired by a reader before the board existed.
std::vector<std::string> PendingLines;

// The report must have been opened. Failure is tested once after all lines, and is passed on
// through the I/O result.
bool WriteLines(const std::vector<std::string>& Lines)
{
    for (const std::string& L : Lines)
        Report.File->WriteLine(L);
    if (Report.File->Failed()) {
        SetIOResult(Report.File->IOCode());
        CheckIOResult();
        return false;
    }
    return true;
}

// The report file and its header, at the first entry of a validation.
bool OpenReport()
{
    // File stays set after a failed attempt, so a later entry does not create the report anew.
    if (Report.File)
        return !Report.File->Failed();
    // The report takes the board's title with its extension replaced by VLD.
    Report.File = std::make_unique<TSafeFile>();
    const std::string Title = GetBoardTitle();
    if (!Report.File->Open(SetFileExtension(Title, "VLD"))) {
        SetIOResult(Report.File->IOCode() ? Report.File->IOCode() : io_WriteError);
        CheckIOResult();
        return false;
    }
    return WriteLines({ "Data Integrity Report for PCB file :  " + Title, GetDateText() + " at " + GetTimeText(), "" });
}

void Emit(const std::vector<std::string>& Lines)
{
    // The record checks are also called while a file is being read, before there is a board to
    // name the report after. Their lines are kept and written by the next ValidateBoard.
    if (!Report.Running) {
        PendingLines.insert(PendingLines.end(), Lines.begin(), Lines.end());
        return;
    }
    if (OpenReport())
        WriteLines(Lines);
}

// The closing empty line separates the entries in the report.
void EmitEntry(const std::string& Old, const std::string& New)
{
    Emit({ Old, New, "" });
}

std::string C(TCoord V)
{
    return FormatCoord(V);
}

std::string Angle(double V)
{
    return FormatFixedReal(V, 0, 3);
}

std::string N(std::int64_t V)
{
    return std::to_string(V);
}

// A component without a designator string, or no component at all, gives an empty name, so the
// entry texts need no null checks.
std::string DesignatorOf(const TComponent* Owner)
{
    return Owner && Owner->DesignatorString ? Owner->DesignatorString->Text : std::string();
}

// Keeps a free track or fill on the board whole: each axis moves by the overhang of its end farthest off the
// board, so the length is kept and one longer than the board is clamped at both ends. Moving by the first
// end's overhang would collapse an object lying wholly past an edge, and a track of no length has no list to
// go back to.
bool ShiftOntoBoard(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    auto Shift = [](TCoord& A, TCoord& B) {
        // The ends may come in either order, so the lower and higher are found first. Ends -500
        // and 1500 move by 500 to 0 and 2000; ends 100 and 300 past the upper edge move by -300,
        // to 200 short of it and onto it.
        const std::int64_t Low = std::min(A, B), High = std::max(A, B);
        const std::int64_t By = Low < 0 ? -Low : High > BoardMax ? BoardMax - High : 0;
        if (By == 0)
            return false;
        A = ClampToBoard(A + By);
        B = ClampToBoard(B + By);
        return true;
    };
    // Both axes are shifted before the results are combined; calling Shift inside the || would
    // skip Y whenever X had moved.
    const bool MovedX = Shift(X1, X2);
    const bool MovedY = Shift(Y1, Y2);
    return MovedX || MovedY;
}

// Starts with the parenthesis that closes the field the caller left open. The other body helpers
// likewise begin in the middle of a field and rely on the caller's opening text.
std::string StringTail(const TStringPrim& S)
{
    return ") (Size :" + C(S.Height) + ") (Angle :" + Angle(S.Rotation) + ") (Font :" + N(S.Font)
        + ") (Layer :" + N(S.Layer) + ")";
}

std::string PadBody(const TPad& P)
{
    return C(P.TopXSize) + ") (YSize :" + C(P.TopYSize) + ") (Shape:" + N(P.TopShape) + ") (XSize :" + C(P.MidXSize)
        + ") (YSize :" + C(P.MidYSize) + ") (Shape:" + N(P.MidShape) + ") (XSize :" + C(P.BottomXSize)
        + ") (YSize :" + C(P.BottomYSize) + ") (Shape:" + N(P.BottomShape) + ") (Hole Size :" + C(P.HoleSize)
        + ") (PwrGnd:" + N(P.PlaneConnection) + ") (Layer :" + N(P.Layer) + ")"
        + " (Solder: " + C(P.SolderMaskExpansion) + ")" + " (Paste: " + C(P.PasteMaskExpansion) + ")" + " (Pwr/Gnd: "
        + C(P.PlaneClearance) + ")" + " (Conductor: " + C(P.ReliefWidth) + ")" + " (Air Gap: " + C(P.ReliefGap) + ")";
}

std::string ViaBody(const TVia& V)
{
    return C(V.Diameter) + ") (Hole Size :" + C(V.HoleSize) + ") (Layer Pair:" + N(V.LayerPair) + ")"
        + " (Solder: " + C(V.SolderMaskExpansion) + ")" + " (Pwr/Gnd: " + C(V.PlaneClearance) + ")";
}

std::string ArcBody(const TArc& A)
{
    return C(A.Radius) + ") (Angle1 :" + Angle(A.StartAngle) + ") (Angle2 :" + Angle(A.EndAngle)
        + ") (Width :" + C(A.Width) + ") (Layer :" + N(A.Layer) + ")";
}

std::string ComponentBody(const TComponent& Cm)
{
    return (Cm.DesignatorString ? Cm.DesignatorString->Text + ") " : std::string()) + "(X:" + C(Cm.RefX)
        + ") (Y:" + C(Cm.RefY) + ") (MinX :" + C(Cm.X1) + ") (MinY :" + C(Cm.Y1) + ") (MaxX :" + C(Cm.X2)
        + ") (MaxY :" + C(Cm.Y2) + ")";
}

// Sizes are checked in each scope except Codes, positions only in Whole, so a reader can have a
// record checked before all its fields are filled in.
bool Sizes(TRecordScope Scope)
{
    return Scope != TRecordScope::Codes;
}

bool Geometry(TRecordScope Scope)
{
    return Scope == TRecordScope::Whole;
}

// Called once per record visited, so that progress moves on and an abort request is noticed during
// long walks.
void Step()
{
    StepProgress();
    PollAbortAndMemory();
}

} // namespace

bool ValidateStringRecord(TStringPrim& S, const TComponent* Owner, TRecordScope Scope)
{
    // The copy is taken before any rule runs, because the entry shows the old values beside the
    // new. The other record checks do the same.
    const TStringPrim Old = S;
    // Results are gathered with |= and not ||, so that each later rule still runs after an earlier
    // one has repaired something.
    bool Changed = Rule(vr_Layer, S.Layer);
    if (Geometry(Scope))
        Changed |= ApplyAngleRule(S.Rotation);
    if (Sizes(Scope))
        Changed |= Rule(vr_Height, S.Height);
    Changed |= Rule(vr_Font, S.Font);
    // An owned string's position is left alone: ValidateComponent moves the component as a whole,
    // and clamping single parts would distort it.
    if (!Owner && Geometry(Scope)) {
        Changed |= Rule(vr_Coord, S.X);
        Changed |= Rule(vr_Coord, S.Y);
    }
    if (!Changed)
        return false;
    // Height, font and angle affect the space the text takes, so the stored extents are refreshed
    // after a repair.
    if (Sizes(Scope))
        UpdateStringExtents(&S);
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry("Comp Text :(Comp :" + D + ") (String :" + Old.Text + StringTail(Old),
            "New Values: (Comp :" + D + ") (String :" + S.Text + StringTail(S));
    } else {
        EmitEntry("Free Text : " + Old.Text + " (X:" + C(Old.X) + ") (Y:" + C(Old.Y) + StringTail(Old),
            "New Values: " + S.Text + " (X:" + C(S.X) + ") (Y:" + C(S.Y) + StringTail(S));
    }
    return true;
}

bool ValidateTrackRecord(TTrack& T, const TComponent* Owner, TRecordScope Scope)
{
    const TTrack Old = T;
    // The scope is tested first, so the width is not touched when only the codes are to be
    // checked.
    bool Changed = Sizes(Scope) && Rule(vr_Width, T.Width);
    Changed |= Rule(vr_Layer, T.Layer);
    if (!Owner && Geometry(Scope))
        Changed |= ShiftOntoBoard(T.X1, T.Y1, T.X2, T.Y2);
    if (!Changed)
        return false;
    auto Tail = [](const TTrack& R) { return C(R.Width) + ") (Layer :" + N(R.Layer) + ")"; };
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry(
            "Comp Track : (Comp :" + D + ") (Width :" + Tail(Old), "New Values: (Comp :" + D + ") (Width :" + Tail(T));
    } else {
        auto Body = [&](const TTrack& R) {
            return C(R.X1) + ") (Y1:" + C(R.Y1) + ") (X2:" + C(R.X2) + ") (Y2:" + C(R.Y2) + ") (Width :" + Tail(R);
        };
        EmitEntry("Free Track : (X1:" + Body(Old), "New Values: (X1:" + Body(T));
    }
    return true;
}

bool ValidateFillRecord(TFill& F, const TComponent* Owner, TRecordScope Scope)
{
    const TFill Old = F;
    bool Changed = Rule(vr_Layer, F.Layer);
    if (!Owner && Geometry(Scope)) {
        // A fill of no width or height is made one unit wide before the shift. At the upper edge
        // this gives BoardMax and BoardMax + 1, which the shift then moves to BoardMax - 1 and
        // BoardMax. The sum is formed in 64 bits and capped, so it cannot overflow.
        if (F.X1 == F.X2) {
            F.X2 = static_cast<TCoord>(std::min<std::int64_t>(std::int64_t(F.X2) + 1, INT32_MAX));
            Changed = true;
        }
        if (F.Y1 == F.Y2) {
            F.Y2 = static_cast<TCoord>(std::min<std::int64_t>(std::int64_t(F.Y2) + 1, INT32_MAX));
            Changed = true;
        }
        Changed |= ShiftOntoBoard(F.X1, F.Y1, F.X2, F.Y2);
    }
    if (!Changed)
        return false;
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry("Comp Fill  : (Comp :" + D + ") (Layer :" + N(Old.Layer) + ")",
            "New Values: (Comp :" + D + ") (Layer :" + N(F.Layer) + ")");
    } else {
        auto Body = [](const TFill& R) {
            return C(R.X1) + ") (Y1:" + C(R.Y1) + ") (X2:" + C(R.X2) + ") (Y2:" + C(R.Y2) + ") (Layer :" + N(R.Layer)
                + ")";
        };
        EmitEntry("Free Fill  : (X1:" + Body(Old), "New Values: (X1:" + Body(F));
    }
    return true;
}

bool ValidateArcRecord(TArc& A, const TComponent* Owner, TRecordScope Scope)
{
    const TArc Old = A;
    bool Changed = false;
    // Unlike the angles just below, the radius waits until the scope includes sizes.
    if (Sizes(Scope))
        Changed |= Rule(vr_Radius, A.Radius);
    // Inserting an arc reduces its angles, so a reader's check is the last to see them as the file had them.
    Changed |= ApplyAngleRule(A.StartAngle);
    Changed |= ApplyAngleRule(A.EndAngle);
    if (Sizes(Scope))
        Changed |= Rule(vr_Width, A.Width);
    Changed |= Rule(vr_Layer, A.Layer);
    if (!Owner && Geometry(Scope)) {
        Changed |= Rule(vr_Coord, A.CenterX);
        Changed |= Rule(vr_Coord, A.CenterY);
    }
    if (!Changed)
        return false;
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry("Comp Arc  : (Comp :" + D + ") (Radius :" + ArcBody(Old),
            "New Values: (Comp :" + D + ") (Radius :" + ArcBody(A));
    } else {
        auto Body = [](const TArc& R) { return C(R.CenterX) + ") (Y:" + C(R.CenterY) + ") (Radius :" + ArcBody(R); };
        EmitEntry("Free Arc  : (X:" + Body(Old), "New Values: (X:" + Body(A));
    }
    return true;
}

bool ValidateViaRecord(TVia& V, const TComponent* Owner, TRecordScope Scope)
{
    const TVia Old = V;
    bool Changed = false;
    if (Sizes(Scope)) {
        Changed |= Rule(vr_ViaSize, V.Diameter);
        Changed |= Rule(vr_Hole, V.HoleSize);
    }
    // A pair code outside 0 to 8 becomes 0, the value DecodeLibraryPrimitive also falls back to.
    Changed |= Rule(vr_LayerPair, V.LayerPair);
    if (!Owner && Geometry(Scope)) {
        Changed |= Rule(vr_Coord, V.X);
        Changed |= Rule(vr_Coord, V.Y);
    }
    if (Sizes(Scope)) {
        // An expansion of -10,000,000 becomes 0, whereas 10,000,000 is clamped to 9,990,000.
        Changed |= Rule(vr_Expansion, V.SolderMaskExpansion);
        Changed |= Rule(vr_Expansion, V.PlaneClearance);
    }
    if (!Changed)
        return false;
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry("Comp Via : (Comp :" + D + ") (Size :" + ViaBody(Old),
            "New Values: (Comp :" + D + ") (Size :" + ViaBody(V));
    } else {
        auto Body = [](const TVia& R) { return C(R.X) + ") (Y:" + C(R.Y) + ") (Size :" + ViaBody(R); };
        EmitEntry("Free Via  : (X:" + Body(Old), "New Values: (X:" + Body(V));
    }
    return true;
}

bool ValidatePadRecord(TPad& P, const TComponent* Owner, TRecordScope Scope)
{
    const TPad Old = P;
    // Despite its name this is also true for scopes that cover sizes but not positions; the parts
    // needing a complete record ask Geometry instead.
    const bool Whole = Sizes(Scope);
    // The shapes are repaired first because the choice of branch below depends on them: a damaged
    // shape that becomes 1 sends the pad through the ordinary size rules.
    bool Changed = Rule(vr_Shape, P.TopShape);
    Changed |= Rule(vr_Shape, P.MidShape);
    Changed |= Rule(vr_Shape, P.BottomShape);
    // One virtual shape among the three is enough to treat the whole pad as virtual. Its top sizes
    // must then be zero, and a repair of them is reported.
    if (P.TopShape == ShapeVirtual || P.MidShape == ShapeVirtual || P.BottomShape == ShapeVirtual) {
        if (Whole) {
            Changed |= Rule(vr_ZeroOnly, P.TopXSize);
            Changed |= Rule(vr_ZeroOnly, P.TopYSize);
        }
        // A virtual pad has neither hole nor plane: cleared without an entry.
        if (Geometry(Scope)) {
            P.HoleSize = 0;
            P.PlaneConnection = 0;
        }
        Changed |= Rule(vr_Layer, P.Layer);
    } else {
        if (Whole) {
            for (TCoord* Size : { &P.TopXSize, &P.MidXSize, &P.BottomXSize, &P.TopYSize, &P.MidYSize, &P.BottomYSize })
                Changed |= Rule(vr_PadSize, *Size);
            Changed |= Rule(vr_Hole, P.HoleSize);
        }
        Changed |= Rule(vr_PlaneConnection, P.PlaneConnection);
        Changed |= Rule(vr_Layer, P.Layer);
        // A pad without any width, or without any height, is named in the report though nothing is altered.
        if (Geometry(Scope) && P.TopXSize == 0 && P.MidXSize == 0 && P.BottomXSize == 0)
            Changed = true;
        if (Geometry(Scope) && P.TopYSize == 0 && P.MidYSize == 0 && P.BottomYSize == 0)
            Changed = true;
    }
    if (!Owner && Geometry(Scope)) {
        Changed |= Rule(vr_Coord, P.X);
        Changed |= Rule(vr_Coord, P.Y);
    }
    if (Whole) {
        Changed |= Rule(vr_Expansion, P.SolderMaskExpansion);
        Changed |= Rule(vr_Expansion, P.PasteMaskExpansion);
        Changed |= Rule(vr_Expansion, P.PlaneClearance);
        Changed |= Rule(vr_Relief, P.ReliefWidth);
        Changed |= Rule(vr_Relief, P.ReliefGap);
    }
    // The rotation is the last rule, and like the position it is checked only when the scope is
    // the whole record.
    if (Geometry(Scope))
        Changed |= ApplyAngleRule(P.Rotation);
    if (!Changed)
        return false;
    if (Owner) {
        const std::string D = DesignatorOf(Owner);
        EmitEntry("Comp Pad   : (Comp :" + D + ") (XSize :" + PadBody(Old),
            "New Values: (Comp :" + D + ") (XSize :" + PadBody(P));
    } else {
        auto Body = [](const TPad& R) { return C(R.X) + ") (Y:" + C(R.Y) + ") (XSize :" + PadBody(R); };
        EmitEntry("Free Pad   : (X:" + Body(Old), "New Values: (X:" + Body(P));
    }
    return true;
}

// Lets a caller learn, before the board pass, whether the record checks found anything during
// reading.
bool HaveReadRepairs()
{
    return !PendingLines.empty();
}

// Without this, lines left over from one read would appear in the report of the next board
// validated.
void DiscardReadRepairs()
{
    PendingLines.clear();
}

void ClampBoardSettings()
{
    if (!CurrentBoard)
        return;
    // These repairs make no report entry; the results of the rules are dropped.
    TBoardViewState& V = CurrentBoard->View;
    for (TCoord* F : { &V.OriginX, &V.OriginY, &V.ViewCenterX, &V.ViewCenterY })
        Rule(vr_Coord, *F);
    // The three unit flags are bytes, and whatever nonzero value was read becomes 1.
    for (std::uint8_t* F : { &V.SnapGridImperial, &V.VisibleGrid2Imperial, &V.VisibleGrid1Imperial })
        *F = std::min<std::uint8_t>(*F, 1);
    const double Largest = double(MilToUnits(1000.0));
    for (double* G : { &V.VisibleGrid2, &V.VisibleGrid1, &V.ComponentGrid, &V.SnapGrid }) {
        // Written as a negated comparison so that NaN also becomes 10. Grids above 1000 mil come
        // down to that limit.
        if (!(*G >= 10.0))
            *G = 10.0;
        else if (*G > Largest)
            *G = Largest;
    }
    Rule(vr_Layer, V.CurrentLayer);
    SetBoardZoom(V.Zoom);
}

namespace {

// Moves a component and everything it owns by (DX, DY).
void OffsetComponent(TComponent* Cm, std::int64_t DX, std::int64_t DY)
{
    // The sum is formed in 64 bits and held to the 32-bit range, so a damaged coordinate saturates
    // instead of wrapping round.
    auto X = [&](TCoord& V) { V = static_cast<TCoord>(std::clamp<std::int64_t>(V + DX, INT32_MIN, INT32_MAX)); };
    auto Y = [&](TCoord& V) { V = static_cast<TCoord>(std::clamp<std::int64_t>(V + DY, INT32_MIN, INT32_MAX)); };
    auto String = [&](TStringPrim* S) { X(S->X), Y(S->Y), X(S->X1), Y(S->Y1), X(S->X2), Y(S->Y2); };
    // The stored bounds move with the reference point, and the strings' extents and the arcs' end
    // points below do too, so derived values stay in step with the positions.
    X(Cm->RefX), Y(Cm->RefY), X(Cm->X1), Y(Cm->Y1), X(Cm->X2), Y(Cm->Y2);
    if (Cm->DesignatorString)
        String(Cm->DesignatorString);
    // Both pointers may name the same string, which would otherwise be moved twice.
    if (Cm->CommentString && Cm->CommentString != Cm->DesignatorString)
        String(Cm->CommentString);
    for (TStringPrim* S = Cm->StringList; S; S = static_cast<TStringPrim*>(S->Next))
        String(S);
    for (TTrack* T = Cm->TrackList; T; T = static_cast<TTrack*>(T->Next))
        X(T->X1), Y(T->Y1), X(T->X2), Y(T->Y2);
    for (TArc* A = Cm->ArcList; A; A = static_cast<TArc*>(A->Next))
        X(A->CenterX), Y(A->CenterY), X(A->StartX), Y(A->StartY), X(A->EndX), Y(A->EndY);
    for (TFill* F = Cm->FillList; F; F = static_cast<TFill*>(F->Next))
        X(F->X1), Y(F->Y1), X(F->X2), Y(F->Y2);
    for (TVia* V = Cm->ViaList; V; V = static_cast<TVia*>(V->Next))
        X(V->X), Y(V->Y);
    for (TPad* P = Cm->PadList; P; P = static_cast<TPad*>(P->Next))
        X(P->X), Y(P->Y);
}

void ValidateComponent(TComponent* Cm)
{
    Step();
    // A copy of the component's own fields only: the strings and lists behind its pointers are
    // shared with Cm. The bounds in it, as they were before any repair, decide the move below.
    const TComponent Old = *Cm;
    bool Changed = false;
    if (Cm->DesignatorString)
        ValidateStringRecord(*Cm->DesignatorString, Cm);
    if (Cm->CommentString && Cm->CommentString != Cm->DesignatorString)
        ValidateStringRecord(*Cm->CommentString, Cm);
    ForEachPrimitiveOfComponent(
        Cm, [&](TArc* A) { Step(), ValidateArcRecord(*A, Cm); }, [&](TFill* F) { Step(), ValidateFillRecord(*F, Cm); },
        [&](TPad* P) { Step(), ValidatePadRecord(*P, Cm); },
        [&](TStringPrim* S) {
            Step(), ValidateStringRecord(*S, Cm);
            // Refreshed for each string, repaired or not, since the string check updates the
            // extents only when it changed something.
            UpdateStringExtents(S);
        },
        [&](TTrack* T) { Step(), ValidateTrackRecord(*T, Cm); }, [&](TVia* V) { Step(), ValidateViaRecord(*V, Cm); });
    // The designator and comment get the same refresh here, before the component is moved and its
    // own extents are updated.
    for (TStringPrim* S : { Cm->DesignatorString, Cm->CommentString })
        if (S)
            UpdateStringExtents(S);
    // The reference point is only reported: the move below brings the whole component onto the board.
    if (OffBoard(Cm->RefX) || OffBoard(Cm->RefY))
        Changed = true;
    // The whole component moves by its overhang: bounds from -300 to 700 give DX = 300, and an X2
    // of BoardMax + 250 gives DX = -250. If both sides overhang, the lower one decides.
    std::int64_t DX = 0, DY = 0;
    if (Old.X1 < 0)
        DX = -std::int64_t(Old.X1);
    else if (Old.X2 > BoardMax)
        DX = -(std::int64_t(Old.X2) - BoardMax);
    if (Old.Y1 < 0)
        DY = -std::int64_t(Old.Y1);
    else if (Old.Y2 > BoardMax)
        DY = -(std::int64_t(Old.Y2) - BoardMax);
    if (DX != 0 || DY != 0) {
        OffsetComponent(Cm, DX, DY);
        Changed = true;
    }
    // Follows the move and comes before the entry, because the entry prints the bounds of Cm as
    // its new values.
    UpdateComponentExtents(Cm);
    Changed |= ApplyAngleRule(Cm->Rotation);
    if (Changed)
        EmitEntry("Component : (Name :" + ComponentBody(Old), "New Values: (Name :" + ComponentBody(*Cm));
    // The pads are gathered into an array so that each pair is compared once.
    std::vector<const TPad*> Pads;
    for (TPad* P = Cm->PadList; P; P = static_cast<TPad*>(P->Next))
        Pads.push_back(P);
    const std::string D = DesignatorOf(Cm);
    // Duplicates are named but not altered. Three pads with the same designator make three lines,
    // one for each pair, and empty designators count as equal too.
    for (std::size_t I = 0; I < Pads.size(); ++I)
        for (std::size_t J = I + 1; J < Pads.size(); ++J)
            if (Pads[I]->Designator == Pads[J]->Designator)
                Emit({ "Duplicate pads \"\"" + Pads[I]->Designator + "\"\" in component " + D });
}

} // namespace

// Checks the nets first, then the components with their parts, then the free primitives. The
// result is vb_NetsBroken if a net link is missing, otherwise vb_Repaired if a report was begun,
// otherwise vb_Clean.
std::uint8_t ValidateBoard()
{
    if (!CurrentBoard)
        return vb_Clean;
    ClearIOResult();
    // Drops any earlier report before Running is set, so that this pass opens its own at its first
    // entry.
    Report.File.reset();
    Report.Running = true;
    bool Broken = false;
    bool FreeMoved = false;
    ResetPollState();
    // The counts have to be taken before the progress total below is summed from them.
    CountBoardRecords();
    const TLoadStatistics& S = LoadStatistics;
    BeginProgress("Validating " + GetBoardTitle(), true);
    SetProgressTotal(
        S.Tracks + S.Vias + S.Pads + S.Arcs + S.Fills + S.Strings + S.Components + S.Nets + S.Nodes + S.Connections);
    // What a reader repaired before the board existed comes first.
    if (!PendingLines.empty() && OpenReport())
        WriteLines(PendingLines);
    // Cleared even if the report could not be opened, so that old lines do not turn up with a
    // later board.
    PendingLines.clear();

    // Virtual pads exist for the nets, so without a net list they are removed. They are collected
    // first because unlinking and freeing a pad during the walk would pull the list from under it.
    if (!CurrentBoard->NetList) {
        std::vector<TPad*> Virtual;
        ForEachPad([&](TPad* P) {
            if (P->TopShape == ShapeVirtual)
                Virtual.push_back(P);
        });
        for (TPad* P : Virtual) {
            UnlinkPad(P);
            FreePad(P);
        }
    }

    ForEachNet([&](TNet* Net) {
        Step();
        // Net values are repaired without an entry, so a board with only these repairs still
        // counts as clean.
        Rule(vr_NetSize, Net->TrackWidth);
        Rule(vr_NetSize, Net->ViaDiameter);
        Rule(vr_Priority, Net->Priority);
        Rule(vr_Topology, Net->Topology);
        ForEachNodeInList(
            [&](TNode* Node) {
                Step();
                // A node on a free pad has no component; one whose pad belongs to a component must name it.
                if (!Node->Pad || (!Node->Component && Node->Pad->Component))
                    Broken = true;
            },
            Net->NodeList);
        ForEachConnectionInList(
            [&](TConnection* Cn) {
                Step();
                if (!Cn->Node1 || !Cn->Node2)
                    Broken = true;
            },
            Net->ConnectionList);
    });
    // An abort request ends the loop over the layers, leaving those not yet visited unchecked.
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachPadOnLayer(
            [&](TPad* P) {
                if (P->TopShape != ShapeVirtual)
                    return;
                Step();
                // A virtual pad that no net node refers to counts as a broken net, and is left in
                // place.
                if (!GetVirtualPadNode(P))
                    Broken = true;
            },
            Layer);

    ForEachComponent([](TComponent* Cm) { ValidateComponent(Cm); });

    ForEachString([](TStringPrim* Str) {
        Step();
        ValidateStringRecord(*Str, nullptr);
        UpdateStringExtents(Str);
    });
    // Set by a repair of whatever kind, so a corrected width alone also leads to the reindexing
    // below.
    ForEachTrack([&](TTrack* T) { Step(), FreeMoved |= ValidateTrackRecord(*T, nullptr); });
    ForEachFill([](TFill* F) { Step(), ValidateFillRecord(*F, nullptr); });
    ForEachArc([](TArc* A) { Step(), ValidateArcRecord(*A, nullptr); });
    ForEachVia([&](TVia* V) { Step(), FreeMoved |= ValidateViaRecord(*V, nullptr); });
    ForEachPad([](TPad* P) { Step(), ValidatePadRecord(*P, nullptr); });
    // Tracks and vias sit in position buckets: a repaired position needs its bucket.
    if (FreeMoved) {
        // The reindexing runs with the abort flag down, so that a request made earlier does not
        // leave the buckets half built; the flag is put back afterwards.
        const bool Aborted = AbortRequested;
        AbortRequested = false;
        ReindexTracksAndVias();
        AbortRequested = Aborted;
    }

    std::uint8_t Result = Broken ? vb_NetsBroken : vb_Clean;
    // From here on, a record check called from elsewhere stores its lines for the next validation
    // again.
    Report.Running = false;
    // An entry that only names something, such as duplicate pads, also creates the file and
    // therefore leads to vb_Repaired.
    if (Report.File) {
        const std::string Name = SetFileExtension(GetBoardTitle(), "VLD");
        if (!Report.File->Failed())
            Report.File->WriteLine("End of Data Integrity Report");
        if (!Report.File->Commit()) {
            SetIOResult(Report.File->IOCode() ? Report.File->IOCode() : io_WriteError);
            CheckIOResult();
        }
        Report.File.reset();
        Beep();
        ShowStopMessage("Out of Range Data found, See file : " + Name);
        // Broken nets outrank repairs, so that result is kept even though a report was written.
        if (Result != vb_NetsBroken)
            Result = vb_Repaired;
        if (LoadValidationHooks.RunReportViewer)
            LoadValidationHooks.RunReportViewer(Name, false);
    }
    EndProgress();
    // The I/O result and the abort flag are cleared so that trouble with the report, or an abort
    // of the check, does not carry over into the caller's next operation.
    ClearIOResult();
    AbortRequested = false;
    return Result;
}
