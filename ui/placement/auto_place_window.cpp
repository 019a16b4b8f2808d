// The global placement window.
#include "ui/placement/auto_place_window.h"

#include "model/board.h"
#include "model/model_types.h"
#include "placement/overlap_removal.h"
#include "placement/placement_statistics.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "services/confirmations.h"
#include "services/date_time.h"
#include "services/services.h"
#include "uikit/frame_access.h"
#include "view/layer_colors.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// Runs the annealer inside an MDI child without blocking the program: each WM_ANNEAL_SLICE message
// does a short stretch of trials and posts the next. Running is the central state; StartCommand
// sets it, EndRun clears it, and closing, optimizing and starting all depend on it. A close during
// a run only requests a stop, and the window closes itself once the last slice has ended. The
// active window is tracked by focus and MDI activation, so that the menu commands reach the right
// one, and Paint draws from the model and annealer held in Run.
TAutoPlaceWindow* ActivePlacementWindow = nullptr;

namespace {

constexpr int TopOverlaySlot = TopOverlayLayer;
constexpr int BottomOverlaySlot = BottomOverlayLayer;
constexpr int KeepOutSlot = KeepOutLayer;
constexpr int PlacementMenuWindowPosition = 1;
constexpr int FullMenuWindowPosition = 9;
constexpr int StatisticsLineHeight = 17;
constexpr ColorRef StatisticsTextColor = RGB(255, 255, 255);
constexpr int ProgressTextRise = 19;
// A slice of trials lasts about this long, so input between slices is answered at once.
constexpr auto SliceTime = std::chrono::milliseconds(30);
constexpr std::int64_t TrialsPerCheck = 100;

// Board to window pixels inside the drawing rectangle.
struct TPlacementView {
    // Board units per pixel on each axis. Board Y grows upwards and window Y downwards, so Y
    // subtracts from Bottom: with Bottom 400, Y1 0 and UnitsY 1000, board Y 50000 lands on pixel
    // 350.
    double UnitsX = 1.0, UnitsY = 1.0;
    int Left = 0, Bottom = 0;
    TCoord X1 = 0, Y1 = 0;
    int X(TCoord V) const { return Left + static_cast<int>(std::lround((V - X1) / UnitsX)); }
    int Y(TCoord V) const { return Bottom - static_cast<int>(std::lround((V - Y1) / UnitsY)); }
};

void DrawItems(HDc Dc, int Y, const std::vector<TStatisticsItem>& Items)
{
    for (const TStatisticsItem& I : Items) {
        TextOut(Dc, I.LabelX, Y, I.Label);
        if (!I.Value.empty())
            TextOut(Dc, I.ValueX, Y, I.Value);
    }
}

// Returns the object that was selected before; the caller must give it to RestorePen, which also
// deletes the new pen.
HGdiObj SelectNewPen(HDc Dc, int Slot)
{
    return SelectObject(Dc, CreatePen(PS_SOLID, 1, GetLayerColor(Slot)));
}

void RestorePen(HDc Dc, HGdiObj Old)
{
    // The old object goes back first, since a pen must not be deleted while it is selected;
    // SelectObject returns the pen to delete.
    DeleteObject(SelectObject(Dc, Old));
}

} // namespace

TAutoPlaceWindow::TAutoPlaceWindow(
    MdiClient* Client, const std::string& Title, TBoard* Board, double Dx, double Dy, std::uint32_t Seed)
    : MdiChild(Client, Title)
    , Run(Board, Dx, Dy, Seed)
{
    // The window opens over the board's own window, clipped to end 3 pixels inside the client
    // area. With a client 1000 wide, X at 200 and a board window 900 wide, W becomes min(900, 797)
    // = 797.
    if (Board && Board->Window) {
        Rect R;
        if (GetWindowRect(Board->Window, R)) {
            Point P { R.left, R.top };
            ScreenToClient(MdiClientHandle, P);
            Rect Client;
            GetClientRect(MdiClientHandle, Client);
            Attr.X = std::max(P.x, 3);
            Attr.Y = std::max(P.y, 3);
            Attr.W = std::max(1, std::min(R.Width(), Client.Width() - 3 - Attr.X));
            Attr.H = std::max(1, std::min(R.Height(), Client.Height() - 3 - Attr.Y));
        }
    }
    Bind(WM_ANNEAL_SLICE, &TAutoPlaceWindow::WMAnnealSlice);
    Bind(WM_SETFOCUS, &TAutoPlaceWindow::WMSetFocus);
    Bind(WM_KILLFOCUS, &TAutoPlaceWindow::WMKillFocus);
    Bind(WM_MDIACTIVATE, &TAutoPlaceWindow::WMMdiActivate);
    Bind(WM_TIMER, &TAutoPlaceWindow::WMTimer);
    Bind(WM_SYSCOMMAND, &TAutoPlaceWindow::WMSysCommand);
    BindCommand(StartAnnealerCommand, &TAutoPlaceWindow::StartCommand);
    BindCommand(FinishAutoPlaceCommand, &TAutoPlaceWindow::FinishCommand);
}

TAutoPlaceWindow::~TAutoPlaceWindow()
{
    // Another placement window may have become the active one meanwhile, so the pointer is cleared
    // only if it is still this one.
    if (ActivePlacementWindow == this)
        ActivePlacementWindow = nullptr;
    ShowFrameMenu(FullFrameMenu, FullMenuWindowPosition);
    if (Handle())
        KillTimer(Handle(), PlacementRedrawTimer);
    // Only now may the board close again.
    Run.Done();
}

void TAutoPlaceWindow::SetupWindow()
{
    MdiChild::SetupWindow();
    Running = false;
    Run.Annealer.StopRequested = false;
    if (Run.Board && Run.Board == CurrentBoard)
        Run.Start();
}

bool TAutoPlaceWindow::ConfirmStop()
{
    return ConfirmAbortAutoPlace();
}

bool TAutoPlaceWindow::CanClose()
{
    // While running, the answer is false even after a confirmed stop. EndRun later clears Running
    // and posts WM_CLOSE, and that second close gets through here.
    if (!Running)
        return true;
    // The annealer closes the window once it has stopped.
    if (ConfirmStop())
        Run.RequestStop();
    return false;
}

void TAutoPlaceWindow::AskClose()
{
    if (!ConfirmStop())
        return;
    if (Running)
        Run.RequestStop();
    else
        PostMessage(Handle(), WM_CLOSE);
}

void TAutoPlaceWindow::WMSysCommand(Message& Msg)
{
    // The low four bits of a WM_SYSCOMMAND code are used by the system and have to be masked off
    // before comparing. Returning without the default processing keeps the window open during a
    // run.
    if ((Msg.wparam & 0xFFF0) == SC_CLOSE && Running) {
        if (ConfirmStop())
            Run.RequestStop();
        return;
    }
    DefaultProcessing(Msg);
}

void TAutoPlaceWindow::TakeMenu()
{
    ActivePlacementWindow = this;
    // Focus and activation both come here, often for the same switch, so the menu is exchanged
    // only if another one is showing.
    if (ShownFrameMenu() != PlacementFrameMenu)
        ShowFrameMenu(PlacementFrameMenu, PlacementMenuWindowPosition);
}

void TAutoPlaceWindow::WMSetFocus(Message& Msg)
{
    TakeMenu();
    DefaultProcessing(Msg);
}

// The window the designer brings to the front is the one the placement menu acts on, whether or not
// the keyboard focus has followed it yet.
void TAutoPlaceWindow::WMMdiActivate(Message& Msg)
{
    // WM_MDIACTIVATE goes to the window losing activation as well; lparam names the one gaining
    // it.
    if (static_cast<HWindow>(Msg.lparam) == Handle())
        TakeMenu();
    DefaultProcessing(Msg);
}

void TAutoPlaceWindow::WMKillFocus(Message& Msg)
{
    if (ActivePlacementWindow == this)
        ActivePlacementWindow = nullptr;
    DefaultProcessing(Msg);
}

void TAutoPlaceWindow::WMTimer(Message& Msg)
{
    if (Msg.wparam != PlacementRedrawTimer) {
        DefaultProcessing(Msg);
        return;
    }
    if (!Run.Annealer.Finished)
        Repaint();
}

void TAutoPlaceWindow::StartCommand(Message&)
{
    // Keeps a second start from setting up a second chain of slices, and ignores a start when
    // there is no model or nothing being annealed.
    if (Running || !HasModel() || !Run.Annealer.Annealing)
        return;
    SetTimer(Handle(), PlacementRedrawTimer, PlacementRedrawPeriod);
    Running = true;
    // Running is already true while the message is shown, so another start command is turned away;
    // timer and flag are then taken back.
    if (Run.Annealer.NothingToPlace) {
        ShowNoUnlockedComponents();
        KillTimer(Handle(), PlacementRedrawTimer);
        Running = false;
        return;
    }
    PostMessage(Handle(), WM_ANNEAL_SLICE);
}

void TAutoPlaceWindow::WMAnnealSlice(Message&)
{
    // Drops a slice message that is handled after the run has ended.
    if (!Running)
        return;
    const auto Start = std::chrono::steady_clock::now();
    bool More = true;
    // At least one batch is done, and the clock is read only between batches. If 100 trials took
    // 12 ms, the slice would end after the third batch, at 36 ms.
    do
        More = Run.Step(TrialsPerCheck);
    while (More && std::chrono::steady_clock::now() - Start < SliceTime);
    if (More)
        PostMessage(Handle(), WM_ANNEAL_SLICE);
    else
        EndRun();
}

void TAutoPlaceWindow::EndRun()
{
    KillTimer(Handle(), PlacementRedrawTimer);
    // Cleared before any message is posted below, because CanClose refuses WM_CLOSE while it is
    // set.
    Running = false;
    if (Run.Annealer.StopRequested) {
        ReleasePlacementModel(Run.Model);
        PostMessage(Handle(), WM_CLOSE);
        return;
    }
    Repaint();
    if (Run.Annealer.Finished)
        PostMessage(Handle(), WM_COMMAND, static_cast<WParam>(FinishAutoPlaceCommand));
}

void TAutoPlaceWindow::FinishCommand(Message&)
{
    if (!HasModel())
        return;
    Run.Finish();
    ShowAutoPlaceFinished();
}

void TAutoPlaceWindow::UpdatePcb()
{
    if (HasModel())
        Run.UpdateBoard();
}

void TAutoPlaceWindow::ToggleRatsNest()
{
    ShowRatsNest = !ShowRatsNest;
    Repaint();
}

void TAutoPlaceWindow::ToggleComponents()
{
    ShowComponents = !ShowComponents;
    Repaint();
}

void TAutoPlaceWindow::ToggleKeepOuts()
{
    ShowKeepOuts = !ShowKeepOuts;
    Repaint();
}

void TAutoPlaceWindow::ToggleStatistics()
{
    ShowStatistics = !ShowStatistics;
    // Paint places the panel's top edge by StatsHeight, so the new height has to be set before the
    // repaint.
    StatsHeight = StatisticsPanelHeight(ShowStatistics ? 3 : 0);
    Repaint();
}

void TAutoPlaceWindow::Repaint()
{
    InvalidateRect(Handle(), nullptr, true);
    // InvalidateRect only marks the window; this paints it at once instead of waiting for the
    // queue.
    UpdateWindow(Handle());
}

void TAutoPlaceWindow::Optimize()
{
    // Optimizing works on the same annealer as the slices, so it is refused during a run.
    if (!HasModel() || Running)
        return;
    BeginBusyCursor();
    OptimizePlacement(Run.Annealer);
    Repaint();
    EndBusyCursor();
}

void TAutoPlaceWindow::Paint(HDc Dc, const PaintInfo&)
{
    Rect Client;
    GetClientRect(Handle(), Client);
    HGdiObj Background = CreateSolidBrush(GetLayerColor(BackgroundSlot));
    FillRect(Dc, Client, Background);
    DeleteObject(Background);
    SetBkMode(Dc, TRANSPARENT);
    // White texts, apart from every colour of the placement drawing.
    SetTextColor(Dc, StatisticsTextColor);

    const TAnnealer& A = Run.Annealer;
    const int PanelTop = Client.bottom - StatsHeight;
    HGdiObj OldPen = SelectObject(Dc, CreatePen(PS_SOLID, 1, StatisticsTextColor));
    MoveTo(Dc, Client.left, PanelTop);
    LineTo(Dc, Client.right, PanelTop);
    TextOut(Dc, 10, Client.bottom - ProgressTextRise, ProgressLine(A, ClockNow() - Run.StartTime));
    if (ShowStatistics) {
        // The lines stack upwards from the progress line. With the client bottom at 500, progress
        // is at 481, the main cycle at 464, equilibrium at 447 and cost at 430.
        int Y = Client.bottom - ProgressTextRise;
        for (const auto& Line : { MainCycleLine(A), EquilibriumLine(A), CostLine(A) }) {
            Y -= StatisticsLineHeight;
            MoveTo(Dc, Client.left, Y - 1);
            LineTo(Dc, Client.right, Y - 1);
            DrawItems(Dc, Y, Line);
        }
    }
    RestorePen(Dc, OldPen);

    const TPlacementModel& M = Run.Model;
    // Without a usable model only the background and the panel appear; the sizes are divisors
    // below.
    if (!M.Built || M.Width <= 0 || M.Height <= 0)
        return;
    // The drawing rectangle above the panel, at the region's aspect ratio, with 5 % margins.
    int W = Client.Width(), H = PanelTop - Client.top;
    // The side that is too long is cut to the region's ratio. For a square region in an 800 by 400
    // area, 2.0 exceeds 1.0, so W becomes 400; margins of 20 leave 360 pixels to draw in.
    if (double(W) / std::max(H, 1) > double(M.Width) / M.Height)
        W = static_cast<int>(H * double(M.Width) / M.Height);
    else
        H = static_cast<int>(W * double(M.Height) / M.Width);
    const int MarginX = W / 20, MarginY = H / 20;
    // A window too small for any drawing stops here, before the sizes are used as divisors.
    if (W - 2 * MarginX <= 0 || H - 2 * MarginY <= 0)
        return;
    TPlacementView V;
    V.UnitsX = double(M.Width) / (W - 2 * MarginX);
    V.UnitsY = double(M.Height) / (H - 2 * MarginY);
    V.Left = Client.left + MarginX;
    V.Bottom = Client.top + H - MarginY;
    V.X1 = M.X1, V.Y1 = M.Y1;

    // With the null brush, Rectangle draws outlines only and leaves what lies beneath visible. It
    // is a stock object, so it is not deleted.
    HGdiObj OldBrush = SelectObject(Dc, GetStockObject(NULL_BRUSH));
    OldPen = SelectNewPen(Dc, KeepOutSlot);
    // Y2 is the upper edge on the board and gives the smaller window Y. The added 1 makes up for
    // Rectangle leaving out its right and bottom edges.
    Rectangle(Dc, V.X(M.X1), V.Y(M.Y2), V.X(M.X2) + 1, V.Y(M.Y1) + 1);
    RestorePen(Dc, OldPen);
    if (ShowKeepOuts) {
        HGdiObj Fill = CreateSolidBrush(GetLayerColor(KeepOutSlot));
        for (const TKeepOutRect& K : M.KeepOuts)
            FillRect(Dc, Rect { V.X(K.X1), V.Y(K.Y2), V.X(K.X2) + 1, V.Y(K.Y1) + 1 }, Fill);
        DeleteObject(Fill);
    }
    if (ShowRatsNest) {
        OldPen = SelectNewPen(Dc, RatsnestSlot);
        for (int N = 1; N <= M.NetCount; ++N) {
            const TPlacementNet& Net = M.Nets[static_cast<std::size_t>(N)];
            for (std::size_t I = 1; I < Net.Pins.size(); ++I) {
                const TPlacementPin* P = Net.Pins[I];
                const TPlacementPin* Q = Net.Pins[static_cast<std::size_t>(Net.Partner[I])];
                MoveTo(Dc, V.X(P->X), V.Y(P->Y));
                LineTo(Dc, V.X(Q->X), V.Y(Q->Y));
            }
        }
        RestorePen(Dc, OldPen);
    }
    if (ShowComponents)
        for (int I = 1; I <= M.LastPlaced(); ++I) {
            const TPlacementComponent& C = M.At(I);
            OldPen = SelectNewPen(Dc, C.Layer == TopLayer ? TopOverlaySlot : BottomOverlaySlot);
            Rectangle(Dc, V.X(C.CenterX - C.Width / 2), V.Y(C.CenterY + C.Height / 2), V.X(C.CenterX + C.Width / 2) + 1,
                V.Y(C.CenterY - C.Height / 2) + 1);
            RestorePen(Dc, OldPen);
        }
    SelectObject(Dc, OldBrush);
}
