// The drawing mode, the drawing colour and the layer colour table over the drawing layer.
#include "view/layer_colors.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "view/drawing_layer.h"
#include "view/view_transform.h"

#include <array>
#include <string>

namespace {

// Holds the drawing mode, the drawing colour and the colour of each display slot, and passes mode
// and slot changes on to the drawing layer only when they differ from what was last set. Painters
// choose a mode with SetDrawMode and then a colour with SelectLayerColor, whose memory covers both
// slot and mode. Code that changes the drawing state by another route must call
// InvalidateDrawCache or ForgetLayerColorSlot, or the next selection may be skipped as already
// done. The table below is indexed by slot number, so entry 0 is a filler.
constexpr std::array<TColorRef, LastDisplaySlot + 1> FactoryColors = {
    0, MakeRgb(255, 0, 0), // 1 Top Layer
    MakeRgb(128, 0, 0), // 2 Mid Layer 1
    MakeRgb(0, 128, 0), // 3
    MakeRgb(0, 255, 0), // 4
    MakeRgb(0, 0, 128), // 5
    MakeRgb(0, 255, 255), // 6
    MakeRgb(128, 0, 128), // 7
    MakeRgb(255, 0, 255), // 8
    MakeRgb(128, 128, 0), // 9
    MakeRgb(255, 255, 0), // 10
    MakeRgb(128, 128, 128), // 11
    MakeRgb(255, 255, 255), // 12
    MakeRgb(128, 0, 128), // 13
    MakeRgb(0, 128, 128), // 14
    MakeRgb(192, 192, 192), // 15 Mid Layer 14
    MakeRgb(0, 0, 255), // 16 Bottom Layer
    MakeRgb(255, 255, 0), // 17 Top Overlay
    MakeRgb(128, 128, 0), // 18 Bottom Overlay
    MakeRgb(128, 128, 128), // 19 Top Paste
    MakeRgb(128, 0, 0), // 20 Bottom Paste
    MakeRgb(128, 0, 128), // 21 Top Solder
    MakeRgb(255, 0, 255), // 22 Bottom Solder
    MakeRgb(0, 128, 0), // 23 Internal Plane 1
    MakeRgb(128, 0, 0), // 24
    MakeRgb(128, 0, 128), // 25
    MakeRgb(0, 128, 128), // 26 Internal Plane 4
    MakeRgb(128, 0, 0), // 27 Drill Guide
    MakeRgb(255, 0, 255), // 28 Keep Out
    MakeRgb(255, 0, 255), // 29 Mechanical 1
    MakeRgb(128, 0, 128), // 30
    MakeRgb(0, 128, 0), // 31
    MakeRgb(128, 128, 0), // 32 Mechanical 4
    MakeRgb(255, 0, 42), // 33 Drill Drawing
    MakeRgb(192, 192, 192), // 34 Multi-Layer
    MakeRgb(0, 0, 0), // 35 Background
    MakeRgb(0, 128, 128), // 36 Ratsnest
    MakeRgb(0, 255, 0), // 37 DRC Errors
    MakeRgb(255, 255, 255), // 38 Selections
    MakeRgb(128, 128, 0), // 39 Grid 1
    MakeRgb(0, 128, 128), // 40 Grid 2
    MakeRgb(0, 0, 128), // 41 Pad Holes
    MakeRgb(128, 0, 0), // 42 Via Holes
};

// The working copy that SetLayerColor edits; the factory table stays untouched for defaults and
// resets.
std::array<TColorRef, LastDisplaySlot + 1> LayerColors = FactoryColors;
TDrawMode CurrentDrawMode = dm_None;
TColorRef CurrentDrawColor = 0;
// -1 means that no slot is remembered, so the next SelectLayerColor sends its colour.
int LastColorSlot = -1;
TDrawMode DrawModeAtLastSlot = dm_None;
HGdiObj BoardWindowBackground = 0;

} // namespace

// The remembered mode and slot are dropped along with the colours; otherwise selecting the same
// slot again would keep the old pen colour.
void InitLayerColorTable()
{
    LayerColors = FactoryColors;
    CurrentDrawMode = dm_None;
    LastColorSlot = -1;
    DrawModeAtLastSlot = dm_None;
}

TColorRef GetDefaultLayerColor(int Slot)
{
    return IsDisplaySlot(Slot) ? FactoryColors[static_cast<std::size_t>(Slot)] : 0;
}

void SetDrawMode(TDrawMode Mode)
{
    if (Mode == CurrentDrawMode)
        return;
    CurrentDrawMode = Mode;
    switch (Mode) {
    case dm_Copy:
        SetWriteMode(wr_Copy);
        break;
    case dm_Erase:
        SetWriteMode(wr_Erase);
        // The background colour is read when erase mode is entered, not at each drawing call.
        SetBackgroundColor(GetLayerColor(BackgroundSlot));
        break;
    case dm_Normal:
        // The transparency setting is read on entering the mode, so a change made during dm_Normal
        // takes effect after InvalidateDrawCache. Without settings, layers are drawn opaque.
        SetWriteMode(SessionSettings && SessionSettings->TransparentLayers ? wr_Merge : wr_Copy);
        break;
    case dm_Xor:
        SetWriteMode(wr_Xor);
        break;
    case dm_Opaque:
        SetWriteMode(wr_Opaque);
        break;
    default:
        break;
    }
}

TDrawMode GetDrawMode()
{
    return CurrentDrawMode;
}

// Does not touch the remembered slot. After a direct call, selecting that slot again in the same
// mode would return early, so call ForgetLayerColorSlot first.
void SetDrawColor(TColorRef Color)
{
    CurrentDrawColor = Color;
    SetPenColor(Color);
}

TColorRef GetDrawColor()
{
    return CurrentDrawColor;
}

void SelectLayerColor(int Slot)
{
    // The substitution comes before the cache test, so a change of current layer is noticed. With
    // the option on and layer 1 current, multi-layer items take slot 1's colour instead of slot
    // 34's.
    if (Slot == MultiLayer && SessionSettings && SessionSettings->MultiLayerInCurrentColor
        && IsSignalLayer(GetCurrentLayer()))
        Slot = GetCurrentLayer();
    if (Slot == LastColorSlot && CurrentDrawMode == DrawModeAtLastSlot)
        return;
    DrawModeAtLastSlot = CurrentDrawMode;
    LastColorSlot = Slot;
    SetDrawColor(Slot > 0 ? GetLayerColor(Slot) : 0);
}

TColorRef GetLayerColor(int Slot)
{
    return IsDisplaySlot(Slot) ? LayerColors[static_cast<std::size_t>(Slot)] : 0;
}

void SetLayerColor(int Slot, TColorRef Color)
{
    if (!IsDisplaySlot(Slot))
        return;
    LayerColors[static_cast<std::size_t>(Slot)] = Color;
    // Only the memory is cleared, not the pen; the new colour reaches the drawing layer at the
    // next SelectLayerColor.
    if (Slot == LastColorSlot)
        LastColorSlot = -1;
}

void ForgetLayerColorSlot()
{
    LastColorSlot = -1;
}

// Goes further than ForgetLayerColorSlot: the mode and the drawing layer's own cache are dropped
// too, so the next real mode and slot are both sent again.
void InvalidateDrawCache()
{
    CurrentDrawMode = dm_None;
    LastColorSlot = -1;
    ResetDrawingCache();
}

// Refreshes the client rectangle first, so that the fill covers the window's present size. Copy
// mode and the background colour stay in force afterwards; callers must select their own.
void ClearBoardWindow()
{
    RefreshBoardClientRect();
    SetDrawMode(dm_Copy);
    SelectLayerColor(BackgroundSlot);
    FillRectangle(GetClientLeft(), GetClientTop(), GetClientRight(), GetClientBottom());
}

void SetBoardWindowBackground(TColorRef Color)
{
    HGdiObj Old = BoardWindowBackground;
    // The new brush is stored before the old one is deleted, so the variable never holds a deleted
    // handle.
    BoardWindowBackground = CreateSolidBrush(Color);
    if (Old)
        DeleteObject(Old);
}

std::uint32_t GetBoardWindowBackground()
{
    return BoardWindowBackground;
}

void FillScreenRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    FillRectangle(X1, Y1, X2, Y2);
}

void DrawBoardLabel(std::string_view Text, TCoord X, TCoord Y)
{
    Text = Text.substr(0, 80);
    // Converts the local copies of X and Y in place, so from here on they are screen coordinates.
    BoardToScreenPoint(X, Y);
    if (!Text.empty())
        DrawCenteredText(X, Y, Text);
}
