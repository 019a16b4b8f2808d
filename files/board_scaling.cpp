// Post-load scaling of boards read from files kept in other units.
#include "files/board_scaling.h"

#include "model/board.h"
#include "model/containers.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

// Set by ScaleBoard before its walks and read by ScaleValue, which lets the helpers and callbacks
// do without a factor argument.
double ScaleFactor = 1.0;

// Computes in double, rounds halves away from zero, and limits the result to the 32-bit range
// before the cast, since converting a value outside that range is undefined. With factor 0.5, 5
// becomes 3 and -5 becomes -3; with factor 2, 2000000000 becomes 2147483647.
void ScaleValue(TCoord& V)
{
    V = static_cast<TCoord>(std::clamp(std::round(double(V) * ScaleFactor), -2147483648.0, 2147483647.0));
}

void ScalePoint(TCoord& X, TCoord& Y)
{
    ScaleValue(X);
    ScaleValue(Y);
}

void ScaleTrack(TTrack* T)
{
    ScalePoint(T->X1, T->Y1);
    ScalePoint(T->X2, T->Y2);
    ScaleValue(T->Width);
}

void ScaleVia(TVia* V)
{
    ScalePoint(V->X, V->Y);
    ScaleValue(V->Diameter);
    ScaleValue(V->HoleSize);
    ScaleValue(V->SolderMaskExpansion);
    ScaleValue(V->PlaneClearance);
}

void ScalePad(TPad* P)
{
    ScalePoint(P->X, P->Y);
    // A pad whose top shape is ShapeVirtual is only moved; its sizes, hole and clearances keep
    // their values.
    if (P->TopShape == ShapeVirtual)
        return;
    for (TCoord* F :
        { &P->TopXSize, &P->TopYSize, &P->MidXSize, &P->MidYSize, &P->BottomXSize, &P->BottomYSize, &P->HoleSize,
            &P->SolderMaskExpansion, &P->PasteMaskExpansion, &P->PlaneClearance, &P->ReliefWidth, &P->ReliefGap })
        ScaleValue(*F);
}

void ScaleArc(TArc* A)
{
    ScalePoint(A->CenterX, A->CenterY);
    ScaleValue(A->Width);
    ScaleValue(A->Radius);
    ScalePoint(A->StartX, A->StartY);
    ScalePoint(A->EndX, A->EndY);
}

void ScaleFill(TFill* F)
{
    ScalePoint(F->X1, F->Y1);
    ScalePoint(F->X2, F->Y2);
}

void ScaleString(TStringPrim* S)
{
    ScalePoint(S->X, S->Y);
    ScalePoint(S->X1, S->Y1);
    ScalePoint(S->X2, S->Y2);
    ScaleValue(S->Height);
    ScaleValue(S->LineWidth);
}

} // namespace

// Multiplies the lengths and positions of the current board in place, so a second call compounds:
// factor 2 twice gives 4. Without a board, or once AbortRequested is set, nothing changes.
void ScaleBoard(double Factor)
{
    if (!CurrentBoard || AbortRequested)
        return;
    ScaleFactor = Factor;
    // The walks below visit the records where they stand; the buckets are rebuilt at the end.
    ForEachTrack([](TTrack* R) { ScaleTrack(R); });
    ForEachVia([](TVia* R) { ScaleVia(R); });
    ForEachPad([](TPad* R) { ScalePad(R); });
    ForEachArc([](TArc* R) { ScaleArc(R); });
    ForEachFill([](TFill* R) { ScaleFill(R); });
    ForEachString([](TStringPrim* R) { ScaleString(R); });
    // A component's primitives are scaled through its own lists. This depends on the board walks
    // above not visiting them, or they would be scaled twice.
    ForEachComponent([](TComponent* C) {
        ScalePoint(C->RefX, C->RefY);
        ScalePoint(C->X1, C->Y1);
        ScalePoint(C->X2, C->Y2);
        if (C->DesignatorString)
            ScaleString(C->DesignatorString);
        // Both pointers may name the same string. Without the comparison a height of 10 would
        // become 40 at factor 2, not 20.
        if (C->CommentString && C->CommentString != C->DesignatorString)
            ScaleString(C->CommentString);
        ForEachTrackInList([](TTrack* R) { ScaleTrack(R); }, C->TrackList);
        ForEachStringInList([](TStringPrim* R) { ScaleString(R); }, C->StringList);
        ForEachViaInList([](TVia* R) { ScaleVia(R); }, C->ViaList);
        ForEachFillInList([](TFill* R) { ScaleFill(R); }, C->FillList);
        ForEachPadInList([](TPad* R) { ScalePad(R); }, C->PadList);
        ForEachArcInList([](TArc* R) { ScaleArc(R); }, C->ArcList);
    });
    ForEachNet([](TNet* N) {
        ScaleValue(N->TrackWidth);
        ScaleValue(N->ViaDiameter);
    });
    ForEachPolygon([](TPolygon* G) {
        ScalePoint(G->X1, G->Y1);
        ScalePoint(G->X2, G->Y2);
        // The entry at VertexCount is included: a count of 4 visits 0 to 4. The second condition
        // keeps the index inside PolygonMaxVertices.
        for (int I = 0; I <= G->VertexCount && I < PolygonMaxVertices; ++I) {
            TVertex& V = G->Vertices[static_cast<std::size_t>(I)];
            ScalePoint(V.X, V.Y);
            // A vertex without an arc has a null slot and is skipped.
            if (G->VertexArcs[static_cast<std::size_t>(I)])
                ScaleArc(static_cast<TArc*>(G->VertexArcs[static_cast<std::size_t>(I)]));
        }
        ScaleValue(G->TrackWidth);
        ScaleValue(G->GridSize);
    });
    // Must stay behind every walk, so that the index is built from the final coordinates.
    ReindexTracksAndVias();
}
