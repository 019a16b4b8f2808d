// What every change to the board calls to show it: per kind a show and a hide that honour CleanRedraw,
// the direct draw, erase and XOR painters, the invalidation of a record's screen rectangle, the
// selection as a whole and the repaint of the whole window.
#pragma once

#include "model/primitives.h"
#include "platform/handles.h"

// CleanRedraw on: invalidate the record's rectangle; off: draw (show) or erase (hide) it at once.
void ShowConnection(TConnection* Connection);
void HideConnection(TConnection* Connection);
void ShowTrack(TTrack* Track);
void HideTrack(TTrack* Track);
void ShowPad(TPad* Pad);
void HidePad(TPad* Pad);
void ShowVia(TVia* Via);
void HideVia(TVia* Via);
void ShowFill(TFill* Fill);
void HideFill(TFill* Fill);
void ShowArc(TArc* Arc);
void HideArc(TArc* Arc);
void ShowString(TStringPrim* String);
void HideString(TStringPrim* String);
void ShowComponent(TComponent* Component);
void HideComponent(TComponent* Component);

// The painters in dm_Normal, dm_Erase and dm_Xor, on the paint context or, outside a paint, on the board
// window's own. DrawVia adds the plane clearance and the solder-mask opening of the current layer.
void DrawConnection(TConnection* Connection);
void EraseConnection(TConnection* Connection);
void DrawConnectionXor(TConnection* Connection);
void DrawTrack(TTrack* Track);
void EraseTrack(TTrack* Track);
void DrawTrackXor(TTrack* Track);
void DrawPad(TPad* Pad);
void ErasePad(TPad* Pad);
void DrawPadXor(TPad* Pad);
void DrawVia(TVia* Via);
void EraseVia(TVia* Via);
void DrawViaXor(TVia* Via);
void DrawFill(TFill* Fill);
void EraseFill(TFill* Fill);
void DrawFillXor(TFill* Fill);
void DrawArc(TArc* Arc);
void EraseArc(TArc* Arc);
void DrawArcXor(TArc* Arc);
void DrawString(TStringPrim* String);
void EraseString(TStringPrim* String);
void DrawStringXor(TStringPrim* String);

// The record's screen rectangle, grown by the clearance its error mark shows, marked for repaint.
void InvalidateConnection(TConnection* Connection);
void InvalidateTrack(TTrack* Track);
void InvalidatePad(TPad* Pad);
void InvalidateVia(TVia* Via);
void InvalidateFill(TFill* Fill);
void InvalidateArc(TArc* Arc);
void InvalidateString(TStringPrim* String);
// Also its two strings and, on a board with nets, its connections.
void InvalidateComponent(TComponent* Component);

// A board box (corners in any order) grown by Margin, clamped into the view, in client pixels with a
// pixel to spare on every side.
Rect BoardBoxToClientRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Margin);

void DrawNetConnections(TNet* Net);
void EraseNetConnections(TNet* Net);

// Every selected track, pad, fill, arc, via, string and component, in that order of kinds.
void ShowSelection();
void HideSelection();
void DrawSelection();
void EraseSelection();
void InvalidateSelection();

// Repaints the whole board window in the current background colour, then rebuilds the status line.
void RefreshBoardWindow();

// Fills the engines' redraw table (model/redraw_hooks.h) with the operations above.
void InstallRedrawHooks();
