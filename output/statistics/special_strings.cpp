// The keyword table of the special strings and their values on plots, on layers and on screen.
#include "output/statistics/special_strings.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/settings_records.h"
#include "output/statistics/board_statistics.h"
#include "resources/resource_script.h"
#include "services/date_time.h"
#include "services/text_helpers.h"

#include <array>
#include <cstdio>

// Replaces a text that consists of one keyword, such as .PRINT_DATE, with its current value, and
// hands other text back cut to length. The three Expand functions share one keyword table and
// differ in the form they ask for. Plots and layers use the counts saved by
// RefreshSpecialStringCounts and the name saved by SetPlotFileName, so both must be called before
// output. The screen form reads the live counters instead.
std::string CurrentPlotFileName;

namespace {

constexpr std::size_t TextMax = 80;
// Limits the net list while it is being collected; the finished text is cut to TextMax as well.
constexpr std::size_t NetNamesMax = 255;

// Component, track, pad, via, arc, fill, string, hole and net counts at the last refresh.
std::array<std::string, 9> CountTexts;

// Plot and Layer are both output forms and differ only in how the code is read, as a plot code or
// as a layer.
enum class TForm { Plot, Layer, Screen };

std::string Cut(const std::string& Text, std::size_t N = TextMax)
{
    return Text.substr(0, std::min(Text.size(), N));
}

// Takes the name from the popup menu's own text. An ampersand marks the shortcut letter there and
// is dropped, so "&Top" becomes "Top"; a missing menu or item gives an empty text.
std::string MenuItemText(const char* Menu, int N)
{
    const TMenuResource* M = FindMenuResource(std::string_view(Menu));
    const TMenuItemResource* Item = M ? FindPopupItem(*M, N) : nullptr;
    if (!Item)
        return {};
    std::string Text;
    for (char C : Item->Text)
        if (C != '&')
            Text += C;
    return Text;
}

std::string Decimal(std::int32_t N)
{
    return std::to_string(N);
}

std::string Fixed(double V, int Decimals)
{
    char Buffer[64];
    // Bounded by the buffer, so a very long number is cut; 1.5 with 2 decimals gives "1.50".
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, V);
    return Buffer;
}

// The index is a position shared with CountTexts and with the Values arrays in LiveCount and
// RefreshSpecialStringCounts. A new keyword needs the same place in all of them; .PAD_COUNT, for
// instance, is 2 everywhere.
int CountIndex(const std::string& Keyword)
{
    static const char* const Names[] = { ".COMPONENT_COUNT", ".TRACK_COUNT", ".PAD_COUNT", ".VIA_COUNT", ".ARC_COUNT",
        ".FILL_COUNT", ".STRING_COUNT", ".HOLE_COUNT", ".NET_COUNT" };
    for (int I = 0; I < 9; ++I)
        if (Keyword == Names[I])
            return I;
    return -1;
}

std::string LiveCount(int Index)
{
    const TBoardStatistics& S = BoardStatistics;
    const std::int32_t Values[] = { S.ComponentCount, S.TrackCount, S.PadCount, S.ViaCount, S.ArcCount, S.FillCount,
        S.StringCount, S.HoleCount, S.NetCount };
    // Index must be 0 to 8, so the -1 of CountIndex has to be ruled out before the call.
    return Decimal(Values[Index]);
}

std::string TitleWithoutPath(const std::string& Title)
{
    // Slash, backslash and colon each end a path, so "C:\BOARDS\A.PCB" gives "A.PCB".
    const std::size_t At = Title.find_last_of("/\\:");
    return At == std::string::npos ? Title : Title.substr(At + 1);
}

// The value of a keyword, or false when Keyword is none. Code is the plot code (plot form) or the layer.
bool KeywordValue(const std::string& Keyword, TForm Form, int Code, std::string& Value)
{
    // The match is exact, so callers pass the keyword trimmed and in upper case.
    if (Keyword == ".LAYER_NAME") {
        Value = Form == TForm::Plot ? PlotCodeName(Code) : LayerName(Code);
    } else if (Keyword == ".NET_NAMES_ON_LAYER") {
        // A plot code is used as a layer number only for 1 to 16 and the planes; other plot codes
        // give an empty text.
        const bool PlotLayer = (Code >= 1 && Code <= 16) || (Code >= FirstPlaneLayer && Code <= LastPlaneLayer);
        Value = Form == TForm::Plot && !PlotLayer ? std::string() : GetNetNamesOnLayer(Code);
    } else if (Keyword == ".DATE_PRINT" || Keyword == ".PRINT_DATE") {
        Value = GetDateText();
    } else if (Keyword == ".TIME_PRINT" || Keyword == ".PRINT_TIME") {
        Value = GetTimeText();
    } else if (Keyword == ".PRINT_SCALE") {
        if (Form == TForm::Screen) {
            Value = Fixed(CurrentBoard ? CurrentBoard->View.Zoom : 0.0, 3);
        } else {
            const TPrintPlotOptions* P = GetPrintPlotOptions();
            // Without options the text is "SCALE: 1.00".
            Value = P && P->PrintScaleToFit ? "SCALED TO FIT" : "SCALE: " + Fixed(P ? P->PrintScale : 1.0, 2);
        }
    } else if (Keyword == ".PLOT_FILE_NAME") {
        Value = Form == TForm::Screen ? "No Current Plot File" : CurrentPlotFileName;
    } else if (Keyword == ".PCB_FILE_NAME") {
        Value = GetBoardTitle();
    } else if (Keyword == ".PCB_FILE_NAME_NO_PATH") {
        Value = TitleWithoutPath(GetBoardTitle());
    } else if (const int I = CountIndex(Keyword); I >= 0) {
        // The saved texts are empty until the first refresh, and later changes to the counters do
        // not reach them.
        Value = Form == TForm::Screen ? LiveCount(I) : CountTexts[static_cast<std::size_t>(I)];
    } else if (Keyword == ".LEGEND") {
        Value = Form == TForm::Screen ? "Legend is not Interpreted until Output" : "";
    } else {
        return false;
    }
    return true;
}

std::string ExpandForOutput(const std::string& Text, TForm Form, int Code)
{
    const std::string Stripped = TrimBlanks(Cut(Text));
    std::string Value;
    // Success is told by the return value, not by the text, so a keyword with an empty value such
    // as .LEGEND prints nothing instead of its own name.
    if (KeywordValue(UpperCaseText(Stripped), Form, Code, Value))
        return Cut(Value);
    return Stripped;
}

} // namespace

void SetPlotFileName(const std::string& Name)
{
    CurrentPlotFileName = Cut(Name);
}

void RefreshSpecialStringCounts()
{
    // This resets the global counters, so a refresh also changes the counts that the screen form
    // shows.
    CountPrimitives();
    const TBoardStatistics& S = BoardStatistics;
    const std::int32_t Values[] = { S.ComponentCount, S.TrackCount, S.PadCount, S.ViaCount, S.ArcCount, S.FillCount,
        S.StringCount, S.HoleCount, S.NetCount };
    for (std::size_t I = 0; I < CountTexts.size(); ++I)
        CountTexts[I] = Decimal(Values[I]);
}

std::string ExpandSpecialStringForPlot(const std::string& Text, int PlotCode)
{
    return ExpandForOutput(Text, TForm::Plot, PlotCode);
}

std::string ExpandSpecialStringForLayer(const std::string& Text, int Layer)
{
    return ExpandForOutput(Text, TForm::Layer, Layer);
}

std::string ExpandSpecialStringForScreen(const std::string& Text, int Layer)
{
    const std::string First = Cut(Text);
    // Ordinary text leaves here without a table search. The dot must be the very first character,
    // before any trimming.
    if (First.empty() || First[0] != '.')
        return First;
    std::string Value;
    if (KeywordValue(UpperCaseText(TrimBlanks(First)), TForm::Screen, Layer, Value))
        return Cut(Value);
    return First;
}

std::string GetNetNamesOnLayer(int Layer)
{
    // A plane lists the nets assigned to that plane. Each signal layer looks for nets marked
    // MultiLayer, so all signal layers give the same list.
    int Wanted = 0;
    if (Layer >= FirstPlaneLayer && Layer <= LastPlaneLayer)
        Wanted = Layer;
    else if (IsSignalLayer(Layer))
        Wanted = MultiLayer;
    else
        return {};
    std::string Names;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
        if (N->Layer != Wanted)
            continue;
        if (!Names.empty())
            Names += ", ";
        Names += N->Name;
        // Stops the walk early on boards with many nets; the limit lies above the final cut, so
        // the result does not change.
        if (Names.size() >= NetNamesMax) {
            Names.resize(NetNamesMax);
            break;
        }
    }
    return Cut(Names);
}

std::string PlotCodeName(int PlotCode)
{
    // Codes outside 1 to 51 give an empty name without a menu search.
    return PlotCode >= 1 && PlotCode <= 51 ? MenuItemText("POPUP_PLOT_LAYERS", PlotCode) : std::string();
}

std::string LayerName(int Layer)
{
    return Layer >= FirstLayer && Layer <= LastLayer ? MenuItemText("POPUP_LAYERS", Layer) : std::string();
}
