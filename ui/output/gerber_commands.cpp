// The photoplot commands.
#include "ui/output/gerber_commands.h"

#include "edit/change_commands.h"
#include "model/board.h"
#include "model/settings_records.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "output/reports/report_format.h"
#include "output/walk/plot_walk.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "ui/output/aperture_library_dialog.h"
#include "ui/output/gerber_output_dialog.h"
#include "ui/output/gerber_status_dialog.h"
#include "ui/output/plot_preview.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"

#include <algorithm>
#include <cstdint>

namespace {

// Connects the photoplot, aperture list, aperture library and Gerber output commands to their
// work. PhotoplotCommand checks that a run can produce something, asks for a name, runs with the
// board windows disabled and then reports the result. Registration also installs the status
// window's hooks and the aperture editor that the library dialog calls, so it has to happen before
// these are used.
constexpr int PhotoplotCommandNumber = 221;
constexpr int CreateApertureListCommandNumber = 67;
constexpr int PhotoplotFileNameText = 353;

// With no plot switched on the run would write nothing and still call itself finished.
bool NoPlotSelected()
{
    const TArtworkOptions& Art = *GetArtworkOptions();
    // The end of the range is exclusive; the + 1 brings LastPlotCode into the test.
    if (std::any_of(Art.PlotLayers.begin() + FirstPlotCode, Art.PlotLayers.begin() + LastPlotCode + 1,
            [](std::uint8_t On) { return On != 0; }))
        return false;
    ShowErrorText("No Plot Layer Selected");
    return true;
}

} // namespace

void PhotoplotCommand()
{
    // The order matters: NoPlotSelected reads the board's options and shows a message, so it runs
    // only once a board and apertures are there. The first two cases return silently.
    if (!CurrentBoard || ApertureTableEmpty() || NoPlotSelected())
        return;
    std::string Name = PhotoplotBaseName(GetBoardTitle());
    if (!PromptSaveFile(Name, "", PhotoplotFileNameText))
        return;
    // Declared outside the block so that it outlives the preview, which is destroyed before the
    // messages appear.
    TPhotoplotResult Result;
    {
        const TGerberOptions& G = *GetGerberOptions();
        const TPlotPreview Preview(0, 0, G.FilmSizeX + 100, G.FilmSizeY + 100);
        DisableBoardWindows();
        Result = RunPhotoplotFiles(Name, true);
        RestoreFrameMenu();
        EnableBoardWindows();
    }
    const std::string Text = PhotoplotResultText(Result);
    // The text itself decides the kind of message, so this literal must match PhotoplotResultText
    // exactly. An empty text shows nothing.
    if (Text == "Photo-Plot is Finished")
        ShowInfoText(Text);
    else if (!Text.empty())
        ShowErrorText(Text);
    if (Result.MatchFailed)
        RunReportViewer(Result.MatchReport, false);
}

void LoadApertureFileOfSettings(const std::string& Name)
{
    // Cleared on both sides of the load, so that no abort request is carried in or out.
    AbortRequested = false;
    LoadApertureFile(Name);
    AbortRequested = false;
}

void RegisterGerberCommands()
{
    InstallGerberStatusWindow();
    SetCommandHandler(GerberOutputCommand, [](TMainFrame*) { RunGerberOutputDialog(); });
    SetCommandHandler(PhotoplotCommandNumber, [](TMainFrame*) { PhotoplotCommand(); });
    SetCommandHandler(ApertureLibraryCommand, [](TMainFrame*) { RunApertureLibrary(); });
    EditApertureEntry = ChangeApertureEntry;
    SetCommandHandler(CreateApertureListCommandNumber, [](TMainFrame*) {
        if (!CurrentBoard)
            return;
        BeginBusyCursor();
        CreateApertureListFromBoard();
        EndBusyCursor();
    });
}
