// The Gerber output dialog.
#include "ui/output/gerber_output_dialog.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "output/gerber/aperture_table.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

namespace {

// Edits the board's photoplot options and starts the plot when OK is pressed. SetupWindow copies
// the options into the controls, and Ok copies them back before it posts the photoplot command,
// which reads the options and not the dialog. The two buttons dispatch the aperture library and
// output options commands with this dialog disabled meanwhile. The number format is stored earlier
// than the rest: it is also written before the library opens, so it stays even if this dialog is
// cancelled afterwards.
constexpr int ApertureLibraryButton = Dlg::SetupPhotoplotter::ApertureLibrary,
              ApertureSourceText = Dlg::SetupPhotoplotter::Static104;
constexpr int VectorRadio = Dlg::SetupPhotoplotter::VectorSortedFile,
              RasterRadio = Dlg::SetupPhotoplotter::RasterUnsorted;
constexpr int FilmXEdit = Dlg::SetupPhotoplotter::XHorizontal, FilmYEdit = Dlg::SetupPhotoplotter::YVertical,
              BorderEdit = Dlg::SetupPhotoplotter::BorderSize;
constexpr int PlusEdit = Dlg::SetupPhotoplotter::Plus, MinusEdit = Dlg::SetupPhotoplotter::Minus;
constexpr int SeparateRadio = Dlg::SetupPhotoplotter::SeperateFileForEachLayer,
              PanelRadio = Dlg::SetupPhotoplotter::PanelFilesMultipleLayersPerFile;
constexpr int G54Check = Dlg::SetupPhotoplotter::G54OnApertureChange,
              SoftwareArcsCheck = Dlg::SetupPhotoplotter::UseSoftwareArcs,
              CenterCheck = Dlg::SetupPhotoplotter::CenterPlotsOnFilm,
              EmbeddedCheck = Dlg::SetupPhotoplotter::EmbededApertures;
// The three format radios need consecutive ids, since the code adds 0 to 2 to this one.
constexpr int FirstFormatRadio = Dlg::SetupPhotoplotter::N23; // 2:3, 2:4, 2:5
constexpr int OptionsButton = Dlg::SetupPhotoplotter::Options;
// These must match the numbers the commands are registered under.
constexpr int ApertureLibraryCommand = 6, OutputOptionsCommandNumber = 499, PhotoplotCommandNumber = 221;
// Replaces a tolerance of zero or less when OK is pressed.
constexpr TCoord SmallestTolerance = 5;

bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

} // namespace

TGerberOutputDialog::TGerberOutputDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_PHOTOPLOTTER")
{
    BindCommand(ApertureLibraryButton, &TGerberOutputDialog::ApertureLibrary);
    BindCommand(OptionsButton, &TGerberOutputDialog::OutputOptions);
    // The Aperture Library button comes first in the layout; with the focus on it Enter would open the
    // library instead of pressing OK.
    SetFirstFocus(FilmXEdit);
}

void TGerberOutputDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TGerberOptions& G = *GetGerberOptions();
    const bool Mil = IsBoardImperialUnits();
    for (int Id : { FilmXEdit, FilmYEdit, BorderEdit, PlusEdit, MinusEdit })
        LimitEditField(Handle(), Id, tl_LengthEdit);
    SetEditLength(Handle(), FilmXEdit, G.FilmSizeX, Mil);
    SetEditLength(Handle(), FilmYEdit, G.FilmSizeY, Mil);
    SetEditLength(Handle(), BorderEdit, G.BorderSize, Mil);
    SetEditLength(Handle(), PlusEdit, G.TolerancePlus, Mil);
    SetEditLength(Handle(), MinusEdit, G.ToleranceMinus, Mil);
    SetParamCheck(Handle(), G.VectorPlot ? VectorRadio : RasterRadio, true);
    SetParamCheck(Handle(), G.Panelize ? PanelRadio : SeparateRadio, true);
    SetParamCheck(Handle(), SoftwareArcsCheck, G.SoftwareArcs != 0);
    SetParamCheck(Handle(), G54Check, G.UseG54 != 0);
    SetParamCheck(Handle(), CenterCheck, G.CenterOnFilm != 0);
    SetParamCheck(Handle(), EmbeddedCheck, G.EmbeddedApertures != 0);
    // Four decimal digits check the second radio, FirstFormatRadio + 1. A value outside 3 to 5
    // checks none, and StoreFormat then leaves it alone unless the user picks a format.
    if (G.DecimalDigits >= 3 && G.DecimalDigits <= 5)
        SetParamCheck(Handle(), FirstFormatRadio + G.DecimalDigits - 3, true);
    ShowApertureSource();
}

// An empty table is tested first, so a remembered file name is not shown when no apertures are
// loaded. Apertures without a file name were built from the board.
void TGerberOutputDialog::ShowApertureSource()
{
    const TGerberOptions& G = *GetGerberOptions();
    const std::string Text = ApertureCount() == 0 ? "No Apertures Loaded"
        : !G.ApertureFileName.empty()             ? G.ApertureFileName
                                                  : "Created Aperture List";
    SetDlgItemText(Handle(), ApertureSourceText, Text);
}

void TGerberOutputDialog::StoreFormat()
{
    for (int I = 0; I < 3; ++I)
        if (Checked(Handle(), FirstFormatRadio + I))
            SetGerberDecimalDigits(3 + I);
}

void TGerberOutputDialog::ApertureLibrary(Message&)
{
    // Stored before the library opens, so that a newly chosen format is already in force there.
    StoreFormat();
    EnableWindow(Handle(), false);
    DispatchCommand(MainFrame, ApertureLibraryCommand);
    // The table or its file may have changed in the library, so the source line is read again
    // after the command.
    ShowApertureSource();
    EnableWindow(Handle(), true);
    SetFocus(Handle());
}

void TGerberOutputDialog::OutputOptions(Message&)
{
    EnableWindow(Handle(), false);
    // Nothing is refreshed afterwards, because this dialog shows none of the options edited there.
    DispatchCommand(MainFrame, OutputOptionsCommandNumber);
    EnableWindow(Handle(), true);
    SetFocus(Handle());
}

void TGerberOutputDialog::Ok(Message& Msg)
{
    TGerberOptions& G = *GetGerberOptions();
    GetEditLength(Handle(), FilmXEdit, G.FilmSizeX);
    GetEditLength(Handle(), FilmYEdit, G.FilmSizeY);
    GetEditLength(Handle(), BorderEdit, G.BorderSize);
    GetEditLength(Handle(), MinusEdit, G.ToleranceMinus);
    GetEditLength(Handle(), PlusEdit, G.TolerancePlus);
    // Keeps both tolerances above zero: an entry of 0 or -2 becomes 5, while 3 stays 3. The test
    // follows the reading of the fields, so it also covers a bad value that was already stored.
    if (G.TolerancePlus <= 0)
        G.TolerancePlus = SmallestTolerance;
    if (G.ToleranceMinus <= 0)
        G.ToleranceMinus = SmallestTolerance;
    G.SoftwareArcs = Checked(Handle(), SoftwareArcsCheck);
    G.UseG54 = Checked(Handle(), G54Check);
    G.CenterOnFilm = Checked(Handle(), CenterCheck);
    G.EmbeddedApertures = Checked(Handle(), EmbeddedCheck);
    // Each radio pair is stored as one flag, so only one radio of the pair is read; raster and
    // separate files are the zero values.
    G.VectorPlot = Checked(Handle(), VectorRadio);
    G.Panelize = Checked(Handle(), PanelRadio);
    StoreFormat();
    TBaseDialog::Ok(Msg);
    // Posted last, when the options are complete. The command makes its own checks for a board,
    // apertures and selected plots, so none are needed here.
    PostCommand(PhotoplotCommandNumber);
}

void RunGerberOutputDialog()
{
    // SetupWindow reads the board's options, so the dialog is not opened without a board.
    if (!CurrentBoard)
        return;
    RunModalDialog(new TGerberOutputDialog(MainFrameWindow()));
}
