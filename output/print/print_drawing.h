// The print drawing layer: the printer's device context, the one cached pen or brush, board units to
// logical printer units, the board-to-page transform and page tests, and the drawing operations the
// print procedures use (lines from the end nearer the pen, boxes, discs, obrounds, octagons, arcs,
// the draft outlines and stroke-font text). The print job sets the page geometry.
#pragma once

#include "model/model_types.h"
#include "output/print/print_device.h"

#include <array>
#include <memory>
#include <string>

// Logical coordinates are kept within this many units of the page origin.
constexpr int DeviceUnitLimit = 32000;

extern std::unique_ptr<TPrintDevice> PrinterDC;
// Colour of each layer and display slot for the job, indexed 1..42.
extern std::array<TColorRef, 43> WorkColors;

// Page geometry, set by the job.
extern double PrintUnitFactor; // board mils per logical unit
extern TCoord PageOriginX, PageOriginY;
struct TPageClip {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
extern TPageClip PageClipRect;
extern bool PanelMode;

// Pens and brushes made for the job (the cache keeps this low).
extern int PrintPensMade, PrintBrushesMade;

// Opens the chosen printer of the board's options; false when it cannot be opened.
bool CreatePrinterDC();
void DeletePrinterDC();
bool IsPlotterDevice();
bool IsPostScriptDevice();

void SetPrintDrawColor(int Layer); // -1 white
void SelectPrintPen();
void SelectPrintBrush();
void ReleasePen();
void ReleaseBrush();
void ResetDrawingObjects();
void SetPrintPenWidth(TCoord W);
void SelectLayerPen(int Layer);
void SelectLayerPenWidth(int Layer, TCoord W);
void SelectLayerBrush(int Layer);
void SelectBlackPen();
void SelectBlackBrush();

// Board length or page position to logical units, rounded and held within the unit limit.
int ToDeviceUnits(TCoord V);
void ToPagePosition(TCoord& X, TCoord& Y);
bool RectOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
bool IsAreaOffPage(TCoord X, TCoord Y, TCoord HX, TCoord HY);
bool SegmentOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);

// Device operations on page positions.
void PrintMoveTo(TCoord X, TCoord Y);
void PrintLineTo(TCoord X, TCoord Y);
void PrintSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DeviceRectangle(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DeviceEllipse(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DeviceRoundRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W, TCoord H);
void DeviceQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4);
void DeviceArc(TCoord X, TCoord Y, double Start, double End, TCoord R);

// Drawing operations on board coordinates (those marked page take page positions).
void DrawPrintLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void DrawHairline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DrawQuadOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4);
void FillPrintQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4);
void DrawRectangleOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void DrawRectangleAround(TCoord X, TCoord Y, TCoord HX, TCoord HY); // page
void DrawRoundShape(TCoord X, TCoord Y, TCoord HX, TCoord HY); // page
void DrawOctagon(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle); // page
void RotateDevicePoint(int& DX, int& DY, double Angle);
void DrawTrackOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W);
void DrawArcOutline(TCoord X, TCoord Y, double Start, double End, TCoord R, TCoord W);
void DrawPrintArc(TCoord X, TCoord Y, double Start, double End, TCoord R, TCoord W);
void DrawStrokeText(const std::string& Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font);
void DrawStrokeTextHairline(const std::string& Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth,
    double Rotation, bool Mirrored, int Font);
