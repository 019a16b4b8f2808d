// The value popups and value prompts of the current settings (track width, via size, string height,
// grids, zoom, layer, shove depth, rotation, draft code), the popups at the pointer that they use, and
// the delete question.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"
#include "view/grid_overlay.h"

#include <cstdint>
#include <string>

// Whether a length typed without a unit is in mil; each value routine sets it before it runs.
extern bool ValueUnitIsMil;

// How a popup is shown: answers the command chosen (0 when dismissed). Tests replace it.
using TPopupRunner = int (*)(HMenu Popup, int X, int Y);
void SetPopupRunner(TPopupRunner Runner);

// A popup at the pointer: the command chosen, 0 when dismissed.
int RunPopupAtPointer(HMenu Popup);

// The overlays erased and set aside, and the status message kept, while a popup is up.
struct TPopupScope {
    TOverlayPainterTable Saved {};
    std::string Message;
    TPopupScope();
    ~TPopupScope();
    TPopupScope(const TPopupScope&) = delete;
    TPopupScope& operator=(const TPopupScope&) = delete;
};

// Value is changed only on a valid choice or entry.
void PopupTrackWidth(TCoord& Value);
void PopupViaSize(TCoord& Value);
void PopupViaHoleSize(TCoord& Value);
void PopupStringHeight(TCoord& Value);
void PopupSnapGrid(double& Value);
void PopupVisibleGrid(double& Value);
// The zoom in pixels per unit, chosen as a factor in pixels per mil.
void PopupZoom(double& Value);
// False when no layer was chosen.
bool PickLayerFromPopup(std::int16_t& Layer);

bool PromptTrackWidth(TCoord& Value);
bool PromptViaSize(TCoord& Value);
bool PromptViaHoleSize(TCoord& Value);
bool PromptStringHeight(TCoord& Value);
bool PromptSnapGrid(double& Value);
bool PromptComponentGrid(double& Value);
bool PromptVisibleGrid(double& Value);
bool PromptZoomFactor(double& Value);
bool PromptShoveDepth(std::int16_t& Value);
bool PromptRotationAngle(double& Value);
bool PromptDraftCode(std::int16_t& Value);
// 6 (Yes) unless the delete question is on and answered No.
int ConfirmDeleteItem();
