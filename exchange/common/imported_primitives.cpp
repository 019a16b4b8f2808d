// Checked insertion of imported primitives.
#include "exchange/common/imported_primitives.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/primitives.h"
#include "model/status_word.h"

#include <algorithm>
#include <cmath>

// Turns coordinates read from a foreign file into default records and stages them until the read
// ends. Tracks, arcs, fills and pads are range-tested before a record is made; the record is then
// filled in, appended to its staged list and counted in the shared TImportResult. Strings arrive
// ready-made and are only staged and counted. HandOver comes last and takes the board's refusals
// back off the count.
bool BoardHoldsNothing()
{
    if (GetBoardComponentList() || GetBoardNetList())
        return false;
    bool Any = false;
    ForEachTrack([&](TTrack*) { Any = true; });
    ForEachPad([&](TPad*) { Any = true; });
    ForEachVia([&](TVia*) { Any = true; });
    ForEachArc([&](TArc*) { Any = true; });
    ForEachFill([&](TFill*) { Any = true; });
    ForEachString([&](TStringPrim*) { Any = true; });
    ForEachPolygon([&](TPolygon*) { Any = true; });
    return !Any;
}

// Both ends are inclusive: 0 and BoardLimit pass, while the -1 that RoundToBig gives for a NaN
// fails.
bool IsOnBoard(TBig V)
{
    return V >= 0 && V <= BoardLimit;
}

bool IsBoardLength(TBig V)
{
    return V >= 0 && V <= BoardLimit;
}

TBig RoundToBig(double V)
{
    if (!std::isfinite(V))
        return -1;
    // The 4e18 bound lies below the 64-bit limit of about 9.2e18, so llround cannot overflow. A
    // larger value, say 1e19, becomes about 4.6e18, which is still off the board.
    if (V > 4e18 || V < -4e18)
        return V > 0 ? INT64_MAX / 2 : INT64_MIN / 2;
    return static_cast<TBig>(std::llround(V));
}

TImportStage::TImportStage(TImportResult& R)
    : Result(R)
{
    // As when each record went on the board as it was read: the lists begin with the last one.
    Board.NewestFirst = true;
    Board.RecordUndo = true;
}

void TImportStage::HandOver()
{
    // Zeroed first so that only the refusals of this hand-over are subtracted below.
    Board.Refused = 0;
    Board.HandOver();
    Result.Inserted -= static_cast<std::int32_t>(Board.Refused);
}

TTrack* AddImportedTrack(TImportStage& S, TLayer Layer, TBig X1, TBig Y1, TBig X2, TBig Y2, TBig Width, bool Placed)
{
    if (!IsOnBoard(X1) || !IsOnBoard(Y1) || !IsOnBoard(X2) || !IsOnBoard(Y2) || !IsBoardLength(Width)) {
        ++S.Result.Skipped;
        return nullptr;
    }
    TTrack* T = nullptr;
    // A record that could not be made also returns nil but is not added to Skipped, which counts
    // coordinates off the board.
    if (!NewDefaultTrack(T))
        return nullptr;
    T->X1 = static_cast<TCoord>(X1);
    T->Y1 = static_cast<TCoord>(Y1);
    T->X2 = static_cast<TCoord>(X2);
    T->Y2 = static_cast<TCoord>(Y2);
    T->Width = static_cast<TCoord>(Width);
    T->Layer = Layer;
    ClearTrackStatus(T);
    if (Placed)
        SetTrackPlacedMark(T);
    S.Board.Tracks.push_back(T);
    ++S.Result.Inserted;
    return T;
}

// The centre and radius are tested before their sums, so the sums cannot overflow. With CX = 100
// and Radius = 300 the left edge is -200 and the arc is dropped.
void AddImportedArc(TImportStage& S, TLayer Layer, TBig CX, TBig CY, TBig Radius, double Start, double End, TBig Width)
{
    // The whole circle must lie on the board, or its end points could not be held.
    if (!IsOnBoard(CX) || !IsOnBoard(CY) || !IsBoardLength(Radius) || !IsBoardLength(Width) || !IsOnBoard(CX - Radius)
        || !IsOnBoard(CX + Radius) || !IsOnBoard(CY - Radius) || !IsOnBoard(CY + Radius) || !std::isfinite(Start)
        || !std::isfinite(End)) {
        ++S.Result.Skipped;
        return;
    }
    TArc* A = nullptr;
    if (!NewDefaultArc(A))
        return;
    A->CenterX = static_cast<TCoord>(CX);
    A->CenterY = static_cast<TCoord>(CY);
    A->Radius = static_cast<TCoord>(Radius);
    A->StartAngle = NormalizeArcAngle(Start);
    A->EndAngle = NormalizeArcAngle(End);
    A->Width = static_cast<TCoord>(Width);
    A->Layer = Layer;
    ClearArcStatus(A);
    // The end points derive from the centre, radius and angles, so this has to follow their
    // assignment.
    UpdateArcEndPoints(A);
    S.Board.Arcs.push_back(A);
    ++S.Result.Inserted;
}

TFill* AddImportedFill(TImportStage& S, TLayer Layer, TBig X1, TBig Y1, TBig X2, TBig Y2)
{
    if (!IsOnBoard(X1) || !IsOnBoard(Y1) || !IsOnBoard(X2) || !IsOnBoard(Y2)) {
        ++S.Result.Skipped;
        return nullptr;
    }
    TFill* F = nullptr;
    if (!NewDefaultFill(F))
        return nullptr;
    F->X1 = static_cast<TCoord>(std::min(X1, X2));
    F->Y1 = static_cast<TCoord>(std::min(Y1, Y2));
    F->X2 = static_cast<TCoord>(std::max(X1, X2));
    F->Y2 = static_cast<TCoord>(std::max(Y1, Y2));
    F->Layer = Layer;
    ClearFillStatus(F);
    S.Board.Fills.push_back(F);
    ++S.Result.Inserted;
    return F;
}

void AddImportedPad(TImportStage& S, const TPad& Pad)
{
    // The largest of the three sizes decides the extent: X sizes 60, 80 and 50 give a half width
    // of 40.
    const TBig HalfX = std::max({ Pad.TopXSize, Pad.MidXSize, Pad.BottomXSize }) / 2;
    const TBig HalfY = std::max({ Pad.TopYSize, Pad.MidYSize, Pad.BottomYSize }) / 2;
    if (!IsOnBoard(TBig(Pad.X) - HalfX) || !IsOnBoard(TBig(Pad.X) + HalfX) || !IsOnBoard(TBig(Pad.Y) - HalfY)
        || !IsOnBoard(TBig(Pad.Y) + HalfY)) {
        ++S.Result.Skipped;
        return;
    }
    TPad* P = nullptr;
    if (!NewDefaultPad(P))
        return;
    // The record's list links stay those of the new record.
    const TRecordLinks Links = *P;
    *P = Pad;
    // The whole-record assignment overwrote these links with those of Pad, so they are put back
    // afterwards.
    static_cast<TRecordLinks&>(*P) = Links;
    ClearPadStatus(P);
    S.Board.HeldFreePads.push_back(P);
    ++S.Result.Inserted;
}

// No range test is made here, so the caller must have done it; the stage holds the record from now
// on.
void AddImportedString(TImportStage& S, TStringPrim* Str)
{
    S.Board.Strings.push_back(Str);
    ++S.Result.Inserted;
}
