// The part section of a PADS-PCB file: each part line becomes a component built from its decal.
#include "exchange/common/outline_hatching.h"
#include "exchange/pads/pads_import_state.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The inner fmod keeps the sign of A, so 360 is added and the sum reduced again: -90 becomes 270,
// 720 becomes 0, and the result stays below 360.
double Normalized(double A)
{
    return std::fmod(std::fmod(A, 360.0) + 360.0, 360.0);
}

// A string of the component: a designator, comment or decal label.
TStringPrim MakePadsLabel(const std::string& Text, TBig X, TBig Y, TBig Height, double Rotation, TLayer Layer)
{
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Font = 2;
    S.X = static_cast<TCoord>(X);
    S.Y = static_cast<TCoord>(Y);
    // Clamped while still 64 bits wide: a negative height becomes 0, and a huge one becomes
    // BoardLimit instead of wrapping in the cast.
    S.Height = static_cast<TCoord>(std::clamp<TBig>(Height, 0, BoardLimit));
    S.Rotation = Normalized(Rotation);
    S.Layer = Layer;
    S.Mirrored = 0;
    // Derived from the clamped height, so it has to follow the Height assignment.
    S.LineWidth = GetStringStrokeWidth(S.Height, 2);
    S.Text = Text.substr(0, StringTextMax);
    S.Net = nullptr;
    return S;
}

// Builds one component per part line. Part creates the component and its strings, Outline and Pads
// add the decal's primitives unrotated around the reference point, and only then is the whole
// component turned and flipped. Copper comes last because its areas do not belong to the component
// and must be transformed separately.
class TPartReader {
public:
    explicit TPartReader(TPadsImport& S)
        : S(S)
    {
    }

    // One part line after its designator; false when the import must stop (no memory).
    bool Part(const std::string& Designator)
    {
        // The fields are taken off Rest strictly in file order, so these reads cannot be
        // rearranged. A missing number at the end of the line reads as 0, so a line without an
        // alternative uses the first decal.
        const std::string TypeWord = S.R.Word();
        std::string Rest = S.R.Line();
        const TBig X = S.LineCoord(Rest) + S.OriginX, Y = S.LineCoord(Rest) + S.OriginY;
        const double Rotation = LineInteger(Rest);
        // Each flag uses up one word even when it is not the expected letter, so the label fields
        // behind it keep their places.
        const bool Glued = UpperCase(NextLineWord(Rest)) == "G";
        const bool Mirrored = UpperCase(NextLineWord(Rest)) == "M";
        const TBig LabelX = S.LineCoord(Rest), LabelY = S.LineCoord(Rest);
        const double LabelRotation = LineInteger(Rest);
        const std::int32_t Alternative = LineInteger(Rest);

        const TPadsPartType* Type = S.Lib.FindPartType(TypeWord);
        // An unknown type costs only this part: the line is already consumed, so true lets the
        // import go on with the next one.
        if (!Type) {
            S.Problem("Missing Part Type For Component : " + TypeWord);
            ++S.Counts.MissingParts;
            return true;
        }
        // Alternative counts from 0. A negative or too large index gives nil, as does a type entry
        // whose decal name matched nothing, and all of them end in the missing decal branch below.
        const TPadsDecal* Decal = Alternative >= 0 && std::size_t(Alternative) < Type->Decals.size()
            ? Type->Decals[std::size_t(Alternative)]
            : nullptr;
        if (!Decal) {
            S.Problem("Missing Decal For Component : " + TypeWord);
            ++S.Counts.MissingParts;
            return true;
        }
        // The position is checked in 64 bits, before the casts to TCoord below could cut it.
        if (!IsOnBoard(X) || !IsOnBoard(Y)) {
            ++S.Counts.OffBoard;
            return true;
        }
        TComponent Record;
        CopyComponentDefaults(&Record);
        Record.RefX = static_cast<TCoord>(X);
        Record.RefY = static_cast<TCoord>(Y);
        Record.Layer = MultiLayer;
        Record.Pattern = Decal->Name.substr(0, PatternNameMax);
        Record.Net = nullptr;
        Comp = NewComponent(Record);
        if (!Comp)
            return false;
        // From here on a false return leaves the component where it is. Nothing in this class
        // deletes it, unlike the primitives whose insertion fails.
        S.AddComponent(Comp);
        ++S.Counts.Components;
        if (Glued)
            LockComponent(Comp);
        else
            UnlockComponent(Comp);

        // An offset of exactly 0, 0 on the part line means that the decal's own label position is
        // used. The rotations are not alternatives: decal and part line are added, so 90 and 180
        // give 270.
        const bool DefaultLabel = LabelX == 0 && LabelY == 0;
        const TBig DX = DefaultLabel ? Decal->LabelX : LabelX, DY = DefaultLabel ? Decal->LabelY : LabelY;
        const double TextRotation = Decal->LabelRotation + LabelRotation;
        Comp->DesignatorString
            = NewString(MakePadsLabel(Designator, X + DX, Y + DY, S.DesignatorHeight, TextRotation, 17));
        // The comment goes 1.2 designator heights below the designator: a height of 100 puts it
        // 120 lower. This is measured before the part is turned.
        const TBig Below = std::llround(double(S.DesignatorHeight) * 1.2);
        Comp->CommentString
            = NewString(MakePadsLabel(TypeWord, X + DX, Y + DY - Below, S.CommentHeight, TextRotation, 17));
        if (!Comp->DesignatorString || !Comp->CommentString)
            return false;
        // These two strings are assigned to the component's fields rather than inserted with
        // InsertComponentString, so their owner is set here.
        for (TStringPrim* P : { Comp->DesignatorString, Comp->CommentString }) {
            P->Component = Comp;
            P->Status = 0;
            UpdateStringExtents(P);
        }
        // The key is upper-cased and cut. A repeated designator overwrites the entry, so the map
        // then leads to the part read last.
        S.ComponentsByDesignator[UpperCaseText(Comp->DesignatorString->Text.substr(0, DesignatorKeyMax))] = Comp;
        ShowComponentDesignator(Comp);
        HideComponentComment(Comp);

        // Closed copper is held back for the end of the method; pieces whose layer has no board
        // layer are left out.
        for (const TPadsPiece& P : Decal->Pieces)
            if (P.Layer != 0 && P.Kind != pk_Copper && !Outline(P))
                return false;
        if (!Pads(*Decal, *Type))
            return false;
        for (const TPadsLabel& L : Decal->Labels) {
            if (L.Layer == 0)
                continue;
            TStringPrim* Str = NewString(
                MakePadsLabel(L.Text, X + L.X, Y + L.Y, L.Height, Decal->LabelRotation + L.Rotation, L.Layer));
            if (!Str || !InsertComponentString(Str, Comp)) {
                // A string that was not inserted has no owner yet, so it is deleted here; deleting
                // nil does nothing.
                delete Str;
                return false;
            }
            Str->Status = 0;
            UpdateStringExtents(Str);
        }
        UpdateComponentExtents(Comp);
        // Normalizing first makes 360 count as no turn. Everything inserted so far sits at its
        // unrotated place, so one turn about the reference point moves the whole part.
        if (Normalized(Rotation) != 0) {
            SetTransformCenter(Comp->RefX, Comp->RefY);
            SetTransformRotation(Rotation, false);
            SetTransformOffset(0, 0);
            SetTransformOrder(false);
            TransformComponent(Comp);
        }
        // The flip must follow the turn, because Copper computes its transform for exactly this
        // order.
        if (Mirrored)
            FlipComponentAtRef(Comp);
        // Copper areas are board copper: laid where the turned and flipped part has them.
        for (const TPadsPiece& P : Decal->Pieces)
            if (P.Layer != 0 && P.Kind == pk_Copper)
                Copper(P, Rotation, Mirrored);
        // The extents were last computed before the turn and the flip, so they are taken again.
        UpdateComponentExtents(Comp);
        return true;
    }

private:
    TPadsImport& S;
    // The component being built; Part sets it before it calls a helper, and the helpers use it
    // without a check.
    TComponent* Comp = nullptr;

    bool Fits(TBig X, TBig Y) const { return IsOnBoard(X) && IsOnBoard(Y); }

    // Adds one arc to the component. False means only that it could not be created or inserted; an
    // arc that does not fit is counted and answered with true, so the rest of the part is still
    // built.
    bool OwnedArc(TLayer Layer, TBig CX, TBig CY, TBig Radius, double Start, double End, TBig Width)
    {
        // Two opposite corners of the square around the full circle are tested, even for a short
        // arc. A negative radius is refused here too.
        if (!Fits(CX - Radius, CY - Radius) || !Fits(CX + Radius, CY + Radius) || Radius < 0 || !IsBoardLength(Width)) {
            ++S.Counts.OffBoard;
            return true;
        }
        TArc A;
        CopyArcDefaults(&A);
        A.CenterX = static_cast<TCoord>(CX);
        A.CenterY = static_cast<TCoord>(CY);
        A.Radius = static_cast<TCoord>(Radius);
        A.StartAngle = Normalized(Start);
        A.EndAngle = Normalized(End);
        A.Layer = Layer;
        A.Width = static_cast<TCoord>(Width);
        A.Net = nullptr;
        UpdateArcEndPoints(&A);
        TArc* Made = NewArc(A);
        if (!Made || !InsertComponentArc(Made, Comp)) {
            delete Made;
            return false;
        }
        Made->Status = 0;
        return true;
    }

    // Turns an outline piece into tracks and arcs of the component, shifting its relative corners
    // by the reference point. Segments that do not fit are counted and skipped; false means that a
    // primitive could not be made or inserted.
    bool Outline(const TPadsPiece& P)
    {
        const TBig RX = Comp->RefX, RY = Comp->RefY;
        if (P.Kind == pk_Circle) {
            if (P.Corners.size() < 2)
                return true;
            // The first two corners are read as the ends of an axis-parallel diameter. (-50, 0)
            // and (50, 0) give radius 50 and a centre on the reference point; the first corner
            // lies at 180 degrees, which serves as both start and end angle.
            const TPadsCorner& A = P.Corners[0];
            const TPadsCorner& B = P.Corners[1];
            const TBig Radius = std::max(std::abs(B.X - A.X) / 2, std::abs(B.Y - A.Y) / 2);
            const TBig CX = (A.X + B.X) / 2 + RX, CY = (A.Y + B.Y) / 2 + RY;
            const double Start = std::atan2(double(A.Y + RY - CY), double(A.X + RX - CX)) * 180.0 / M_PI;
            return OwnedArc(P.Layer, CX, CY, Radius, Start, Start, P.Width);
        }
        // Each segment needs its predecessor, so the loop starts at 1 and a piece with fewer than
        // two corners yields no track.
        for (std::size_t I = 1; I < P.Corners.size(); ++I) {
            const TPadsCorner& A = P.Corners[I - 1];
            const TPadsCorner& B = P.Corners[I];
            // Curved segments give no track here; the piece's arcs are drawn by the loop over
            // P.Arcs.
            if (!B.Straight)
                continue;
            if (!Fits(A.X + RX, A.Y + RY) || !Fits(B.X + RX, B.Y + RY) || !IsBoardLength(P.Width)) {
                ++S.Counts.OffBoard;
                continue;
            }
            TTrack T;
            CopyTrackDefaults(&T);
            T.X1 = static_cast<TCoord>(A.X + RX);
            T.Y1 = static_cast<TCoord>(A.Y + RY);
            T.X2 = static_cast<TCoord>(B.X + RX);
            T.Y2 = static_cast<TCoord>(B.Y + RY);
            T.Layer = P.Layer;
            T.Width = static_cast<TCoord>(P.Width);
            T.PlacedMark = 1;
            T.Net = nullptr;
            // Two equal corners in a row would make a track without length.
            if (T.X1 == T.X2 && T.Y1 == T.Y2)
                continue;
            TTrack* Made = NewTrack(T);
            if (!Made || !InsertComponentTrack(Made, Comp)) {
                delete Made;
                return false;
            }
            Made->Status = 0;
        }
        for (const TPadsArcData& A : P.Arcs) {
            // X1, Y1 is the low corner of the square around the full circle and X2 its far side.
            // X1 = -100 and X2 = 100 give radius 100 and a centre at 0. Reversed corners give a
            // negative radius, which OwnedArc counts as off board.
            const TBig Radius = (A.X2 - A.X1) / 2;
            if (!OwnedArc(P.Layer, A.X1 + Radius + RX, A.Y1 + Radius + RY, Radius, A.StartAngle, A.EndAngle, P.Width))
                return false;
        }
        return true;
    }

    // Lays a copper area on the board through the same turn and flip that the component went
    // through. One corner off the board drops the whole area, since an outline without it would
    // have another shape.
    void Copper(const TPadsPiece& P, double Rotation, bool Mirrored)
    {
        // The part is turned first, then flipped about its reference point: M(R(p)) = R(-a)(M(p)).
        SetTransformCenter(Comp->RefX, Comp->RefY);
        // Example for 90 degrees with a flip that negates X: turning (10, 0) gives (0, 10), which
        // the flip leaves alone. Flipping first gives (-10, 0), and -90 takes that to (0, 10) as
        // well.
        SetTransformRotation(Mirrored ? -Rotation : Rotation, Mirrored);
        SetTransformOffset(0, 0);
        SetTransformOrder(false);
        std::vector<TOutlineVertex> Outline;
        for (const TPadsCorner& C : P.Corners) {
            if (!Fits(C.X + Comp->RefX, C.Y + Comp->RefY)) {
                ++S.Counts.OffBoard;
                return;
            }
            TCoord X = static_cast<TCoord>(C.X + Comp->RefX), Y = static_cast<TCoord>(C.Y + Comp->RefY);
            TransformPoint(X, Y);
            Outline.push_back({ X, Y });
        }
        if (Outline.size() < 3)
            return;
        THatchTarget Target;
        // A flipped part exchanges layers 1 and 16; copper on other layers stays where it is.
        Target.Layer = Mirrored && P.Layer == 1 ? TLayer(16) : Mirrored && P.Layer == 16 ? TLayer(1) : P.Layer;
        Target.Spacing = static_cast<TCoord>(std::clamp<TBig>(P.Width, 0, BoardLimit));
        Target.Grid = CurrentRoutingGrid();
        HatchImportedOutline(Outline, Target, S.Stage);
    }

    // Translates one level of a pad stack into a shape and two sizes. Round and square shapes use
    // X for both sides. For fingers Y is the length along the X axis: X = 60, Y = 100 gives 100 by
    // 60, and 60 by 100 when Turned.
    static void PadEntry(TPadsPadShape Shape, TBig X, TBig Y, bool Turned, std::int16_t& PadShape, TBig& SX, TBig& SY)
    {
        switch (Shape) {
        case pp_Square:
            PadShape = ShapeRectangle;
            SX = SY = X;
            break;
        case pp_OvalFinger:
        case pp_RectFinger:
            PadShape = Shape == pp_OvalFinger ? ShapeRound : ShapeRectangle;
            SX = Y;
            SY = X;
            if (Turned)
                std::swap(SX, SY);
            break;
        default:
            PadShape = ShapeRound;
            SX = SY = X;
        }
    }

    bool Pads(const TPadsDecal& Decal, const TPadsPartType& Type)
    {
        std::int32_t Number = 0;
        for (const TPadsTerminal& T : Decal.Terminals) {
            if (AbortRequested)
                return false;
            // Pins are numbered from 1 in terminal order. Counting before the skips below keeps
            // the later pins on their own numbers when one is left out.
            ++Number;
            const TPadsPadStack* St = FindPinStack(Decal.PadStacks, Number);
            if (!St) {
                S.Problem("No pad stack for pin " + std::to_string(Number) + " of decal " + Decal.Name);
                continue;
            }
            // The offset shifts the pad along X for an unrotated stack and along Y otherwise: an
            // offset of 20 moves a terminal at (0, 0) to (20, 0) or (0, 20).
            TBig X = Comp->RefX + T.X, Y = Comp->RefY + T.Y;
            (St->Rotation == 0 ? X : Y) += St->Offset;
            const bool Turned = St->Rotation != 0;
            TPad P;
            CopyPadDefaults(&P);
            P.Layer = St->PadLayer;
            P.PlaneConnection = 0;
            TBig Sizes[6] {};
            PadEntry(St->TopShape, St->TopX, St->TopY, Turned, P.TopShape, Sizes[0], Sizes[1]);
            PadEntry(St->MidShape, St->MidX, St->MidY, Turned, P.MidShape, Sizes[2], Sizes[3]);
            PadEntry(St->BottomShape, St->BottomX, St->BottomY, Turned, P.BottomShape, Sizes[4], Sizes[5]);
            bool AllZero = true, Sound = IsBoardLength(St->Hole);
            for (TBig Z : Sizes) {
                AllZero = AllZero && Z == 0;
                Sound = Sound && IsBoardLength(Z);
            }
            // A stack with no size on any level yields no pad, and this is not counted as a
            // problem.
            if (AllZero)
                continue;
            // The largest of the six sizes bounds the pad on every level, so one square test
            // covers all three.
            const TBig Half = std::max({ Sizes[0], Sizes[1], Sizes[2], Sizes[3], Sizes[4], Sizes[5] }) / 2;
            if (!Sound || !Fits(X - Half, Y - Half) || !Fits(X + Half, Y + Half)) {
                ++S.Counts.OffBoard;
                continue;
            }
            P.X = static_cast<TCoord>(X);
            P.Y = static_cast<TCoord>(Y);
            P.TopXSize = static_cast<TCoord>(Sizes[0]);
            P.TopYSize = static_cast<TCoord>(Sizes[1]);
            P.MidXSize = static_cast<TCoord>(Sizes[2]);
            P.MidYSize = static_cast<TCoord>(Sizes[3]);
            P.BottomXSize = static_cast<TCoord>(Sizes[4]);
            P.BottomYSize = static_cast<TCoord>(Sizes[5]);
            P.HoleSize = static_cast<TCoord>(St->Hole);
            // Pins past the named ones keep their number.
            P.Designator = (std::size_t(Number) <= Type.PinNames.size() ? Type.PinNames[std::size_t(Number) - 1]
                                                                        : std::to_string(Number))
                               .substr(0, PadDesignatorMax);
            P.Net = nullptr;
            TPad* Made = NewPad(P);
            if (!Made || !InsertComponentPad(Made, Comp)) {
                delete Made;
                return false;
            }
            Made->Status = 0;
            NotifyPadChanged(Made);
        }
        return true;
    }
};

} // namespace

// Reads part lines until a word ends the section and returns that word, so the caller knows which
// section follows. The answer is empty at the end of the file, on an abort and when memory runs
// out.
std::string ReadPadsParts(TPadsImport& S)
{
    while (!S.R.AtEnd() && !AbortRequested) {
        PollAbortAndMemory();
        const std::string Designator = UpperCase(S.R.Word());
        if (Designator.empty())
            break;
        if (EndsPadsSection(Designator))
            return Designator;
        // Section words have already returned above, so a starred word here is a remark and its
        // line is skipped.
        if (Designator[0] == '*') {
            S.R.Line();
            continue;
        }
        if (!TPartReader(S).Part(Designator)) {
            // Part also answers false when the user aborts in the middle of the pads, so memory is
            // reported only when no abort was requested.
            if (!AbortRequested)
                HandleOutOfMemory();
            return {};
        }
    }
    return {};
}
