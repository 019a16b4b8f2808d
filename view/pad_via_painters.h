// The painters of pads and vias: shapes per layer, reliefs, holes, plane marks, labels, passes.
#pragma once

#include "model/primitives.h"
#include "view/layer_colors.h"

void FillPadShape(TPad* Pad, TLayer Layer, TCoord Grow);
void OutlinePadShape(TPad* Pad, TLayer Layer, TCoord Grow);
void DrawReliefRing(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord SpokeWidth, std::int32_t Entries);

void PaintPad(TPad* Pad, TDrawMode Mode);
void PaintPadOnOwnLayer(TPad* Pad, TDrawMode Mode);
// On a mask, paste or plane layer, in the drawing mode already set.
void PaintPadOnLayer(TPad* Pad, TLayer Layer);
void PaintPadOnCurrentPlane(TPad* Pad, TDrawMode Mode);
void PaintPadHole(TPad* Pad, TDrawMode Mode);
void PaintPadPlaneConnection(TPad* Pad);
void PaintPadLabels(TPad* Pad, TDrawMode Mode);
// The designator and net name, in the colour left current, without the painter's tests.
void DrawPadLabels(TPad* Pad);
// The pad passes of a repaint, in dm_Normal: BeginPadPass reads the settings that the painters test for
// every pad (display mode, layer visibility, current layer, zoom, paint rectangle), and the pass painters
// then do what PaintPadHole and PaintPadLabels would, with the same interruption polls.
void BeginPadPass();
void PaintPadHoleInPass(TPad* Pad);
void PaintPadLabelsInPass(TPad* Pad);
// The same for the own-layer image and the side passes, as PaintPadOnOwnLayer(Pad, dm_Normal),
// PaintBottomSidePads, PaintTopSidePads and PaintOtherPads.
void PaintPadOnOwnLayerInPass(TPad* Pad);
void PaintBottomSidePadsInPass(TPad* Pad);
void PaintTopSidePadsInPass(TPad* Pad);
void PaintOtherPadsInPass(TPad* Pad);

// The side passes of the layer pass, in dm_Normal.
void PaintTopSidePads(TPad* Pad);
void PaintBottomSidePads(TPad* Pad);
void PaintOtherPads(TPad* Pad);
// The mask or paste pass of the current layer (19..22): the pads that qualify get their image there.
void PaintPadOnCurrentMask(TPad* Pad);

void PaintVia(TVia* Via, TDrawMode Mode);
void PaintViaDisc(TVia* Via, TDrawMode Mode);
void PaintViaHole(TVia* Via, TDrawMode Mode);
void PaintViaOnMask(TLayer Layer, TVia* Via);
void PaintViaTopMask(TVia* Via);
void PaintViaBottomMask(TVia* Via);
void PaintViaPlaneClearance(TVia* Via);
// The via pass of the repaint over the vias in the paint rectangle.
void PaintVias();
