// The text catalogue over the string table, the popup menus and the prompts.
#include "services/texts.h"

#include "services/file_helpers.h"
#include "services/services.h"
#include "services/value_prompts.h"

// Binds the fixed texts, menus and file kinds of the program to the general calls that read or ask
// for them. Each name function pairs one popup menu with an item number, and each prompt pairs a
// text id with a length limit or a file extension; the results go back to the caller and nothing
// is kept here. Menu names, ids and extensions must therefore agree with the resources. The text
// prompts all run through PromptTextWithId, while the file prompts go to the open or save helpers.
// The unit words start with a blank so they can follow a number directly.
std::string GetInchWord()
{
    return " " + GetStringText(158);
}
std::string GetMmWord()
{
    return " " + GetStringText(222);
}

// N is a position in the menu resource, not an identifier. Inserting or reordering items there
// changes the name given for a stored number, here and in the functions below.
std::string GetMatchName(int N)
{
    return GetMenuItemText("POPUP_MATCH", N);
}
std::string GetSelectionMatchName(int N)
{
    return GetMenuItemText("POPUP_SELECTION_MATCH", N);
}
std::string GetCompMatchName(int N)
{
    return GetMenuItemText("POPUP_COMP_MATCH", N);
}
std::string GetApertureUseName(int N)
{
    return GetMenuItemText("POPUP_APER_USE", N);
}
std::string GetRouteLayerName(int N)
{
    return GetMenuItemText("POPUP_ROUTE_LAYER", N);
}
std::string GetFontName(int N)
{
    return GetMenuItemText("POPUP_FONT", N);
}
std::string GetApertureShapeName(int N)
{
    return GetMenuItemText("POPUP_APER_SHAPE", N);
}
std::string GetPadShapeName(int N)
{
    return GetMenuItemText("POPUP_PAD_SHAPE", N);
}
std::string GetPlaneConnectionName(int N)
{
    return GetMenuItemText("POPUP_PWR_GND", N);
}
std::string GetPlaceStatusName(int N)
{
    return GetMenuItemText("POPUP_PLACE_STATUS", N);
}
std::string GetLayerName(int N)
{
    return GetMenuItemText("POPUP_LAYERS", N);
}
std::string GetPlotLayerName(int N)
{
    return GetMenuItemText("POPUP_PLOT_LAYERS", N);
}
std::string GetSmdPadTypeLayerName(int N)
{
    return GetMenuItemText("POPUP_SMD_PAD_TYPE_LAYER", N);
}
std::string GetSmdLayerName(int N)
{
    return GetMenuItemText("POPUP_SMD_LAYER", N);
}
std::string GetPriorityName(int N)
{
    return GetMenuItemText("POPUP_PRIORITY", N);
}
std::string GetOptimizeName(int N)
{
    return GetMenuItemText("POPUP_OPTIMIZE", N);
}
std::string GetLayerPairName(int N)
{
    return GetMenuItemText("POPUP_LAYER_PAIR", N);
}
// Pass 9 has its name fixed in the code and never consults the menu, so editing a ninth menu item
// would not change it.
std::string GetRoutePassName(int N)
{
    return N == 9 ? std::string("SMD Fanout") : GetMenuItemText("POPUP_ROUTE_PASSES", N);
}
std::string GetTextShowName(int N)
{
    return GetMenuItemText("POPUP_TEXT_SHOW", N);
}

bool PromptTextWithId(std::string& Text, int Id, int MaxLength, int Kind)
{
    std::string Copy = Text;
    bool Ok = PromptTextById(Copy, Id, MaxLength, Kind);
    // The copy is written back whatever the answer, so after Cancel the old text is gone. Callers
    // must test the result, and save the old value first if they still need it.
    Text = Copy;
    return Ok;
}

bool PromptPinNumber(std::string& Text)
{
    return PromptTextWithId(Text, 172, 13, 0);
}
bool PromptStringToFind(std::string& Text)
{
    return PromptTextWithId(Text, 173, 254, 1);
}
// Passes the same limit of 12 characters as PromptNameInLibrary; keep the two equal so that a name
// typed at one prompt also fits the other.
bool PromptLibraryComponentName(std::string& Text)
{
    return PromptTextWithId(Text, 1, 12, 0);
}
bool PromptNetName(std::string& Text)
{
    return PromptTextWithId(Text, 239, 20, 0);
}
bool PromptNameInLibrary(std::string& Text)
{
    return PromptTextWithId(Text, 234, 12, 0);
}
bool AskComment(std::string& Text)
{
    return PromptTextWithId(Text, 145, 32, 1);
}
bool PromptPlaceString(std::string& Text)
{
    return PromptTextWithId(Text, 146, 254, 1);
}
// The three pad type prompts share the limit of 10 characters and differ only in their text id, so
// a change of length belongs in all three.
bool PromptPadTypeName(std::string& Text)
{
    return PromptTextWithId(Text, 301, 10, 0);
}
bool PromptNewPadTypeName(std::string& Text)
{
    return PromptTextWithId(Text, 253, 10, 0);
}
bool PromptPadTypeToMerge(std::string& Text)
{
    return PromptTextWithId(Text, 300, 10, 0);
}
bool PromptDesignator(std::string& Text)
{
    return PromptTextWithId(Text, 36, 8, 0);
}

bool PromptPadTypeFile(std::string& Name)
{
    return PromptExistingFile(Name, "PAD", 199);
}
bool PromptApertureFile(std::string& Name)
{
    return PromptExistingFile(Name, "APT", 192);
}
bool PromptAnyFile(std::string& Name)
{
    return PromptExistingFile(Name, "", 194);
}
bool PromptDoListFile(std::string& Name)
{
    return PromptExistingFile(Name, "KDL", 0);
}
// Opens the same PAD kind as PromptPadTypeFile; only the id differs, 220 instead of 199.
bool PromptMergePadTypeFile(std::string& Name)
{
    return PromptExistingFile(Name, "PAD", 220);
}
bool PromptPcbFile(std::string& Name)
{
    return PromptExistingFile(Name, "PCB", 200);
}
bool PromptNetlistFile(std::string& Name)
{
    return PromptExistingFile(Name, "NET", 198);
}
bool PromptLibraryFile(std::string& Name)
{
    return PromptExistingFile(Name, "LIB", 196);
}
// Uses the same id as PromptAnyFile but goes straight to the open dialog, so the caller must be
// ready for a name whose file does not exist.
bool PromptLoadFileName(std::string& Name)
{
    return PromptOpenFileById(Name, 194);
}

bool PromptBetaSoftFile(std::string& Name)
{
    return PromptSaveFile(Name, "inp", 0);
}
bool PromptHyperLynxFile(std::string& Name)
{
    return PromptSaveFile(Name, "hyp", 0);
}
bool PromptDesignFile(std::string& Name)
{
    return PromptSaveFile(Name, "dsn", 0);
}
bool PromptSavePadTypeFile(std::string& Name)
{
    return PromptSaveFile(Name, "PAD", 359);
}
bool PromptSaveApertureFile(std::string& Name)
{
    return PromptSaveFile(Name, "APT", 346);
}
bool PromptDrillFile(std::string& Name)
{
    return PromptSaveFile(Name, "DRL", 235);
}
bool PromptDumpFile(std::string& Name)
{
    return PromptSaveFile(Name, "DMP", 352);
}
bool PromptDrcReportFile(std::string& Name)
{
    return PromptSaveFile(Name, "DRC", 351);
}
bool PromptBomFile(std::string& Name)
{
    return PromptSaveFile(Name, "BOM", 350);
}
bool PromptReportFile(std::string& Name)
{
    return PromptSaveFile(Name, "REP", 358);
}
// Statistics, general reports and net reports all use the REP extension, and only the id tells the
// three calls apart.
bool PromptStatisticsFile(std::string& Name)
{
    return PromptSaveFile(Name, "REP", 365);
}
bool PromptSaveDoListFile(std::string& Name)
{
    return PromptSaveFile(Name, "KDL", 0);
}
bool PromptPickPlaceFile(std::string& Name)
{
    return PromptSaveFile(Name, "PIK", 0);
}
bool PromptSaveNetlistFile(std::string& Name)
{
    return PromptSaveFile(Name, "NET", 356);
}
bool PromptPlotFile(std::string& Name)
{
    return PromptSaveFile(Name, "PLT", 317);
}
bool PromptBackAnnotationFile(std::string& Name)
{
    return PromptSaveFile(Name, "WAS", 366);
}
bool PromptPhotoplotFile(std::string& Name)
{
    return PromptSaveFile(Name, "", 353);
}
// This and the two results prompts below save with the PCB extension that PromptPcbFile opens, so
// their files appear among the ordinary boards.
bool PromptExportSelectionFile(std::string& Name)
{
    return PromptSaveFile(Name, "PCB", 349);
}
bool PromptRouterResultsFile(std::string& Name)
{
    return PromptSaveFile(Name, "PCB", 364);
}
bool PromptPlaceResultsFile(std::string& Name)
{
    return PromptSaveFile(Name, "PCB", 361);
}
bool PromptLogFile(std::string& Name)
{
    return PromptSaveFile(Name, "LOG", 363);
}
bool PromptNetReportFile(std::string& Name)
{
    return PromptSaveFile(Name, "REP", 357);
}
bool PromptDxfFile(std::string& Name)
{
    return PromptSaveFile(Name, "DXF", 112);
}
bool PromptNewLibraryFile(std::string& Name)
{
    return PromptSaveFile(Name, "LIB", 252);
}

// The wording is held here rather than in the string table, and the button id is ignored because
// the box only informs.
void ShowConnectionAlreadyBroken()
{
    ShowMessageBox("The Connection is Already Broken Elsewhere", "Kestra Design System", mb_OkQuestion);
    // Must follow the box, since the board cursor has to be redrawn once the box has closed.
    // Without an installed hook this does nothing.
    RefreshBoardCursor();
}

void ShowNoConnectionInTrack()
{
    ShowMessageBox("No Connection Information in Track", "Kestra Design System", mb_OkQuestion);
    RefreshBoardCursor();
}
