// The global placement window: the MDI child in which the annealer runs, a slice of trials at a time
// between two turns of the message loop, showing the region, keep-outs, ratsnest and component boxes
// with the statistics panel, and writing the result back to its board.
#pragma once

#include "placement/global_placement_run.h"
#include "platform/mdi.h"
#include "platform/messages.h"

#include <cstdint>
#include <string>

struct TBoard;

// Commands of the window itself (posted to it, not to the frame).
constexpr int StartAnnealerCommand = 9999;
constexpr int FinishAutoPlaceCommand = 9998;
// The next slice of trials.
constexpr std::uint32_t WM_ANNEAL_SLICE = WM_USER + 57;
constexpr unsigned PlacementRedrawTimer = 1;
constexpr unsigned PlacementRedrawPeriod = 10'000;

class TAutoPlaceWindow : public MdiChild {
public:
    TAutoPlaceWindow(
        MdiClient* Client, const std::string& Title, TBoard* Board, double Dx, double Dy, std::uint32_t Seed);
    ~TAutoPlaceWindow() override;

    std::string GetClassName() override { return "Kestra Auto-Place Window"; }
    void SetupWindow() override;
    bool CanClose() override;
    void Paint(HDc Dc, const PaintInfo& Info) override;

    // Whether the model was built (false after a build that ran out of memory).
    bool HasModel() const { return Run.Model.Built; }

    // The placement menu's commands.
    void UpdatePcb();
    void AskClose();
    void ToggleRatsNest();
    void ToggleComponents();
    void ToggleKeepOuts();
    void ToggleStatistics();
    void Repaint();
    void Optimize();

    TGlobalPlacementRun Run;
    bool Running = false;
    bool ShowStatistics = false;
    bool ShowRatsNest = false;
    bool ShowComponents = true;
    bool ShowKeepOuts = false;
    int StatsHeight = 20;

private:
    void StartCommand(Message& Msg);
    void FinishCommand(Message& Msg);
    void WMAnnealSlice(Message& Msg);
    void WMSetFocus(Message& Msg);
    void WMKillFocus(Message& Msg);
    void WMMdiActivate(Message& Msg);
    void TakeMenu();
    void WMTimer(Message& Msg);
    void WMSysCommand(Message& Msg);
    void EndRun();
    bool ConfirmStop();
};

// The placement window that has the focus; the placement menu's commands act on it.
extern TAutoPlaceWindow* ActivePlacementWindow;
