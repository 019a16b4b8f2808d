// Writing the open boards with their windows and views, and opening them again at start-up.
#include "shell/open_boards_list.h"

#include "model/board.h"
#include "model/open_boards.h"
#include "platform/window.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "shell/file_commands.h"
#include "shell/main_frame.h"
#include "shell/settings_codec.h"

#include <algorithm>

// Saves the open boards as a count followed by two lines each, the title and then nine numbers for
// window rectangle, state and view, and reads the same layout back to open them again. Writer and
// reader must agree on the order of the numbers. A stored rectangle passes through FitListedRect
// before the board is opened through OpenBoardWindowProc.
TOpenBoardWindowProc OpenBoardWindowProc = OpenBoardWindow;

namespace {

// Each entry takes two lines, so a count larger than the rest of the file is damaged; this also
// bounds what a garbled count can make the reader do.
constexpr std::int64_t MaxListedBoards = 1000;
constexpr char LibraryComponentMark = '\x03';

} // namespace

void WriteOpenBoardsList(TSettingsOut& File)
{
    File.Line(std::to_string(CountOpenBoards()));
    // The title, window and view calls take no board and work on the current one, so CurrentBoard
    // is switched for each entry and must be put back at the end.
    TBoard* Remembered = CurrentBoard;
    Rect Client {};
    if (MdiClientHandle)
        GetWindowRect(MdiClientHandle, Client);
    ForEachOpenBoard([&](TBoard* Board) {
        CurrentBoard = Board;
        File.Line(OneLineText(GetBoardTitle()));
        auto Window = static_cast<HWindow>(GetBoardWindow());
        int State = 0;
        Rect R {};
        if (Window && IsWindow(Window)) {
            State = IsZoomed(Window) ? 1 : IsIconic(Window) ? 2 : 0;
            // A maximised or minimised window is restored before it is measured, so the stored
            // rectangle is its normal one; State already holds what it was.
            if (State != 0)
                ShowWindow(Window, SW_RESTORE);
            GetWindowRect(Window, R);
        }
        File.Line(std::to_string(R.left - Client.left) + " " + std::to_string(R.top - Client.top) + " "
            + std::to_string(R.right - Client.left) + " " + std::to_string(R.bottom - Client.top) + " "
            + std::to_string(State) + " " + std::to_string(GetBoardViewX1()) + " " + std::to_string(GetBoardViewY1())
            + " " + std::to_string(GetBoardViewX2()) + " " + std::to_string(GetBoardViewY2()));
    });
    CurrentBoard = Remembered;
}

// Each edge is corrected by itself. With W at 800, a window from 900 to 1200 becomes 0 to 800, and
// one from 300 to 1000 is cut to 300 to 800.
void FitListedRect(TListedBoard& E, int W, int H)
{
    if (E.Left > W)
        E.Left = 0;
    if (E.Right > W)
        E.Right = W;
    if (E.Top > H)
        E.Top = 0;
    if (E.Bottom > H)
        E.Bottom = H;
    if (E.Left < 0)
        E.Left = 0;
    if (E.Right < 0)
        E.Right = W;
    if (E.Top < 0)
        E.Top = 0;
    if (E.Bottom < 0)
        E.Bottom = H;
}

void ReopenListedBoards(TSettingsIn& File, TMainFrame* Frame)
{
    AbortRequested = false;
    std::string CountLine;
    if (!File.ReadLine(CountLine, 80))
        return;
    TSettingsIn CountIn(CountLine);
    std::int64_t Count = 0;
    if (!CountIn.ReadInteger(Count) || Count < 1)
        return;
    Count = std::min<std::int64_t>(Count, MaxListedBoards);
    // The windows live in the MDI client; a rectangle is brought into its area.
    Rect Area {};
    if (MdiClientHandle)
        GetClientRect(MdiClientHandle, Area);
    else if (FrameWindowHandle)
        GetClientRect(FrameWindowHandle, Area);
    for (std::int64_t I = 0; I < Count && !File.AtEnd(); ++I) {
        TListedBoard E;
        File.ReadLine(E.Title, MaxPathText);
        // The title line has been read, so skipping one more line reaches the next entry.
        if (E.Title.find(LibraryComponentMark) != std::string::npos || !FileExists(E.Title)) {
            File.SkipLine();
            continue;
        }
        std::int64_t V[9] {};
        // A missing number leaves no sure place to resume, so the rest of the list is given up.
        for (auto& Value : V)
            if (!File.ReadInteger(Value))
                return;
        File.SkipLine();
        E.Left = static_cast<std::int16_t>(V[0]);
        E.Top = static_cast<std::int16_t>(V[1]);
        E.Right = static_cast<std::int16_t>(V[2]);
        E.Bottom = static_cast<std::int16_t>(V[3]);
        E.State = static_cast<std::int16_t>(V[4]);
        E.ViewX1 = static_cast<TCoord>(V[5]);
        E.ViewY1 = static_cast<TCoord>(V[6]);
        E.ViewX2 = static_cast<TCoord>(V[7]);
        E.ViewY2 = static_cast<TCoord>(V[8]);
        FitListedRect(E, Area.Width(), Area.Height());
        // After an abort the remaining entries are still read but not opened. The edges turn into
        // a size here: 20 to 420 gives a width of 400.
        if (!AbortRequested && Frame && OpenBoardWindowProc)
            OpenBoardWindowProc(2, E.Title, E.Left, E.Top, E.Right - E.Left, E.Bottom - E.Top, E.ViewX1, E.ViewY1,
                E.ViewX2, E.ViewY2, E.State, Frame);
    }
}
