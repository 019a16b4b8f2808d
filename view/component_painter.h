// Components drawn whole: their owned primitives, the current side's pads last, multi-layer pads with
// their side shapes, the shown designator and comment; and the component passes of the repaint.
#pragma once

#include "model/primitives.h"

// True when the component's box meets the paint rectangle.
bool ComponentMeetsPaint(const TComponent* Component);

void DrawComponent(TComponent* Component);
void EraseComponent(TComponent* Component);
void DrawComponentXor(TComponent* Component);
// Everything but the pads, then the shown comment and designator.
void PaintComponentBody(TComponent* Component);
void PaintComponentMultiLayerSides(TComponent* Component);
void PaintComponentOtherSidePad(TPad* Pad);
void PaintComponentCurrentSidePad(TPad* Pad);
void PaintMultiLayerTopShape(TPad* Pad);
void PaintMultiLayerBottomShape(TPad* Pad);
void PaintMultiLayerMidShape(TPad* Pad);

// The component passes of RepaintBoard, after the vias and connections.
void PaintComponentPasses();
