// The board document: one open board with its containers, view state and settings records, and the
// CurrentBoard on which every data-model operation acts.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"
#include "model/settings_records.h"

#include <array>
#include <cstdint>
#include <string>

// Declares the board and the functions that work on the current one. A TBoard gathers list heads
// for its primitives, components and nets, the undo and redo lists, a view block and pointers to
// its settings records. Callers open a board with NewBoard, reach it through accessors that act on
// CurrentBoard and tolerate its absence, and end with DisposeBoard. Short flag tests are inline
// and answer false without a board. Buckets count from 0, but layers and display slots from 1.
struct TUndoGroup;

// Shared by the via list and the three track tables. With 17 elements per bucket, a table holds
// 512 * 17 = 8704 list heads.
constexpr int TrackBucketCount = 512;

// One list head per (bucket 0..511, signal layer 1..16); layer element 0 is unused.
using TTrackTable = std::array<std::array<TTrack*, LastSignalLayer + 1>, TrackBucketCount>;

// The board's view state, one block shared field for field with TSessionSettings::ViewDefaults.
struct TBoardViewState {
    TCoord OriginX = 0, OriginY = 0;
    TCoord ViewCenterX = 0, ViewCenterY = 0;
    std::uint8_t ScrollBarsShown = 0;
    // The board's own unit, kept apart from the units of the grids below, though
    // SetSnapGridImperial writes both.
    std::uint8_t ImperialUnits = 0;
    std::uint8_t SnapGridImperial = 0;
    std::uint8_t VisibleGrid2Imperial = 0;
    std::uint8_t VisibleGrid1Imperial = 0;
    // Grid sizes are in board units whatever the imperial flags say; ClearBoard computes 20 mil as
    // 20.0 * UnitsPerMil.
    double VisibleGrid2 = 0.0;
    double VisibleGrid1 = 0.0;
    double ComponentGrid = 0.0;
    double SnapGrid = 0.0;
    TLayer CurrentLayer = 1;
    // The 0.0 default is outside MinZoom to MaxZoom; ClearBoard replaces it and SetBoardZoom keeps
    // later values inside.
    double Zoom = 0.0;
    // Indexed by layer 1..34 or display slot 35..42; element 0 is unused.
    std::array<std::uint8_t, LastDisplaySlot + 1> Visible {};
    std::uint8_t EcoLogging = 0;
    // This string makes the block unfit for a raw byte copy; copy it by assignment.
    std::string EcoFileName;
};

constexpr double MinZoom = 4e-7;
constexpr double MaxZoom = 0.032;

// Has no destructor of its own, so deleting a board directly would leak what its pointers lead to;
// DisposeBoard is the way to free one. A plain copy would share the same lists and tables, and
// disposing of both would free them twice.
struct TBoard {
    TWindowHandle Window = 0;
    // Heads of the journals; deleted records live on here after leaving the lists below.
    TUndoGroup* UndoList = nullptr;
    TUndoGroup* RedoList = nullptr;
    std::string Title;
    std::uint8_t ViewReady = 0;
    std::uint8_t Named = 0;
    std::uint8_t Modified = 0;
    std::uint8_t ModifiedSinceBackup = 0;
    // Indexed by bucket alone, while the track tables are indexed by bucket and layer.
    std::array<TVia*, TrackBucketCount> ViaBuckets {};
    TComponent* ComponentList = nullptr;
    TNet* NetList = nullptr;
    TTrackTable* HorizontalTrackTable = nullptr;
    TTrackTable* VerticalTrackTable = nullptr;
    TTrackTable* DiagonalTrackTable = nullptr;
    // Indexed by layer 1..34; element 0 is unused.
    std::array<TTrack*, LastLayer + 1> TrackLists {};
    std::array<TArc*, LastLayer + 1> ArcLists {};
    std::array<TFill*, LastLayer + 1> FillLists {};
    std::array<TStringPrim*, LastLayer + 1> StringLists {};
    std::array<TPad*, LastLayer + 1> PadLists {};
    std::array<TPolygon*, LastLayer + 1> PolygonLists {};
    TConnection* RouteConnections = nullptr;
    // Side lists next to the ordinary ones. DisposeBoard frees these records too, so none may
    // still be linked elsewhere.
    TVia* GatheredVias = nullptr;
    TTrack* GatheredTracks = nullptr;
    TCoord ViewX2 = 0, ViewY2 = 0, ViewX1 = 0, ViewY1 = 0;
    TCoord PaintX2 = 0, PaintY2 = 0, PaintX1 = 0, PaintY1 = 0;
    TCoord ExtentX1 = 0, ExtentX2 = 0, ExtentY1 = 0, ExtentY2 = 0;
    std::uint8_t Busy = 0;
    std::uint8_t Placing = 0;
    TBoardViewState View;
    // Each board owns its settings records. NewBoard copies them from the board being worked on,
    // so replacing a value in one board's record does not change the other's.
    TArtworkOptions* ArtworkOptions = nullptr;
    TGerberOptions* GerberOptions = nullptr;
    TPrintPlotOptions* PrintPlotOptions = nullptr;
    TPlacementSetup* PlacementSetup = nullptr;
    TDesignRules* DesignRules = nullptr;
    TPolygonSetup* PolygonSetup = nullptr;
    TRouterSetup* RouterSetup = nullptr;
    TShapeRouterSetup* ShapeRouterSetup = nullptr;
};

// The board the data-model operations act on; nil while no board is open.
extern TBoard* CurrentBoard;

// Lifetime.
TBoard* NewBoard();
void ClearBoard();
// Accepts null and a board that is not current; disposing of the current one leaves CurrentBoard
// null.
void DisposeBoard(TBoard* Board);

// Flags and title.
inline bool IsBoardModified()
{
    return CurrentBoard && CurrentBoard->Modified;
}
inline bool IsBoardModifiedSinceBackup()
{
    return CurrentBoard && CurrentBoard->ModifiedSinceBackup;
}
void MarkBoardModified();
void ClearBoardModified();
void ClearBoardModifiedSinceBackup();
inline bool IsBoardNamed()
{
    return CurrentBoard && CurrentBoard->Named;
}
void MarkBoardNamed();
void ClearBoardNamed();
inline bool IsBoardViewReady()
{
    return CurrentBoard && CurrentBoard->ViewReady;
}
void SetBoardViewReady();
void ClearBoardViewReady();
inline bool IsBoardBusy()
{
    return CurrentBoard && CurrentBoard->Busy;
}
void SetBoardBusy();
void ClearBoardBusy();
inline bool IsBoardPlacing()
{
    return CurrentBoard && CurrentBoard->Placing;
}
void SetBoardPlacing();
void ClearBoardPlacing();
inline bool IsBoardScrollBarsShown()
{
    return CurrentBoard && CurrentBoard->View.ScrollBarsShown;
}
void SetBoardScrollBarsShown();
void ClearBoardScrollBarsShown();
void GetBoardTitle(std::string& Text);
std::string GetBoardTitle();
void SetBoardTitle(const std::string& Text);
TWindowHandle GetBoardWindow();
void SetBoardWindow(TWindowHandle Handle);
TUndoGroup* GetBoardUndoList();
void SetBoardUndoList(TUndoGroup* Group);
TUndoGroup* GetBoardRedoList();
void SetBoardRedoList(TUndoGroup* Group);

// Container heads.
TVia* GetBoardViaList(int Bucket);
// The list setters take a new head as it is and do not change links inside the records.
void SetBoardViaList(int Bucket, TVia* Head);
TTrack* GetHorizontalTrackList(int Bucket, int Layer);
void SetHorizontalTrackList(int Bucket, int Layer, TTrack* Head);
TTrack* GetVerticalTrackList(int Bucket, int Layer);
void SetVerticalTrackList(int Bucket, int Layer, TTrack* Head);
TTrack* GetDiagonalTrackList(int Bucket, int Layer);
void SetDiagonalTrackList(int Bucket, int Layer, TTrack* Head);
TTrackTable* GetBoardHorizontalTrackTable();
TTrackTable* GetBoardVerticalTrackTable();
TTrackTable* GetBoardDiagonalTrackTable();
TTrack* GetBoardTrackList(int Layer);
void SetBoardTrackList(int Layer, TTrack* Head);
TArc* GetBoardArcList(int Layer);
void SetBoardArcList(int Layer, TArc* Head);
TFill* GetBoardFillList(int Layer);
void SetBoardFillList(int Layer, TFill* Head);
TStringPrim* GetBoardStringList(int Layer);
void SetBoardStringList(int Layer, TStringPrim* Head);
TPad* GetBoardPadList(int Layer);
void SetBoardPadList(int Layer, TPad* Head);
TPolygon* GetBoardPolygonList(int Layer);
void SetBoardPolygonList(int Layer, TPolygon* Head);
TComponent* GetBoardComponentList();
void SetBoardComponentList(TComponent* Head);
TNet* GetBoardNetList();
void SetBoardNetList(TNet* Head);
void ClearBoardNetList();
bool HasBoardNets();
TConnection* GetBoardRouteConnections();
void SetBoardRouteConnections(TConnection* Head);
TVia* GetBoardGatheredVias();
void SetBoardGatheredVias(TVia* Head);
TTrack* GetBoardGatheredTracks();
void SetBoardGatheredTracks(TTrack* Head);

// View state.
TCoord GetBoardViewX1();
TCoord GetBoardViewY1();
TCoord GetBoardViewX2();
TCoord GetBoardViewY2();
void SetBoardViewX1(TCoord X);
void SetBoardViewY1(TCoord Y);
void SetBoardViewX2(TCoord X);
void SetBoardViewY2(TCoord Y);
void SetBoardViewArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
TCoord GetBoardPaintX1();
TCoord GetBoardPaintY1();
TCoord GetBoardPaintX2();
TCoord GetBoardPaintY2();
void SetBoardPaintX1(TCoord X);
void SetBoardPaintY1(TCoord Y);
void SetBoardPaintX2(TCoord X);
void SetBoardPaintY2(TCoord Y);
void SetBoardPaintArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
TCoord GetBoardExtentX1();
TCoord GetBoardExtentY1();
TCoord GetBoardExtentX2();
TCoord GetBoardExtentY2();
void SetBoardExtents(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
TCoord GetBoardOriginX();
TCoord GetBoardOriginY();
void SetBoardOriginX(TCoord X);
void SetBoardOriginY(TCoord Y);
void SetBoardOrigin(TCoord X, TCoord Y);
void GetBoardViewCenter(TCoord& X, TCoord& Y);
TCoord GetBoardViewCenterX();
TCoord GetBoardViewCenterY();
void SetBoardViewCenterX(TCoord X);
void SetBoardViewCenterY(TCoord Y);
double GetBoardZoom();
void SetBoardZoom(double Z);
TLayer GetCurrentLayer();
void SetCurrentLayer(TLayer Layer);
double GetSnapGrid();
// Ignored unless G is finite and above zero.
void SetSnapGrid(double G);
double GetVisibleGrid1();
void SetVisibleGrid1(double G);
double GetVisibleGrid2();
void SetVisibleGrid2(double G);
double GetComponentGrid();
void SetComponentGrid(double G);
bool IsBoardImperialUnits();
void SetBoardImperialUnits(bool Flag);
bool IsSnapGridImperial();
void SetSnapGridImperial(bool Flag);
bool IsVisibleGrid1Imperial();
void SetVisibleGrid1Imperial(bool Flag);
bool IsVisibleGrid2Imperial();
void SetVisibleGrid2Imperial(bool Flag);
void ToggleBoardUnits();
// Slot is a layer from 1 to 34 or a display slot from 35 to 42.
bool IsLayerVisible(int Slot);
void SetLayerVisible(int Slot, bool Flag);
bool IsAnyLayerVisible(int First, int Last);
bool IsEcoLogging();
void SetEcoLogging(bool Flag);
void GetEcoFileName(std::string& Text);
std::string GetEcoFileName();
void SetEcoFileName(const std::string& Text);

// The process-wide interaction flag (kept in TSessionSettings).
void SetInteractionBusy();
// The flag is not a counter: one clear ends it however often it was set.
void ClearInteractionBusy();
bool IsInteractionBusy();
