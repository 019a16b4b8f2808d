// The letter hot keys that open popups at the pointer, the current-setting keys, and the value popups
// and value prompts that they and other commands use.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"

#include <cstdint>
#include <string>

// Whether a length typed without a unit is in mil; each value routine sets it before it runs.
extern bool ValueUnitIsMil;

// How a popup is shown: answers the command chosen (0 when dismissed). Tests replace it.
using TPopupRunner = int (*)(HMenu Popup, int X, int Y);
void SetPopupRunner(TPopupRunner Runner);

// Popup Position of the current menu bar at the pointer, with the overlays set aside.
void ShowMenuBarPopup(int Position);
// A named popup of commands at the pointer; the command chosen runs as an ordinary command.
void ShowNamedPopup(const std::string& MenuName);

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

// Installs the letter keys (284-308), the current-setting keys (329, 365-368, 388, 389, 465) and
// the zoom popup command (548) in the command table.
void RegisterHotKeyCommands();
