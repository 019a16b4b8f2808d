// The print job: the composite (all enabled layers in their colours) or the enabled final-artwork plots
// (in black), scaled to the paper, laid out in panels, one plot a page or tiled over several pages, and
// walked page by page through the print procedures while the progress window counts. The board window
// shows what is printed; the board and its view are as before when the job ends, however it ends.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>

// What the job needs of the board window and the frame; null entries do nothing.
struct TPrintJobHooks {
    void (*ZoomTo)(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) = nullptr;
    void (*ClearBoardWindow)() = nullptr;
    void (*EnableMainWindow)(bool Enable) = nullptr;
    // Focus back to the board window, its pending paint dropped, and a full repaint.
    void (*RefreshBoardWindow)() = nullptr;
    // The spooler's abort procedure between pages: pumps messages, answers false to stop.
    bool (*AbortProc)() = nullptr;
};
extern TPrintJobHooks PrintJobHooks;

// Values of the job, kept for the tests and the page set-up; whole board mils unless said otherwise.
struct TPrintLayout {
    double ScaleX = 1, ScaleY = 1; // paper length per board length
    std::int32_t BoardWidthMil = 0, BoardHeightMil = 0;
    std::int32_t PageWidthMil = 0, PageHeightMil = 0;
    std::int32_t PagesAcross = 0, PagesDown = 0;
    std::int32_t OverlapX = 0, OverlapY = 0;
    std::int32_t MarginX = 0, MarginY = 0;
    std::int32_t Columns = 0, Rows = 0, GapX = 0, GapY = 0; // panels
    std::int32_t PageNumber = 0; // pages started
    bool Panels = false;
    bool DocumentStarted = false;
};
extern TPrintLayout PrintLayout;
extern std::string PrintDocName;

void RunPrintJob(bool Composite);
void PrintComposite();
void PrintFinalArtwork();
// Page size, scale and mapping for the current options and device (run once per page).
void SetUpPrintPage();
std::int32_t CeilDiv(std::int32_t A, std::int32_t B);
