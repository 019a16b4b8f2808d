// The output walk every artwork job draws through: the 51 final-artwork plots and their membership rules,
// the output lists the board's free primitives move into while a job runs, the walks that hand each
// primitive of a plot (or of a composite layer) to the job's procedures, and the output transform.
//
// How a job uses it (Gerber, print and pen plot alike):
//
//     RefreshSpecialStringCounts();                 // output/statistics/special_strings.h
//     PrepareOutputLists(FinalArtwork, Sorted);     // board busy from here on
//     InstallPlotCallbacks(MyArc, MyFill, MyPad, MyString, MyTrack, MyVia);
//     for each wanted plot code:
//         SetPlotOffset(DX, DY);
//         PlotMirrorActive = IsPlotMirrored(Code);
//         WalkFinalPlot(Code);                      // drill drawings: HoleSizeCapacity from
//                                                   // HoleSizeCapacityForKind(DrillSymbolKind) and
//                                                   // ClearHoleSizeTable() before, DrawDrillLegends(...)
//                                                   // after (drill_legend.h)
//     RestoreOutputLists();                         // always, also after an abort
//
// A composite job calls SetCompositeLayerEnables first and uses WalkCompositeLayer, WalkCompositeComponents
// and WalkCompositeVias in place of WalkFinalPlot.
//
// Each procedure receives one record in board coordinates, unchanged; it may read it but must not unlink,
// move or free it. It maps coordinates through PlotX and PlotY, asks CurrentPlotLayer() which layer's
// size a pad or via presents, and calls the ShowPlotted... of its kind so the board window previews the
// output. Between PrepareOutputLists and RestoreOutputLists the board holds no free primitive and no
// component, and is marked busy: nothing else may walk or edit it.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using TPlotCode = std::uint8_t;
constexpr TPlotCode FirstPlotCode = 1;
constexpr TPlotCode LastPlotCode = 51;

// Codes of the plots the rules name.
constexpr TPlotCode pc_TopPaste = 19, pc_BottomPaste = 20;
constexpr TPlotCode pc_TopSolder = 21, pc_BottomSolder = 22;
constexpr TPlotCode pc_FirstPlane = 23, pc_LastPlane = 26;
constexpr TPlotCode pc_DrillGuide = 27, pc_LastDrillGuide = 35;
constexpr TPlotCode pc_KeepOut = 36, pc_FirstMech = 37;
constexpr TPlotCode pc_DrillDrawing = 41, pc_LastDrillDrawing = 49;
constexpr TPlotCode pc_TopPadMaster = 50, pc_BottomPadMaster = 51;

// The board layer whose own primitives the plot shows; 0 for a code outside 1..51.
TLayer PlotCodeLayer(int Code);
// The file-name suffix ("TL", "1" .. "14", "BL", "G1", "PT", ...); empty outside 1..51.
std::string PlotCodeSuffix(int Code);
// The via pair a drill plot stands for (0 through holes, 1..8 blind/buried); -1 for other codes.
int PlotCodeDrillPair(int Code);

using TPlotArcProc = void (*)(TArc*);
using TPlotFillProc = void (*)(TFill*);
using TPlotPadProc = void (*)(TPad*);
using TPlotStringProc = void (*)(TStringPrim*);
using TPlotTrackProc = void (*)(TTrack*);
using TPlotViaProc = void (*)(TVia*);

// Output lists, indexed by layer 1..34 (element 0 unused); vias and components in one list each.
extern std::array<TTrack*, LastLayer + 1> OutputTracks;
extern std::array<TFill*, LastLayer + 1> OutputFills;
extern std::array<TArc*, LastLayer + 1> OutputArcs;
extern std::array<TStringPrim*, LastLayer + 1> OutputStrings;
extern std::array<TPad*, LastLayer + 1> OutputPads;
extern TVia* OutputVias;
extern TComponent* OutputComponents;

extern TPlotCode CurrentPlotCode;
extern bool CompositeMode;
extern TLayer CompositeLayer;
extern bool PlotMirrorActive;
extern TCoord PlotOffsetX, PlotOffsetY;

// True while the board's primitives are in the output lists.
bool AreOutputListsPrepared();

// The composite job's per-layer enables (layers 1..34, element 0 unused), read by the composite walks and
// by IsLayerNeededForOutput(false, ...).
void SetCompositeLayerEnables(const std::array<bool, LastLayer + 1>& Enables);
bool IsCompositeLayerEnabled(int Layer);

void PrepareOutputLists(bool FinalArtwork, bool Sorted);
// Puts every primitive back (clearing AbortRequested to do so) and ends the busy mark; answers whether
// the job had been aborted.
bool RestoreOutputLists();
bool IsLayerNeededForOutput(bool FinalArtwork, int Layer);

void InstallPlotCallbacks(TPlotArcProc ArcProc, TPlotFillProc FillProc, TPlotPadProc PadProc,
    TPlotStringProc StringProc, TPlotTrackProc TrackProc, TPlotViaProc ViaProc);

// Rounded to whole mils.
void SetPlotOffset(TCoord DX, TCoord DY);
bool IsPlotMirrored(int Code);
// Whether the final-artwork options enable the plot, and how many plots they enable.
bool IsPlotEnabled(int Code);
int EnabledPlotCount();
// Moves the whole board by (DX, DY) and recomputes its extents (clears AbortRequested first): the print
// and pen-plot jobs put the board where the paper or the plotter wants it, and back.
void ShiftBoardForOutput(TCoord DX, TCoord DY);
TCoord PlotX(TCoord X);
TCoord PlotY(TCoord Y);

void WalkFinalPlot(TPlotCode Code);

// One record a final plot's walk hands to the procedure of its kind.
enum class TPlotItemKind : std::uint8_t { Arc, Fill, Pad, String, Track, Via };
struct TPlotItem {
    TPlotItemKind Kind;
    TPrimitive* Record;
};
using TPlotItemLists = std::array<std::vector<TPlotItem>, LastPlotCode + 1>;
// For each wanted code, exactly the records WalkFinalPlot(Code) would hand to the procedures, in its
// order, without calling them. The components, which every plot walks whole, are gone through once
// for all the plots. The installed procedures and CurrentPlotCode are left as they were.
void CollectFinalPlots(const std::array<bool, LastPlotCode + 1>& Wanted, TPlotItemLists& Lists);
void WalkCompositeLayer(TLayer Layer);
void WalkCompositeComponents();
void WalkCompositeVias();

TLayer CurrentPlotLayer();
bool IsOnCurrentPlot(int Layer);

void PlotArcFiltered(TArc* A);
void PlotFillFiltered(TFill* F);
void PlotPadFiltered(TPad* P);
void PlotStringFiltered(TStringPrim* S);
void PlotTrackFiltered(TTrack* T);
void PlotViaFiltered(TVia* V);
void PlotPadIfConnected(TPad* P);
void PlotViaIfConnected(TVia* V);

// Draw the primitive in the board window at its output position; the record is left as it was.
void ShowPlottedArc(TArc* A);
void ShowPlottedFill(TFill* F);
void ShowPlottedPad(TPad* P);
void ShowPlottedString(TStringPrim* S);
void ShowPlottedTrack(TTrack* T);
void ShowPlottedVia(TVia* V);
