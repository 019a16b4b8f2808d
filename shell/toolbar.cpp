// The toolbox: its buttons, their layout and painting, and the click that posts a button's command.
#include "shell/toolbar.h"

#include "platform/gdi.h"
#include "platform/resource_images.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "uikit/service_routines.h"
#include "view/pick_loop.h"

#include <algorithm>

// Runs a strip of picture buttons whose table pairs each bitmap with the command it posts. The
// constructor loads and places the buttons, and a resize places them again. Painting goes through
// an off-screen bitmap, with ButtonDC open only while Paint runs. WMLButtonDown follows a click in
// its own message loop and posts the command if the pointer is released over the same button. That
// button then stays down, remembered in PressedIndex, until Reset clears it.
const TToolButtonEntry ToolButtonTable[ToolButtonCount] = {
    { "File_Open", 111 },
    { "File_Save", 114 },
    { "File_Print", 504 },
    { "Zoom_All", 539 },
    { "Zoom_Window", 549 },
    { "Zoom_Redraw", 547 },
    { "Selection_Cut", 30 },
    { "Selection_Paste", 39 },
    { "Select_Inside", 32 },
    { "De_Select_All", 45 },
    { "Selection_Move", 38 },
    { "Snap_Grid", 389 },
    { "Place_Arc", 231 },
    { "Place_Component", 233 },
    { "Place_Fill", 234 },
    { "Place_Pad", 235 },
    { "Place_String", 236 },
    { "Place_Track", 248 },
    { "Place_Via", 237 },
    { "Place_Array", 505 },
    { "AUTO_MANUAL", 280 },
    { "ADD_CONNECTS", 1 },
    { "ALIGN_COMPONENTS", 20 },
    { "Library_List", 173 },
    { "Run_Schematic", 302 },
    { "Edit_Undo", 99 },
    { "Edit_Redo", 98 },
    { "Help_Help", 124 },
};

namespace {

constexpr int ButtonPitch = ToolbarMargin + ToolbarCell; // 27
// One pixel more than the cell used for hit tests. At a pitch of 27, two pixels stay free between
// neighbouring buttons.
constexpr int DrawnButton = 25;
constexpr int HelpLineOffset = 1000;
constexpr ColorRef Grey = RGB(128, 128, 128);

int StripHeight()
{
    // With one-pixel borders this is 2 + 6 + 24 - 1 = 31, a client height of 29. The first row
    // starts at 2 and the second at 29, just out of sight.
    return 2 * GetSystemMetrics(SM_CYBORDER) + 2 * ToolbarMargin + ToolbarCell - 1;
}

void Line(HDc Dc, int X1, int Y1, int X2, int Y2)
{
    MoveTo(Dc, X1, Y1);
    LineTo(Dc, X2, Y2);
}

Point PointOf(const Message& Msg)
{
    // The halves are read as signed because a captured pointer left of or above the strip has
    // negative coordinates.
    return { SignedLoWord(static_cast<std::uintptr_t>(Msg.lparam)),
        SignedHiWord(static_cast<std::uintptr_t>(Msg.lparam)) };
}

} // namespace

TToolButton::TToolButton(const std::string& Name, int Cmd)
    : BitmapName(Name)
    , Command(static_cast<std::int16_t>(Cmd))
{
    Bitmap = LoadBitmapResource(BitmapName);
    BitmapInfo = GetBitmapResourceSize(BitmapName);
}

TToolButton::~TToolButton()
{
    // The button owns its bitmap, which is why the class cannot be copied: two copies would delete
    // the same handle.
    if (Bitmap)
        DeleteObject(Bitmap);
}

TToolBar::TToolBar(Window* Parent, const std::string& Title)
    : Window(Parent, Title)
{
    Rect ParentClient;
    GetClientRect(Parent->Handle(), ParentClient);
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = ParentClient.Width();
    Attr.H = StripHeight();
    for (const TToolButtonEntry& Entry : ToolButtonTable)
        Buttons.push_back(std::make_unique<TToolButton>(Entry.BitmapName, Entry.Command));
    PlaceButtons(Attr.W);
    Bind(WM_LBUTTONDOWN, &TToolBar::WMLButtonDown);
    Bind(WM_MOUSEMOVE, &TToolBar::WMMouseMove);
    Bind(WM_SYSCOMMAND, &TToolBar::WMSysCommand);
    Bind(WM_SIZE, &TToolBar::WMSize);
}

// Buttons beyond the first row fall into rows the one-row strip does not show; the layout follows the
// frame's width, so widening the frame brings them back.
void TToolBar::PlaceButtons(int Width)
{
    // A width of 640 gives 23 columns, so index 23 opens the second row. The lower bound of 1
    // avoids a division by zero in a very narrow window.
    int Columns = std::max(1, Width / ButtonPitch);
    for (std::size_t I = 0; I < Buttons.size(); ++I) {
        int Row = static_cast<int>(I) / Columns;
        int Column = static_cast<int>(I) % Columns;
        int Left = ToolbarMargin * (Column + 1) + ToolbarCell * Column - 1;
        int Top = ToolbarMargin * (Row + 1) + ToolbarCell * Row - 1;
        Buttons[I]->Rect = { Left, Top, Left + ToolbarCell, Top + ToolbarCell };
    }
}

void TToolBar::GetWindowClass(WindowClass& Class)
{
    Window::GetWindowClass(Class);
    // Every pixel is painted by the strip itself.
    Class.Background = 0;
}

void TToolBar::SetupWindow()
{
    Window::SetupWindow();
    ToolbarWindowHandle = Handle();
}

void TToolBar::WMSize(Message& Msg)
{
    Rect Client;
    // The constructor places buttons by the outer width, so both borders are added back here to
    // get the same number of columns.
    if (GetClientRect(Handle(), Client) && Client.Width() > 0)
        PlaceButtons(Client.Width() + 2 * GetSystemMetrics(SM_CXBORDER));
    InvalidateRect(Handle(), nullptr, false);
    DefaultProcessing(Msg);
}

void TToolBar::PaintButton(HDc Dc, const TToolButton& B, HGdiObj GreyPen)
{
    int L = B.Rect.left, T = B.Rect.top;
    HGdiObj OldBrush = SelectObject(Dc, GetStockObject(LTGRAY_BRUSH));
    HGdiObj OldPen = SelectObject(Dc, GetStockObject(BLACK_PEN));
    Rectangle(Dc, L, T, L + DrawnButton, T + DrawnButton);
    for (Point P : { Point { L, T }, Point { L, T + 24 }, Point { L + 24, T + 24 }, Point { L + 24, T } })
        SetPixel(Dc, P.x, P.y, Grey);
    // A released button has a white top and left edge and a double grey edge at the bottom and
    // right. A pressed one has only a grey line at the top and left.
    if (!B.Pressed) {
        SelectObject(Dc, GetStockObject(WHITE_PEN));
        Line(Dc, L + 1, T + 1, L + 22, T + 1);
        Line(Dc, L + 1, T + 1, L + 1, T + 22);
        SelectObject(Dc, GreyPen);
        Line(Dc, L + 1, T + 23, L + 23, T + 23);
        Line(Dc, L + 2, T + 22, L + 23, T + 22);
        Line(Dc, L + 23, T + 1, L + 23, T + 23);
        Line(Dc, L + 22, T + 2, L + 22, T + 23);
    } else {
        SelectObject(Dc, GreyPen);
        Line(Dc, L + 1, T + 1, L + 23, T + 1);
        Line(Dc, L + 1, T + 1, L + 1, T + 23);
    }
    // The grey pen must be out of the device context before Paint deletes it.
    SelectObject(Dc, OldPen);
    SelectObject(Dc, OldBrush);
    if (B.Bitmap && ButtonDC) {
        HGdiObj Old = SelectObject(ButtonDC, B.Bitmap);
        // The picture moves two pixels down and right while pressed, in step with the changed
        // edges.
        int D = B.Pressed ? 5 : 3;
        BitBlt(Dc, L + D, T + D, ToolPictureSize, ToolPictureSize, ButtonDC, 0, 0, SRCCOPY);
        SelectObject(ButtonDC, Old);
    }
}

void TToolBar::Paint(HDc Dc, const PaintInfo&)
{
    Rect Client;
    GetClientRect(Handle(), Client);
    if (Client.IsEmpty())
        return;
    // Painted off-screen first, so the strip never flickers through half-drawn buttons.
    HDc Memory = CreateCompatibleDC(Dc);
    HGdiObj Surface = Memory ? CreateCompatibleBitmap(Dc, Client.Width(), Client.Height()) : 0;
    if (!Memory || !Surface) {
        if (Memory)
            DeleteDC(Memory);
        return;
    }
    HGdiObj OldSurface = SelectObject(Memory, Surface);
    FillRect(Memory, Client, GetStockObject(LTGRAY_BRUSH));
    ButtonDC = CreateCompatibleDC(Dc);
    HGdiObj GreyPen = CreatePen(PS_SOLID, 1, Grey);
    for (const auto& B : Buttons)
        PaintButton(Memory, *B, GreyPen);
    BitBlt(Dc, 0, 0, Client.Width(), Client.Height(), Memory, 0, 0, SRCCOPY);
    SelectObject(Memory, GetStockObject(NULL_PEN));
    // The bitmap is taken out of the memory context first, since a bitmap still selected there
    // cannot be deleted.
    SelectObject(Memory, OldSurface);
    DeleteDC(Memory);
    DeleteObject(Surface);
    if (ButtonDC)
        DeleteDC(ButtonDC);
    ButtonDC = 0;
    DeleteObject(GreyPen);
}

TToolButton* TToolBar::ButtonAt(int X, int Y, int* Index) const
{
    for (std::size_t I = 0; I < Buttons.size(); ++I)
        if (PtInRect(Buttons[I]->Rect, { X, Y })) {
            if (Index)
                *Index = static_cast<int>(I);
            return Buttons[I].get();
        }
    return nullptr;
}

// Releases every button and forgets PressedIndex, so that the next click on the same button counts
// as a new press.
void TToolBar::Reset()
{
    for (auto& B : Buttons)
        B->Pressed = 0;
    InvalidateRect(Handle(), nullptr, false);
    PressedIndex = -1;
}

void TToolBar::RedrawNow()
{
    InvalidateRect(Handle(), nullptr, false);
    UpdateWindow(Handle());
}

void TToolBar::WMLButtonDown(Message& Msg)
{
    Point P = PointOf(Msg);
    int Index = -1;
    TToolButton* Hit = ButtonAt(P.x, P.y, &Index);
    if (!Hit)
        return;
    // A click on the button that is still down only releases it and posts nothing.
    if (Index == PressedIndex) {
        Reset();
        return;
    }
    Hit->Pressed = 1;
    if (PressedIndex >= 0 && PressedIndex < static_cast<int>(Buttons.size()))
        Buttons[static_cast<std::size_t>(PressedIndex)]->Pressed = 0;
    PressedIndex = static_cast<std::int16_t>(Index);
    RedrawNow();
    // With the capture set, the button-up arrives here even if the pointer has left the strip.
    SetCapture(Handle());

    // Follows the pointer until the button comes up: the button shows pressed only while the pointer
    // is over it, and the help line follows the button under the pointer.
    TToolButton* Under = Hit;
    bool Released = false;
    while (!Released) {
        Message M;
        // Paint messages for any window are dispatched, so the rest of the screen stays up to date
        // while this loop holds control.
        if (PeekMessage(M, 0, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessage(M);
        if (PeekMessage(M, Handle(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
            Released = true;
            Point Q = PointOf(M);
            Under = ButtonAt(Q.x, Q.y);
        } else if (PeekMessage(M, Handle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
            Point Q = PointOf(M);
            Under = ButtonAt(Q.x, Q.y);
            ShowButtonHelp(Under);
        } else if (GetCapture() != Handle() || !IsWindow(Handle())) {
            // The capture went elsewhere: the button-up will not come to us.
            Under = nullptr;
            break;
        } else {
            WaitMessage(50);
            continue;
        }
        std::uint8_t Shown = Under == Hit ? 1 : 0;
        // Redraws only when the pointer crosses the button's edge, not on every move.
        if (Shown != Hit->Pressed) {
            Hit->Pressed = Shown;
            RedrawNow();
        }
    }
    ReleaseCapture();
    // The command is posted, not run here, so this handler returns before it starts. The button is
    // left pressed on purpose; letting go elsewhere resets it.
    if (Under == Hit) {
        PostCommand(Hit->Command);
        SetAutoPanArmed(false);
    } else {
        Reset();
    }
}

void TToolBar::WMMouseMove(Message& Msg)
{
    DefaultProcessing(Msg);
    Point P = PointOf(Msg);
    ShowButtonHelp(ButtonAt(P.x, P.y));
}

void TToolBar::WMSysCommand(Message& Msg)
{
    // Windows uses the low four bits of the command internally, so they are masked off. Closing
    // only hides the strip, which keeps its window and buttons for showing it again.
    if ((Msg.wparam & 0xFFF0) == SC_CLOSE) {
        ShowWindow(Handle(), SW_HIDE);
        return;
    }
    DefaultProcessing(Msg);
}

void ShowButtonHelp(const TToolButton* Button)
{
    // Help strings are numbered 1000 above their command: Zoom_All, command 539, reads string
    // 1539.
    SendStatusText2(Button ? LoadStringText(Button->Command + HelpLineOffset) : std::string());
}

int ToolbarHeight()
{
    // A hidden strip counts as height 0, though its window still has a size.
    if (!IsToolbarShown())
        return 0;
    Rect R;
    return GetWindowRect(ToolbarWindowHandle, R) ? R.Height() : 0;
}

void EnableToolbar()
{
    if (ToolbarWindowHandle)
        EnableWindow(ToolbarWindowHandle, true);
}

void DisableToolbar()
{
    if (ToolbarWindowHandle)
        EnableWindow(ToolbarWindowHandle, false);
}

void ResetToolbar()
{
    // Reset invalidates the window, so the object, the handle and a live window must all be there
    // first.
    if (ToolBar && ToolbarWindowHandle && IsWindow(ToolbarWindowHandle))
        ToolBar->Reset();
}
