// The text catalogue: unit words, choice names from the popup menus, the
// one-line questions and the file kinds that are opened or saved.
#pragma once

#include <string>

// Texts of the string table are read with GetStringText (services/services.h).

std::string GetInchWord(); // " Inch"
std::string GetMmWord(); // " mm"

// Item N (1-based) of the popup menu, without ampersands; "" when missing.
std::string GetMatchName(int N);
std::string GetSelectionMatchName(int N);
std::string GetCompMatchName(int N);
std::string GetApertureUseName(int N);
std::string GetRouteLayerName(int N);
std::string GetFontName(int N);
std::string GetApertureShapeName(int N);
std::string GetPadShapeName(int N);
std::string GetPlaneConnectionName(int N);
std::string GetPlaceStatusName(int N);
std::string GetLayerName(int N);
std::string GetPlotLayerName(int N);
std::string GetSmdPadTypeLayerName(int N);
std::string GetSmdLayerName(int N);
std::string GetPriorityName(int N);
std::string GetOptimizeName(int N);
std::string GetLayerPairName(int N);
std::string GetRoutePassName(int N);
std::string GetTextShowName(int N);

// PromptTextById on a copy of Text, copied back ("" after Cancel).
bool PromptTextWithId(std::string& Text, int Id, int MaxLength, int Kind);

// The one-line questions; each answers true on OK and leaves "" after Cancel.
bool PromptPinNumber(std::string& Text);
bool PromptStringToFind(std::string& Text);
bool PromptLibraryComponentName(std::string& Text);
bool PromptNetName(std::string& Text);
bool PromptNameInLibrary(std::string& Text);
bool AskComment(std::string& Text);
bool PromptPlaceString(std::string& Text);
bool PromptPadTypeName(std::string& Text);
bool PromptNewPadTypeName(std::string& Text);
bool PromptPadTypeToMerge(std::string& Text);
bool PromptDesignator(std::string& Text);

// Files to open: the dialog until an existing file is chosen.
bool PromptPadTypeFile(std::string& Name);
bool PromptApertureFile(std::string& Name);
bool PromptAnyFile(std::string& Name);
bool PromptDoListFile(std::string& Name);
bool PromptMergePadTypeFile(std::string& Name);
bool PromptPcbFile(std::string& Name);
bool PromptNetlistFile(std::string& Name);
bool PromptLibraryFile(std::string& Name);
// The open dialog once, without the existence loop.
bool PromptLoadFileName(std::string& Name);

// Files to save: the default extension replaces a typed one; overwriting asks.
bool PromptBetaSoftFile(std::string& Name);
bool PromptHyperLynxFile(std::string& Name);
bool PromptDesignFile(std::string& Name);
bool PromptSavePadTypeFile(std::string& Name);
bool PromptSaveApertureFile(std::string& Name);
bool PromptDrillFile(std::string& Name);
bool PromptDumpFile(std::string& Name);
bool PromptDrcReportFile(std::string& Name);
bool PromptBomFile(std::string& Name);
bool PromptReportFile(std::string& Name);
bool PromptStatisticsFile(std::string& Name);
bool PromptSaveDoListFile(std::string& Name);
bool PromptPickPlaceFile(std::string& Name);
bool PromptSaveNetlistFile(std::string& Name);
bool PromptPlotFile(std::string& Name);
bool PromptBackAnnotationFile(std::string& Name);
bool PromptPhotoplotFile(std::string& Name);
bool PromptExportSelectionFile(std::string& Name);
bool PromptRouterResultsFile(std::string& Name);
bool PromptPlaceResultsFile(std::string& Name);
bool PromptLogFile(std::string& Name);
bool PromptNetReportFile(std::string& Name);
bool PromptDxfFile(std::string& Name);
bool PromptNewLibraryFile(std::string& Name);

// The two notices of the track commands (caption "Kestra Design System").
void ShowConnectionAlreadyBroken();
void ShowNoConnectionInTrack();
