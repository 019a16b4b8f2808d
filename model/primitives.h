// The records of a board's contents: primitives, components, polygons, nets, nodes and connections.
#pragma once

#include "model/model_types.h"
#include "services/function_ref.h"

#include <array>
#include <cstdint>
#include <string>

// Plain data records for a board, tied together by raw pointers. Net, node and connection records
// build directly on the link head, while copper, text, components and polygons add the shared
// primitive head with net, layer and component. A component heads one list per kind of primitive;
// a net heads its nodes and connections, and a connection joins two nodes. No record here has a
// destructor that frees what it points to, so whoever deletes one must deal with its lists and
// with pointers to it held elsewhere.
struct TNet;
struct TNode;
struct TConnection;
struct TComponent;
struct TPolygon;

using TPrimitiveStatus = std::uint16_t;
using TLayerPairCode = std::uint8_t;
using TNetTopology = std::uint8_t;
using TRoutedBy = std::uint8_t;

// Head of every board record. A record does not know which list holds it.
struct TRecordLinks {
    // Typed as the bare head, so a reader must cast to the concrete record. There is no virtual
    // function to check the cast or to make deleting through this type valid.
    TRecordLinks* Next = nullptr;
    TRecordLinks* Prev = nullptr;
    // Signed 16 bits, so 32767 is the highest number a list can give.
    std::int16_t Index = 0;
};

// Common head of tracks, vias, pads, arcs, fills, strings, components and polygons.
struct TPrimitive : TRecordLinks {
    TPrimitiveStatus Status = 0;
    TNet* Net = nullptr;
    // A new primitive starts on layer 1, whereas a new net starts on MultiLayer.
    TLayer Layer = 1;
    std::uint16_t LayerMask = 0;
    std::int16_t Group = 0;
    std::uint8_t Unlocked = 1;
    TComponent* Component = nullptr;
};

struct TTrack : TPrimitive {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TCoord Width = 0;
    // Not cleared when the connection is deleted; the deleting code must reset it or it dangles.
    TConnection* RouteConnection = nullptr;
    TPolygon* Polygon = nullptr;
    std::uint8_t PlacedMark = 0;
    std::uint8_t Teardrop = 0;
};

struct TVia : TPrimitive {
    TCoord X = 0, Y = 0;
    TCoord Diameter = 0;
    TCoord HoleSize = 0;
    std::uint8_t PlacedMark = 0;
    TLayerPairCode LayerPair = 0;
    TConnection* RouteConnection = nullptr;
    TCoord SolderMaskExpansion = 0;
    TCoord PlaneClearance = 0;
};

constexpr std::int16_t ShapeRound = 1;
constexpr std::int16_t ShapeRectangle = 2;
constexpr std::int16_t ShapeOctagon = 3;
constexpr std::int16_t ShapeRelief = 4;
// The shape codes skip 5, so they cannot be looped over or used as a dense table index.
constexpr std::int16_t ShapeVirtual = 6;

// std::string does not enforce this limit; code that fills Designator has to.
constexpr std::size_t PadDesignatorMax = 4;

struct TPad : TPrimitive {
    TCoord X = 0, Y = 0;
    TCoord TopXSize = 0, TopYSize = 0;
    TCoord MidXSize = 0, MidYSize = 0;
    TCoord BottomXSize = 0, BottomYSize = 0;
    TCoord HoleSize = 0;
    std::int16_t TopShape = ShapeRound, MidShape = ShapeRound, BottomShape = ShapeRound;
    std::uint8_t PlaneConnection = 0;
    std::string Designator;
    // Kept apart from Designator (which reads empty for a virtual pad).
    TNode* VirtualNode = nullptr;
    double Rotation = 0.0;
    TCoord SolderMaskExpansion = 0, PasteMaskExpansion = 0;
    TCoord ReliefWidth = 0, ReliefGap = 0;
    TCoord PlaneClearance = 0;
    std::int16_t ReliefEntries = 0;
};

// The end points are stored beside the angles and nothing here keeps them in step. Changing the
// centre, radius or an angle leaves StartX to EndY stale until they are recomputed.
struct TArc : TPrimitive {
    TCoord CenterX = 0, CenterY = 0;
    TCoord Radius = 0;
    double StartAngle = 0.0, EndAngle = 0.0;
    TCoord StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    TCoord Width = 0;
    TConnection* RouteConnection = nullptr;
    TPolygon* Polygon = nullptr;
};

struct TFill : TPrimitive {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TPolygon* Polygon = nullptr;
};

constexpr std::size_t StringTextMax = 254;

struct TStringPrim : TPrimitive {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TCoord X = 0, Y = 0;
    TCoord Height = 0;
    std::int16_t Font = 1;
    double Rotation = 0.0;
    std::uint8_t Mirrored = 0;
    std::string Text;
    TCoord LineWidth = 0;
};

constexpr std::size_t PatternNameMax = 12;

// Copying a component duplicates Pattern but shares the strings, lists and placer links, so both
// copies then point at the same children.
struct TComponent : TPrimitive {
    TStringPrim* DesignatorString = nullptr;
    TStringPrim* CommentString = nullptr;
    std::string Pattern;
    std::uint8_t DesignatorShown = 0, CommentShown = 0;
    TCoord RefX = 0, RefY = 0;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TStringPrim* StringList = nullptr;
    TTrack* TrackList = nullptr;
    TArc* ArcList = nullptr;
    TFill* FillList = nullptr;
    TVia* ViaList = nullptr;
    TPad* PadList = nullptr;
    std::uint8_t LockedFlag = 0;
    TComponent* PlacerHungList = nullptr;
    TComponent* PlacerHost = nullptr;
    std::int16_t PlacerGroup = 0;
    std::int16_t PlacerMark = 0;
    double Rotation = 0.0;
    std::uint8_t PrimitivesLocked = 1;
};

// Sizes both vertex arrays, so the last valid index is 500.
constexpr int PolygonMaxVertices = 501;

struct TVertex {
    TCoord X = 0, Y = 0;
};

struct TPolygon : TPrimitive {
    std::uint8_t RemoveDeadCopper = 0;
    std::uint8_t UseOctagons = 0;
    std::uint8_t UseFills = 0;
    std::uint8_t PourOverSameNet = 0;
    std::uint8_t HatchHorizontal = 0;
    std::uint8_t HatchVertical = 0;
    TCoord GridSize = 0;
    TCoord TrackWidth = 0;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // Counts the array entries in use. The type can hold far more than 501, so the limit must be
    // checked before it is stored.
    std::int16_t VertexCount = 0;
    std::array<TVertex, PolygonMaxVertices> Vertices {};
    std::array<TPrimitive*, PolygonMaxVertices> VertexArcs {};
};

constexpr std::size_t NetNameMax = 20;

constexpr TNetTopology nt_XBias = 0;
constexpr TNetTopology nt_YBias = 1;
constexpr TNetTopology nt_Shortest = 2;
constexpr TNetTopology nt_DaisyChain = 3;
constexpr TNetTopology nt_MinDaisyChain = 4;
constexpr TNetTopology nt_StartEndDaisyChain = 5;
constexpr TNetTopology nt_StarPoint = 6;
constexpr TNetTopology nt_Manual = 7;

struct TNet : TRecordLinks {
    TNode* NodeList = nullptr;
    TConnection* ConnectionList = nullptr;
    std::string Name;
    TCoord TrackWidth = 0, ViaDiameter = 0;
    TNetTopology Topology = nt_Shortest;
    std::uint8_t Priority = 2;
    // Separate pointers beside NodeList: removing a node from the list does not reset them.
    TNode* SourceNode = nullptr;
    TNode* TerminalNode = nullptr;
    std::int16_t Class = 0;
    TLayer Layer = MultiLayer;
    std::uint8_t PlaneConnection = 0;
    TColorRef Color = 0;
};

struct TNode : TRecordLinks {
    TComponent* Component = nullptr;
    TPad* Pad = nullptr;
};

// Each flag is one bit, so they combine: routed and shown together is 0x01 | 0x08 = 0x09. Test
// with &, not ==.
constexpr std::uint8_t cf_Routed = 0x01;
constexpr std::uint8_t cf_MemoryTried = 0x02;
constexpr std::uint8_t cf_Failed = 0x04;
constexpr std::uint8_t cf_Shown = 0x08;

struct TConnection : TRecordLinks {
    TNode* Node1 = nullptr;
    TNode* Node2 = nullptr;
    std::int16_t RouteKey = 0;
    std::int16_t Density = 0;
    std::uint8_t Flags = 0;
    TRoutedBy RoutedBy = 0;
};

// Walk callbacks: a list walk reads the next link before calling, so the callback may unlink or free the record.
// They reference the caller's callable without owning it (lambdas with captures are fine).
using TPrimitiveProc = TFunctionRef<void(TRecordLinks*)>;
using TPrimitiveTest = TFunctionRef<bool(TRecordLinks*)>;
using TTrackProc = TFunctionRef<void(TTrack*)>;
using TViaProc = TFunctionRef<void(TVia*)>;
using TPadProc = TFunctionRef<void(TPad*)>;
using TArcProc = TFunctionRef<void(TArc*)>;
using TFillProc = TFunctionRef<void(TFill*)>;
using TStringProc = TFunctionRef<void(TStringPrim*)>;
using TComponentProc = TFunctionRef<void(TComponent*)>;
using TPolygonProc = TFunctionRef<void(TPolygon*)>;
using TNetProc = TFunctionRef<void(TNet*)>;
using TNodeProc = TFunctionRef<void(TNode*)>;
using TConnectionProc = TFunctionRef<void(TConnection*)>;
