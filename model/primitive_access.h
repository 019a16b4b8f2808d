// The accessors of the board records that interpret or normalise: header fields of any primitive, defaults
// that are not zero, texts cut to their width, angles, layer pairs, per-layer pad and via geometry,
// connections and their flags.
#pragma once

#include "model/model_types.h"
#include "model/primitive_fields.h"
#include "model/primitives.h"

#include <cstdint>
#include <string>

// Reduces an angle into 0..360 (360 stays 360) without looping; false, with Angle unchanged, for a
// non-finite angle.
bool ReduceArcAngle(double& Angle);

// Header fields of any primitive.
inline TNet* GetPrimitiveNet(const TPrimitive* P)
{
    // Null stands for both a missing primitive and one without a net, so callers that must tell
    // them apart test P first.
    return P ? P->Net : nullptr;
}
inline void SetPrimitiveNet(TPrimitive* P, TNet* Net)
{
    // Stores the pointer in this record alone; the net, the neighbours and any connection are left
    // as they were.
    if (P)
        P->Net = Net;
}
inline TComponent* GetPrimitiveComponent(const TPrimitive* P)
{
    return P ? P->Component : nullptr;
}
inline void SetPrimitiveComponent(TPrimitive* P, TComponent* C)
{
    // A null C is stored like any other value and has the same effect as ClearPrimitiveComponent.
    if (P)
        P->Component = C;
}
inline void ClearPrimitiveComponent(TPrimitive* P)
{
    if (P)
        P->Component = nullptr;
}
// Takes the link base rather than TPrimitive, so it also serves records that carry links and an
// index but no net or layer.
inline std::int16_t GetPrimitiveIndex(const TRecordLinks* P)
{
    return P ? P->Index : 0;
}
inline void SetPrimitiveIndex(TRecordLinks* P, std::int16_t Index)
{
    if (P)
        P->Index = Index;
}
inline std::uint16_t GetPrimitiveLayerMask(const TPrimitive* P)
{
    // An empty mask answers for a missing primitive, so testing any layer bit against it gives
    // false.
    return P ? P->LayerMask : 0;
}
inline void SetPrimitiveLayerMask(TPrimitive* P, std::uint16_t Mask)
{
    if (P)
        P->LayerMask = Mask;
}
inline std::int16_t GetPrimitiveGroup(const TPrimitive* P)
{
    // 0 is returned for a missing primitive and is also a value the field can hold, so it is no
    // proof that P was null.
    return P ? P->Group : 0;
}
inline void SetPrimitiveGroup(TPrimitive* P, std::int16_t Group)
{
    if (P)
        P->Group = Group;
}
// A missing primitive answers TopOverlayLayer here, while the typed getters such as GetTrackLayer
// and GetPadLayer answer 0. Swapping one for the other changes the result for null.
inline TLayer GetPrimitiveLayer(const TPrimitive* P)
{
    return P ? P->Layer : TopOverlayLayer;
}
// A missing primitive counts as unlocked. IsComponentLocked takes the opposite view and counts a
// missing component as locked, so the two cannot be exchanged where null may arrive.
inline bool IsPrimitiveUnlocked(const TPrimitive* P)
{
    return P ? P->Unlocked != 0 : true;
}
// Gives the stored byte without reducing it to 0 or 1; the 1 for a missing primitive agrees with
// IsPrimitiveUnlocked.
inline std::uint8_t GetPrimitiveUnlockedByte(const TPrimitive* P)
{
    return P ? P->Unlocked : 1;
}
inline void SetPrimitiveUnlocked(TPrimitive* P, std::uint8_t Unlocked)
{
    // The byte is kept as given: 0 means locked, and any other value reads back as unlocked.
    if (P)
        P->Unlocked = Unlocked;
}

// Tracks.
inline bool IsTrackHorizontal(const TTrack* T)
{
    // The comparison is exact, without tolerance: ends at Y 100 and 101 are not horizontal. A
    // track of zero length passes this test, the vertical one and both diagonal ones.
    return T && T->Y1 == T->Y2;
}
inline bool IsTrackVertical(const TTrack* T)
{
    return T && T->X1 == T->X2;
}
inline bool IsTrackRisingDiagonal(const TTrack* T)
{
    // Both differences start from a 64-bit operand, so ends far apart cannot overflow a 32-bit
    // subtraction. From (10,10) to (40,40) it compares 30 with 30; with the ends swapped it
    // compares -30 with -30, so the drawing direction does not matter.
    return T && std::int64_t(T->Y2) - T->Y1 == std::int64_t(T->X2) - T->X1;
}
inline bool IsTrackFallingDiagonal(const TTrack* T)
{
    // The X difference is taken the other way round to match the opposite slope: from (10,40) to
    // (40,10) both sides are -30.
    return T && std::int64_t(T->Y2) - T->Y1 == std::int64_t(T->X1) - T->X2;
}
// Shares its name with the two-argument SetTrackPlacedMark of the field accessors, which stores a
// byte chosen by the caller; the argument count selects the overload.
void SetTrackPlacedMark(TTrack* T);
void ClearTrackPlacedMark(TTrack* T);
inline bool IsTrackOfConnection(const TTrack* T, const TConnection* C)
{
    // C is tested as well as T because a track without a connection holds null, and null would
    // otherwise match a null C. Identity is by address, not by content.
    return T && C && T->RouteConnection == C;
}

// Vias and layer pairs.
TLayer GetPairStartLayer(int Code);
TLayer GetPairEndLayer(int Code);
TLayer GetViaStartLayer(const TVia* V);
TLayer GetViaEndLayer(const TVia* V);
inline bool IsViaBlind(const TVia* V)
{
    // Pair code 0 is the one value that does not count as blind; a missing via answers false too.
    return V && V->LayerPair != 0;
}
bool IsLayerInViaPair(const TVia* V, int Layer);
// Works on a reference, so it suits a via copied into a buffer by ReadVia and needs no null test.
// The result is the raw pair code, not a layer.
inline TLayerPairCode GetViaRecordLayerPair(const TVia& Value)
{
    return Value.LayerPair;
}
void SetViaLayerPairFromLayer(TVia* V, int Layer);
void SetViaLayerPairFromLayers(TVia* V, int Layer1, int Layer2);
void ClearViaLayerPair(TVia* V);
void SetViaPlacedMark(TVia* V);
void ClearViaPlacedMark(TVia* V);
TCoord GetViaSizeOnLayer(const TVia* V, int Layer);
inline bool IsViaOfConnection(const TVia* V, const TConnection* C)
{
    // Follows IsTrackOfConnection: a null C matches no via, not even one whose RouteConnection is
    // null.
    return V && C && V->RouteConnection == C;
}
// Called after a via or pad is created or changed; nothing listens yet.
void NotifyViaChanged(TVia* V);

// Pads.
inline std::int16_t GetPadTopShape(const TPad* P)
{
    // A missing pad reads as round on top, in the middle and at the bottom, so callers that switch
    // on the shape receive a valid constant.
    return P ? P->TopShape : ShapeRound;
}
inline std::int16_t GetPadMidShape(const TPad* P)
{
    return P ? P->MidShape : ShapeRound;
}
inline std::int16_t GetPadBottomShape(const TPad* P)
{
    return P ? P->BottomShape : ShapeRound;
}
void SetPadTopShape(TPad* P, std::int16_t Shape);
void SetPadMidShape(TPad* P, std::int16_t Shape);
void SetPadBottomShape(TPad* P, std::int16_t Shape);
inline double GetPadRotation(const TPad* P)
{
    return P ? P->Rotation : 0.0;
}
// Kept in [0, 360); a non-finite angle is refused.
void SetPadRotation(TPad* P, double Angle);
std::string GetPadDesignator(const TPad* P);
void SetPadDesignator(TPad* P, const std::string& Text);
inline bool IsPadVirtual(const TPad* P)
{
    // The top shape alone decides; the middle and bottom shapes are not consulted. Overwriting
    // TopShape with another shape therefore makes the pad count as real here.
    return P && P->TopShape == ShapeVirtual;
}
void SetVirtualPadNode(TPad* P, TNode* Node);
TNode* GetVirtualPadNode(const TPad* P);
void NotifyPadChanged(TPad* P);

TCoord GetPadXSizeOnLayer(const TPad* P, int Layer);
TCoord GetPadYSizeOnLayer(const TPad* P, int Layer);
std::int16_t GetPadShapeOnLayer(const TPad* P, int Layer);
TCoord GetPadXSizeOnOwnLayer(const TPad* P);
TCoord GetPadYSizeOnOwnLayer(const TPad* P);
std::int16_t GetPadShapeOnOwnLayer(const TPad* P);
TCoord GetPadXExtentOnLayer(const TPad* P, int Layer);
TCoord GetPadYExtentOnLayer(const TPad* P, int Layer);
TCoord GetPadXExtent(const TPad* P);
TCoord GetPadYExtent(const TPad* P);
TCoord GetPadXSizeOnOwnSide(const TPad* P);
TCoord GetPadYSizeOnOwnSide(const TPad* P);
TCoord GetPadAxisStartX(const TPad* P, int Layer);
TCoord GetPadAxisStartY(const TPad* P, int Layer);
TCoord GetPadAxisEndX(const TPad* P, int Layer);
TCoord GetPadAxisEndY(const TPad* P, int Layer);
TCoord GetPadAxisWidth(const TPad* P, int Layer);
// Both ends of the axis at once, each as GetPadAxisStartX .. GetPadAxisEndY answers it.
void GetPadAxis(const TPad* P, int Layer, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
TCoord GetPadCorner1X(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner1Y(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner2X(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner2Y(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner3X(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner3Y(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner4X(const TPad* P, int Layer, TCoord Margin);
TCoord GetPadCorner4Y(const TPad* P, int Layer, TCoord Margin);
// The four corners at once, each as GetPadCorner1X .. GetPadCorner4Y answers it.
void GetPadCorners(const TPad* P, int Layer, TCoord Margin, TCoord (&X)[4], TCoord (&Y)[4]);

// Arcs: the angles stay in 0..360 (360 stays 360); non-finite angles are refused.
inline double GetArcStartAngle(const TArc* A)
{
    // 0.0 is also a legal start angle, so it does not reveal a missing arc.
    return A ? A->StartAngle : 0.0;
}
inline double GetArcEndAngle(const TArc* A)
{
    return A ? A->EndAngle : 0.0;
}
void SetArcStartAngle(TArc* A, double Angle);
void SetArcEndAngle(TArc* A, double Angle);
void UpdateArcEndPoints(TArc* A);
inline bool IsArcOfConnection(const TArc* A, const TConnection* C)
{
    return A && C && A->RouteConnection == C;
}

// Fills: sets all four corners, ordered so that X1 <= X2 and Y1 <= Y2.
void SetFillCorners(TFill* F, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

// Strings.
inline std::int16_t GetStringFont(const TStringPrim* S)
{
    // Font 1, not 0, is the answer for a missing string.
    return S ? S->Font : 1;
}
void SetStringFont(TStringPrim* S, std::int16_t Font);
inline double GetStringRotation(const TStringPrim* S)
{
    return S ? S->Rotation : 0.0;
}
void SetStringRotation(TStringPrim* S, double Angle);
inline bool IsStringMirrored(const TStringPrim* S)
{
    // Reduces the stored byte to a yes or no; GetStringMirrored returns the byte itself.
    return S && S->Mirrored;
}
void ReadStringText(const TStringPrim* S, std::string& Text);
std::string ReadStringText(const TStringPrim* S);
void WriteStringText(TStringPrim* S, const std::string& Text);

// Components.
void SetComponentLayer(TComponent* C, TLayer Layer);
inline bool IsComponentLocked(const TComponent* C)
{
    // The record stores the inverse, Unlocked, so byte 0 means locked. Without a component the
    // answer is locked, which makes a caller guarding an edit hold back.
    return C ? C->Unlocked == 0 : true;
}
void LockComponent(TComponent* C);
void UnlockComponent(TComponent* C);
inline bool IsComponentPrimitivesLocked(const TComponent* C)
{
    // Independent of IsComponentLocked: this reads a separate field, and a missing component
    // answers false here but true there.
    return C && C->PrimitivesLocked;
}
inline bool IsComponentDesignatorShown(const TComponent* C)
{
    return C && C->DesignatorShown;
}
inline bool IsComponentCommentShown(const TComponent* C)
{
    return C && C->CommentShown;
}
void ShowComponentDesignator(TComponent* C);
void HideComponentDesignator(TComponent* C);
void ShowComponentComment(TComponent* C);
void HideComponentComment(TComponent* C);
void GetComponentDesignator(const TComponent* C, std::string& Text);
std::string GetComponentDesignator(const TComponent* C);
std::string GetComponentPattern(const TComponent* C);
void SetComponentPattern(TComponent* C, const std::string& Text);
inline double GetComponentRotation(const TComponent* C)
{
    return C ? C->Rotation : 0.0;
}
void SetComponentRotation(TComponent* C, double Angle);

// Polygons.
inline TLayer GetPolygonLayerOrMulti(const TPolygon* P)
{
    // MultiLayer is the fallback here, whereas GetPrimitiveLayer answers TopOverlayLayer for a
    // missing primitive.
    return P ? P->Layer : MultiLayer;
}
TCoord GetPolygonVertexX(const TPolygon* P, int I);
TCoord GetPolygonVertexY(const TPolygon* P, int I);
void SetPolygonVertex(TPolygon* P, int I, TCoord X, TCoord Y);
inline bool IsPolygonHorizontalHatch(const TPolygon* P)
{
    // The two hatch directions are separate fields, so a polygon can have both, one or neither.
    return P && P->HatchHorizontal;
}
inline bool IsPolygonVerticalHatch(const TPolygon* P)
{
    return P && P->HatchVertical;
}

// Nets.
std::string GetNetName(const TNet* N);
void SetNetName(TNet* N, const std::string& Text);
inline TLayer GetNetLayer(const TNet* N)
{
    return N ? N->Layer : MultiLayer;
}
inline void SetNetLayer(TNet* N, TLayer Layer)
{
    // Changes the net's own field; primitives that belong to the net keep their layers.
    if (N)
        N->Layer = Layer;
}
inline TNetTopology GetNetTopology(const TNet* N)
{
    // A missing net reads as nt_Shortest, so code that picks a method by topology still gets a
    // usable choice.
    return N ? N->Topology : nt_Shortest;
}
inline void SetNetTopology(TNet* N, TNetTopology Topology)
{
    if (N)
        N->Topology = Topology;
}
inline std::uint8_t GetNetPriority(const TNet* N)
{
    // The fallback is 2 rather than 0, so a missing net does not compare as the lowest number.
    return N ? N->Priority : 2;
}
inline void SetNetPriority(TNet* N, std::uint8_t Priority)
{
    if (N)
        N->Priority = Priority;
}
TColorRef GetNetColor(const TNet* N);
inline void SetNetColor(TNet* N, TColorRef Color)
{
    if (N)
        N->Color = Color;
}
void SetNetConnectionsShown(TNet* N);
void ClearNetConnectionsShown(TNet* N);
bool HasNetShownConnection(const TNet* N);

// Nodes.
TPad* GetNodeRealPad(const TNode* N);
TNet* GetNodeNet(const TNode* N);

// Connections.
TPad* GetConnectionPad1(const TConnection* C);
TPad* GetConnectionPad2(const TConnection* C);
TPad* GetConnectionRealPad1(const TConnection* C);
TPad* GetConnectionRealPad2(const TConnection* C);
TComponent* GetConnectionComponent1(const TConnection* C);
TComponent* GetConnectionComponent2(const TConnection* C);
TNet* GetConnectionNet(const TConnection* C);
std::int32_t GetConnectionManhattanLength(const TConnection* C);
std::int32_t GetConnectionCornerSum(const TConnection* C);
bool IsConnectionVertical(const TConnection* C);
bool IsConnectionHorizontal(const TConnection* C);
bool IsConnectionOnComponent(const TConnection* C, const TComponent* Comp);
void SetConnectionFlag(TConnection* C, std::uint8_t Bits, bool On);
// True as soon as one of the requested bits is set. With Flags 2 and Bits 3 the masked value is 2,
// so the answer is true; a caller that needs both bits has to test them one by one.
inline bool TestConnectionFlag(const TConnection* C, std::uint8_t Bits)
{
    return C && (C->Flags & Bits) != 0;
}
// The named tests pass null through to TestConnectionFlag, so a missing connection is neither
// routed nor failed. Not routed therefore does not imply that a connection exists.
inline bool IsConnectionRouted(const TConnection* C)
{
    return TestConnectionFlag(C, cf_Routed);
}
inline bool IsConnectionMemoryTried(const TConnection* C)
{
    return TestConnectionFlag(C, cf_MemoryTried);
}
inline bool IsConnectionFailed(const TConnection* C)
{
    return TestConnectionFlag(C, cf_Failed);
}
inline bool IsConnectionShown(const TConnection* C)
{
    return TestConnectionFlag(C, cf_Shown);
}
void SetConnectionShown(TConnection* C);
void ClearConnectionShown(TConnection* C);
void SetConnectionMemoryTried(TConnection* C);
void ClearConnectionMemoryTried(TConnection* C);
void ClearConnectionFailed(TConnection* C);
void MarkConnectionFailed(TConnection* C);
void MarkConnectionRouted(TConnection* C, TRoutedBy By);
void MarkConnectionUnrouted(TConnection* C);
// Stored in 16 bits; read back widened with sign.
inline std::int32_t GetConnectionRouteKey(const TConnection* C)
{
    return C ? C->RouteKey : 0;
}
inline void SetConnectionRouteKey(TConnection* C, std::int32_t Key)
{
    // Keeps the low 16 bits. The unsigned step makes the reduction modulo 65536 explicit: 70000 is
    // stored as 4464, and 40000 reads back as -25536. Keys survive unchanged from -32768 to 32767.
    if (C)
        C->RouteKey = static_cast<std::int16_t>(static_cast<std::uint16_t>(Key));
}
inline std::int32_t GetConnectionDensity(const TConnection* C)
{
    // Widened with its sign like the route key, so a negative result is possible.
    return C ? C->Density : 0;
}
inline void SetConnectionDensity(TConnection* C, std::int32_t Density)
{
    // Wraps instead of clamping: 32768 reads back as -32768. Callers that compare densities have
    // to stay within the signed 16-bit range.
    if (C)
        C->Density = static_cast<std::int16_t>(static_cast<std::uint16_t>(Density));
}
// Unlinks virtual end pads and their nodes (without ECO logging) and points the ends back at the nodes
// the virtual pads stood for. Nothing is recorded: the pairs are freed, or given to the journal when it
// names them (SettleUnrecordedConnectionEnd).
void RemoveVirtualConnectionEnds(TConnection* C);
